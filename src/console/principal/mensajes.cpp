// What the console hears from the hub and answers: the dispatcher of received frames, the search
// for the timing program, the console's presence for the screens, and the reconnect address.
#include <QCoreApplication>
#include <QHash>
#include <QTimer>
#include <utility>

#include "common/db/clsDB.h"
#include "common/hub/clsCliente.h"
#include "common/hub/modWinSock.h"
#include "common/log/clsArchivo.h"
#include "common/media/modSpeak.h"
#include "common/util/EsperaEventos.h"
#include "common/util/Ticks.h"
#include "console/principal/frmPrincipal.h"

namespace {

const QString kPalvor = QStringLiteral("*.Palvor");
const QString kLustrel = QStringLiteral("*.Lustrel");
const QString kSufijoPalvor = QStringLiteral(".Palvor");
constexpr int kPeriodoPalvorMs = 1000;
constexpr int kEsperaApagarMs = 1000;
// How long frames that only ask work to be redone are gathered before it is done once.
constexpr int kAgruparTramasMs = 100;

// Every console: "*." and the application title.
QString DestinoConsolas() {
    return QStringLiteral("*.") + QCoreApplication::applicationName();
}

using Manejador = void (frmPrincipal::*)(const tMensaje&);

// A console's kind in the table below: the application title, whatever it is at run time.
const QString kConsola = QStringLiteral("(consola)");

// The hub stamps every routed frame with its sender's name, and a name is held by one link at a time:
// the part after its last "." says which program sent it. The hub's own answers carry no sender ("").
QString ClaseDe(const QString& orig) {
    const qsizetype punto = orig.lastIndexOf(u'.');
    if (punto < 0) return orig.isEmpty() ? QString() : QStringLiteral("-");  // a name of no program
    const QString clase = orig.mid(punto + 1);
    return clase == QCoreApplication::applicationName() ? kConsola : clase;
}

// For each word the console acts on, the programs that send it: the timing program, the screens,
// another console, the cash desk, or the hub answering a presence query. A word not listed here
// (APAGAR and PASE_MODIFICADO: any program of the suite) is taken from anyone.
const QHash<QString, QStringList>& Remitentes() {
    static const QString& consola = kConsola;
    static const QString palvor = QStringLiteral("Palvor");
    static const QString caja = QStringLiteral("Caja");
    static const QHash<QString, QStringList> tabla = {
        {QStringLiteral("ESTADO"), {consola}},
        {QStringLiteral("ConectarPalvor"), {QString()}},
        {QStringLiteral("INICIOPARO"), {consola}},
        {QStringLiteral("INICIADO"), {palvor}},
        {QStringLiteral("PARADO"), {palvor}},
        {QStringLiteral("INIC_TANDA"), {palvor}},
        {QStringLiteral("PASE"), {palvor}},
        {QStringLiteral("PANTALLA"), {consola}},
        {QStringLiteral("VASTEL"), {QString()}},
        // The screens report the page they show; consoles send it too.
        {QStringLiteral("PANTALLA_ACTIVA"), {consola, QStringLiteral("Lustrel")}},
        {QStringLiteral("TICKET"), {caja}},  // a sale
        {QStringLiteral("APAGADO"), {consola}},
        {QStringLiteral("SEMAFORO_VERDE"), {consola}},
        {QStringLiteral("MODOCARRERA"), {consola}},
        {QStringLiteral("SETMODOCARRERA"), {consola}},
    };
    return tabla;
}

// A text received from the hub as the log shows it: one line, whatever it holds.
QString ParaRegistro(const QString& texto) {
    QString escrito;
    for (const QChar c : texto) {
        if (c == u'\\')
            escrito += QStringLiteral("\\\\");
        else if (c.category() == QChar::Other_Control)
            escrito += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            escrito += c;
    }
    return escrito;
}

}  // namespace

std::optional<qint32> frmPrincipal::Entero(const QString& texto) {
    bool ok = false;
    const qint32 n = texto.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}

bool frmPrincipal::Envia(const QString& Nombre, const QString& Destino, qint32 Comando,
                         const QString& Datos) {
    if (!objCliente) return false;
    return objCliente->EnviarSocket(Nombre, QString(), Destino, Comando, Datos);
}

void frmPrincipal::objCliente_Conectado(QString& /*RemoteHostIP*/, int& /*Puerto*/) {
    lngEnlaceHub = TickMs();
    if (lngEnlaceHub == 0) lngEnlaceHub = 1;
    ReintentaPalvor(true);
    PonVastel(true);
    PideModoCarrera();
}

