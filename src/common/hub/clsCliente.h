#pragma once
// The console's link to the message hub: sends frames, cuts the received stream into frames for its
// owner, sends a keep-alive every 5 s and reconnects when one goes unanswered. The socket and the
// timer belong to the owner, who lends them in Conectar; text on the socket is Windows-1252.
#include <QAbstractSocket>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "common/hub/CortadorTramas.h"
#include "common/hub/modWinSock.h"

class QTcpSocket;
class QTimer;

class clsCliente : public QObject {
    Q_OBJECT

public:
    // Keep-alive period, set on the lent timer by Conectar.
    static constexpr int PERIODO_LATIDO_MS = 5000;
    static constexpr qsizetype MAXIMO_TRAMA = kMaximoTramaDelHub;

    explicit clsCliente(QObject* parent = nullptr);
    // Runs Desconectar when a socket is lent, so the owner hears Desconectado: release the client
    // while its handlers can still run.
    ~clsCliente() override;

    // The part of strCadena after the first strCampo, up to the next "," or the end; "" when
    // strCampo does not occur.
    static QString CampoEnCadena(const QString& strCadena, const QString& strCampo);
    bool EstaConectado() const;
    // Without a timer (a reconnection) the timer adopted before keeps running.
    void Conectar(QTcpSocket* ws, const QString& Host, int Puerto, QTimer* tmrTimer = nullptr);
    void Desconectar();
    // Nothing is queued: false while not connected or when the write fails.
    bool EnviarCadena(const QString& strCadena);
    // Computer name, ".", application title.
    QString NombreCliente() const;
    // An empty Origen sends the client name; Datos is escaped here.
    bool EnviarSocket(const QString& Nombre = QString(), const QString& Origen = QString(),
                      const QString& Destino = QString(), qint32 Comando = CMD_HABLAR,
                      const QString& Datos = QString());

    // Events, in their order; unset means nobody listens.
    std::function<void(QString& RemoteHostIP, int& Puerto)> Conectado;
    std::function<void()> Conectando;
    std::function<void()> Desconectado;
    std::function<void(qint16& n, QString& desc)> Error;
    // One complete frame, still escaped. What the handler throws ends that frame only.
    std::function<void(QString& strData)> Mensaje;
    // Before a reconnection: ReCon False stops it; Host and Puerto may be changed.
    std::function<void(bool& ReCon, QString& Host, int& Puerto)> ReConectar;

private:
    void AdoptarSocket(QTcpSocket* ws);
    void AdoptarTimer(QTimer* tmr);
    void CerrarSocket();
    void PedirConexion();
    void InformarError(qint16 n, const QString& desc);
    void MarcarLatido(const char* estado);
    QString EstadoLatido() const;
    void VaciarBuffer();
    void EntregarTrama(const QByteArray& trama);
    void TramaExcedida();
    void Reconectar();
    qint64 PorLeer() const;

    void tcpCliente_Connect();
    void tcpCliente_Close();
    void tcpCliente_DataArrival();
    void tcpCliente_Error(QAbstractSocket::SocketError error);
    void tmrConectar_Timer();

    QPointer<QTcpSocket> tcpCliente;
    QPointer<QTimer> tmrConectar;
    // Received text not yet handed out; cut in time linear in the bytes received, and never more
    // than a frame long.
    CortadorTramas buffer;
    QString host;
    // Wider than 16 signed bits: hub ports above 32767 are ordinary on this system.
    int puerto = 0;
    bool blnReconectando = false;
    // Our own close of the socket is no close by the peer.
    bool blnCerrandoAqui = false;
    // Bytes read from the hub since the last keep-alive tick.
    bool blnRecibido = false;
    // Frame deliveries in progress, one inside another's handler.
    static constexpr int MAXIMO_ANIDADO = 8;
    int intEntregando = 0;
};
