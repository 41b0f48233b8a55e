#include "Central.h"

#include <QTcpSocket>
#include <cstdio>

#include "Rutas.h"
#include "common/util/Texto1252.h"

namespace {
constexpr qint64 kLectura = 64 * 1024;

void Anotar(const QString& linea) {
    std::fprintf(stderr, "vastel-hub: %s\n", linea.toLocal8Bit().constData());
    std::fflush(stderr);
}
}  // namespace

struct Central::Cliente : QObject {
    Cliente(QTcpSocket* s, qsizetype maximo, QObject* padre)
        : QObject(padre),
          socket(s),
          cortador(maximo),
          extremo(s->peerAddress().toString() + u':' + QString::number(s->peerPort())) {
        s->setParent(this);
    }
    // Names travel as bytes; the log shows them in the suite's code page.
    QString Descripcion() const {
        return nombre.isEmpty() ? extremo : De1252(nombre.toLatin1()) + QStringLiteral(" (") + extremo + u')';
    }

    QTcpSocket* socket;
    CortadorTramas cortador;
    QString extremo;  // peer address and port, for the log
    QString nombre;   // empty until the name frame
    bool fuera = false;
};

Central::Central(Limites limites, QObject* parent) : QObject(parent), limites_(limites) {
    connect(&servidor_, &QTcpServer::newConnection, this, &Central::Nuevo);
}

Central::~Central() {
    Cerrar();
}

bool Central::Escuchar(const QHostAddress& direccion, quint16 puerto) {
    return servidor_.listen(direccion, puerto);
}

void Central::Cerrar() {
    servidor_.close();
    for (Cliente* cliente : std::vector<Cliente*>(clientes_)) {
        cliente->socket->disconnect(cliente);
        cliente->socket->abort();
        delete cliente;
    }
    clientes_.clear();
}

void Central::Nuevo() {
    while (QTcpSocket* socket = servidor_.nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Bounded reads: beyond this the kernel holds the bytes and TCP slows the sender down.
        socket->setReadBufferSize(kLectura);
        auto* cliente = new Cliente(socket, limites_.trama, this);
        clientes_.push_back(cliente);
        connect(socket, &QTcpSocket::readyRead, cliente, [this, cliente] { Leer(cliente); });
        connect(socket, &QTcpSocket::disconnected, cliente, [this, cliente] { Baja(cliente); });
        Leer(cliente);
    }
}

void Central::Leer(Cliente* cliente) {
    QByteArray trama;
    while (!cliente->fuera) {
        const QByteArray bytes = cliente->socket->read(kLectura);
        if (bytes.isEmpty()) return;
        cliente->cortador.Agregar(bytes);
        auto corte = CortadorTramas::Corte::Falta;
        while (!cliente->fuera &&
               (corte = cliente->cortador.Siguiente(trama)) == CortadorTramas::Corte::Trama) {
            if (const auto mensaje = LeerTrama(trama)) Atender(cliente, *mensaje);
        }
        if (!cliente->fuera && corte == CortadorTramas::Corte::Excedida) {
            Expulsar(cliente, QStringLiteral("frame longer than %1 bytes").arg(limites_.trama));
        }
    }
}

void Central::Atender(Cliente* cliente, const tMensaje& mensaje) {
    switch (mensaje.cmd) {
        case CMD_NOMBRE:
            Registrar(cliente, mensaje.data);
            break;
        case CMD_PRESENCIA:
            Responder(cliente, mensaje, QString::number(Coincidentes(mensaje.dest)));
            break;
        case CMD_LATIDO:
            Responder(cliente, mensaje, mensaje.data);
            break;
        case CMD_MENSAJE:
        case CMD_HABLAR:
            // Nobody speaks before saying who it is.
            if (!cliente->nombre.isEmpty()) Enrutar(cliente, mensaje);
            break;
        default:
            break;  // address, version and anything unknown are not passed on
    }
}

void Central::Registrar(Cliente* cliente, const QString& nombre) {
    if (!cliente->nombre.isEmpty() || !NombreAdmisible(nombre)) return;
    cliente->nombre = nombre;
    Anotar(QStringLiteral("join ") + cliente->Descripcion());
}

void Central::Enrutar(Cliente* cliente, tMensaje mensaje) {
    mensaje.orig = cliente->nombre;  // no client may speak for another
    QByteArray trama;                // built for the first receiver only
    for (Cliente* destino : std::vector<Cliente*>(clientes_)) {
        if (destino->fuera || destino->nombre.isEmpty() || !CoincideDestino(destino->nombre, mensaje.dest))
            continue;
        if (trama.isEmpty()) trama = ArmarTrama(mensaje);
        Enviar(destino, trama);
    }
}

void Central::Responder(Cliente* cliente, const tMensaje& mensaje, const QString& datos) {
    Enviar(cliente, ArmarTrama({mensaje.name, QString(), cliente->nombre, mensaje.cmd, datos}));
}

int Central::Coincidentes(const QString& destino) const {
    int cuenta = 0;
    for (const Cliente* cliente : clientes_) {
        if (!cliente->fuera && !cliente->nombre.isEmpty() && CoincideDestino(cliente->nombre, destino))
            ++cuenta;
    }
    return cuenta;
}

void Central::Enviar(Cliente* cliente, const QByteArray& trama) {
    if (cliente->fuera) return;
    cliente->socket->write(trama);
    // Out now rather than on a later turn of the event loop: one turn per receiver costs more than
    // the send itself.
    cliente->socket->flush();
    if (cliente->socket->bytesToWrite() > limites_.salida)
        Expulsar(cliente, QStringLiteral("more than %1 bytes unsent").arg(limites_.salida));
}

void Central::Expulsar(Cliente* cliente, const QString& motivo) {
    if (cliente->fuera) return;
    Anotar(QStringLiteral("drop ") + cliente->Descripcion() + QStringLiteral(": ") + motivo);
    Baja(cliente);
}

void Central::Baja(Cliente* cliente) {
    if (cliente->fuera) return;
    cliente->fuera = true;
    std::erase(clientes_, cliente);
    cliente->socket->disconnect(cliente);
    cliente->socket->abort();
    // Callers up the stack may still hold the pointer: it goes when control is back in the loop.
    cliente->deleteLater();
    if (cliente->nombre.isEmpty()) return;
    Anotar(QStringLiteral("leave ") + cliente->Descripcion());
    const QByteArray baja =
        ArmarTrama({QString(), QString(), QStringLiteral("*"), CMD_BAJA, cliente->nombre});
    for (Cliente* otro : std::vector<Cliente*>(clientes_)) {
        if (!otro->nombre.isEmpty()) Enviar(otro, baja);
    }
}
