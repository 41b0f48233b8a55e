// Start-up and exit of the console: the refusal of a second copy, the shared objects, the database
// session, the station's roles in the settings, the hub connection; and the one way out.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>

#include "common/db/ConexionMySQL.h"
#include "common/db/clsDB.h"
#include "common/hub/clsCliente.h"
#include "common/hub/modWinSock.h"
#include "common/ini/clsINI.h"
#include "common/log/clsArchivo.h"
#include "common/platform/clsExitWin.h"
#include "common/ui/modVentana.h"
#include "common/util/EsperaEventos.h"
#include "common/util/modGeneral.h"
#include "console/Avisos.h"
#include "console/principal/frmPrincipal.h"
#include "startup/frmLogin.h"
#include "startup/frmSplash.h"
#include "startup/frmVersion.h"

namespace {
// Spare time over the closing pause's own timer before the wait gives up on it.
constexpr int kHolguraPausaMs = 1000;
constexpr int kPausaSalirMs = 3000;
}  // namespace

// Kept in the station's program folder, where the station's settings live, so no environment of the
// second copy (another XDG_RUNTIME_DIR, say) hides the first one; named after the application title
// and the computer name, so stations with different computer names can share a folder. Only where
// that folder cannot be written does it go to the runtime folder.
bool frmPrincipal::OtraCopiaEnMarcha() {
    QString carpeta = CarpetaPrograma();
    if (!QFileInfo(carpeta).isDir() || !QFileInfo(carpeta).isWritable()) {
        carpeta = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (carpeta.isEmpty()) carpeta = QDir::tempPath();
    }
    const QString nombre =
        QCoreApplication::applicationName() + QLatin1Char('-') + NombreOrdenador() + QStringLiteral(".lock");
    bloqueoCopia_ = std::make_unique<QLockFile>(QDir(carpeta).filePath(nombre));
    // Only a dead holder frees the lock, however long the first copy has been running.
    bloqueoCopia_->setStaleLockTime(0);
    if (bloqueoCopia_->tryLock(0)) return false;
    bloqueoCopia_.reset();
    return true;
}

void frmPrincipal::Form_Load() {
    if (OtraCopiaEnMarcha()) {
        MuestraAviso(this,
                     QStringLiteral("La Aplicación ya se está ejecutando...\nSeleccione la Aplicación en la "
                                    "Barra de Tareas"),
                     QMessageBox::Warning, QCoreApplication::applicationName(), BotonAviso::Tactil);
        codigoSalida_ = 1;
        TerminarPrograma(codigoSalida_);
        return;
    }

    // Every step that serves the event queue (the splash, the session dialog, the update check, the
    // lights) may have had the exit routine run inside it: the start-up then goes no further.
    cnPrincipal = std::make_shared<ConexionMySQL>();
    CreaObjetos();

    MuestraSplash(true);
    frmSplash::SetCaption(QStringLiteral("Accediendo a la Base de Datos"));
    if (!ProgramaEnMarcha()) return;

    const bool abierta = objLogin->Ejecutar(cnPrincipal, QStringLiteral("Brenquil"), false, true, QString(),
                                            QString(), true, true);
    if (!ProgramaEnMarcha()) return;
    if (!abierta) {
        codigoSalida_ = 1;
        Terminar(false);
        return;
    }
    if (objConfig.INI_ACTUALIZAR_VERSION) {
        frmVersion version;
        version.Ejecutar(cnPrincipal, QStringLiteral("vastel"), true);
        if (!ProgramaEnMarcha()) return;
    }
    objDB->SetCon(cnPrincipal, QString());
    ConfirmaEstacion();
    if (objArchivo) objArchivo->Escribe(QStringLiteral("Form_Load()"));

    PreparaCodBarras();
    lngUltimoTicket = UltimoTicket();
    lngIdModoCarrera = -1;
    lblModo->setText(QStringLiteral("Taller"));
    PonModoCarreraActivo(true);
    AjustaPantalla640(this);
    CreaBotones();
    cmdSalida->setText(QString());
    frmSplash::SetCaption(QStringLiteral("Preparando Karts"));
    PreparaKarts(true);
    if (!ProgramaEnMarcha()) return;
    frmSplash::SetCaption(QStringLiteral("Iniciando..."));
    if (!ProgramaEnMarcha()) return;
    cmdInicioParo->setEnabled(false);
    cmdSalida->setEnabled(false);
    blnPalvorConectado = false;
    objCliente->Conectar(tcpCliente, objConfig.INI_SERVIDOR_WINSOCK,
                         objConfig.INI_PUERTO_WINSOCK, tmrCliente);
    blnPedidoAqui = false;
    ActualizaSemaforo();
    if (!ProgramaEnMarcha()) return;
    frmSplash::Descargar();
    if (!ProgramaEnMarcha()) return;
    lngIdTanda = objDB
                     ->GetCampoDBErr(QStringLiteral("max_tanda"),
                                     QStringLiteral("SELECT MAX(tanda_id) AS max_tanda FROM tandas_pilotos"),
                                     0, nullptr, -1)
                     .toInt();
    show();
    FocoCodBarras();
}

