// The update window: the version check and the buttons. The download is in frmVersionDescarga.cpp.
#include "startup/frmVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

#include "common/db/ConexionMySQL.h"
#include "common/db/LeerValorDB.h"
#include "common/ui/modVentana.h"
#include "common/util/EsperaEventos.h"
#include "common/util/modGeneral.h"
#include "startup/FinProcesos.h"

// Holds an answer for one message: Mensaje clears it after use, so the next message shows its box
// again.
std::optional<QMessageBox::StandardButton> frmVersion::respuestaPrueba_;
QString frmVersion::ultimoMensaje_;

namespace {
// Red sits in the low byte here, the reverse of Qt's own RRGGBB order.
constexpr std::uint32_t kRojo = 0x0000FF;
constexpr std::uint32_t kVerde = 0x00FF00;
constexpr qint32 kMostrarNormal = 1;

// A setting of this station; the fall-back while there is no connection to read it from.
QVariant Ajuste(const QString& campo, const QVariant& defecto) {
    if (!cnPrincipal || !cnPrincipal->Abierta()) return defecto;
    return LeerValorDB(campo, defecto, defecto);
}

// A part counts as a whole or not at all: " 7 " is 7, "7b" is 0.
int Parte(const QString& texto) {
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}
}  // namespace

NumerosVersion SeparaVersion(const QString& version) {
    const qsizetype primero = version.indexOf(u'.');
    const qsizetype segundo = primero < 0 ? -1 : version.indexOf(u'.', primero + 1);
    NumerosVersion n;
    n.mayor = Parte(primero < 0 ? version : version.left(primero));
    if (primero >= 0)
        n.menor =
            Parte(segundo < 0 ? version.mid(primero + 1) : version.mid(primero + 1, segundo - primero - 1));
    if (segundo >= 0) n.revision = Parte(version.mid(segundo + 1));
    return n;
}

// The first differing part decides, compared as a number: 1.10.0 is newer than 1.9.5. Equal
// versions are not newer.
bool EsVersionMasNueva(const QString& ofrecida, const QString& actual) {
    if (ofrecida.isEmpty()) return false;
    const NumerosVersion o = SeparaVersion(ofrecida);
    const NumerosVersion a = SeparaVersion(actual);
    if (o.mayor != a.mayor) return o.mayor > a.mayor;
    if (o.menor != a.menor) return o.menor > a.menor;
    return o.revision > a.revision;
}

QString NombreArchivoURL(const QString& enlace) {
    QString e = enlace;
    e.replace(u'\\', u'/');
    // Without a slash lastIndexOf gives -1 and mid(0) keeps the whole text; a link ending in a
    // slash gives "", which AbrirTemporal refuses.
    return e.mid(e.lastIndexOf(u'/') + 1);
}

// An empty result sends AbrirTemporal to the program's own folder.
QString CarpetaTemporal() {
    const QString carpeta = QDir::tempPath();
    return ExisteCarpeta(carpeta) ? carpeta : QString();
}

frmVersion::frmVersion(QWidget* parent) : QDialog(parent), VersionActual(VersionApp()) {
    setObjectName(u"frmVersion"_qs);
    setWindowTitle(u"Actualización por Internet"_qs);
    setFixedSize(360, 244);
    lblVersionActual = new KLabel(this);
    lblVersionActual->setGeometry(12, 12, 336, 40);
    lblVersionNueva = new KLabel(this);
    lblVersionNueva->setGeometry(12, 56, 336, 40);
    ProgressBar1 = new KProgreso(this);
    ProgressBar1->setGeometry(12, 104, 336, 20);
    lblEstado = new KLabel(this);
    lblEstado->setGeometry(12, 128, 336, 20);
    cmdWeb = new KBoton(u"Ir al sitio Web"_qs, this);
    cmdWeb->setGeometry(12, 156, 336, 36);
    cmdIniciar = new KBoton(u"Ir al programa"_qs, this);
    cmdIniciar->setGeometry(12, 198, 336, 36);
    ProgressBar1->hide();
    lblEstado->hide();
    // Queries and download have separate transfers, so asking for the digest leaves the finished
    // download's state alone.
    InetVersion = new TransferenciaWeb(this);
    InetDescarga = new TransferenciaWeb(this);

    connect(cmdWeb, &QPushButton::clicked, this, &frmVersion::cmdWeb_Click);
    connect(cmdIniciar, &QPushButton::clicked, this, &frmVersion::cmdIniciar_Click);
    connect(InetDescarga, &TransferenciaWeb::StateChanged, this, &frmVersion::InetDescarga_StateChanged);
    connect(InetDescarga, &TransferenciaWeb::DatosRecibidos, this, &frmVersion::ProgramarTrozo);
}