void frmPrincipal::objCliente_Desconectado() {
    blnPalvorConectado = false;
    cmdInicioParo->setEnabled(false);
    ApagaModoCarrera();
    cmdSalida->setEnabled(false);
    blnApagadoRecibido = true;
}

// The hub's address may have changed in the database since the start.
void frmPrincipal::objCliente_ReConectar(bool& /*ReCon*/, QString& Host, int& Puerto) {
    Host = objDB->GetValorDB(QStringLiteral("servidor_winsock")).toString();
    const qint32 p = objDB->GetValorDBn(QStringLiteral("puerto_winsock")).toInt();
    // The 16-bit field carries ports above 32767 as their bit pattern; anything else is no port.
    Puerto = (p >= 0 && p <= 0xFFFF) ? static_cast<int>(p) : -1;
}

void frmPrincipal::objCliente_Mensaje(QString& strData) {
    const std::optional<tMensaje> m = LeerMensaje(strData);
    if (!m || !DatosCorrectos(*m) || !RemitenteAdmitido(*m)) return;
    // Speaking the frame serves the event queue.
    PreComprobaciones(*m);
    if (!ProgramaEnMarcha()) return;
    Despacha(*m);
}

// The words whose data is read as a whole number are refused whole when it holds none, before
// anything of them is done (also the departure and the speech of the pre-checks).
bool frmPrincipal::DatosCorrectos(const tMensaje& m) const {
    static const QStringList conEntero = {QStringLiteral("INICIADO"), QStringLiteral("INIC_TANDA"),
                                          QStringLiteral("PANTALLA_ACTIVA"), QStringLiteral("VASTEL")};
    if (!conEntero.contains(m.name)) return true;
    return Entero(m.data).has_value();
}

// A word from a program that does not send it is dropped whole (nor spoken), and logged once for
// that sender and word.
bool frmPrincipal::RemitenteAdmitido(const tMensaje& m) {
    const auto remitentes = Remitentes().constFind(m.name);
    if (remitentes == Remitentes().cend() || remitentes->contains(ClaseDe(m.orig))) return true;
    const QString clave = m.name + u'\n' + m.orig;
    if (!rechazosAnotados.contains(clave)) {
        rechazosAnotados.insert(clave);
        if (objArchivo)
            objArchivo->Escribe(QStringLiteral("Mensaje %1 de \"%2\" ignorado: ese programa no lo envía")
                                    .arg(ParaRegistro(m.name), ParaRegistro(m.orig)));
    }
    return false;
}

void frmPrincipal::PreComprobaciones(const tMensaje& m) {
    if (m.cmd == CMD_BAJA && m.data.right(kSufijoPalvor.size()) == kSufijoPalvor) {
        PalvorDesconectado();
    } else if (m.cmd == CMD_HABLAR) {
        Anunciar(QString(), m.data, QStringLiteral("es"));
    }
}

void frmPrincipal::PalvorDesconectado() {
    blnPalvorConectado = false;
    cmdInicioParo->setEnabled(false);
    ApagaModoCarrera();
    cmdSalida->setEnabled(false);
    ReintentaPalvor(true);
}

void frmPrincipal::Despacha(const tMensaje& m) {
    // In this order; the first word that matches acts, any other word does nothing.
    static const QList<QPair<QString, Manejador>> palabras = {
        {QStringLiteral("ESTADO"), &frmPrincipal::msgESTADO},
        {QStringLiteral("ConectarPalvor"), &frmPrincipal::msgConectarPalvor},
        {QStringLiteral("INICIOPARO"), &frmPrincipal::msgINICIOPARO},
        {QStringLiteral("INICIADO"), &frmPrincipal::msgINICIADO},
        {QStringLiteral("PARADO"), &frmPrincipal::msgPARADO},
        {QStringLiteral("INIC_TANDA"), &frmPrincipal::msgINIC_TANDA},
        {QStringLiteral("PASE"), &frmPrincipal::msgPASE},
        {QStringLiteral("PANTALLA"), &frmPrincipal::msgPANTALLA},
        {QStringLiteral("VASTEL"), &frmPrincipal::msgVASTEL},
        {QStringLiteral("PANTALLA_ACTIVA"), &frmPrincipal::msgPANTALLA_ACTIVA},
        {QStringLiteral("TICKET"), &frmPrincipal::msgTICKET},
        {QStringLiteral("PASE_MODIFICADO"), &frmPrincipal::msgPASE_MODIFICADO},
        {QStringLiteral("APAGAR"), &frmPrincipal::msgAPAGAR},
        {QStringLiteral("APAGADO"), &frmPrincipal::msgAPAGADO},
        {QStringLiteral("SEMAFORO_VERDE"), &frmPrincipal::msgSEMAFORO_VERDE},
        {QStringLiteral("MODOCARRERA"), &frmPrincipal::msgMODOCARRERA},
        {QStringLiteral("SETMODOCARRERA"), &frmPrincipal::msgSETMODOCARRERA},
    };
    for (const auto& [palabra, manejador] : palabras) {
        if (m.name == palabra) {
            (this->*manejador)(m);
            return;
        }
    }
}

