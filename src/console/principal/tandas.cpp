// Sessions: the start/stop request, what the console does when the timing program reports a start
// or a stop (passes moved, buttons, clock, lights), the five-second start procedure, the session
// clock with the end wait, the karts' crossings with their clocks, and the laps left.
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

#include "common/db/ConexionMySQL.h"
#include "common/db/clsDB.h"
#include "common/hub/modWinSock.h"
#include "common/log/clsArchivo.h"
#include "common/media/modPrincipal.h"
#include "common/ui/Avisos.h"
#include "common/ui/frmPreguntar.h"
#include "common/util/EsperaEventos.h"
#include "common/util/Ticks.h"
#include "common/util/modTiempo.h"
#include "console/principal/celdas_estado.h"
#include "console/principal/frmPrincipal.h"
#include "console/principal/tandas_lectura.h"
#include "console/principal/tandas_pase.h"

namespace {

constexpr std::uint32_t kRojo = 0x0000FF;
constexpr std::uint32_t kVerde = 0x00FF00;
constexpr int kPasoSalidaMs = 1000;
constexpr int kCuentaSalida = 5;
// A first crossing this soon after the start times the light phase from itself.
constexpr std::uint32_t kPrimerMinutoMs = 60000;
const QString kLustrel = QStringLiteral("*.Lustrel");
const QString kPalvor = QStringLiteral("*.Palvor");

QString Consolas() {
    return QStringLiteral("*.") + QCoreApplication::applicationName();
}

QString Reloj(double segundos, qint16 decimales) {
    return FormatoTiempo(SegundosATiempo(segundos), false, false, decimales, true);
}

// -1 when the count cannot be read.
qint32 Contar(clsDB& db, const QString& donde) {
    return db
        .GetCampoDBErr(QStringLiteral("n"), QStringLiteral("SELECT COUNT(*) AS n FROM pases WHERE ") + donde,
                       0, nullptr, -1)
        .toInt();
}

}  // namespace

CeldasKart& frmPrincipal::Celdas() {
    if (!celdasKart_) {
        celdasKart_ = new CeldasKart(this);
        connect(celdasKart_, &CeldasKart::Tic, this, [this] {
            for (int i : celdasKart_->ConRelojActivo()) tmrKart_Timer(i);
        });
    }
    return *celdasKart_;
}

void frmPrincipal::EnlazaTandas() {
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{cmdInicioParo, cmdSalida, cmdVerde,
                                                                      chkSemaforo, chkAutomatico}) {
        connect(b, &QAbstractButton::released, this, &frmPrincipal::FocoCodBarras);
    }
}

void frmPrincipal::cmdInicioParo_Click() {
    PideInicioParo(true, true);
}

void frmPrincipal::PideInicioParo(bool bEfecto, bool bPreguntar) {
    // The timing program takes any INICIOPARO as the other state: only a known state is asked to
    // change, and only while it is still the one shown when the request began.
    const bool parar = cmdInicioParo->Tag == QLatin1String("1");
    if (!parar && cmdInicioParo->Tag != QLatin1String("0")) return;
    const qint32 vista = lngVistaTanda;
    const QString estado = cmdInicioParo->Tag;
    const auto vigente = [&] {
        return lngVistaTanda == vista && cmdInicioParo->Tag == estado && !blnPedidoPendiente;
    };
    if (!vigente()) return;
    if (parar && bPreguntar) {
        QuitaEncima();
        // The question is modal: the event queue goes on while it waits for an answer.
        const bool si = frmPreguntar::Pregunta(QStringLiteral("¿Parar la tanda actual?"));
        if (!ProgramaEnMarcha() || !si) return;
        FocoCodBarras();
        // The session asked about has ended, or its stop is on its way, meanwhile.
        if (!vigente()) return;
    }
    SonidoClick();
    if (!ServirEventos() || !vigente()) return;
    blnPedidoAqui = true;
    if (!parar && bEfecto) Envia(QStringLiteral("EFECTO_SEMAFORO"), kLustrel, CMD_MENSAJE);
    // The timing program decides; the state changes only with its INICIADO or PARADO.
    Envia(QStringLiteral("INICIOPARO"), Consolas(), CMD_MENSAJE);
    Envia(QStringLiteral("INICIOPARO"), kPalvor, CMD_MENSAJE);
}

