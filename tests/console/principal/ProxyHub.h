#pragma once
// Stands between the console and the real hub, passing every byte on unchanged, and keeps the frames
// of both directions with the time they went through: the test sees what the console said even
// when the hub answers it alone (presence queries, keep-alives).
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include "common/hub/CortadorTramas.h"
#include "common/hub/modWinSock.h"

struct TramaVista {
    bool deConsola = false;  // sent by the console (else by the hub to the console)
    qint64 ms = 0;           // since the proxy started
    tMensaje m;
};

class ProxyHub : public QObject {
    Q_OBJECT
public:
    explicit ProxyHub(quint16 puertoHub, QObject* parent = nullptr);
    bool Escuchar();
    quint16 Puerto() const { return servidor_.serverPort(); }
    // Every frame so far; those the console sent under this name (any name when empty).
    const QList<TramaVista>& Tramas() const { return tramas_; }
    QList<TramaVista> DeConsola(const QString& name = QString()) const;
    QList<TramaVista> AConsola(const QString& name = QString()) const;
    int Conexiones() const { return conexiones_; }
    // Cuts every connection (the hub seems gone) and refuses new ones while `cerrado`.
    void Cortar(bool cerrado);
    qint64 Ahora() const { return reloj_.elapsed(); }

private:
    void Nueva();
    void Pasar(QTcpSocket* de, QTcpSocket* a, CortadorTramas* cortador, bool deConsola);

    quint16 puertoHub_;
    QTcpServer servidor_;
    QElapsedTimer reloj_;
    QList<TramaVista> tramas_;
    QList<QTcpSocket*> sockets_;
    int conexiones_ = 0;
    bool cerrado_ = false;
};

// True when the list has a frame of that name, destination, code and data.
bool Hay(const QList<TramaVista>& lista, const QString& name, const QString& dest, qint32 cmd,
         const QString& data);
