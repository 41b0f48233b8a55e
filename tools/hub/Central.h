#pragma once
// The message hub: a TCP server that routes frames between the clients of the suite by the
// destination pattern of each frame, answers presence queries and keep-alives itself and tells the
// others when a client leaves.
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <vector>

#include "common/hub/CortadorTramas.h"
#include "common/hub/modWinSock.h"

class QTcpSocket;

class Central : public QObject {
    Q_OBJECT
public:
    struct Limites {
        qsizetype trama = 64 * 1024;  // longest frame accepted, terminator included
        qint64 salida = 4 << 20;      // unsent bytes a client may have before it is dropped
    };

    explicit Central(Limites limites, QObject* parent = nullptr);
    ~Central() override;

    bool Escuchar(const QHostAddress& direccion, quint16 puerto);
    quint16 Puerto() const { return servidor_.serverPort(); }
    QString Error() const { return servidor_.errorString(); }
    void Cerrar();

private:
    struct Cliente;

    void Nuevo();
    void Leer(Cliente* cliente);
    void Atender(Cliente* cliente, const tMensaje& mensaje);
    void Registrar(Cliente* cliente, const QString& nombre);
    void Enrutar(Cliente* cliente, tMensaje mensaje);
    void Responder(Cliente* cliente, const tMensaje& mensaje, const QString& datos);
    int Coincidentes(const QString& destino) const;
    void Enviar(Cliente* cliente, const QByteArray& trama);
    void Expulsar(Cliente* cliente, const QString& motivo);
    void Baja(Cliente* cliente);

    Limites limites_;
    QTcpServer servidor_;
    std::vector<Cliente*> clientes_;  // in order of arrival; each one owned by this object
};