// Every start marks the station as running; the first console ever started becomes the main one.
void frmPrincipal::ConfirmaEstacion() {
    objDB->SetValorCaja(QStringLiteral("apagar_pc"), QString(), -1);
    if (objDB->GetValorDBn(QStringLiteral("vastel_principal")).toInt() == -1) {
        objDB->SetValorCaja(QStringLiteral("vastel_principal"), objConfig.INI_CAJA, 0);
    }
}

void frmPrincipal::CreaObjetos() {
    objCliente = std::make_unique<clsCliente>();
    objLogin = std::make_unique<frmLogin>();
    objDB = std::make_unique<clsDB>();
    objCliente->Conectado = [this](QString& ip, int& puerto) { objCliente_Conectado(ip, puerto); };
    objCliente->Desconectado = [this] { objCliente_Desconectado(); };
    objCliente->ReConectar = [this](bool& r, QString& h, int& p) { objCliente_ReConectar(r, h, p); };
    objCliente->Mensaje = [this](QString& trama) { objCliente_Mensaje(trama); };
    objDB->BeforeActionDB = [this](const QString& n, ResultadoMySQL& rst, qint32 a, bool& c) {
        objDB_BeforeActionDB(n, rst, a, c);
    };
    objLogin->SincroEjecutar = [this](QString& sql) { objLogin_SincroEjecutar(sql); };
    objLogin->SincroInit = [this](QString& app, QString& version) { objLogin_SincroInit(app, version); };
    objLogin->SincroTabla = [this](QString& tabla) { objLogin_SincroTabla(tabla); };
    objLogin->SincroVista = [this](QString& vista) { objLogin_SincroVista(vista); };
    objConfig.Aviso = [this](const QString& texto, qint32 estilo) {
        MuestraAviso(this, texto, IconoDeEstilo(estilo), QCoreApplication::applicationName());
    };
    frmSplash::EnlazarProgreso(objConfig);
}

void frmPrincipal::Terminar(bool blnApagarPC) {
    // A second request (Esc again, another power-off) while the routine runs changes nothing.
    if (blnTerminando_) return;
    blnTerminando_ = true;
    blnSalir = false;
    blnApagadoRecibido = false;
    // The program runs on through both waits: only the end of this routine ends it.
    if (objCliente->EstaConectado()) {
        Envia(QStringLiteral("APAGADO"), QStringLiteral("*"), CMD_MENSAJE, QStringLiteral("1"));
        EsperarSirviendoEventos([this] { return blnApagadoRecibido; }, kEsperaEcoApagadoMs);
    }
    PonVastel(false);
    cmdInicioParo->setText(QStringLiteral("(cerrando...)"));
    tmrSalir->SetInterval(kPausaSalirMs);
    tmrSalir->SetEnabled(true);
    EsperarSirviendoEventos([this] { return blnSalir; }, kPausaSalirMs + kHolguraPausaMs);

    objDB->SetValorCaja(QStringLiteral("apagar_pc"), QStringLiteral("APAGADO"), -1);
    objCliente.reset();
    cnPrincipal.reset();
    objDB.reset();
    objLogin->CerrarBaseDeDatos(true);
    objLogin.reset();
    if (objArchivo) objArchivo->Escribe(QStringLiteral("Terminar()"));
    objArchivo.reset();
    if (blnApagarPC) ApagarOrdenador();

    for (KTimer* t : findChildren<KTimer*>()) t->SetEnabled(false);
    hide();
    bloqueoCopia_.reset();
    TerminarPrograma(codigoSalida_);
    // Ended, the splash goes without its fade: nothing is served any more.
    frmSplash::Descargar();
}

bool frmPrincipal::Terminado() const {
    return !ProgramaEnMarcha();
}

void frmPrincipal::Form_KeyDown(int KeyCode, int /*Shift*/) {
    if (KeyCode == 27) Terminar(false);
}

void frmPrincipal::Form_Unload() {
    Terminar(false);
}

void frmPrincipal::Form_Resize() {
    if (isMaximized()) FocoCodBarras();
}

void frmPrincipal::tmrSalir_Timer() {
    blnSalir = true;
}

void frmPrincipal::tmrApagarPC_Timer() {
    Terminar(true);
}

void frmPrincipal::MuestraSplash(bool blnCargandoApp) {
    frmSplash::Ejecutar(blnCargandoApp);
}

void frmPrincipal::objLogin_SincroEjecutar(const QString& /*strSQL*/) {
    frmSplash::SetCaption(QStringLiteral("Aplicando valores por defecto..."));
}

void frmPrincipal::objLogin_SincroInit(QString& strApp, QString& strVersionApp) {
    frmSplash::SetCaption(QStringLiteral("Comprobando estructura de la Base de Datos..."));
    strApp = QStringLiteral("vastel");
    strVersionApp = QStringLiteral("version_vastel");
}

void frmPrincipal::objLogin_SincroTabla(const QString& strTabla) {
    frmSplash::SetCaption(QStringLiteral("Sincronizando la tabla ") + strTabla.toUpper() +
                          QStringLiteral("..."));
}

void frmPrincipal::objLogin_SincroVista(const QString& strVista) {
    frmSplash::SetCaption(QStringLiteral("Sincronizando la vista ") + strVista.toUpper() +
                          QStringLiteral("..."));
}
