/*
 * Relays TCP on localhost between consoles and the hub, with one hub socket for each console
 * accepted. Bytes go on as they came and are also fed to a frame cutter per direction; the frames
 * that can be read join one list with their side and time. Everything hangs on socket signals, so
 * frames move only while the event loop runs.
 */
#include "ProxyHub.h"

#include <QCoreApplication>
#include <memory>

#include "common/util/Texto1252.h"

ProxyHub::ProxyHub(quint16 puertoHub, QObject* parent) : QObject(parent), puertoHub_(puertoHub) {
    connect(&servidor_, &QTcpServer::newConnection, this, &ProxyHub::Nueva);
    reloj_.start();
}

// The console's client takes a signed 16-bit port: the system's ephemeral ports (above 32767)
// will not do, so the proxy picks one below, apart for each test process.
bool ProxyHub::Escuchar() {
    // Shared by the proxies of a process, so each search goes on from the port after the last one
    // tried. With process id 1000, 37000 % 12000 = 1000 and the first try is 21000.
    static quint16 siguiente =
        static_cast<quint16>(20000 + (QCoreApplication::applicationPid() * 37) % 12000);
    for (int intento = 0; intento < 500; ++intento) {
        const quint16 p = siguiente;
        siguiente = p >= 32000 ? quint16(20000) : static_cast<quint16>(p + 1);
        if (servidor_.listen(QHostAddress::LocalHost, p)) return true;
    }
    return false;
}

void ProxyHub::Nueva() {
    while (QTcpSocket* consola = servidor_.nextPendingConnection()) {
        // The listener stays open, so a refused console connects and is dropped at once,
        // uncounted.
        if (cerrado_) {
            consola->abort();
            consola->deleteLater();
            continue;
        }
        ++conexiones_;
        consola->setParent(this);
        auto* hub = new QTcpSocket(this);
        auto subida = std::make_shared<CortadorTramas>(1 << 24);
        auto bajada = std::make_shared<CortadorTramas>(1 << 24);
        sockets_ << consola << hub;
        connect(consola, &QTcpSocket::readyRead, this,
                [=, this] { Pasar(consola, hub, subida.get(), true); });
        connect(hub, &QTcpSocket::readyRead, this, [=, this] { Pasar(hub, consola, bajada.get(), false); });
        // The console may speak before the hub link is up. Pasar then leaves its bytes unread, and
        // this call sends them on.
        connect(hub, &QTcpSocket::connected, this, [=, this] { Pasar(consola, hub, subida.get(), true); });
        connect(consola, &QTcpSocket::disconnected, hub, &QTcpSocket::disconnectFromHost);
        connect(hub, &QTcpSocket::disconnected, consola, &QTcpSocket::disconnectFromHost);
        hub->connectToHost(QHostAddress::LocalHost, puertoHub_);
    }
}

void ProxyHub::Pasar(QTcpSocket* de, QTcpSocket* a, CortadorTramas* cortador, bool deConsola) {
    if (a->state() != QAbstractSocket::ConnectedState) return;  // kept until the hub side is up
    const QByteArray bytes = de->readAll();
    a->write(bytes);
    cortador->Agregar(bytes);
    QByteArray trama;
    // One read may hold several frames or part of one; the cutter keeps the rest for the next.
    while (cortador->Siguiente(trama) == CortadorTramas::Corte::Trama) {
        if (auto m = LeerMensaje(De1252(trama))) tramas_.append({deConsola, reloj_.elapsed(), *m});
    }
}

QList<TramaVista> ProxyHub::DeConsola(const QString& name) const {
    QList<TramaVista> r;
    for (const TramaVista& t : tramas_)
        if (t.deConsola && (name.isEmpty() || t.m.name == name)) r.append(t);
    return r;
}

QList<TramaVista> ProxyHub::AConsola(const QString& name) const {
    QList<TramaVista> r;
    for (const TramaVista& t : tramas_)
        if (!t.deConsola && (name.isEmpty() || t.m.name == name)) r.append(t);
    return r;
}

void ProxyHub::Cortar(bool cerrado) {
    // Set before the cut, so a console that reconnects meets the new state; with false it is
    // served again.
    cerrado_ = cerrado;
    for (QTcpSocket* s : sockets_) s->abort();
    sockets_.clear();
}

bool Hay(const QList<TramaVista>& lista, const QString& name, const QString& dest, qint32 cmd,
         const QString& data) {
    for (const TramaVista& t : lista)
        if (t.m.name == name && t.m.dest == dest && t.m.cmd == cmd && t.m.data == data) return true;
    return false;
}
