#include "workshop/frmAviso.h"

#include <QDateTime>
#include <QPainter>
#include <QTimer>
#include <utility>

#include "common/db/ConexionMySQL.h"
#include "common/db/ResultadoMySQL.h"
#include "common/db/TransaccionDB.h"
#include "common/db/clsDB.h"
#include "common/media/modPrincipal.h"
#include "common/ui/Controles.h"
#include "common/ui/TecladoCodigo.h"
#include "common/util/Colores.h"
#include "workshop/ComunTaller.h"
#include "workshop/Empleados.h"

std::function<void(frmAviso&)> frmAviso::ProximaRespuesta;

namespace {

const QString kCodigoIncorrecto = QStringLiteral("¡Código de empleado incorrecto!");

KLabel* Etiqueta(QWidget* padre, const QString& caption, const QRect& sitio, ColorBGR color, int puntos) {
    auto* l = new KLabel(caption, padre);
    l->setGeometry(sitio);
    l->SetForeColor(color);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont f = l->font();
    f.setPointSize(puntos);
    f.setBold(true);
    l->setFont(f);
    return l;
}

// A sheet with an exclamation mark: the notice's icon.
QPixmap DibujoAviso(const QSize& tam) {
    QPixmap p(tam);
    // A new pixmap holds undefined pixels, so it is cleared before anything is painted.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QRectF hoja(tam.width() * 0.15, tam.height() * 0.05, tam.width() * 0.7, tam.height() * 0.9);
    g.setPen(QPen(QColor(0x80, 0x60, 0x00), 2));
    g.setBrush(QColor(0xFF, 0xE0, 0x40));
    g.drawRoundedRect(hoja, 3, 3);
    // The round cap matters for the dot below: drawPoint then paints a disc as wide as the pen,
    // 4.8 pixels for an icon 48 wide.
    g.setPen(QPen(QColor(0xC0, 0x00, 0x00), tam.width() * 0.1, Qt::SolidLine, Qt::RoundCap));
    const qreal x = tam.width() / 2.0;
    g.drawLine(QPointF(x, tam.height() * 0.22), QPointF(x, tam.height() * 0.6));
    g.drawPoint(QPointF(x, tam.height() * 0.76));
    return p;
}

}  // namespace

frmAviso::frmAviso(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral("Aviso"));
    resize(480, 400);
    PonColor(this, {QPalette::Window}, kColorGrisOscuro);
    setAutoFillBackground(true);

    imgNota = new KImagen(this);
    imgNota->setGeometry(16, 20, 48, 56);
    // Drawn at the control's own size, so the geometry has to be set first.
    imgNota->setPixmap(DibujoAviso(imgNota->size()));
    lblNota = Etiqueta(this, QStringLiteral("Nota del aviso..."), QRect(76, 16, 388, 64), kColorBlanco, 14);
    lblAccion = Etiqueta(this, QStringLiteral("Aviso"), QRect(76, 84, 388, 48), kColorVerde, 12);
    lblPrioridad = Etiqueta(this, QStringLiteral("Prioridad"), QRect(76, 136, 388, 28), kColorRojo, 12);

    fraCodigo = new KTecladoCodigo(this, QRect(16, 176, 264, 196), QRect(0, 0, 264, 196));
    fraCodigo->setFlat(true);
    fraCodigo->setStyleSheet(QStringLiteral("QGroupBox { border: none; }"));
    connect(fraCodigo, &KTecladoCodigo::Numero, this, &frmAviso::cmdNumero_Click);
    lblError = Etiqueta(this, kCodigoIncorrecto, QRect(296, 184, 168, 96), kColorRojo, 11);
    lblError->setAlignment(Qt::AlignCenter);
    lblError->hide();
    fraCodigo->FijarError(lblError);

    cmdCancelar = BotonCerrar(this, QRect(296, 320, 168, 52));
    connect(cmdCancelar, &QPushButton::clicked, this, &frmAviso::cmdCancelar_Click);

    Shape1 = new KForma(this);
    Shape1->SetBorderColor(kColorAmarillo);
    Shape1->SetBorderWidth(3);
    AjustaMarco();
}

frmAviso::~frmAviso() = default;

// The window ends a little below the close button, the border around all of it.
void frmAviso::AjustaMarco() {
    // With the button at y 320 and 52 high, the window becomes 320 + 52 + 14 = 386 high instead of
    // the 400 set at first.
    resize(width(), cmdCancelar->y() + cmdCancelar->height() + 14);
    Shape1->setGeometry(0, 0, width(), height());
    Shape1->raise();
}

void frmAviso::Ejecutar(qint32 idAviso) {
    objDB = std::make_unique<clsDB>();
    objDB->SetCon(cnPrincipal, QString());
    // Installed before the search, because the rows reach the labels only through this callback.
    objDB->BeforeActionDB = [this](const QString& n, ResultadoMySQL& r, qint32, bool&) {
        objDB_BeforeActionDB(n, r);
    };
    Shape1->setGeometry(0, 0, width(), height());
    IdEmpleado = -1;
    // An id of 0 counts as no notice and is searched as -1, the value the member starts with.
    IdAviso = idAviso == 0 ? -1 : idAviso;
    objDB->SearchDB(QStringLiteral("*"), QStringLiteral("avisos_vehiculos"), QString(),
                    u"id="_qs + QString::number(IdAviso), QString(), QStringLiteral("AvisoVehiculo"));
    if (ProximaRespuesta) {
        // The zero timer fires inside exec's event loop, so the hook finds the window already on
        // show. The exchange empties the static beforehand, so another notice window opened by the
        // hook does not run it again.
        QTimer::singleShot(0, this, [this, respuesta = std::exchange(ProximaRespuesta, nullptr)] {
            respuesta(*this);
            // A hook that closed the window itself keeps the result it chose.
            if (isVisible()) done(QDialog::Rejected);
        });
    }
    exec();
    // Freed only after exec returns, since ValidaCodigo uses it for each code while the window is
    // open.
    objDB.reset();
}