bool frmPrincipal::TandaYaEnMarcha(qint32 ms) const {
    if (cmdInicioParo->Tag == QLatin1String("1")) return true;
    return ms > 0 && lngEnlaceHub != 0 && TicksDesde(lngEnlaceHub, TickMs()) < static_cast<std::uint32_t>(ms);
}

void frmPrincipal::TandaIniciada(qint32 ms) {
    TandaIniciada(ms, TandaYaEnMarcha(ms));
}

void frmPrincipal::TandaIniciada(qint32 ms, bool yaEnMarcha) {
    const bool mostrada = cmdInicioParo->Tag == QLatin1String("1");
    // The kart clocks of a session shown running go on.
    if (!mostrada) LimpiaTiempos();
    cmdInicioParo->SetBackColor(kRojo);
    cmdInicioParo->setText(QStringLiteral("PARAR"));
    cmdInicioParo->Tag = QStringLiteral("1");
    cmdInicioParo->setEnabled(true);
    lblModoCarrera->setEnabled(false);
    cmdSalida->SetBackColor(kRojo);
    cmdSalida->Tag = QStringLiteral("1");
    cmdSalida->setEnabled(true);
    blnPedidoPendiente = false;
    if (!mostrada) {
        ++lngVistaTanda;
        blnInicioVisto = !yaEnMarcha;
        blnTandaAjena = yaEnMarcha || blnPedidoAjeno;
    }
    blnPedidoAjeno = false;
    lngInicioTanda = TickMs() - static_cast<std::uint32_t>(std::max<qint32>(ms, 0));
    // 0 means no session.
    if (lngInicioTanda == 0) lngInicioTanda = 1;
    tmrCrono->SetEnabled(true);
    if (yaEnMarcha) {
        // Its passes went on the track at its start: only the clock and the lights follow.
        if (!mostrada) ResincronizaSemaforo();
        if (!ProgramaEnMarcha()) return;
        ActualizaPases(false);
        PonCuentaVueltas();
        return;
    }
    const bool hayTiempo = SemaforoVerde();
    if (!ProgramaEnMarcha()) return;
    if (!hayTiempo) {
        // The session's time is already over: shown as stopped, nothing is sent.
        TandaParada();
        return;
    }
    PasesBoxesAPista();
    PideRecuento(false);
    PonCuentaVueltas();
}

// Every pass waiting in the pit goes on the track.
void frmPrincipal::PasesBoxesAPista() {
    MuevePases(QStringLiteral("estado=1 AND usado=0"), QStringLiteral("estado=2"),
               QStringLiteral("No se han podido pasar a pista los pases de boxes: la tanda corre con ellos "
                              "en boxes."));
}

// False when the database refused the count or the change; the operator is told, after the frame
// that caused it has been handled.
bool frmPrincipal::MuevePases(const QString& donde, const QString& cambio, const QString& queNoSeHizo) {
    if (!objDB) return false;
    ConexionMySQL& cn = *objDB->Conexion();
    if (cn.Abierta()) cn.LimpiarError();
    const qint32 n = Contar(*objDB, donde);
    if (n == 0) return true;
    if (n > 0) {
        if (cn.Abierta()) cn.LimpiarError();
        const auto rst = objDB->EjecutarSQL(QStringLiteral("UPDATE pases SET ") + cambio +
                                            QStringLiteral(" WHERE ") + donde);
        if (rst && cn.NumeroError() == 0) return true;
    }
    AvisaPasesNoMovidos(queNoSeHizo,
                        cn.NumeroError() != 0
                            ? QString::number(cn.NumeroError()) + QStringLiteral(" ") + cn.TextoError()
                            : QStringLiteral("sin conexión con la base de datos"));
    return false;
}

void frmPrincipal::AvisaPasesNoMovidos(const QString& queNoSeHizo, const QString& motivo) {
    if (objArchivo) objArchivo->Escribe(queNoSeHizo + QStringLiteral(" (") + motivo + QStringLiteral(")"));
    // Shown once the frame is handled: the session's handling does not wait for the operator.
    QTimer::singleShot(0, this, [this, queNoSeHizo, motivo] {
        if (!ProgramaEnMarcha()) return;
        QuitaEncima();
        MuestraAviso(this, queNoSeHizo + QStringLiteral("\n") + motivo, QMessageBox::Warning,
                     QCoreApplication::applicationName());
    });
}

