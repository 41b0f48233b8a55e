#include "Central.h"

#include <malloc.h>
#include <unistd.h>

#include <QTimer>
#include <cstdio>

#include "Conexion.h"
#include "Rutas.h"
#include "common/hub/CortadorTramas.h"
#include "common/util/Texto1252.h"

namespace {
void Anotar(const QString& linea) {
    std::fprintf(stderr, "vastel-hub: %s\n", linea.toLocal8Bit().constData());
    std::fflush(stderr);
}

QString Extremo(const QHostAddress& direccion, quint16 puerto) {
    return direccion.toString() + u':' + QString::number(puerto);
}
}  // namespace

struct Central::Cliente : QObject {
    Cliente(int fd, Reparto* reparto, QString e, qsizetype maximo, QObject* padre)
        : QObject(padre), conexion(fd, reparto), cortador(maximo), extremo(std::move(e)) {}
    // Names travel as bytes; the log shows them in the suite's code page, escaped.
    QString Descripcion() const {
        return nombre.isEmpty()
                   ? extremo
                   : TextoParaRegistro(De1252(nombre.toLatin1())) + QStringLiteral(" (") + extremo + u')';
    }

    Conexion conexion;
    CortadorTramas cortador;
    QString extremo;  // peer address and port, for the log
    QString nombre;   // empty until the name frame
    bool fuera = false;
    bool porEnviar = false;  // in porEnviar_
};

Central::Central(Limites limites, RedesPermitidas permitidas, QObject* parent)
    : QObject(parent), limites_(limites), permitidas_(std::move(permitidas)) {
    for (int i = 0; i < limites_.hilos; ++i) repartos_.push_back(std::make_unique<Reparto>());
    escucha_.Nueva = [this](int fd, const QHostAddress& direccion, quint16 puerto) {
        Nuevo(fd, direccion, puerto);
    };
    // The allocator keeps freed memory for reuse; once leaves have settled, it goes back.
    devolver_.setSingleShot(true);
    devolver_.setInterval(1000);
    connect(&devolver_, &QTimer::timeout, this, [] { ::malloc_trim(0); });
    escucha_.Agotado = [](bool agotado, const QString& error) {
        Anotar(agotado ? QStringLiteral("no file descriptor left (%1): new connections wait").arg(error)
                       : QStringLiteral("accepting connections again"));
    };
}

Central::~Central() {
    Cerrar();
}

bool Central::Escuchar(const QHostAddress& direccion, quint16 puerto) {
    return escucha_.Abrir(direccion, puerto);
}

void Central::Cerrar() {
    escucha_.Cerrar();
    for (Cliente* cliente : clientes_) delete cliente;
    clientes_.clear();
    porEnviar_.clear();
    receptores_.clear();
    receptoresAlDia_ = false;
    tanda_.clear();
    sinNombre_ = 0;
}

void Central::Nuevo(int fd, const QHostAddress& direccion, quint16 puerto) {
    if (!permitidas_.Contiene(direccion)) {
        ::close(fd);
        Anotar(QStringLiteral("refuse ") + Extremo(direccion, puerto) +
               QStringLiteral(": not an allowed address"));
        return;
    }
    const size_t turno = siguienteReparto_++ % (repartos_.size() + 1);
    Reparto* reparto = turno < repartos_.size() ? repartos_[turno].get() : nullptr;
    auto* cliente = new Cliente(fd, reparto, Extremo(direccion, puerto), limites_.trama, this);
    clientes_.push_back(cliente);
    SinNombre(+1);
    cliente->conexion.Legible = [this, cliente] { Leer(cliente); };
    cliente->conexion.Fallo = [this, cliente] {
        Baja(cliente);
        Despachar();
    };
    QTimer::singleShot(limites_.plazoNombreMs, cliente, [this, cliente] {
        if (!cliente->nombre.isEmpty()) return;
        Expulsar(cliente, QStringLiteral("no name frame within %1 ms").arg(limites_.plazoNombreMs));
        Despachar();
    });
}

void Central::Leer(Cliente* cliente) {
    // One read per wake-up: a client that sends without pause does not keep the others waiting.
    const qsizetype leidos = cliente->conexion.Leer(bloque_.data(), static_cast<qsizetype>(bloque_.size()));
    if (leidos < 0) Baja(cliente);
    if (leidos > 0) {
        cliente->cortador.Agregar(QByteArrayView(bloque_.data(), leidos));
        Cortar(cliente);
    }
    Despachar();
}

