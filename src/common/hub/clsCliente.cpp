#include "common/hub/clsCliente.h"

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QTcpSocket>
#include <QTimer>
#include <utility>

#include <sys/ioctl.h>

#include "common/util/Texto1252.h"
#include "common/util/modGeneral.h"

namespace {
// The keep-alive state lives in the lent timer's Tag: "0" while one is unanswered.
constexpr char TAG_TIMER[] = "Tag";
constexpr char LATIDO_PENDIENTE[] = "0";
constexpr char LATIDO_RESPONDIDO[] = "1";
constexpr char DATOS_LATIDO[] = "OCULTO";
}  // namespace

clsCliente::clsCliente(QObject* parent) : QObject(parent), buffer(MAXIMO_TRAMA) {}

clsCliente::~clsCliente() {
    if (tcpCliente) Desconectar();
}

QString clsCliente::CampoEnCadena(const QString& strCadena, const QString& strCampo) {
    const qsizetype i = strCadena.indexOf(strCampo);
    if (i < 0) return QString();
    const qsizetype desde = i + strCampo.size();
    const qsizetype coma = strCadena.indexOf(u',', desde);
    return strCadena.mid(desde, coma < 0 ? -1 : coma - desde);
}

bool clsCliente::EstaConectado() const {
    return tcpCliente && !tcpCliente->peerAddress().isNull() && tcpCliente->socketDescriptor() != -1 &&
           tcpCliente->state() != QAbstractSocket::UnconnectedState;
}

void clsCliente::Conectar(QTcpSocket* ws, const QString& Host, int Puerto, QTimer* tmrTimer) {
    if (!ws) return;
    // The handlers may release this client; nothing of it is touched after that.
    const QPointer<clsCliente> yo(this);
    if (!EstaConectado()) {
        Desconectar();
        if (!yo) return;
    }
    VaciarBuffer();
    host = Host;
    puerto = Puerto;
    AdoptarSocket(ws);
    if (Conectando) Conectando();
    if (!yo) return;
    PedirConexion();
    if (!yo || !tmrTimer) return;
    AdoptarTimer(tmrTimer);
    // A coarse timer may drift by 5 %, which would stretch the time to notice a dead link.
    tmrTimer->setTimerType(Qt::PreciseTimer);
    tmrTimer->setInterval(PERIODO_LATIDO_MS);
    tmrTimer->start();
}

void clsCliente::Desconectar() {
    if (!tcpCliente) return;
    CerrarSocket();
    if (Desconectado) Desconectado();
}

bool clsCliente::EnviarCadena(const QString& strCadena) {
    if (!EstaConectado()) return false;
    const QByteArray bytes = A1252(strCadena);
    return tcpCliente->write(bytes) == bytes.size();
}

QString clsCliente::NombreCliente() const {
    return NombreOrdenador() + u'.' + QCoreApplication::applicationName();
}

bool clsCliente::EnviarSocket(const QString& Nombre, const QString& Origen, const QString& Destino,
                              qint32 Comando, const QString& Datos) {
    tMensaje m;
    m.name = Nombre;
    m.orig = Origen.isEmpty() ? NombreCliente() : Origen;
    m.dest = Destino;
    m.cmd = Comando;
    m.data = EscapaDatos(Datos);
    return EnviarCadena(ArmarMensaje(m));
}

void clsCliente::AdoptarSocket(QTcpSocket* ws) {
    if (tcpCliente == ws) return;
    if (tcpCliente) disconnect(tcpCliente.data(), nullptr, this, nullptr);
    tcpCliente = ws;
    connect(ws, &QAbstractSocket::connected, this, &clsCliente::tcpCliente_Connect);
    connect(ws, &QAbstractSocket::disconnected, this, &clsCliente::tcpCliente_Close);
    // Unlike readyRead, emitted again for data that arrives while the owner's handler waits in a
    // nested event loop.
    connect(ws, &QIODevice::channelReadyRead, this, &clsCliente::tcpCliente_DataArrival);
    connect(ws, &QAbstractSocket::errorOccurred, this, &clsCliente::tcpCliente_Error);
}

void clsCliente::AdoptarTimer(QTimer* tmr) {
    if (tmrConectar == tmr) return;
    if (tmrConectar) disconnect(tmrConectar.data(), nullptr, this, nullptr);
    tmrConectar = tmr;
    connect(tmr, &QTimer::timeout, this, &clsCliente::tmrConectar_Timer);
}

void clsCliente::CerrarSocket() {
    const QScopedValueRollback<bool> aqui(blnCerrandoAqui, true);
    // What was written is handed to the system first; abort closes at once, as the old control did.
    tcpCliente->flush();
    tcpCliente->abort();
}

void clsCliente::PedirConexion() {
    CerrarSocket();
    // Refused at once, reported as the socket would report a failure.
    if (host.isEmpty())
        return InformarError(QAbstractSocket::HostNotFoundError, QStringLiteral("No host name"));
    if (puerto < 1 || puerto > 0xFFFF)
        return InformarError(QAbstractSocket::SocketAddressNotAvailableError,
                             QStringLiteral("Port out of range: %1").arg(puerto));
    tcpCliente->connectToHost(host, static_cast<quint16>(puerto));
}

