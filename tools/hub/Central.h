#pragma once
// The message hub: a TCP server that routes frames between the clients of the suite by the
// destination pattern of each frame, answers presence queries and keep-alives itself and tells the
// others when a client leaves.
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <array>
#include <memory>
#include <vector>

#include "Escucha.h"
#include "Permitidas.h"
#include "Reparto.h"
#include "common/hub/modWinSock.h"

class Central : public QObject {
    Q_OBJECT
public:
    struct Limites {
        qsizetype trama = 64 * 1024;  // longest frame accepted, terminator included
        qint64 salida = 4 << 20;      // unsent bytes a client may have before it is dropped
        int sinNombre = 32;           // connections at once that have not sent their name frame
        int plazoNombreMs = 5000;     // time a connection has to send its name frame
        qint64 salidaTotal = 16 << 20;  // unsent bytes of all clients together
        int porDireccion = 32;          // connections at once from one source address
        int conexiones = 1000;          // connections at once in all (main keeps it below the descriptors)
        // A client that has sent nothing for this long has missed its keep-alives (one every 5 s):
        // its name goes to a new connection that claims it.
        int silencioMs = 10000;
        int hilos = 0;  // sending threads besides the hub's own
    };

    Central(Limites limites, RedesPermitidas permitidas, QObject* parent = nullptr);
    ~Central() override;

    bool Escuchar(const QHostAddress& direccion, quint16 puerto);
    quint16 Puerto() const { return escucha_.Puerto(); }
    QString Error() const { return escucha_.Error(); }
    void Cerrar();

private:
    struct Cliente;

    void Nuevo(int fd, const QHostAddress& direccion, quint16 puerto);
    void Leer(Cliente* cliente);
    void Cortar(Cliente* cliente);
    void Atender(Cliente* cliente, const tMensaje& mensaje);
    void Registrar(Cliente* cliente, const QString& nombre);
    void Enrutar(Cliente* cliente, tMensaje mensaje);
    void Responder(Cliente* cliente, const tMensaje& mensaje, const QString& datos);
    int Coincidentes(const QString& destino) const;
    void Enviar(Cliente* cliente, const QByteArray& trama);
    void CerrarTanda();
    void Receptores(const QString& destino);
    void Despachar();
    void Expulsar(Cliente* cliente, const QString& motivo);
    void Baja(Cliente* cliente);
    void SinNombre(int cambio);

    // Admission and limits, apart from the routing.
    QString Rechazo(const QHostAddress& direccion) const;
    void Reclamar(Cliente* cliente, const QString& nombre, bool plazoCumplido);
    void ResolverReclamo(Cliente* cliente);
    void Desmentir(Cliente* titular);
    void Unir(Cliente* cliente, const QString& nombre);
    Cliente* Titular(const QString& nombre) const;
    void Presupuesto();
    void HacerSitio();

    Limites limites_;
    RedesPermitidas permitidas_;
    std::vector<std::unique_ptr<Reparto>> repartos_;  // outlive every connection (Cerrar)
    size_t siguienteReparto_ = 0;  // connections go to the senders in turn, the hub's own thread included
    Escucha escucha_;
    std::vector<Cliente*> clientes_;   // in order of arrival; each one owned by this object
    std::vector<Cliente*> porEnviar_;  // clients with queued bytes, flushed once per batch
    // Consecutive frames to the same receivers are joined into one block that each of them gets
    // once (shared, not copied): a batch costs one append per receiver, not one per frame.
    QString destinoReceptores_;     // the destination whose receivers are in receptores_
    bool receptoresAlDia_ = false;  // no client has joined or left since
    std::vector<Cliente*> receptores_;
    QByteArray tanda_;  // frames not yet given to receptores_
    std::vector<Cliente*> atrasados_;  // clients whose bytes the kernel did not all take
    QHash<QHostAddress, int> porDireccion_;
    QHash<QHostAddress, bool> avisadas_;  // addresses whose refusal is logged until they fall below
    bool llena_ = false;                  // the refusal for the total cap is logged
    int reclamos_ = 0;                    // connections waiting for a name held by another
    int sinNombre_ = 0;
    QTimer devolver_;                       // after clients left, gives their memory back to the system
    std::array<char, 64 * 1024> bloque_{};  // one read
};