// The asker learns whether a session runs and, during a light phase, for how long it has run.
void frmPrincipal::msgESTADO(const tMensaje& m) {
    if (cmdInicioParo->Tag == QLatin1String("0")) {
        Envia(QStringLiteral("PARADO"), m.orig, CMD_MENSAJE);
        return;
    }
    QString ms;
    bool ok = false;
    const std::uint32_t inicio = tmrSemaforo->Tag.toUInt(&ok);
    if (lngSegundosFase > 0 && ok) ms = QString::number(TicksDesde(inicio, TickMs()));
    Envia(QStringLiteral("INICIADO"), m.orig, CMD_MENSAJE, ms);
}

void frmPrincipal::msgConectarPalvor(const tMensaje& m) {
    if (m.cmd != CMD_PRESENCIA || m.data == QLatin1String("0")) return;
    ReintentaPalvor(false);
    blnPalvorConectado = true;
    cmdInicioParo->setEnabled(true);
    cmdSalida->setEnabled(true);
    // During a session the label stays off and the session row keeps the mode it started in.
    if (cmdInicioParo->Tag != QLatin1String("1")) PonModoCarreraActivo(false);
    Envia(QStringLiteral("ESTADO"), kPalvor, CMD_MENSAJE);
}

// A start or stop was asked, here or at another console; the state itself changes on the answer.
// Until then no console may ask again (the timing program would toggle once more), so this
// console's own end wait goes.
void frmPrincipal::msgINICIOPARO(const tMensaje& m) {
    const bool enMarcha = cmdInicioParo->Tag == QLatin1String("1");
    blnPedidoPendiente = true;
    if (!objCliente || m.orig != objCliente->NombreCliente()) blnPedidoAjeno = true;
    if (enMarcha) {
        tmrCrono->SetEnabled(false);
        tmrCronoEspera->SetEnabled(false);
    }
    cmdInicioParo->setText(enMarcha ? QStringLiteral("(parando...)") : QStringLiteral("(iniciando...)"));
    cmdInicioParo->setEnabled(false);
    cmdSalida->setEnabled(false);
}

// A session this console could not have seen start (it shows it running, or it began before the
// present link) is only followed: its passes, name and mode were set at its start.
void frmPrincipal::msgINICIADO(const tMensaje& m) {
    const qint32 ms = *Entero(m.data);
    const bool yaEnMarcha = TandaYaEnMarcha(ms);
    // Named after the page active when it started: a recount during the speech must not move it on.
    const QString pagina = lblPantalla->Tag;
    blnIniciandoTanda = true;
    if (blnPedidoAqui) Habla(QStringLiteral("tanda_inicio"));
    blnIniciandoTanda = false;
    if (!ProgramaEnMarcha()) return;
    blnPedidoAqui = false;
    if (yaEnMarcha && cmdInicioParo->Tag != QLatin1String("1")) AdoptaModoDeLaTanda();
    TandaIniciada(ms, yaEnMarcha);
    if (!ProgramaEnMarcha() || cmdInicioParo->Tag != QLatin1String("1")) return;
    if (!yaEnMarcha) {
        SetNombreTanda(pagina);
        SetModoCarrera();
    }
    ApagaModoCarrera();
}

void frmPrincipal::msgPARADO(const tMensaje& /*m*/) {
    // The end wait goes at once: the speech below serves the event queue.
    tmrCronoEspera->SetEnabled(false);
    blnPedidoPendiente = true;
    // A console that has not heard of the main screen's pages yet puts it on its first page, whose
    // report brings the page list; only once it knows no session runs on the screen.
    if (lblPantalla->Tag.isEmpty())
        Envia(QStringLiteral("PANTALLA_ACTIVA"), DestinoPantalla(), CMD_MENSAJE, QStringLiteral("-1"));
    if (blnPedidoAqui) Habla(QStringLiteral("tanda_fin"));
    if (!ProgramaEnMarcha()) return;
    blnPedidoAqui = false;
    TandaParada();
    if (!ProgramaEnMarcha()) return;
    ActivaPantallaTurno(QString());
}

// A sale at a cash desk: new customers may be announced.
void frmPrincipal::msgTICKET(const tMensaje& /*m*/) {
    PideRecuento(true);
}

void frmPrincipal::msgPASE_MODIFICADO(const tMensaje& /*m*/) {
    PideRecuento(false);
}

