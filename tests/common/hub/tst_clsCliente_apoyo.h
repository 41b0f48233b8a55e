#pragma once
// What the hub client tests share: a lent socket and timer with the client's events written to a
// log, and a scripted raw TCP server that records what it receives and sends chosen bytes.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

#include "common/hub/clsCliente.h"

// A free port below 32768: the helpers hold ports in 16 signed bits (the high range has its own test).
qint16 PuertoLibre();
bool EscucharEnPuertoLibre(QTcpServer& servidor);

// The owner's side: socket and timer it lends, and one log line per event, in order.
struct Enlace {
    QTcpSocket sock;
    QTimer tmr;
    QStringList registro;
    QString ultimoError;
    std::unique_ptr<clsCliente> cliente = std::make_unique<clsCliente>();

    Enlace();
    void conectar(int puerto, const QString& host = QStringLiteral("127.0.0.1"));
    // Waits until the log holds `n` lines that start with `evento`.
    bool esperar(const QString& evento, int n = 1, int ms = 3000) const;
    int cuenta(const QString& evento) const;
    QStringList mensajes() const;
    QString estadoLatido() const { return tmr.property("Tag").toString(); }
};

class ServidorGuion : public QObject {
public:
    ServidorGuion();
    qint16 puerto() const { return static_cast<qint16>(servidor.serverPort()); }
    int conexiones() const { return static_cast<int>(sockets.size()); }
    // Of connection i (the last one by default).
    QByteArray recibido(int i = -1) const;
    void enviar(const QByteArray& bytes, int i = -1);
    void cerrar(int i = -1);
    bool esperarConexiones(int n, int ms = 3000) const;
    bool esperarRecibido(const QByteArray& bytes, int i = -1, int ms = 3000) const;

private:
    int indice(int i) const { return i < 0 ? conexiones() - 1 : i; }
    QTcpServer servidor;
    QList<QTcpSocket*> sockets;
    QList<QByteArray> datos;
};

// The frame as it goes over the wire, written out field by field.
QByteArray Trama(const QByteArray& name, const QByteArray& orig, const QByteArray& dest,
                 const QByteArray& cmd, const QByteArray& data);
