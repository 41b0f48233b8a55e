#pragma once
// A plain TCP client of the hub for tests: sends frames or raw bytes and collects what comes back.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpSocket>

#include "common/hub/CortadorTramas.h"
#include "common/hub/modWinSock.h"

class ClientePrueba : public QObject {
    Q_OBJECT
public:
    explicit ClientePrueba(QObject* parent = nullptr);

    // Connects; with a name, registers it and waits until the hub has taken it.
    bool Conectar(quint16 puerto, const QString& nombre = QString());
    void EnviarBytes(const QByteArray& bytes);
    // `data` is escaped here, as the console's client does.
    void Enviar(const QString& name, const QString& dest, qint32 cmd, const QString& data = QString(),
                const QString& orig = QString());
    // Waits for a keep-alive answer to a keep-alive of its own, so every frame the hub routed to this
    // client before that moment has arrived; returns (and forgets) the other frames received.
    QList<tMensaje> Sincronizar(int ms = 5000);
    // The frames received so far, and forgets them.
    QList<tMensaje> Tomar();
    // Waits until the hub closes the connection.
    bool EsperarCierre(int ms = 5000);
    bool Conectado() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    QTcpSocket& Socket() { return socket_; }

private:
    void Leer();

    QTcpSocket socket_;
    CortadorTramas cortador_{1 << 24};
    QList<tMensaje> recibidos_;
    int marcas_ = 0;
};

// True when one frame of the list has that name, code and data.
bool Contiene(const QList<tMensaje>& lista, const QString& name, qint32 cmd, const QString& data);
