// The pass reader at the pit gate: the pass code, its look-up, what is announced, the move of a
// waiting pass into the pit; the hidden pass box that keeps the focus; the typed ticket number.
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <memory>

#include "common/db/TextoSQL.h"
#include "common/db/clsDB.h"
#include "common/media/Sonido.h"
#include "common/media/modPrincipal.h"
#include "common/media/modSpeak.h"
#include "common/ui/frmTexto.h"
#include "common/ui/modVentana.h"
#include "common/util/EsperaEventos.h"
#include "console/principal/DatosPrestados.h"
#include "console/principal/frmPrincipal.h"

namespace {

const QString kCampoCodBarras = QStringLiteral("CodBarras");
const QString kIdioma = QStringLiteral("es");
constexpr qsizetype kLargoCodigo = 9;
constexpr qsizetype kCifrasTicket = 8;
constexpr int kEnter = 13;
constexpr int kEsc = 27;
constexpr qint32 kNoLeido = -1;

bool SoloCifras(const QString& texto) {
    if (texto.isEmpty()) return false;
    for (const QChar c : texto)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// The pass number of a code: "P" (either case) and 8 digits. Signs, blanks, exponents or
// hexadecimal forms are no number here, so nothing but digits ever reaches the statement.
std::optional<qint32> NumeroPase(const QString& codigo) {
    const QString numero = codigo.mid(1);
    if (!SoloCifras(numero)) return std::nullopt;
    return numero.toInt();
}

// A typed ticket number with at least 8 digits; any other text as it is.
QString CifrasTicket(const QString& texto) {
    if (!SoloCifras(texto)) return texto;
    QString sinCeros = texto;
    while (sinCeros.size() > 1 && sinCeros.front() == u'0') sinCeros.remove(0, 1);
    return sinCeros.rightJustified(kCifrasTicket, u'0');
}

bool EsNumero(const QVariant& v, qint32 valor) {
    return v.isValid() && v.toInt() == valor;
}

}  // namespace

void frmPrincipal::LeerPase(const QString& codigo) {
    if (codigo.size() != kLargoCodigo || codigo.front().toUpper() != u'P') {
        if (!codigo.isEmpty()) Habla(QStringLiteral("pase_error"));
        return;
    }
    const std::optional<qint32> id = NumeroPase(codigo);
    if (!id || !objDB) {
        Habla(QStringLiteral("pase_error"));
        return;
    }
    QVariantList datos;
    {
        const DatosPrestados prestados(*this, 4);
        for (int i = 1; i <= 4; ++i) vntDatos[i] = kNoLeido;
        const bool hallado = objDB->SearchDB(QStringLiteral("*"), QStringLiteral("pases"), QString(),
                                             QStringLiteral("id=") + QString::number(*id), QString(),
                                             QStringLiteral("LeerPase"));
        // The read's own copy: announcements serve the event queue, and a scan, a hub message or a
        // recount handled meanwhile uses the same scratch array.
        if (hallado) datos = vntDatos;
    }
    if (datos.isEmpty()) {
        Habla(QStringLiteral("pase_error"));
        return;
    }
    AnunciaResultadoPase(*id, datos);
}

void frmPrincipal::AnunciaResultadoPase(qint32 id, const QVariantList& datos) {
    if (EsNumero(datos[3], 1)) {
        Habla(QStringLiteral("ticket_anulado"));
        return;
    }
    if (EsNumero(datos[2], 1)) {
        Habla(QStringLiteral("pase_usado"));
        return;
    }
    const QVariant& modelo = datos[4];
    if (modelo.isValid() && !modelo.toString().isEmpty() && modelo.toInt() != kNoLeido)
        AnunciaModelo(modelo.toInt());
    else
        Habla(QStringLiteral("pase_ok"));
    // Speech serves the event queue.
    if (!ProgramaEnMarcha()) return;
    const qint32 estado = datos[1].isValid() ? datos[1].toInt() : kNoLeido;
    if (estado == 0) {
        objDB->EjecutarSQL(QStringLiteral("UPDATE pases SET estado=1 WHERE id=") + QString::number(id));
        ActualizaPases(false);
        return;
    }
    if (estado != 1 && estado != 2) return;
    // A recorded model would be cut short by the next sound: it is heard to its end first.
    EsperarFinSonido();
    if (!ProgramaEnMarcha()) return;
    Habla(estado == 1 ? QStringLiteral("pase_en_boxes") : QStringLiteral("pase_en_pista"));
}

void frmPrincipal::FilaLeerPase(ResultadoMySQL& rst) {
    if (vntDatos.size() < 5) return;
    vntDatos[1] = rst.Campo(QStringLiteral("estado"));
    vntDatos[2] = rst.Campo(QStringLiteral("usado"));
    const QVariant linea = rst.Campo(QStringLiteral("linea_id"));
    QVariant anulado = 0;
    if (linea.isValid())
        anulado = objDB->GetCampoDB(QStringLiteral("anulado"),
                                    QStringLiteral("SELECT tickets.anulado FROM tickets LEFT JOIN lineas ON "
                                                   "tickets.id = lineas.ticket_id WHERE lineas.id=") +
                                        QString::number(linea.toLongLong()),
                                    0, nullptr, 0, 0);
    vntDatos[3] = anulado;
    vntDatos[4] = rst.Campo(QStringLiteral("vehiculo_id"));
}

void frmPrincipal::Habla(const QString& strNombre) {
    if (ReproduceWav(strNombre, QStringLiteral("audio"))) return;
    QString texto;
    if (objDB)
        texto =
            objDB
                ->GetCampoDB(QStringLiteral("texto"),
                             QStringLiteral("SELECT texto FROM textos_speak WHERE id=") + TextoSQL(strNombre))
                .toString();
    Hablar(texto, kIdioma);
}

void frmPrincipal::AnunciaModelo(qint32 IdVehiculo) {
    if (ReproduceModelo(IdVehiculo)) return;
    QString texto;
    if (objDB)
        texto = objDB
                    ->GetCampoDB(QStringLiteral("vehiculo"),
                                 QStringLiteral("SELECT vehiculo FROM vehiculos WHERE id=") +
                                     QString::number(IdVehiculo))
                    .toString();
    Hablar(texto, kIdioma);
}

void frmPrincipal::PreparaCodBarras() {
    for (QWidget* control : findChildren<QWidget*>()) {
        if (control->focusPolicy() & Qt::TabFocus)
            control->setFocusPolicy(static_cast<Qt::FocusPolicy>(control->focusPolicy() & ~Qt::TabFocus));
    }
    txtCodBarras->clear();
    txtCodBarras->move(-txtCodBarras->width(), -txtCodBarras->height());
    txtCodBarras->setVisible(true);
    txtCodBarras->setFocusPolicy(Qt::StrongFocus);
}

// A scan must never be lost: the hidden pass box keeps the focus whenever it can take it.
void frmPrincipal::FocoCodBarras() {
    if (txtCodBarras->isVisible() && txtCodBarras->isEnabled() && isVisible() && !isMinimized()) {
        txtCodBarras->setFocus(Qt::OtherFocusReason);
    }
}

void frmPrincipal::QuitaEncima() {
    FormEncima(this, false);
}

void frmPrincipal::PideTexto(const QString& Nombre) {
    SonidoClick();
    QuitaEncima();
    auto teclado = std::make_unique<frmTexto>(this);
    objTexto = teclado.get();
    teclado->PrepararDatos = [this](QString& titulo, QString& caption, QString& texto, bool& sel,
                                    std::int16_t& largo, std::int16_t&, QString& nombre) {
        objTexto_PrepararDatos(titulo, caption, texto, sel, largo, nombre);
    };
    teclado->TextoAceptado = [this](QString& texto, bool& aceptar, bool& cerrar, QString& nombre) {
        objTexto_TextoAceptado(texto, aceptar, cerrar, nombre);
    };
    teclado->Ejecutar(Nombre, false);
    objTexto = nullptr;
    teclado.reset();
    // The keyboard is modal: the event queue went on meanwhile.
    if (!ProgramaEnMarcha()) return;
    FocoCodBarras();
}

void frmPrincipal::objTexto_PrepararDatos(QString& strTitulo, QString& strCaption, QString& strTexto,
                                          bool& blnSel, std::int16_t& MaxLength, QString& Nombre) {
    if (Nombre != kCampoCodBarras) return;
    strTitulo = QStringLiteral("Pase de Ticket");
    strCaption = QStringLiteral("Código de barras");
    strTexto = QString();
    blnSel = true;
    MaxLength = 20;
}

void frmPrincipal::objTexto_TextoAceptado(QString& Texto, bool& /*blnAceptar*/, bool& /*blnCerrar*/,
                                          QString& Nombre) {
    if (Nombre != kCampoCodBarras || Texto.isEmpty()) return;
    LeerPase(QStringLiteral("P") + CifrasTicket(Texto));
}

void frmPrincipal::Form_KeyPress(int& KeyAscii) {
    if (KeyAscii == kEnter) {
        // The box is emptied first, so a code scanned while this one is announced is kept whole.
        const QString codigo = txtCodBarras->text();
        txtCodBarras->clear();
        KeyAscii = 0;
        LeerPase(codigo);
    } else if (KeyAscii == kEsc) {
        KeyAscii = 0;
    }
}

bool frmPrincipal::TeclaVentana(QWidget* destino, QKeyEvent* tecla) {
    if (tecla->key() == Qt::Key_Escape) {
        Form_KeyDown(kEsc, static_cast<int>(tecla->modifiers() >> 25));
        int ascii = kEsc;
        if (ProgramaEnMarcha()) Form_KeyPress(ascii);
        return true;
    }
    if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
        int ascii = kEnter;
        Form_KeyPress(ascii);
        return true;
    }
    // A key the box leaves alone (a bare Shift) goes on to its parents: it is not sent round again.
    if (destino == txtCodBarras || reenviandoTecla_) return false;
    // Whatever was touched last, a barcode reader's keys land in the pass box.
    FocoCodBarras();
    QKeyEvent copia(tecla->type(), tecla->key(), tecla->modifiers(), tecla->text(), tecla->isAutoRepeat(),
                    static_cast<ushort>(tecla->count()));
    reenviandoTecla_ = true;
    QCoreApplication::sendEvent(txtCodBarras, &copia);
    reenviandoTecla_ = false;
    return true;
}

void frmPrincipal::EnlazaPases() {
    connect(lblCodBarras, &KLabel::Click, this, [this] { PideTexto(kCampoCodBarras); });
    // The summary selects whole columns: a click makes the column's first row current.
    lstPases->setSelectionMode(QAbstractItemView::NoSelection);
    // Narrow columns: a small font, and the text cut at the edge rather than replaced by dots.
    QFont letra = lstPases->font();
    letra.setPointSize(6);
    lstPases->setFont(letra);
    lstPases->setTextElideMode(Qt::ElideNone);
    lstPases->setWordWrap(false);
    lstPases->horizontalHeader()->setMinimumSectionSize(0);
    lstPases->verticalHeader()->setMinimumSectionSize(0);
    connect(lstPases, &QTableWidget::cellClicked, this, [this](int, int columna) {
        lstPases->setCurrentCell(0, columna, QItemSelectionModel::NoUpdate);
        lstPases_Click();
    });
}
