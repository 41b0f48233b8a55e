/*
 * Gives the client tests a server that records what it receives and a client whose events are
 * logged as text. Enlace fills registro from the client's callbacks, and its waiting and counting
 * methods read that log; ServidorGuion keeps one socket and one byte buffer for each connection,
 * under the same index. The waits run the event loop of the single thread that both ends share, so
 * nothing arrives unless a test waits.
 */
#include "tst_clsCliente_apoyo.h"

#include <QCoreApplication>
#include <QTest>

namespace {
constexpr quint16 PRIMER_PUERTO = 20000;
constexpr quint16 ULTIMO_PUERTO = 32767;

// Tests of several builds may run at once: start each process somewhere else in the range.
quint16 puertoInicial() {
    const auto rango = static_cast<quint16>(ULTIMO_PUERTO - PRIMER_PUERTO);
    // The offset lies between 0 and 12766. Process 1000 gives 7919000 % 12767 = 3460 and starts at
    // 23460; process 1001 starts at 31379.
    return static_cast<quint16>(PRIMER_PUERTO + (QCoreApplication::applicationPid() * 7919) % rango);
}
}  // namespace

bool EscucharEnPuertoLibre(QTcpServer& servidor) {
    static quint16 siguiente = puertoInicial();
    for (int intento = 0; intento < 500; ++intento) {
        const quint16 p = siguiente;
        // Moves on even when the port turns out free, so one just closed is not handed out again
        // until the range wraps around.
        siguiente = p >= ULTIMO_PUERTO ? PRIMER_PUERTO : static_cast<quint16>(p + 1);
        if (servidor.listen(QHostAddress::LocalHost, p)) return true;
    }
    return false;
}

qint16 PuertoLibre() {
    QTcpServer s;
    if (!EscucharEnPuertoLibre(s)) return -1;
    // The cast loses nothing, since the range ends at the largest qint16.
    return static_cast<qint16>(s.serverPort());
}

Enlace::Enlace() {
    cliente->Conectado = [this](QString& ip, int& p) {
        registro << QStringLiteral("Conectado %1:%2").arg(ip).arg(p);
    };
    cliente->Conectando = [this] { registro << QStringLiteral("Conectando"); };
    cliente->Desconectado = [this] { registro << QStringLiteral("Desconectado"); };
    cliente->Error = [this](qint16& n, QString& desc) {
        registro << QStringLiteral("Error %1").arg(n);
        ultimoError = desc;
    };
    cliente->Mensaje = [this](QString& s) { registro << QStringLiteral("Mensaje ") + s; };
    // Leaves the first argument alone, so the client's own decision to reconnect stands.
    cliente->ReConectar = [this](bool&, QString& h, int& p) {
        registro << QStringLiteral("ReConectar %1:%2").arg(h).arg(p);
    };
}

void Enlace::conectar(int puerto, const QString& host) {
    cliente->Conectar(&sock, host, puerto, &tmr);
}

int Enlace::cuenta(const QString& evento) const {
    int n = 0;
    // Matches by prefix; "Conectado" does not count "Conectando" lines, as they differ at the
    // eighth letter.
    for (const QString& linea : registro) n += linea.startsWith(evento) ? 1 : 0;
    return n;
}

bool Enlace::esperar(const QString& evento, int n, int ms) const {
    return QTest::qWaitFor([&] { return cuenta(evento) >= n; }, ms);
}

QStringList Enlace::mensajes() const {
    QStringList r;
    for (const QString& linea : registro)
        if (linea.startsWith(QStringLiteral("Mensaje "))) r << linea.mid(8);
    return r;
}

ServidorGuion::ServidorGuion() {
    EscucharEnPuertoLibre(servidor);
    connect(&servidor, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several pending connections, so the queue is emptied.
        while (QTcpSocket* s = servidor.nextPendingConnection()) {
            // Taken before appending, so it is the position of the new socket and buffer.
            const int i = conexiones();
            sockets << s;
            datos << QByteArray();
            connect(s, &QIODevice::readyRead, this, [this, s, i] { datos[i] += s->readAll(); });
        }
    });
}

QByteArray ServidorGuion::recibido(int i) const {
    return conexiones() ? datos[indice(i)] : QByteArray();
}

void ServidorGuion::enviar(const QByteArray& bytes, int i) {
    QTcpSocket* s = sockets[indice(i)];
    s->write(bytes);
    s->flush();
}

void ServidorGuion::cerrar(int i) {
    sockets[indice(i)]->disconnectFromHost();
}

bool ServidorGuion::esperarConexiones(int n, int ms) const {
    return QTest::qWaitFor([&] { return conexiones() >= n; }, ms);
}

bool ServidorGuion::esperarRecibido(const QByteArray& bytes, int i, int ms) const {
    return QTest::qWaitFor([&] { return conexiones() && recibido(i).contains(bytes); }, ms);
}

QByteArray Trama(const QByteArray& name, const QByteArray& orig, const QByteArray& dest,
                 const QByteArray& cmd, const QByteArray& data) {
    // Nothing is escaped here: callers pass the data as it should travel, which also allows
    // malformed frames.
    return "<name>" + name + "<orig>" + orig + "<dest>" + dest + "<cmd>" + cmd + "<data>" + data + "<.>";
}