// The frame only asks for the summary to be counted again: the first is counted at once, and those
// of a burst that follow within a moment are counted once more at its end, with whatever the
// database holds by then.
void frmPrincipal::PideRecuento(bool blnNuevos) {
    recuentoNuevos_ = recuentoNuevos_ || blnNuevos;
    if (recuentoPedido_) {
        recuentoOtro_ = true;
        return;
    }
    recuentoPedido_ = true;
    recuentoOtro_ = false;
    ActualizaPases(std::exchange(recuentoNuevos_, false));
    QTimer::singleShot(kAgruparTramasMs, this, [this] {
        recuentoPedido_ = false;
        if (std::exchange(recuentoOtro_, false)) PideRecuento(false);
    });
}

void frmPrincipal::msgINIC_TANDA(const tMensaje& m) {
    lngIdTanda = *Entero(m.data);
}

void frmPrincipal::msgPASE(const tMensaje& m) {
    PaseKart(m.data);
}

void frmPrincipal::msgPANTALLA(const tMensaje& /*m*/) {
    ReintentaPalvor(false);
    blnPalvorConectado = true;
    Envia(QStringLiteral("ESTADO"), kPalvor, CMD_MENSAJE);
    blnSalir = true;
}

// The hub's count of consoles, answering this console's own presence query.
void frmPrincipal::msgVASTEL(const tMensaje& m) {
    // The only console on the hub: no other race mode to take.
    if (m.cmd == CMD_PRESENCIA && Entero(m.data) == 1 && !modoAcordado_) {
        modoAcordado_ = true;
        if (lngIdModoCarrera != -1) SetModoCarrera();
        if (!ProgramaEnMarcha()) return;
    }
    if (vntDatos.size() < 2 || !vntDatos[1].isValid()) return;
    const QString marca = vntDatos[1].toString();
    if (marca == QLatin1String("1") || *Entero(m.data) == 1) {
        Envia(QStringLiteral("PANTALLA"), kLustrel, CMD_MENSAJE, marca);
        if (marca == QLatin1String("0")) EnviaAutomatico(false);
    } else {
        // Other consoles remain: the screens and the timing program stay as they are.
        blnSalir = true;
    }
    BorraDatos();
}

void frmPrincipal::msgAPAGAR(const tMensaje& /*m*/) {
    ProgramaApagado();
}

// Only this console's own broadcast, come back through the hub, ends the exit routine's wait.
void frmPrincipal::msgAPAGADO(const tMensaje& m) {
    if (m.orig == objCliente->NombreCliente()) blnApagadoRecibido = true;
}

void frmPrincipal::msgSEMAFORO_VERDE(const tMensaje& /*m*/) {
    if (!chkSemaforo->Value()) chkSemaforo->SetValue(true);
}

// The main screen's page is left alone while a session may run on it: coming up (each link to the
// hub) the console does not know yet, and switching off during a session leaves it to the others.
// Coming up, the first page follows once no session is known to run (PARADO).
void frmPrincipal::PonVastel(bool bOn) {
    RedimDatos(1);
    vntDatos[1] = bOn ? QStringLiteral("1") : QStringLiteral("0");
    Envia(QStringLiteral("VASTEL"), DestinoConsolas(), CMD_PRESENCIA);
    if (!bOn && cmdInicioParo->Tag != QLatin1String("1"))
        Envia(QStringLiteral("PANTALLA_ACTIVA"), DestinoPantalla(), CMD_MENSAJE, QStringLiteral("-1"));
}

void frmPrincipal::PideConexionPalvor() {
    if (!blnPalvorConectado)
        Envia(QStringLiteral("ConectarPalvor"), kPalvor, CMD_PRESENCIA, QStringLiteral("OCULTO"));
}

void frmPrincipal::ReintentaPalvor(bool bOn) {
    tmrCronoKEP->SetInterval(kPeriodoPalvorMs);
    tmrCronoKEP->SetEnabled(bOn);
}

void frmPrincipal::tmrCronoKEP_Timer() {
    PideConexionPalvor();
}

void frmPrincipal::ProgramaApagado() {
    tmrApagarPC->SetInterval(kEsperaApagarMs);
    tmrApagarPC->SetEnabled(true);
}

// The timing program's automatic mode follows the console's; it is never switched off mid-session.
void frmPrincipal::EnviaAutomatico(bool bOn) {
    if (bOn) {
        Envia(QStringLiteral("PALVOR_ON"), kPalvor, CMD_MENSAJE);
    } else if (!tmrCrono->Enabled()) {
        Envia(QStringLiteral("PALVOR_OFF"), kPalvor, CMD_MENSAJE);
    }
}
