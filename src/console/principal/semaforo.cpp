// The start lights: one GET to the lights controller per change, green and red with their
// broadcasts, the operator's three controls, and the automatic phase (green for the time left, red
// for the configured time, then off), which also arms the end wait of a running session.
#include <QDate>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalBlocker>
#include <QUrl>
#include <algorithm>
#include <limits>

#include "common/db/clsDB.h"
#include "common/hub/modWinSock.h"
#include "common/media/modPrincipal.h"
#include "common/util/DireccionWeb.h"
#include "common/util/EsperaEventos.h"
#include "common/util/Ticks.h"
#include "common/util/modGeneral.h"
#include "common/util/modTiempo.h"
#include "console/principal/frmPrincipal.h"
#include "console/principal/tandas_lectura.h"

namespace {

constexpr std::uint32_t kRojo = 0x0000FF;
constexpr std::uint32_t kVerde = 0x00FF00;
constexpr std::uint32_t kGrisOscuro = 0x404040;
// Time for the request to report its own time-out before the wait gives up on it.
constexpr int kHolguraSemaforoMs = 500;
// A timer's Interval holds at most this many whole seconds.
constexpr qint64 kMaximoEsperaS = std::numeric_limits<int>::max() / 1000;
// Longer than a stop request takes to reach the other consoles through the hub.
constexpr qint64 kMargenEsperaAjenaMs = 3000;

QString Ajuste(clsDB& db, const QString& campo) {
    return db.GetValorDB(campo).toString();
}

// Nothing when the setting is missing or not a whole number of seconds.
std::optional<qint32> SegundosAjuste(clsDB& db, const QString& campo) {
    return SegundosDe(db.GetValorDBn(campo).toString());
}

bool EnCurso(const QPointer<QNetworkReply>& peticion) {
    return peticion && !peticion->isFinished();
}

// Only a web address goes to the controller: the setting must not make the console read files.
bool DireccionValida(const QUrl& url) {
    return EsDireccionWeb(url);
}

}  // namespace

void frmPrincipal::EjecutaSemaforo(const QString& URL) {
    // One request at a time: asked for while another is in flight, it is not sent, and the call
    // only waits for the one in flight.
    if (!EnCurso(peticionSemaforo_)) {
        const QUrl url(URL.trimmed(), QUrl::StrictMode);
        if (!DireccionValida(url)) return;
        QNetworkRequest pedido(url);
        pedido.setTransferTimeout(kLimiteSemaforoMs);
        peticionSemaforo_ = iSemaforo->get(pedido);
        connect(peticionSemaforo_, &QNetworkReply::finished, peticionSemaforo_, &QObject::deleteLater);
    }
    const QPointer<QNetworkReply> peticion = peticionSemaforo_;
    // The answer is not read; the wait serves the event queue and always ends.
    EsperarSirviendoEventos([&peticion] { return !EnCurso(peticion); },
                            kLimiteSemaforoMs + kHolguraSemaforoMs);
    if (EnCurso(peticion)) peticion->abort();
}

qint32 frmPrincipal::DuracionTanda() {
    return DuracionRegistrada().value_or(0);
}

std::optional<qint32> frmPrincipal::DuracionRegistrada() {
    if (LetraModo(strModo) == u'T' && strModo.size() >= 2)
        return static_cast<qint32>(NumeroDelante(strModo.mid(1)));
    const QVariant delDia =
        objDB->GetCampoDBErr(QStringLiteral("segundos"),
                             QStringLiteral("SELECT * FROM duracion_tandas WHERE fecha=") +
                                 FechaSQL(QDateTime(QDate::currentDate(), QTime()), false, false, true),
                             0, nullptr, -1);
    std::optional<qint32> segundos = SegundosDe(delDia.toString());
    if (!segundos) segundos = SegundosAjuste(*objDB, QStringLiteral("duracion_carrera"));
    // A length that is not on record is not written into the mode, so it is looked up again once
    // it is set.
    if (segundos && strModo.size() == 1) strModo += QString::number(*segundos);
    return segundos;
}

