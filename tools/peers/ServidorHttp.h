#pragma once
// The small HTTP/1.1 server the stand-in peers share. It listens on 127.0.0.1 and reads one request a
// connection: the request line and its query (headers are read and ignored, a body is never
// expected). Anything but GET gets 405 without reaching the role; a GET goes to the role's handler
// as a PeticionHttp, which the handler answers at once, keeps to answer later, or never answers
// (the connection then stays open until the client leaves). Every answer ends the connection.
//
//   auto* http = new ServidorHttp([](const PeticionHttp& p) { p.Responder(200, "text/plain", "OK\n"); },
//                                 this);
//   const auto puerto = ServidorHttp::LeerPuerto(QStringLiteral("lights"), opciones.value(kOpcionPuerto));
//   return puerto && http->Abrir(QStringLiteral("lights"), *puerto);
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <optional>

// One GET request. A cheap handle that may be copied and kept: once the client has gone, answering
// does nothing.
class PeticionHttp {
public:
    PeticionHttp(QTcpSocket* conexion, QByteArray destino);

    // The target as the request line carries it, e.g. "/translate_tts?q=Hola%20y".
    const QByteArray& Destino() const { return destino_; }
    const QUrl& Url() const { return url_; }
    bool Tiene(const QString& clave) const { return consulta_.hasQueryItem(clave); }
    // The first value of the query item, fully decoded; empty when it is not there.
    QString Valor(const QString& clave) const { return consulta_.queryItemValue(clave, QUrl::FullyDecoded); }
    // The address and port the client reached.
    QHostAddress DireccionLocal() const;
    quint16 PuertoLocal() const;
    // Lives as long as the connection: the parent for a timer that answers later. Null once gone.
    QObject* Conexion() const { return conexion_; }

    // The whole answer; without the size the body ends with the connection.
    void Responder(int estado, const QByteArray& tipo, const QByteArray& cuerpo, bool conTamano = true) const;
    // Only the headers, promising a body of that many bytes that Enviar sends, piece by piece.
    void EmpezarRespuesta(int estado, const QByteArray& tipo, qint64 largo) const;
    void Enviar(const QByteArray& bytes) const;

private:
    QPointer<QTcpSocket> conexion_;
    QByteArray destino_;
    QUrl url_;
    QUrlQuery consulta_;
};

class ServidorHttp : public QObject {
public:
    using Manejador = std::function<void(const PeticionHttp&)>;

    explicit ServidorHttp(Manejador manejador, QObject* padre = nullptr);

    // The text of a --port option as a port (0 picks a free one), or nothing after "bad --port" on
    // standard error.
    static std::optional<quint16> LeerPuerto(const QString& quien, const QString& texto);
    // Listens and says so on standard error, "listening on 127.0.0.1:N" or "cannot listen: why".
    bool Abrir(const QString& quien, quint16 puerto);

    bool Escuchar(quint16 puerto) { return servidor_.listen(QHostAddress::LocalHost, puerto); }
    quint16 Puerto() const { return servidor_.serverPort(); }
    QString Error() const { return servidor_.errorString(); }

private:
    void Aceptar();
    void Leer(QTcpSocket* s);

    Manejador manejador_;
    QTcpServer servidor_;
};

// How far a connection's request has come, from the bytes it sent so far: complete once the headers
// have ended, too long past 16 KiB without. The method and target of a complete request are empty
// when its first line is not three words.
struct Pedido {
    enum class Estado { Incompleto, Completo, Excedido };
    Estado estado = Estado::Incompleto;
    QByteArray metodo;
    QByteArray destino;
};
Pedido LeerPedido(const QByteArray& recibido);

// Percent-encoded UTF-8 back to text ("a%20b" -> "a b").
QString DecodificarPorciento(const QString& texto);