void Central::Cortar(Cliente* cliente) {
    QByteArray trama;
    auto corte = CortadorTramas::Corte::Falta;
    while (!cliente->fuera && (corte = cliente->cortador.Siguiente(trama)) == CortadorTramas::Corte::Trama) {
        if (const auto mensaje = LeerTrama(trama)) Atender(cliente, *mensaje);
    }
    if (cliente->fuera) return;
    if (corte == CortadorTramas::Corte::Excedida) {
        Expulsar(cliente, QStringLiteral("frame longer than %1 bytes").arg(limites_.trama));
    } else if (cliente->cortador.Pendiente().isEmpty()) {
        cliente->cortador = CortadorTramas(limites_.trama);  // an idle client keeps no buffer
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
    if (!cliente->nombre.isEmpty()) return;
    if (!NombreAdmisible(nombre)) {
        Expulsar(cliente,
                 QStringLiteral("refused name \"%1\"").arg(TextoParaRegistro(De1252(nombre.toLatin1()))));
        return;
    }
    CerrarTanda();
    cliente->nombre = nombre;
    receptoresAlDia_ = false;
    SinNombre(-1);
    Anotar(QStringLiteral("join ") + cliente->Descripcion());
}

void Central::Enrutar(Cliente* cliente, tMensaje mensaje) {
    mensaje.orig = cliente->nombre;  // no client may speak for another
    if (!receptoresAlDia_ || mensaje.dest != destinoReceptores_) {
        CerrarTanda();
        Receptores(mensaje.dest);
    }
    if (!receptores_.empty()) tanda_ += ArmarTrama(mensaje);
}

void Central::Receptores(const QString& destino) {
    receptores_.clear();
    for (Cliente* destinatario : clientes_) {
        if (!destinatario->nombre.isEmpty() && CoincideDestino(destinatario->nombre, destino))
            receptores_.push_back(destinatario);
    }
    destinoReceptores_ = destino;
    receptoresAlDia_ = true;
}

void Central::CerrarTanda() {
    if (tanda_.isEmpty()) return;
    const QByteArray tanda = std::exchange(tanda_, {});
    for (Cliente* destinatario : receptores_) Enviar(destinatario, tanda);
}

void Central::Responder(Cliente* cliente, const tMensaje& mensaje, const QString& datos) {
    Enviar(cliente, ArmarTrama({mensaje.name, QString(), cliente->nombre, mensaje.cmd, datos}));
}

int Central::Coincidentes(const QString& destino) const {
    int cuenta = 0;
    for (const Cliente* cliente : clientes_) {
        if (!cliente->nombre.isEmpty() && CoincideDestino(cliente->nombre, destino)) ++cuenta;
    }
    return cuenta;
}

void Central::Enviar(Cliente* cliente, const QByteArray& trama) {
    CerrarTanda();  // what was routed before goes first
    if (cliente->fuera) return;
    cliente->conexion.Poner(trama);
    if (!cliente->porEnviar) porEnviar_.push_back(cliente);
    cliente->porEnviar = true;
}

// Every receiver of the batch gets its bytes in one system call: the sending threads' receivers
// first, so that those threads send while this one sends to its own.
void Central::Despachar() {
    CerrarTanda();
    while (!porEnviar_.empty()) {
        const std::vector<Cliente*> lote = std::exchange(porEnviar_, {});
        for (Cliente* cliente : lote) {
            if (!cliente->fuera && cliente->conexion.Repartidor()) cliente->conexion.Vaciar();
        }
        for (const auto& reparto : repartos_) reparto->Soltar();
        for (Cliente* cliente : lote) {
            cliente->porEnviar = false;
            if (cliente->fuera) continue;
            if (!cliente->conexion.Vaciar())
                Baja(cliente);
            else if (cliente->conexion.Pendientes() > limites_.salida)
                Expulsar(cliente, QStringLiteral("more than %1 bytes unsent").arg(limites_.salida));
        }
    }
}

void Central::Expulsar(Cliente* cliente, const QString& motivo) {
    if (cliente->fuera) return;
    Anotar(QStringLiteral("drop ") + cliente->Descripcion() + QStringLiteral(": ") + motivo);
    Baja(cliente);
}

void Central::Baja(Cliente* cliente) {
    if (cliente->fuera) return;
    CerrarTanda();
    receptoresAlDia_ = false;
    receptores_.clear();
    cliente->fuera = true;
    std::erase(clientes_, cliente);
    cliente->conexion.Cerrar();
    escucha_.DescriptorLibre();
    // Callers up the stack may still hold the pointer: it goes when control is back in the loop.
    cliente->deleteLater();
    devolver_.start();
    if (cliente->nombre.isEmpty()) {
        SinNombre(-1);
        return;
    }
    Anotar(QStringLiteral("leave ") + cliente->Descripcion());
    const QByteArray baja =
        ArmarTrama({QString(), QString(), QStringLiteral("*"), CMD_BAJA, cliente->nombre});
    for (Cliente* otro : clientes_) {
        if (!otro->nombre.isEmpty()) Enviar(otro, baja);
    }
}

// Connections that have not said who they are may only hold so many descriptors: beyond that, new
// ones wait in the kernel's queue.
void Central::SinNombre(int cambio) {
    sinNombre_ += cambio;
    escucha_.Pausar(sinNombre_ >= limites_.sinNombre);
}