void frmPrincipal::TandaParada() {
    // Its end wait goes with it at once: the lights' request below serves the event queue.
    tmrCronoEspera->SetEnabled(false);
    blnPedidoPendiente = true;
    const bool gastados = PasesGastados();
    NuevaTandaSinPalvor();
    if (cmdInicioParo->BackColor() == kRojo && cmdVerde->Tag != QLatin1String("0")) {
        SemaforoRojo();
        if (!ProgramaEnMarcha()) return;
    }
    cmdInicioParo->SetBackColor(kVerde);
    cmdInicioParo->setText(QStringLiteral("INICIAR"));
    cmdInicioParo->Tag = QStringLiteral("0");
    if (LetraModo(strModo) == u'V' && lngInicioTanda >= 1) cmdVerde->setText(QStringLiteral("0"));
    cmdInicioParo->setEnabled(true);
    lblModoCarrera->setEnabled(true);
    MuestraModoCarrera();
    cmdSalida->SetBackColor(kVerde);
    cmdSalida->Tag = QStringLiteral("0");
    cmdSalida->setEnabled(true);
    lngInicioTanda = 0;
    tmrCrono->SetEnabled(false);
    // The end wait belongs to the session: left armed, it would start the next one by itself.
    tmrCronoEspera->SetEnabled(false);
    ++lngVistaTanda;
    blnPedidoPendiente = false;
    blnPedidoAjeno = false;
    blnTandaAjena = false;
    blnInicioVisto = false;
    EnviaAutomatico(chkAutomatico->Value());
    MuevePasesEnPista(gastados);
    PideRecuento(false);
    Envia(QStringLiteral("CUENTA_TEXTO"), kLustrel, CMD_MENSAJE, QString());
}

// Used up when no more than half of the session is left: laps left for a session by laps,
// otherwise the seconds left of the light phase. The laps are read off the light button, which
// shows them; while it shows a light ("Verde", "Rojo") or nothing, they are worked out from the
// session's results, as the button's count is.
bool frmPrincipal::PasesGastados() {
    if (strModo.size() <= 1) return false;
    const qint32 mitad = RedondeoPar(static_cast<double>(NumeroDelante(strModo.mid(1))) / 2.0);
    if (LetraModo(strModo) == u'V') {
        const std::optional<qint32> mostradas = Entero(cmdVerde->text());
        return (mostradas ? *mostradas : VueltasQuedan()) <= mitad;
    }
    const std::uint32_t desde = TickDe(tmrSemaforo->Tag);
    const double quedan =
        (static_cast<double>(lngSegundosFase) * 1000.0 - static_cast<double>(TicksDesde(desde, TickMs()))) /
        1000.0;
    return RedondeoPar(quedan) <= mitad;
}

void frmPrincipal::MuevePasesEnPista(bool gastados) {
    MuevePases(QStringLiteral("estado=2 AND usado=0"),
               gastados ? QStringLiteral("usado=1") : QStringLiteral("estado=1"),
               gastados
                   ? QStringLiteral("No se han podido dar por usados los pases de la tanda: siguen en pista.")
                   : QStringLiteral("No se han podido devolver a boxes los pases de la tanda: siguen en "
                                    "pista."));
}

void frmPrincipal::cmdSalida_Click() {
    if (cmdSalida->Tag == QLatin1String("1")) {
        // A stop without the question.
        PideInicioParo(true, false);
        return;
    }
    if (cmdSalida->Tag != QLatin1String("0")) return;
    SonidoClick();
    cmdSalida->Tag = QString();
    cmdSalida->setText(QString::number(kCuentaSalida));
    tmrSalida->Tag = QString::number(kCuentaSalida);
    tmrSalida->SetInterval(kPasoSalidaMs);
    tmrSalida->SetEnabled(true);
    if (!chkAutomatico->Value()) {
        chkAutomatico->SetValue(true);
        EnviaAutomatico(true);
    }
    Envia(QStringLiteral("SALIDA"), kLustrel, CMD_MENSAJE, QStringLiteral("6"));
}

// 5, 4, ... 0 a second apart, then clear one second later; no session starts by itself.
void frmPrincipal::tmrSalida_Timer() {
    const qint64 cuenta = NumeroDelante(tmrSalida->Tag);
    if (cuenta > 0) {
        tmrSalida->Tag = QString::number(cuenta - 1);
        if (cuenta == 1 && cmdSalida->Tag.isEmpty()) cmdSalida->Tag = QStringLiteral("0");
    } else {
        tmrSalida->SetEnabled(false);
        tmrSalida->Tag = QString();
    }
    cmdSalida->setText(tmrSalida->Tag);
}