// The names compared here must match those passed to the searches and to EditDB; a row under
// another name is left untouched.
void frmAviso::objDB_BeforeActionDB(const QString& strName, ResultadoMySQL& rst) {
    if (strName == u"AvisoVehiculo") {
        AvisoVehiculo(rst);
    } else if (strName == u"Aviso") {
        Aviso(rst);
    } else if (strName == u"Accion") {
        lblAccion->setText(rst.Campo(QStringLiteral("accion")).toString());
    } else if (strName == u"ModificarAviso") {
        // These values go into the row being edited, which is why ValidaCodigo stores the employee
        // before it calls EditDB.
        rst.FijarCampo(QStringLiteral("empleado_id"), IdEmpleado);
        rst.FijarCampo(QStringLiteral("fechahora"), QDateTime::currentDateTime());
    }
}

namespace {
// A NULL would become 0 through toInt or toLongLong and be taken for a real id or priority.
bool Vacio(const QVariant& v) {
    return !v.isValid() || v.isNull();
}
}  // namespace

void frmAviso::AvisoVehiculo(ResultadoMySQL& rst) {
    const QVariant transponder = rst.Campo(QStringLiteral("transponder_id"));
    IdTransponder = Vacio(transponder) ? -1 : transponder.toInt();
    const QVariant aviso = rst.Campo(QStringLiteral("aviso_id"));
    // This search runs while the notice's row is still being handled. Without an aviso_id, the
    // note and action labels keep their captions from the constructor.
    if (!Vacio(aviso))
        objDB->SearchDB(QStringLiteral("*"), QStringLiteral("avisos"), QString(),
                        u"id="_qs + QString::number(aviso.toLongLong()), QString(), QStringLiteral("Aviso"));
    PonPrioridad(rst.Campo(QStringLiteral("prioridad")));
}

void frmAviso::Aviso(ResultadoMySQL& rst) {
    lblNota->setText(rst.Campo(QStringLiteral("nota")).toString());
    const QVariant accion = rst.Campo(QStringLiteral("accion_id"));
    if (!Vacio(accion))
        objDB->SearchDB(QStringLiteral("*"), QStringLiteral("acciones"), QString(),
                        u"id="_qs + QString::number(accion.toLongLong()), QString(),
                        QStringLiteral("Accion"));
}

// Bands of three: high, normal, low; any other value leaves the label as designed.
void frmAviso::PonPrioridad(const QVariant& prioridad) {
    if (Vacio(prioridad)) {
        lblPrioridad->hide();
        return;
    }
    struct Banda {
        const char16_t* caption;
        ColorBGR color;
    };
    static constexpr Banda bandas[] = {{u"Prioridad ALTA", kColorRojo},
                                       {u"Prioridad NORMAL", kColorBlanco},
                                       {u"Prioridad BAJA", kColorVerde}};
    const int valor = prioridad.toInt();
    // The range check comes before the division: 5 gives (5 - 1) / 3 = 1, the normal band, but 10
    // would give 3, past the end of the array, and 0 would round to band 0 and show as high.
    if (valor >= 1 && valor <= 9) {
        const Banda& b = bandas[(valor - 1) / 3];
        lblPrioridad->setText(QString::fromUtf16(b.caption));
        lblPrioridad->SetForeColor(b.color);
    }
    lblPrioridad->show();
}

void frmAviso::cmdNumero_Click(int Index) {
    // Pulsa gives a value only when there is a code to check; other key presses end here.
    if (const std::optional<qint32> codigo = fraCodigo->Pulsa(Index)) ValidaCodigo(*codigo);
}

// Any employee's code marks the notice, active or not. A refused write leaves the notice open and
// the window with it.
void frmAviso::ValidaCodigo(qint32 Codigo) {
    const std::optional<qint32> empleado = IdEmpleadoDeCodigo(*objDB, Codigo, false);
    IdEmpleado = empleado.value_or(-1);
    if (!empleado) {
        fraCodigo->Rechaza(QString::fromUtf16(kTextoNoGuardado));
        return;
    }
    if (IdEmpleado == -1) {
        fraCodigo->Rechaza(kCodigoIncorrecto);
        return;
    }
    {
        TransaccionDB t(*objDB, {QStringLiteral("avisos_vehiculos")});
        objDB->EditDB(QStringLiteral("*"), QStringLiteral("avisos_vehiculos"),
                      u"id="_qs + QString::number(IdAviso), QStringLiteral("ModificarAviso"));
        if (!t.Sigue() || !t.Confirmar()) {
            fraCodigo->Rechaza(QString::fromUtf16(kTextoNoGuardado));
            return;
        }
    }
    if (SetAviso) SetAviso(IdAviso, IdTransponder);
    done(QDialog::Accepted);
}

void frmAviso::cmdCancelar_Click() {
    SonidoClick();
    done(QDialog::Rejected);
}
