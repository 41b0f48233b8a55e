/*
 * Keeps one TCP link to the hub going and turns its byte stream into logged messages. Conectar
 * checks the address and starts the first attempt; AlConectar sends the hello frames, and a failed
 * attempt or a lost link ends in AlPerder, which arms the retry timer. Incoming bytes go through
 * Leer to Recibir, which cuts them into frames and hands the messages to the Mensaje callback.
 */
#include "ConexionHub.h"

#include "Rol.h"
#include "common/util/Texto1252.h"
#include "common/util/modGeneral.h"

namespace {
constexpr int kReintentoMs = 1000;
constexpr int kLatidoMs = 5000;  // as the console's client

// One log line per frame, whatever its data holds.
QString Visible(QString texto) {
    // Backslashes go first: done last, this would double the one in a freshly written \n and give
    // \\n.
    texto.replace(u'\\', QStringLiteral("\\\\"));
    texto.replace(u'\n', QStringLiteral("\\n"));
    texto.replace(u'\r', QStringLiteral("\\r"));
    return texto;
}
}  // namespace

ConexionHub::ConexionHub(const QString& hub, const QString& nombreCliente, QObject* parent)
    : QObject(parent), hub_(hub), nombre_(nombreCliente) {
    reintento_.setSingleShot(true);
    reintento_.setInterval(kReintentoMs);
    connect(&reintento_, &QTimer::timeout, this, [this] { socket_.connectToHost(host_, puerto_); });
    latido_.setInterval(kLatidoMs);
    connect(&latido_, &QTimer::timeout, this, [this] {
        // The timer keeps running after a loss, so a tick without a link sends nothing.
        if (socket_.state() == QAbstractSocket::ConnectedState)
            EnviarTrama({QString(), nombre_, QString(), CMD_LATIDO, QStringLiteral("OCULTO")});
    });
    connect(&socket_, &QTcpSocket::connected, this, &ConexionHub::AlConectar);
    connect(&socket_, &QTcpSocket::disconnected, this, &ConexionHub::AlPerder);
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this] {
        // A refused attempt was never connected, so no disconnected signal follows it; the retry
        // starts from here.
        if (socket_.state() != QAbstractSocket::ConnectedState) AlPerder();
    });
    connect(&socket_, &QTcpSocket::readyRead, this, &ConexionHub::Leer);
}

// The socket closes after this body has run: nothing of it may come back here.
ConexionHub::~ConexionHub() {
    socket_.disconnect(this);
}

bool ConexionHub::Conectar() {
    // "localhost:17010" gives 9, so host "localhost" and port 17010. No colon gives -1 and a
    // leading one 0, and both are refused below.
    const qsizetype dosPuntos = hub_.lastIndexOf(u':');
    bool valido = false;
    const uint puerto = hub_.mid(dosPuntos + 1).toUInt(&valido);
    if (dosPuntos <= 0 || !valido || puerto == 0 || puerto > 65535) {
        Anotar(nombre_, QStringLiteral("bad hub address ") + hub_);
        return false;
    }
    host_ = hub_.left(dosPuntos);
    puerto_ = static_cast<quint16>(puerto);
    socket_.connectToHost(host_, puerto_);
    return true;
}

void ConexionHub::AlConectar() {
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // A new cutter with the same maximum drops any half frame of the previous link, which would
    // otherwise run into the first bytes of this one.
    cortador_ = CortadorTramas(cortador_.Maximo());
    Anotar(nombre_, QStringLiteral("connected to the hub at ") + hub_);
    EnviarTrama({QString(), nombre_, QString(), CMD_NOMBRE, nombre_});
    EnviarTrama({QString(), nombre_, QString(), CMD_IP, socket_.localAddress().toString()});
    EnviarTrama({QString(), nombre_, QString(), CMD_VERSION, VersionApp()});
    latido_.start();
    if (Conectado) Conectado();
}

// `ms` bounds each wait, not the whole call. With nothing left to write the answer is still false
// if the link is down.
bool ConexionHub::Vaciar(int ms) {
    while (socket_.bytesToWrite() > 0)
        if (!socket_.waitForBytesWritten(ms)) return false;
    return socket_.state() == QAbstractSocket::ConnectedState;
}

void ConexionHub::AlPerder() {
    // A running timer marks a loss already handled. It is started before abort(), because abort()
    // can emit disconnected and so enter here again.
    if (reintento_.isActive()) return;
    reintento_.start();
    Anotar(nombre_, QStringLiteral("no hub at %1 (%2); retrying").arg(hub_, socket_.errorString()));
    if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.abort();
}

void ConexionHub::Enviar(const QString& name, const QString& dest, const QString& data, qint32 cmd) {
    if (socket_.state() != QAbstractSocket::ConnectedState) {
        Anotar(nombre_, QStringLiteral("not connected, dropped ") + name);
        return;
    }
    // Only `data` is escaped here; the hello frames and keep-alives go straight to EnviarTrama
    // with theirs as given.
    EnviarTrama({name, nombre_, dest, cmd, EscapaDatos(data)});
}

void ConexionHub::EnviarTrama(const tMensaje& mensaje) {
    socket_.write(A1252(ArmarMensaje(mensaje)));
}

void ConexionHub::Leer() {
    Recibir(socket_.readAll());
}

void ConexionHub::Recibir(QByteArrayView bytes) {
    cortador_.Agregar(bytes);
    QByteArray trama;
    CortadorTramas::Corte corte;
    // One read may hold several frames or just part of one; an unfinished frame waits in cortador_
    // for the next call.
    while ((corte = cortador_.Siguiente(trama)) == CortadorTramas::Corte::Trama) {
        const auto mensaje = LeerMensaje(De1252(trama));
        if (!mensaje) {
            Anotar(nombre_, QStringLiteral("got a malformed frame: ") + Visible(De1252(trama)));
            continue;
        }
        if (mensaje->cmd == CMD_LATIDO) continue;  // the answers to its own keep-alives
        Anotar(nombre_, QStringLiteral("got %1 from %2 to %3 cmd %4 data \"%5\"")
                            .arg(mensaje->name, mensaje->orig, mensaje->dest, QString::number(mensaje->cmd),
                                 Visible(mensaje->data)));
        if (mensaje->cmd != CMD_LATIDO && Mensaje) Mensaje(*mensaje);
    }
    // AlPerder drops the link, and AlConectar starts the next one with an empty cutter.
    if (corte == CortadorTramas::Corte::Excedida) {
        Anotar(nombre_, QStringLiteral("frame from the hub too long; reconnecting"));
        AlPerder();
    }
}