frmVersion::~frmVersion() {
    if (cursorGuardado_) QGuiApplication::restoreOverrideCursor();
}

void frmVersion::Ejecutar(const std::shared_ptr<ConexionMySQL>& cnSQL, const QString& Modulo,
                          bool NuevaVersion) {
    Q_UNUSED(cnSQL);
    NuevaVersion_ = NuevaVersion;
    strModulo_ = Modulo;
    cerrado_ = false;
    mostrar_ = false;
    lblVersionActual->setText(u"Comprobando versión..."_qs);
    lblVersionNueva->clear();
    cmdWeb->SetBackColor(kRojo);

    objVersionWeb = std::make_unique<clsVersionWeb>();
    // The handlers are in place before the first query, whose answers arrive through them while
    // GetVersionWeb runs.
    objVersionWeb->VersionWeb = [this](QString& v) { objVersionWeb_VersionWeb(v); };
    objVersionWeb->Enlace = [this](QString& e) { objVersionWeb_Enlace(e); };
    objVersionWeb->InfoVersionWeb = [this](QString& i) { objVersionWeb_InfoVersionWeb(i); };
    objVersionWeb->ErrorWeb = [this](qint32& n, QString& t) { objVersionWeb_ErrorWeb(n, t); };
    // Just stored: DigestoCorrecto empties strDigesto_, asks, and reads it when the query returns.
    objVersionWeb->Digesto = [this](QString& d) { strDigesto_ = d; };
    objVersionWeb->strURLInit = Ajuste(u"actualizar_url"_qs, QString()).toString();
    objVersionWeb->Abrir(InetVersion);

    if (!objVersionWeb->strURLInit.isEmpty()) objVersionWeb->GetVersionWeb(Modulo);
    // The query serves the event queue: the program may have ended inside it.
    if (!ProgramaEnMarcha()) return Cerrar();
    // Shown once the answer's handler is over, so no transfer is in the middle of its own report
    // while the window runs.
    if (mostrar_ && !cerrado_) exec();
    if (cerrado_) objVersionWeb.reset();
}

bool frmVersion::HayVersionNueva(const QString& strVersion) const {
    return EsVersionMasNueva(strVersion, VersionActual);
}

void frmVersion::objVersionWeb_VersionWeb(QString& strVersion) {
    strVersionWeb_ = strVersion.trimmed();
    lblVersionActual->setText(u"Versión actual:\n"_qs + VersionActual);
    // An answer starting with "<!" is a markup page, not a version number.
    const bool nueva = !strVersionWeb_.startsWith(u"<!"_qs) && HayVersionNueva(strVersionWeb_);
    if (nueva) {
        lblVersionNueva->setText(u"Nueva versión:\n"_qs + strVersionWeb_);
        // This first answer starts nothing: no download is wanted yet.
        objVersionWeb->GetEnlace(strModulo_);
        if (!ProgramaEnMarcha()) return Cerrar();
    } else {
        lblVersionNueva->setText(u"Tienes la última versión"_qs);
    }
    objVersionWeb->GetInfoWeb(strModulo_);

    // The start-up check stays silent when there is nothing newer; with NuevaVersion false the
    // window appears even for the latest version.
    if (!nueva && NuevaVersion_) {
        Cerrar();
        return;
    }
    const bool desatendida = NuevaVersion_ && nueva && Ajuste(u"instalacion_desatendida"_qs, false).toBool();
    ProgressBar1->setVisible(desatendida);
    lblEstado->setVisible(desatendida);
    cmdWeb->setVisible(!desatendida);
    mostrar_ = true;
    if (desatendida) Desatendida();
}