void clsCliente::InformarError(qint16 n, const QString& desc) {
    const QPointer<clsCliente> yo(this);
    Desconectar();
    if (!yo || !Error) return;
    QString texto = desc;
    Error(n, texto);
}

void clsCliente::MarcarLatido(const char* estado) {
    if (tmrConectar) tmrConectar->setProperty(TAG_TIMER, QString::fromLatin1(estado));
}

QString clsCliente::EstadoLatido() const {
    return tmrConectar ? tmrConectar->property(TAG_TIMER).toString() : QString();
}

void clsCliente::VaciarBuffer() {
    buffer = CortadorTramas(MAXIMO_TRAMA);
}

void clsCliente::EntregarTrama(const QByteArray& trama) {
    // Read on its own: a field missing from this frame is not taken from the next one.
    QString texto = De1252(trama);
    const std::optional<tMensaje> m = LeerMensaje(texto);
    if (!m) return;
    if (m->cmd == CMD_LATIDO) return MarcarLatido(LATIDO_RESPONDIDO);
    if (!Mensaje) return;
    try {
        Mensaje(texto);
    } catch (...) {
        // A failing handler loses this frame only; the next one is handled as usual.
    }
}

void clsCliente::Reconectar() {
    const QPointer<clsCliente> yo(this);
    blnReconectando = true;
    bool ReCon = true;
    QString h = host;
    int p = puerto;
    if (ReConectar) ReConectar(ReCon, h, p);
    if (!yo) return;
    if (ReCon) {
        Desconectar();
        if (!yo) return;
        if (tcpCliente) Conectar(tcpCliente, h, p);
        if (!yo) return;
    }
    blnReconectando = false;
    MarcarLatido(LATIDO_RESPONDIDO);
}

void clsCliente::tcpCliente_Connect() {
    EnviarSocket(QString(), QString(), QString(), CMD_NOMBRE, NombreCliente());
    EnviarSocket(QString(), QString(), QString(), CMD_IP, tcpCliente->localAddress().toString());
    EnviarSocket(QString(), QString(), QString(), CMD_VERSION, VersionApp());
    QString ip = tcpCliente->peerAddress().toString();
    int p = tcpCliente->peerPort();
    if (Conectado) Conectado(ip, p);
}

void clsCliente::tcpCliente_Close() {
    if (!blnCerrandoAqui) Desconectar();
}

void clsCliente::tcpCliente_DataArrival() {
    // A handler that waits serving events takes further frames inside its wait, and theirs inside
    // theirs: past a few levels the frames wait for the outer reads instead of growing the stack
    // frame by frame under a burst. The keep-alive does not judge the link behind them.
    if (intEntregando >= MAXIMO_ANIDADO) return;
    const QScopedValueRollback<int> anidado(intEntregando, intEntregando + 1);
    const QPointer<clsCliente> yo(this);
    QByteArray trama;
    for (;;) {
        // Read again after every frame: a handler may have waited while more came in, and a
        // nested arrival may have taken frames from the buffer meanwhile.
        if (tcpCliente && tcpCliente->bytesAvailable() > 0) {
            buffer.Agregar(tcpCliente->readAll());
            blnRecibido = true;
        }
        const CortadorTramas::Corte corte = buffer.Siguiente(trama);
        if (corte == CortadorTramas::Corte::Excedida) return TramaExcedida();
        if (corte != CortadorTramas::Corte::Trama) return;
        EntregarTrama(trama);
        if (!yo) return;
    }
}

// No hub of ours sends such a frame, and the stream cannot be read past it: the link is dropped as
// after a socket error, and the keep-alive's next tick reconnects.
void clsCliente::TramaExcedida() {
    const QPointer<clsCliente> yo(this);
    InformarError(static_cast<qint16>(QAbstractSocket::UnknownSocketError),
                  QStringLiteral("Frame from the hub longer than %1 bytes").arg(MAXIMO_TRAMA));
    if (yo) MarcarLatido(LATIDO_PENDIENTE);
}

void clsCliente::tcpCliente_Error(QAbstractSocket::SocketError error) {
    // The peer's close is also reported as an error; it is handled as the close it is.
    if (blnCerrandoAqui || error == QAbstractSocket::RemoteHostClosedError) return;
    InformarError(static_cast<qint16>(error), tcpCliente->errorString());
}

// What came in and is not yet handled: in the socket and still with the system.
qint64 clsCliente::PorLeer() const {
    if (!tcpCliente) return 0;
    int enSistema = 0;
    const qintptr fd = tcpCliente->socketDescriptor();
    if (fd == -1 || ioctl(static_cast<int>(fd), FIONREAD, &enSistema) != 0) enSistema = 0;
    return tcpCliente->bytesAvailable() + enSistema;
}

void clsCliente::tmrConectar_Timer() {
    // Bytes that came in since the keep-alive went out show the hub alive, even while its answer
    // still waits behind frames received and not yet handled.
    const bool vivo = std::exchange(blnRecibido, false) || PorLeer() > 0;
    if (EstadoLatido() != QLatin1String(LATIDO_PENDIENTE) || vivo) {
        EnviarSocket(QString(), QString(), QString(), CMD_LATIDO, QString::fromLatin1(DATOS_LATIDO));
        return MarcarLatido(LATIDO_PENDIENTE);
    }
    // A tick while a reconnection is under way (its handler may wait) starts no second one.
    if (!blnReconectando) Reconectar();
}