bool frmPrincipal::SemaforoVerde() {
    const std::uint32_t ahora = TickMs();
    tmrSemaforo->Tag = QString::number(ahora);
    bool hayTiempo = true;
    faseSinDuracion_ = false;
    if (chkAutomatico->Value()) {
        const std::optional<qint32> duracion = DuracionRegistrada();
        faseSinDuracion_ = !duracion;
        const bool enMarcha = lngInicioTanda != 0;
        const double corridos =
            enMarcha ? static_cast<double>(TicksDesde(lngInicioTanda, ahora)) / 1000.0 : 0.0;
        lngSegundosFase = RedondeoPar(static_cast<double>(duracion.value_or(0)) - corridos);
        hayTiempo = lngSegundosFase > 0;
        if (LetraModo(strModo) == u'T' && hayTiempo && enMarcha)
            Envia(QStringLiteral("CUENTA_ATRAS"), QStringLiteral("*"), CMD_MENSAJE,
                  QString::number(lngSegundosFase));
    }
    // Its click handler turns the lights green once more first.
    if (!chkSemaforo->Value()) {
        chkSemaforo->SetValue(true);
        if (!ProgramaEnMarcha()) return false;
    }
    PonLuz(QStringLiteral("1"), QStringLiteral("semaforo_verde"), QStringLiteral("SEMAFORO_VERDE"));
    return hayTiempo;
}

bool frmPrincipal::SemaforoRojo() {
    // Lights that were off turn green first (the click handler); only then does the red phase
    // start, so the green's length cannot take the place of the red's.
    if (!chkSemaforo->Value()) {
        chkSemaforo->SetValue(true);
        if (!ProgramaEnMarcha()) return false;
    }
    tmrSemaforo->Tag = QString::number(TickMs());
    bool hayTiempo = true;
    faseSinDuracion_ = false;
    if (chkAutomatico->Value()) {
        const std::optional<qint32> rojo = SegundosAjuste(*objDB, QStringLiteral("duracion_rojo"));
        faseSinDuracion_ = !rojo;
        lngSegundosFase = rojo.value_or(0);
        hayTiempo = lngSegundosFase >= 1;
    }
    PonLuz(QStringLiteral("0"), QStringLiteral("semaforo_rojo"), QStringLiteral("SEMAFORO_ROJO"));
    return hayTiempo;
}

// The controller and everybody are told, the button repainted, and the phase timed from now on.
void frmPrincipal::PonLuz(const QString& tag, const QString& ajuste, const QString& palabra) {
    cmdVerde->Tag = tag;
    EjecutaSemaforo(Ajuste(*objDB, ajuste));
    if (!ProgramaEnMarcha()) return;
    Envia(palabra, QStringLiteral("*"), CMD_HABLAR);
    ActualizaSemaforo();
    tmrSemaforo->SetEnabled(true);
}

void frmPrincipal::ActualizaSemaforo() {
    if (chkSemaforo->Value()) {
        const bool verde = cmdVerde->Tag == QLatin1String("1");
        cmdVerde->SetBackColor(verde ? kVerde : kRojo);
        if (chkAutomatico->Value())
            cmdVerde->setText(QString());
        else
            cmdVerde->setText(verde ? QStringLiteral("Verde") : QStringLiteral("Rojo"));
        return;
    }
    cmdVerde->SetBackColor(kGrisOscuro);
    cmdVerde->setText(QStringLiteral("Apagado"));
    EjecutaSemaforo(Ajuste(*objDB, QStringLiteral("semaforo_apagado")));
    if (!ProgramaEnMarcha()) return;
    Envia(QStringLiteral("SEMAFORO_NEGRO"), QStringLiteral("*"), CMD_HABLAR);
}

void frmPrincipal::chkSemaforo_Click() {
    QFont letra = chkSemaforo->font();
    letra.setBold(chkSemaforo->Value());
    chkSemaforo->setFont(letra);
    if (chkSemaforo->Value()) {
        SemaforoVerde();
        return;
    }
    lngSegundosFase = 0;
    ActualizaSemaforo();
}

void frmPrincipal::cmdVerde_Click() {
    SonidoClick();
    if (!chkSemaforo->Value()) return;
    if (cmdVerde->Tag != QLatin1String("1"))
        SemaforoVerde();
    else
        SemaforoRojo();
}

void frmPrincipal::chkAutomatico_Click() {
    chkAutomatico->setText(chkAutomatico->Value() ? QStringLiteral("AUT") : QStringLiteral("MAN"));
    EnviaAutomatico(chkAutomatico->Value());
}

