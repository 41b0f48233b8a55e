/*
 * Bytes from the socket go through the frame cutter and the message reader into recibidos_, from
 * which Sincronizar and Tomar take them. Reception needs a running event loop, which the waiting
 * methods provide.
 */
#include "ClientePrueba.h"

#include <QTest>
#include <algorithm>

#include "common/util/Texto1252.h"

ClientePrueba::ClientePrueba(QObject* parent) : QObject(parent) {
    connect(&socket_, &QTcpSocket::readyRead, this, &ClientePrueba::Leer);
}

bool ClientePrueba::Conectar(quint16 puerto, const QString& nombre) {
    socket_.connectToHost(QStringLiteral("127.0.0.1"), puerto);
    if (!socket_.waitForConnected(5000)) return false;
    if (nombre.isEmpty()) return true;
    Enviar(QString(), QString(), CMD_NOMBRE, nombre);
    // The answer to this keep-alive shows that the hub has got past the name sent before it.
    Sincronizar();
    return Conectado();
}

void ClientePrueba::EnviarBytes(const QByteArray& bytes) {
    socket_.write(bytes);
    socket_.flush();
}

void ClientePrueba::Enviar(const QString& name, const QString& dest, qint32 cmd, const QString& data,
                           const QString& orig) {
    EnviarBytes(A1252(ArmarMensaje({name, orig, dest, cmd, EscapaDatos(data)})));
}

void ClientePrueba::Leer() {
    cortador_.Agregar(socket_.readAll());
    QByteArray trama;
    // One read may hold several frames or part of one, so the loop goes on until no complete frame
    // is left. Frames that LeerMensaje cannot read are dropped.
    while (cortador_.Siguiente(trama) == CortadorTramas::Corte::Trama) {
        if (auto mensaje = LeerMensaje(De1252(trama))) recibidos_.append(*mensaje);
    }
}

QList<tMensaje> ClientePrueba::Sincronizar(int ms) {
    // A new number each time keeps a late answer to an earlier call from being taken for this one.
    const QString marca = QStringLiteral("marca-%1").arg(++marcas_);
    Enviar(QString(), QString(), CMD_LATIDO, marca);
    const auto esMarca = [&](const tMensaje& m) { return m.cmd == CMD_LATIDO && m.data == marca; };
    if (!QTest::qWaitFor([&] { return std::any_of(recibidos_.begin(), recibidos_.end(), esMarca); }, ms))
        QTest::qFail("no keep-alive answer from the hub", __FILE__, __LINE__);
    QList<tMensaje> antes;
    while (!recibidos_.isEmpty()) {
        const tMensaje m = recibidos_.takeFirst();
        // Frames behind the mark stay in the list for the next call.
        if (esMarca(m)) break;
        antes.append(m);
    }
    return antes;
}

QList<tMensaje> ClientePrueba::Tomar() {
    return std::exchange(recibidos_, {});
}

bool ClientePrueba::EsperarCierre(int ms) {
    return QTest::qWaitFor([&] { return socket_.state() == QAbstractSocket::UnconnectedState; }, ms);
}

bool Contiene(const QList<tMensaje>& lista, const QString& name, qint32 cmd, const QString& data) {
    return std::any_of(lista.begin(), lista.end(),
                       [&](const tMensaje& m) { return m.name == name && m.cmd == cmd && m.data == data; });
}
