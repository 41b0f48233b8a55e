#pragma once
// A peer's link to the hub: registers under its client name (name, address and version frames),
// logs every frame it receives, one line each, hands the frames to its role and reconnects every
// second while the hub is away.
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

#include "common/hub/CortadorTramas.h"
#include "common/hub/modWinSock.h"

class ConexionHub : public QObject {
    Q_OBJECT
public:
    // `hub` is "host:port".
    ConexionHub(const QString& hub, const QString& nombreCliente, QObject* parent = nullptr);
    ~ConexionHub() override;

    // False when the hub address is not host:port.
    bool Conectar();
    // Drops the frame (and says so) while the hub is away: nothing is queued.
    void Enviar(const QString& name, const QString& dest, const QString& data = QString(),
                qint32 cmd = CMD_MENSAJE);
    const QString& Nombre() const { return nombre_; }

    // Waits until everything sent so far has left for the hub; false when it did not in time.
    bool Vaciar(int ms);
    // Bytes as the hub sent them: each complete frame logged and handed on.
    void Recibir(QByteArrayView bytes);

    // Every received frame but keep-alive answers; unset means nobody listens.
    std::function<void(const tMensaje&)> Mensaje;
    // After each connection, once the hello frames are out.
    std::function<void()> Conectado;

private:
    void AlConectar();
    void AlPerder();
    void Leer();
    void EnviarTrama(const tMensaje& mensaje);

    QString hub_;
    QString host_;
    quint16 puerto_ = 0;
    QString nombre_;
    QTcpSocket socket_;
    QTimer reintento_;
    QTimer latido_;  // the hub takes a long-silent client's name for a newcomer that claims it
    CortadorTramas cortador_{kMaximoTramaDelHub};
};