void frmPrincipal::tmrCrono_Timer() {
    double segundos = 0.0;
    const std::uint32_t ahora = TickMs();
    if (tmrCronoEspera->Enabled()) {
        const std::uint32_t armado = TickDe(tmrCronoEspera->Tag);
        segundos = (static_cast<double>(lngSegundosEspera) * 1000.0 -
                    static_cast<double>(TicksDesde(armado, ahora))) /
                   1000.0;
        segundos = std::max(0.0, segundos);
    } else {
        segundos = static_cast<double>(TicksDesde(lngInicioTanda, ahora)) / 1000.0;
    }
    cmdInicioParo->setText(Reloj(segundos, 1));
}

void frmPrincipal::tmrCronoEspera_Timer() {
    tmrCronoEspera->SetEnabled(false);
    // Only a stop: with no session shown running any more, a request would start one.
    if (cmdInicioParo->Tag != QLatin1String("1")) return;
    PideInicioParo(true, false);
}

// Several karts may come in one text. A number above the cells is dropped before anything is asked
// of the database, and a text of such numbers only asks nothing; 0, a negative number or no number
// only refreshes the laps left. These are refreshed once for the text: every crossing in it would
// find the same leader.
void frmPrincipal::PaseKart(const QString& d) {
    const QList<qint64> numeros = NumerosDelPase(d);
    if (std::none_of(numeros.begin(), numeros.end(), [](qint64 n) { return n <= CeldasKart::kCeldas; }))
        return;
    PonCuentaVueltas();
    for (const qint64 n : numeros)
        if (n >= 1 && n <= CeldasKart::kCeldas) PaseUnKart(n);
}

void frmPrincipal::PaseUnKart(qint64 n) {
    if (n < 1 || n > CeldasKart::kCeldas) return;
    const int i = static_cast<int>(n - 1);
    CeldasKart& celdas = Celdas();
    if (celdas[i].inicio) return;
    const std::uint32_t ahora = TickMs();
    celdas.Arranca(i, ahora);
    if (celdas.RefrescaKart) celdas.RefrescaKart(i);
    // A session learnt already running keeps the phase it was given from the time it has run.
    if (lngInicioTanda == 0 || !blnInicioVisto || TicksDesde(lngInicioTanda, ahora) >= kPrimerMinutoMs)
        return;
    // The light phase is timed from the first kart on the line.
    tmrSemaforo->Tag = QString::number(ahora);
    if (LetraModo(strModo) == u'T' && chkAutomatico->Value() && lngSegundosFase > 0)
        Envia(QStringLiteral("CUENTA_ATRAS"), QStringLiteral("*"), CMD_MENSAJE,
              QString::number(lngSegundosFase));
}

void frmPrincipal::tmrKart_Timer(int Index) {
    CeldasKart& celdas = Celdas();
    if (!CeldasKart::Valida(Index) || !celdas[Index].inicio) return;
    const double segundos = static_cast<double>(TicksDesde(*celdas[Index].inicio, TickMs())) / 1000.0;
    celdas.PonCrono(Index, QStringLiteral(" ") + Reloj(segundos, 0) + QStringLiteral(" "));
}

void frmPrincipal::PonCuentaVueltas() {
    if (LetraModo(strModo) != u'V') return;
    const QString quedan = QString::number(VueltasQuedan());
    cmdVerde->setText(quedan);
    Envia(QStringLiteral("CUENTA_TEXTO"), kLustrel, CMD_MENSAJE, quedan);
}

// The laps left of a session by laps, from the leader's laps in the session's results.
qint64 frmPrincipal::VueltasQuedan() {
    const qint64 total = NumeroDelante(strModo.mid(1));
    qint64 v = objDB
                   ->GetCampoDBErr(QStringLiteral("vueltas"),
                                   QStringLiteral("SELECT * FROM tandas_pilotos WHERE tanda_id=") +
                                       QString::number(lngIdTanda) + QStringLiteral(" AND posicion=1"),
                                   0, nullptr, -1)
                   .toLongLong();
    if (v == -1) v = 0;
    return v < total ? total - v - 1 : 0;
}

// Every cell, not only the grid's shown ones, so no kart keeps a clock into the next session.
void frmPrincipal::LimpiaTiempos() {
    Celdas().LimpiaCronos();
}

void frmPrincipal::NuevaTandaSinPalvor() {
    Celdas().ReiniciaRelojes();
}