// A mode other than by laps is timed here: its phase ends when its seconds run out. A phase with
// no seconds left (a green asked for after the session's time, a red of 0 seconds) is not timed: the
// lights stay as they are. Only a length not on record ends its phase at once, rather than holding
// the lights for good.
void frmPrincipal::tmrSemaforo_Timer() {
    const bool porVueltas = LetraModo(strModo) == u'V';
    if (!FaseAutomatica() || (lngSegundosFase < 1 && !porVueltas && !faseSinDuracion_)) {
        tmrSemaforo->SetEnabled(false);
        return;
    }
    double quedan = 0.0;
    if (!porVueltas || lngInicioTanda == 0) {
        const double pasados = static_cast<double>(TicksDesde(TickDe(tmrSemaforo->Tag), TickMs()));
        quedan = std::max(0.0, (static_cast<double>(lngSegundosFase) * 1000.0 - pasados) / 1000.0);
        cmdVerde->setText(quedan > 0.0 ? FormatoTiempo(SegundosATiempo(quedan), false, false, 1, true)
                                       : QStringLiteral("0"));
    } else if (cmdVerde->text().isEmpty()) {
        // The laps left are written at each crossing; until then, all of them.
        cmdVerde->setText(QString::number(NumeroDelante(strModo.mid(1))));
    }
    const bool fin = porVueltas ? cmdVerde->text() == QLatin1String("0") : quedan <= 0.0;
    if (fin) FinFaseSemaforo();
}

// Only lights that are on, in automatic mode, have a phase.
bool frmPrincipal::FaseAutomatica() const {
    return chkAutomatico->Value() && chkSemaforo->Value();
}

void frmPrincipal::FinFaseSemaforo() {
    tmrSemaforo->SetEnabled(false);
    lngSegundosFase = 0;
    if (cmdVerde->Tag == QLatin1String("1")) {
        if (lngInicioTanda != 0) ArmaEsperaFin(0);
        SemaforoRojo();
        return;
    }
    chkSemaforo->SetValue(false);
    if (!ProgramaEnMarcha()) return;
    ActualizaSemaforo();
}

void frmPrincipal::ArmaEsperaFin(qint64 pasadosMs) {
    // A wait of no seconds ends at once rather than never.
    lngSegundosEspera = SegundosAjuste(*objDB, QStringLiteral("duracion_espera_fin")).value_or(0);
    const qint64 total = std::min<qint64>(lngSegundosEspera, kMaximoEsperaS) * 1000;
    qint64 quedan = std::max<qint64>(0, total - std::max<qint64>(0, pasadosMs));
    // Another console's end wait asks for the stop of the session it started; this one asks only if
    // that one has not (a stop request from any console cancels it).
    if (blnTandaAjena) quedan += kMargenEsperaAjenaMs;
    tmrCronoEspera->SetInterval(
        static_cast<int>(std::clamp<qint64>(quedan, 1, std::numeric_limits<int>::max())));
    tmrCronoEspera->Tag = QString::number(TickMs() - static_cast<std::uint32_t>(std::min(pasadosMs, total)));
    tmrCronoEspera->SetEnabled(true);
}

// The session has run since lngInicioTanda. In the automatic mode a session by time whose green
// phase is over is in its end wait: the lights go red (from off straight to red) and the wait left
// is armed, so the session is stopped as this console's own end wait would have. Otherwise the
// green phase gets what is left of the session, as at its start.
void frmPrincipal::ResincronizaSemaforo() {
    if (tmrCronoEspera->Enabled()) return;
    if (chkAutomatico->Value() && LetraModo(strModo) != u'V') {
        const std::optional<qint32> duracion = DuracionRegistrada();
        const qint64 corridosMs = TicksDesde(lngInicioTanda, TickMs());
        if (duracion && corridosMs >= static_cast<qint64>(*duracion) * 1000) {
            ArmaEsperaFin(corridosMs - static_cast<qint64>(*duracion) * 1000);
            if (!chkSemaforo->Value()) {
                const QSignalBlocker sinVerde(chkSemaforo);
                chkSemaforo->SetValue(true);
                QFont letra = chkSemaforo->font();
                letra.setBold(true);
                chkSemaforo->setFont(letra);
            }
            SemaforoRojo();
            return;
        }
    }
    SemaforoVerde();
}
