/*
 * Sends the update service's queries over a borrowed transfer and passes each answer to the
 * callback for the kind of query last noted in esperada_. Abrir must supply the transfer first;
 * without one the queries return silently. The version, link, digest and server queries mark the
 * transfer's Tag and serve events until the complete answer clears it or time runs out, while the
 * host and address queries just send. Only one kind is remembered, so a new query changes where
 * the next answer goes.
 */
#include "startup/clsVersionWeb.h"

#include <QUrl>

#include "common/util/EsperaEventos.h"
#include "common/util/Ticks.h"

namespace {
const QString kEsperando = u"Esperando..."_qs;

void Lanzar(const std::function<void(QString&)>& evento, QString texto) {
    if (evento) evento(texto);
}
}  // namespace

void clsVersionWeb::Abrir(TransferenciaWeb* Inet1) {
    // Without this an earlier transfer would go on reporting its states here; on the first call
    // there is no connection and nothing happens.
    QObject::disconnect(conexion_);
    iInternet = Inet1;
    if (Inet1)
        conexion_ =
            connect(Inet1, &TransferenciaWeb::StateChanged, this, &clsVersionWeb::iInternet_StateChanged);
}

void clsVersionWeb::GetVersionWeb(const QString& Modulo) {
    ConsultaWeb(Respuesta::Numero, u"version"_qs, Modulo);
}

void clsVersionWeb::GetEnlace(const QString& Modulo) {
    ConsultaWeb(Respuesta::Enlace, u"enlace"_qs, Modulo);
}

void clsVersionWeb::GetDigesto(const QString& Modulo) {
    ConsultaWeb(Respuesta::Digesto, u"sha256"_qs, Modulo);
}

void clsVersionWeb::GetIPServidor() {
    ConsultaWeb(Respuesta::Servidor, u"id"_qs, u"servidor"_qs);
}

void clsVersionWeb::GetInfoWeb(const QString& Modulo) {
    Lanzar(InfoVersionWeb, strURLInit + u"?info="_qs + QString::fromLatin1(QUrl::toPercentEncoding(Modulo)));
}

void clsVersionWeb::GetHost(const QString& strURL) {
    Pedir(Respuesta::Host, QUrl(strURL));
}

void clsVersionWeb::GetWanIP(const QString& strGetIpUrl) {
    Pedir(Respuesta::Ip, QUrl(strGetIpUrl));
}

// The kind is noted before Execute, so a state change raised during that call already finds it.
void clsVersionWeb::Pedir(Respuesta esperada, const QUrl& url) {
    if (!iInternet) return;
    esperada_ = esperada;
    iInternet->Execute(url);
}

void clsVersionWeb::ConsultaWeb(Respuesta esperada, const QString& clave, const QString& valor) {
    if (!iInternet) return;
    // Handlers run during the wait and may replace or destroy the transfer. This guarded copy
    // stays with the one queried and turns null if it dies, which ends the wait.
    QPointer<TransferenciaWeb> inet = iInternet;
    const std::uint32_t inicio = TickMs();
    // Marked before sending: set afterwards, it could cover up an answer already received and the
    // wait would run to its limit.
    inet->Tag = kEsperando;
    const QString url =
        strURLInit + u'?' + clave + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(valor));
    Pedir(esperada, QUrl(url, QUrl::TolerantMode));
    // An error leaves the mark set: the query then waits out its whole time.
    EsperarSirviendoEventos(
        [&] { return !inet || inet->Tag.isEmpty() || TicksDesde(inicio, TickMs()) >= kEsperaMs; },
        kEsperaMs + 1000);
    // A service that never answered is given up, so its late answer cannot land on the next query.
    if (inet && !inet->Tag.isEmpty() && inet->StillExecuting())
        inet->Abandonar(u"Sin respuesta del servidor"_qs);
}

QString clsVersionWeb::TextoEstado(qint32 intEstado) {
    static const char* const kEstados[] = {
        "None",         "ResolvingHost", "HostResolved",      "Connecting",       "Connected",
        "Requesting",   "RequestSent",   "ReceivingResponse", "ResponseReceived", "Disconnecting",
        "Disconnected", nullptr,         "ResponseCompleted"};
    // Out-of-range numbers and 11, which has no text, give an empty string; 12 gives "iNet:
    // ResponseCompleted".
    if (intEstado < 0 || intEstado > 12 || !kEstados[intEstado]) return {};
    return u"iNet: "_qs + QString::fromLatin1(kEstados[intEstado]);
}

void clsVersionWeb::iInternet_StateChanged(qint32 State) {
    if (!iInternet) return;
    if (State == TransferenciaWeb::kError) {
        qint32 codigo = iInternet->ResponseCode();
        QString texto = iInternet->ResponseInfo();
        if (ErrorWeb) ErrorWeb(codigo, texto);
        return;
    }
    if (State == TransferenciaWeb::kRespuestaCompleta) {
        // Completada raises EstadoWeb itself, so returning here keeps the final state from being
        // reported twice.
        Completada();
        return;
    }
    QString texto = TextoEstado(State);
    if (!texto.isEmpty() && EstadoWeb) EstadoWeb(State, texto);
}

void clsVersionWeb::Completada() {
    // The waiting query sees the cleared mark only when control returns to its event loop, so the
    // callbacks below have finished by then.
    iInternet->Tag.clear();
    qint32 estado = TransferenciaWeb::kRespuestaCompleta;
    QString texto = TextoEstado(estado);
    if (EstadoWeb) EstadoWeb(estado, texto);
    // The EstadoWeb handler may have destroyed the transfer, so it is tested again before reading.
    if (!iInternet) return;
    // Read before any handler can start the next request on the same transfer.
    const QString respuesta = QString::fromUtf8(iInternet->GetChunk(kBytesRespuesta));
    switch (esperada_) {
        case Respuesta::Numero:
            return Lanzar(VersionWeb, respuesta);
        case Respuesta::Host:
            return Lanzar(Host, respuesta);
        case Respuesta::Servidor:
            return Lanzar(ServerIP, respuesta);
        case Respuesta::Enlace:
            return Lanzar(Enlace, respuesta);
        case Respuesta::Digesto:
            return Lanzar(Digesto, respuesta);
        case Respuesta::Ip:
            return Lanzar(WanIP, respuesta);
        case Respuesta::Ninguna:
            return;
    }
}