void frmVersion::Desatendida() {
    cmdIniciar->setText(u"Cancelar"_qs);
    cmdIniciar->move(cmdIniciar->x(), cmdWeb->y());
    // The button has taken the place of cmdWeb, so the window gives up that row: with a border of
    // 1 the height goes from 244 to 244 - 38 = 206, and the button ends at 156 + 36 = 192.
    setFixedHeight(height() - (cmdWeb->height() + 2 * AltoBordeVentana()));
    // A filled Tag is what lets objVersionWeb_Enlace start the download, so it must be set before
    // the link is asked for again; the link then replaces it.
    ProgressBar1->Tag = strModulo_;
    lblEstado->setText(u"Descargando..."_qs);
    objVersionWeb->GetEnlace(strModulo_);
}

void frmVersion::objVersionWeb_InfoVersionWeb(QString& strInfo) {
    // The page to open; until it arrives the button stays red and cmdWeb_Click does nothing.
    cmdWeb->Tag = strInfo;
    cmdWeb->SetBackColor(kVerde);
}

// Changes the text without setting mostrar_, so an error alone does not bring the window up.
void frmVersion::objVersionWeb_ErrorWeb(qint32& lngError, QString& strError) {
    Q_UNUSED(lngError);
    Q_UNUSED(strError);
    lblVersionActual->setText(u"No se ha podido establecer conexión con el proveedor..."_qs);
}

void frmVersion::cmdWeb_Click() {
    if (cmdWeb->Tag.isEmpty()) return;
    AbrirDocumento(this, cmdWeb->Tag, kMostrarNormal);
    Cerrar();
    // The new version can only be installed with the program gone.
    if (NuevaVersion_) FinProcesosActual().TerminarPrograma();
}

void frmVersion::cmdIniciar_Click() {
    // The mark of a cancel: Detenida reads it between pieces and after the digest query, and a
    // transfer error with it set closes the window without a message.
    cmdIniciar->Tag = u"Cancelar"_qs;
    // The bar is hidden when nothing is downloading, and again once the file is complete; closing
    // then sets cerrado_, which still stops the install during the digest check.
    if (ProgressBar1->isHidden()) {
        Cerrar();
        return;
    }
    // Still on the wire: nothing would stop it before the whole file came in.
    if (InetDescarga->StillExecuting()) InetDescarga->Abandonar(u"Cancelado"_qs);
}

void frmVersion::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Qt stacks override cursors and a window can be shown repeatedly, so one push is made for the
    // one restore in Liberar.
    if (cursorGuardado_) return;
    const QCursor* actual = QGuiApplication::overrideCursor();
    Tag = QString::number(actual ? static_cast<int>(actual->shape()) : static_cast<int>(Qt::ArrowCursor));
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    cursorGuardado_ = true;
}

void frmVersion::done(int r) {
    // Comes before the base call, so everything is released by the time exec returns in Ejecutar.
    Liberar();
    QDialog::done(r);
}

void frmVersion::Cerrar() {
    // A window not yet shown has no exec to end; cerrado_, set by Liberar, then keeps Ejecutar
    // from opening it.
    if (isVisible())
        done(QDialog::Rejected);
    else
        Liberar();
}

// The window is closed, shown or not: the pointer goes back and a download still on the wire is
// dropped. The helper goes when the check is over, since this may run inside one of its events.
void frmVersion::Liberar() {
    cerrado_ = true;
    if (InetDescarga->StillExecuting()) InetDescarga->Soltar();
    // Closes the file but leaves the ".tmp" on disk; the next AbrirTemporal for the same name
    // removes it.
    temporal_.reset();
    if (cursorGuardado_) {
        QGuiApplication::restoreOverrideCursor();
        cursorGuardado_ = false;
    }
}

void frmVersion::FijarRespuestaPrueba(QMessageBox::StandardButton respuesta) {
    respuestaPrueba_ = respuesta;
    ultimoMensaje_.clear();
}

QString frmVersion::UltimoMensaje() {
    return ultimoMensaje_;
}

void frmVersion::Mensaje(const QString& texto) {
    ultimoMensaje_ = texto;
    // Which button was set makes no difference here, since nothing is returned; its presence is
    // enough to suppress the box.
    if (respuestaPrueba_) {
        respuestaPrueba_.reset();
        return;
    }
    QMessageBox::critical(this, QCoreApplication::applicationName(), texto);
}
