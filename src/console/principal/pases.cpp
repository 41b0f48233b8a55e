// The pass reader at the pit gate: the pass code, its look-up, what is announced, the move of a
// waiting pass into the pit; the hidden pass box that keeps the focus; the typed ticket number.
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <memory>

#include "common/db/ConexionMySQL.h"
#include "common/db/TextoSQL.h"
#include "common/db/clsDB.h"
#include "common/log/clsArchivo.h"
#include "common/media/DuracionAudio.h"
#include "common/media/modPrincipal.h"
#include "common/media/modSpeak.h"
#include "common/ui/frmTexto.h"
#include "common/ui/modVentana.h"
#include "common/util/EsperaEventos.h"
#include "common/util/modGeneral.h"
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
constexpr std::uint32_t kRojoAviso = 0x0000FF;
constexpr std::uint32_t kBlancoAviso = 0xFFFFFF;
constexpr std::uint32_t kNegroAviso = 0x000000;
constexpr int kAvisoPaseMs = 8000;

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

// A pass the gate would move to the pit: waiting, unused, of a ticket not cancelled.
bool EnEspera(const QVariantList& datos) {
    return EsNumero(datos[1], 0) && !EsNumero(datos[2], 1) && !EsNumero(datos[3], 1);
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
    // The read's own copy: a scan, a hub message or a recount handled meanwhile uses the same
    // scratch array.
    const QVariantList datos = LeeDatosPase(*id).value_or(QVariantList());
    if (datos.isEmpty()) {
        // A pass that cannot be looked up (the database out of reach) is no unknown pass: it is to
        // be scanned again.
        const QVariant hay = objDB->GetCampoDB(QStringLiteral("n"),
                                               QStringLiteral("SELECT COUNT(*) AS n FROM pases WHERE id=") +
                                                   QString::number(*id),
                                               0, nullptr, -1, -1);
        if (hay.toInt() != 0) return AvisaPaseNoRegistrado(*id);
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
    const qint32 estado = datos[1].isValid() ? datos[1].toInt() : kNoLeido;
    // The holder goes in on the announcement: a waiting pass is moved first, and only a move the
    // database holds is announced as good.
    if (estado == 0) {
        const MovidoABoxes movido = MuevePaseABoxes(id);
        if (movido == MovidoABoxes::Cambiado) {
            // Cancelled, used or moved at another station since it was read: what it is now is told.
            if (const std::optional<QVariantList> ahora = LeeDatosPase(id); ahora && !EnEspera(*ahora))
                return AnunciaResultadoPase(id, *ahora);
        }
        if (movido != MovidoABoxes::Movido) return AvisaPaseNoRegistrado(id);
    }
    const QVariant& modelo = datos[4];
    if (modelo.isValid() && !modelo.toString().isEmpty() && modelo.toInt() != kNoLeido)
        AnunciaModelo(modelo.toInt());
    else
        Habla(QStringLiteral("pase_ok"));
    if (estado == 0) {
        ActualizaPases(false);
        return;
    }
    if (estado != 1 && estado != 2) return;
    // Announcements are queued: this one follows the model.
    Habla(estado == 1 ? QStringLiteral("pase_en_boxes") : QStringLiteral("pase_en_pista"));
}

// One conditional write: the pass still waiting, unused and of a ticket not cancelled.
frmPrincipal::MovidoABoxes frmPrincipal::MuevePaseABoxes(qint32 id) {
    if (!objDB) return MovidoABoxes::Fallo;
    ConexionMySQL& cn = *objDB->Conexion();
    if (cn.Abierta()) cn.LimpiarError();
    const auto rst = objDB->EjecutarSQL(
        QStringLiteral("UPDATE pases LEFT JOIN lineas ON pases.linea_id=lineas.id LEFT JOIN tickets ON "
                       "lineas.ticket_id=tickets.id SET pases.estado=1 WHERE pases.id=") +
        QString::number(id) +
        QStringLiteral(" AND pases.estado=0 AND pases.usado=0 AND IFNULL(tickets.anulado,0)=0"));
    if (!rst || cn.NumeroError() != 0) return MovidoABoxes::Fallo;
    return rst->FilasAfectadas() == 1 ? MovidoABoxes::Movido : MovidoABoxes::Cambiado;
}

std::optional<QVariantList> frmPrincipal::LeeDatosPase(qint32 id) {
    const DatosPrestados prestados(*this, 4);
    for (int i = 1; i <= 4; ++i) vntDatos[i] = kNoLeido;
    if (!objDB->SearchDB(QStringLiteral("*"), QStringLiteral("pases"), QString(),
                         QStringLiteral("id=") + QString::number(id), QString(), QStringLiteral("LeerPase")))
        return std::nullopt;
    return vntDatos;
}

// Spoken and on the screen: the holder is not let in, and the pass can be scanned again.
void frmPrincipal::AvisaPaseNoRegistrado(qint32 id) {
    const QString aviso = QStringLiteral("Pase no registrado");
    if (objArchivo)
        objArchivo->Escribe(aviso + QStringLiteral(": el pase ") + QString::number(id) +
                            QStringLiteral(" sigue en espera"));
    Habla(QStringLiteral("pase_no_registrado"), aviso);
    lblCodBarras->setText(aviso);
    lblCodBarras->SetBackColor(kRojoAviso);
    lblCodBarras->SetForeColor(kBlancoAviso);
    // Shown for a while; a later notice keeps it up for its own while.
    const int este = ++avisosPase_;
    QTimer::singleShot(kAvisoPaseMs, this, [this, este] {
        if (este != avisosPase_) return;
        lblCodBarras->setText(QStringLiteral("Código de barras"));
        lblCodBarras->SetBackColor(kBlancoAviso);
        lblCodBarras->SetForeColor(kNegroAviso);
    });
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

// A recorded sound when there is one, else the text of textos_speak (or the given one when the
// database has none); queued behind whatever is being announced.
void frmPrincipal::Habla(const QString& strNombre, const QString& strPorDefecto) {
    const QString wav = QStringLiteral("audio/") + strNombre + QStringLiteral(".wav");
    if (DuracionWavMs(CarpetaPrograma() + u'/' + wav)) {
        Anunciar(wav, QString(), QString());
        return;
    }
    QString texto;
    if (objDB)
        texto =
            objDB
                ->GetCampoDB(QStringLiteral("texto"),
                             QStringLiteral("SELECT texto FROM textos_speak WHERE id=") + TextoSQL(strNombre))
                .toString();
    Anunciar(QString(), texto.isEmpty() ? strPorDefecto : texto, kIdioma);
}

void frmPrincipal::AnunciaModelo(qint32 IdVehiculo) {
    const QString wav = QStringLiteral("audio/modelos/") + QString::number(IdVehiculo) + QStringLiteral(".wav");
    if (DuracionWavMs(CarpetaPrograma() + u'/' + wav)) {
        Anunciar(wav, QString(), QString());
        return;
    }
    QString texto;
    if (objDB)
        texto = objDB
                    ->GetCampoDB(QStringLiteral("vehiculo"),
                                 QStringLiteral("SELECT vehiculo FROM vehiculos WHERE id=") +
                                     QString::number(IdVehiculo))
                    .toString();
    Anunciar(QString(), texto, kIdioma);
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
