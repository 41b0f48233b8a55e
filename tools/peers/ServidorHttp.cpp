/*
 * Accepts loopback connections, gathers the bytes of each until its headers end, and hands a GET
 * to the role's handler as a PeticionHttp. Progress is kept on the socket itself, as the
 * properties "pedido" (bytes so far) and "atendido" (request already taken), so the server needs
 * no table of connections. LeerPedido judges the gathered bytes afresh on each arrival. Answers go
 * straight to the socket through a guarded pointer, which turns null when the socket is deleted
 * after its disconnection.
 */
#include "ServidorHttp.h"

#include <QVariant>

#include "Rol.h"

namespace {

// A request line and headers longer than this are not a client of ours.
constexpr qsizetype kMaximoCabecera = 16 * 1024;

QByteArray Razon(int estado) {
    switch (estado) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// Without a length the client can tell the end of the body only by the connection closing, which
// the Connection header announces in either case.
QByteArray Cabecera(int estado, const QByteArray& tipo, std::optional<qint64> largo) {
    QByteArray c =
        "HTTP/1.1 " + QByteArray::number(estado) + ' ' + Razon(estado) + "\r\nContent-Type: " + tipo;
    if (largo) c += "\r\nContent-Length: " + QByteArray::number(*largo);
    return c + "\r\nConnection: close\r\n\r\n";
}

}  // namespace

// Each member is built from the one before it, so their declaration order in the class matters.
// The query stays encoded until Valor decodes a single item: in "q=a%26b" the %26 must not split
// the item, and Valor gives "a&b".
PeticionHttp::PeticionHttp(QTcpSocket* conexion, QByteArray destino)
    : conexion_(conexion),
      destino_(std::move(destino)),
      url_(QUrl::fromEncoded(destino_)),
      consulta_(url_.query(QUrl::FullyEncoded)) {}

QHostAddress PeticionHttp::DireccionLocal() const {
    return conexion_ ? conexion_->localAddress() : QHostAddress();
}

quint16 PeticionHttp::PuertoLocal() const {
    return conexion_ ? conexion_->localPort() : 0;
}

void PeticionHttp::Responder(int estado, const QByteArray& tipo, const QByteArray& cuerpo,
                             bool conTamano) const {
    if (!conexion_) return;
    conexion_->write(Cabecera(estado, tipo, conTamano ? std::optional<qint64>(cuerpo.size()) : std::nullopt) +
                     cuerpo);
    // Closes only after the pending bytes are written, so the answer is not cut short.
    conexion_->disconnectFromHost();
}

// Leaves the connection open, unlike Responder; the bytes that follow must come through Enviar.
void PeticionHttp::EmpezarRespuesta(int estado, const QByteArray& tipo, qint64 largo) const {
    if (conexion_) conexion_->write(Cabecera(estado, tipo, largo));
}

void PeticionHttp::Enviar(const QByteArray& bytes) const {
    if (conexion_) conexion_->write(bytes);
}

ServidorHttp::ServidorHttp(Manejador manejador, QObject* padre)
    : QObject(padre), manejador_(std::move(manejador)) {
    connect(&servidor_, &QTcpServer::newConnection, this, &ServidorHttp::Aceptar);
}

std::optional<quint16> ServidorHttp::LeerPuerto(const QString& quien, const QString& texto) {
    bool valido = false;
    const uint puerto = texto.toUInt(&valido);
    // The range is checked before narrowing, as 65536 would otherwise turn into 0 and pick a free
    // port. Empty text or "80x" fails the conversion.
    if (!valido || puerto > 65535) {
        Anotar(quien, QStringLiteral("bad --port"));
        return std::nullopt;
    }
    return static_cast<quint16>(puerto);
}

bool ServidorHttp::Abrir(const QString& quien, quint16 puerto) {
    if (!Escuchar(puerto)) {
        Anotar(quien, QStringLiteral("cannot listen: ") + Error());
        return false;
    }
    // Reports the port really bound, which differs from the argument when that was 0.
    Anotar(quien, QStringLiteral("listening on 127.0.0.1:") + QString::number(Puerto()));
    return true;
}

void ServidorHttp::Aceptar() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* s = servidor_.nextPendingConnection()) {
        s->setParent(this);
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { Leer(s); });
    }
}

void ServidorHttp::Leer(QTcpSocket* s) {
    // One request a connection: whatever follows it is dropped.
    if (s->property("atendido").toBool()) {
        s->readAll();
        return;
    }
    // A request may arrive in pieces, such as "GET /a HT" and then the rest, so the earlier bytes
    // are put in front of the new ones.
    const QByteArray recibido = s->property("pedido").toByteArray() + s->readAll();
    const Pedido pedido = LeerPedido(recibido);
    // An overlong request is dropped without an answer.
    if (pedido.estado == Pedido::Estado::Excedido) return s->abort();
    if (pedido.estado == Pedido::Estado::Incompleto) {
        s->setProperty("pedido", recibido);
        return;
    }
    // Set before the handler runs: a handler may leave the connection open, and later bytes must
    // not start a second request.
    s->setProperty("atendido", true);
    s->setProperty("pedido", QVariant());
    const PeticionHttp peticion(s, pedido.destino);
    // A malformed first line leaves the method empty, so it gets 405 too.
    if (pedido.metodo != "GET") return peticion.Responder(405, "text/plain", {});
    manejador_(peticion);
}

Pedido LeerPedido(const QByteArray& recibido) {
    Pedido p;
    if (recibido.indexOf("\r\n\r\n") < 0) {
        // The limit counts only while the headers have not ended: exactly 16384 bytes still wait
        // for more, and one byte above that is too long.
        p.estado = recibido.size() > kMaximoCabecera ? Pedido::Estado::Excedido : Pedido::Estado::Incompleto;
        return p;
    }
    p.estado = Pedido::Estado::Completo;
    // Splitting at each single space means a doubled space gives four parts, and the method and
    // target stay empty.
    const QList<QByteArray> linea = recibido.left(recibido.indexOf("\r\n")).split(' ');
    if (linea.size() == 3) {
        p.metodo = linea[0];
        p.destino = linea[1];
    }
    return p;
}

// A "+" stays a plus sign; only percent sequences are decoded.
QString DecodificarPorciento(const QString& texto) {
    return QUrl::fromPercentEncoding(texto.toUtf8());
}
