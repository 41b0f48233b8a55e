#include "Central.h"

#include <malloc.h>
#include <unistd.h>

#include <QTimer>
#include <algorithm>
#include <chrono>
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

qint64 AhoraMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString NombreParaRegistro(const QString& nombre) {
    return TextoParaRegistro(De1252(nombre.toLatin1()));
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
    QHostAddress direccion;
    QString nombre;   // empty until the name frame
    QString reclamo;  // a name held by another connection, claimed by this one: waiting
    qint64 ultimo = 0;  // when the client last sent anything (monotonic ms)
    qint64 visto = 0;   // the holder's `ultimo` when this one's claim began to wait
    bool fuera = false;
    bool porEnviar = false;  // in porEnviar_
    bool atrasado = false;   // in atrasados_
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
    atrasados_.clear();
    porDireccion_.clear();
    avisadas_.clear();
    sinNombre_ = 0;
}

void Central::Nuevo(int fd, const QHostAddress& direccion, quint16 puerto) {
    if (!permitidas_.Contiene(direccion)) {
        ::close(fd);
        Anotar(QStringLiteral("refuse ") + Extremo(direccion, puerto) +
               QStringLiteral(": not an allowed address"));
        return;
    }
    if (const QString rechazo = Rechazo(direccion); !rechazo.isEmpty()) {
        // Closed at once rather than left in the kernel's queue, where it would keep a console that
        // comes after it waiting; logged once until the count falls below the cap again.
        ::close(fd);
        escucha_.DescriptorLibre();
        const bool total = static_cast<int>(clientes_.size()) >= limites_.conexiones;
        bool& avisado = total ? llena_ : avisadas_[direccion];
        if (!avisado) Anotar(QStringLiteral("refuse ") + Extremo(direccion, puerto) + QStringLiteral(": ") + rechazo);
        avisado = true;
        return;
    }
    HacerSitio();
    const size_t turno = siguienteReparto_++ % (repartos_.size() + 1);
    Reparto* reparto = turno < repartos_.size() ? repartos_[turno].get() : nullptr;
    auto* cliente = new Cliente(fd, reparto, Extremo(direccion, puerto), limites_.trama, this);
    cliente->direccion = direccion;
    cliente->ultimo = AhoraMs();
    ++porDireccion_[direccion];
    clientes_.push_back(cliente);
    SinNombre(+1);
    cliente->conexion.Legible = [this, cliente] { Leer(cliente); };
    cliente->conexion.Fallo = [this, cliente] {
        Baja(cliente);
        Despachar();
    };
    QTimer::singleShot(limites_.plazoNombreMs, cliente, [this, cliente] {
        if (!cliente->nombre.isEmpty() || !cliente->reclamo.isEmpty()) return;
        Expulsar(cliente, QStringLiteral("no name frame within %1 ms").arg(limites_.plazoNombreMs));
        Despachar();
    });
    // A client sends its name frame as soon as it is connected: read it now, ahead of the traffic of
    // the clients already in.
    Leer(cliente);
}

QString Central::Rechazo(const QHostAddress& direccion) const {
    if (static_cast<int>(clientes_.size()) >= limites_.conexiones)
        return QStringLiteral("the hub holds %1 connections, its limit").arg(limites_.conexiones);
    if (porDireccion_.value(direccion) >= limites_.porDireccion)
        return QStringLiteral("%1 connections from %2, the limit of one address")
            .arg(limites_.porDireccion)
            .arg(direccion.toString());
    return QString();
}

// Room for a newcomer's name frame: the connection that has gone longest without saying who it is
// makes way, so that silent connections never keep a console out.
void Central::HacerSitio() {
    while (sinNombre_ >= limites_.sinNombre) {
        const auto mudo = std::find_if(clientes_.begin(), clientes_.end(),
                                       [](const Cliente* c) { return c->nombre.isEmpty(); });
        if (mudo == clientes_.end()) return;
        Expulsar(*mudo, QStringLiteral("oldest of %1 connections without a name, room for a newcomer")
                            .arg(limites_.sinNombre));
    }
}

void Central::Leer(Cliente* cliente) {
    // One read per wake-up: a client that sends without pause does not keep the others waiting.
    const qsizetype leidos = cliente->conexion.Leer(bloque_.data(), static_cast<qsizetype>(bloque_.size()));
    if (leidos < 0) Baja(cliente);
    if (leidos > 0) {
        cliente->ultimo = AhoraMs();
        if (reclamos_ > 0 && !cliente->nombre.isEmpty()) Desmentir(cliente);
        cliente->cortador.Agregar(QByteArrayView(bloque_.data(), leidos));
        Cortar(cliente);
        // A waiting claim keeps its frames for later, a frame's worth at most; reading on meanwhile
        // shows when it closes.
        if (!cliente->reclamo.isEmpty() && cliente->cortador.Pendiente().size() > limites_.trama)
            cliente->conexion.PausarLectura(true);
    }
    Despachar();
}

void Central::Cortar(Cliente* cliente) {
    QByteArray trama;
    auto corte = CortadorTramas::Corte::Falta;
    while (!cliente->fuera && cliente->reclamo.isEmpty() &&
           (corte = cliente->cortador.Siguiente(trama)) == CortadorTramas::Corte::Trama) {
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
            // Who is there is no answer for a connection that has not said who it is.
            if (!cliente->nombre.isEmpty()) Responder(cliente, mensaje, QString::number(Coincidentes(mensaje.dest)));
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
    if (!cliente->nombre.isEmpty() || !cliente->reclamo.isEmpty()) return;
    if (!NombreAdmisible(nombre)) {
        Expulsar(cliente, QStringLiteral("refused name \"%1\"").arg(NombreParaRegistro(nombre)));
        return;
    }
    Reclamar(cliente, nombre, false);
}

// A name is held by one connection at a time. A claim on a held name waits, acting on nothing more,
// until the holder has been silent past the keep-alive limit (a link cut without a close: the holder
// is dropped and the name changes hands); it is refused as soon as the holder speaks meanwhile.
void Central::Reclamar(Cliente* cliente, const QString& nombre, bool plazoCumplido) {
    Cliente* titular = Titular(nombre);
    if (!titular) return Unir(cliente, nombre);
    const qint64 silencio = AhoraMs() - titular->ultimo;
    const bool callado = plazoCumplido ? titular->ultimo <= cliente->visto : silencio >= limites_.silencioMs;
    if (callado) {
        Expulsar(titular, QStringLiteral("silent for %1 ms, its name claimed by %2").arg(silencio).arg(cliente->extremo));
        return Unir(cliente, nombre);
    }
    if (plazoCumplido) {
        Expulsar(cliente, QStringLiteral("name \"%1\" held by a live link (%2)")
                              .arg(NombreParaRegistro(nombre), titular->extremo));
        return;
    }
    cliente->reclamo = nombre;
    cliente->visto = titular->ultimo;
    ++reclamos_;
    Anotar(QStringLiteral("hold %1: name \"%2\" held by %3, silent for %4 ms")
               .arg(cliente->extremo, NombreParaRegistro(nombre), titular->extremo)
               .arg(silencio));
    QTimer::singleShot(std::max<qint64>(0, limites_.silencioMs - silencio), Qt::PreciseTimer, cliente,
                       [this, cliente] { ResolverReclamo(cliente); });
}

// The limit has passed, or the holder left (then at once, not at the end of the wait).
void Central::ResolverReclamo(Cliente* cliente) {
    if (cliente->fuera || cliente->reclamo.isEmpty()) return;
    const QString reclamado = std::exchange(cliente->reclamo, QString());
    --reclamos_;
    Reclamar(cliente, reclamado, true);
    if (!cliente->fuera) {
        cliente->conexion.PausarLectura(false);
        Cortar(cliente);  // what it sent meanwhile, in order
    }
    Despachar();
}

// The holder of a claimed name spoke: it is alive, and the claims on its name are refused now rather
// than at the end of their wait.
void Central::Desmentir(Cliente* titular) {
    for (Cliente* otro : clientes_) {
        if (otro->reclamo == titular->nombre)
            QTimer::singleShot(0, otro, [this, otro] { ResolverReclamo(otro); });
    }
}

void Central::Unir(Cliente* cliente, const QString& nombre) {
    CerrarTanda();
    cliente->nombre = nombre;
    receptoresAlDia_ = false;
    SinNombre(-1);
    Anotar(QStringLiteral("join ") + cliente->Descripcion());
}

Central::Cliente* Central::Titular(const QString& nombre) const {
    const auto titular = std::find_if(clientes_.begin(), clientes_.end(),
                                      [&](const Cliente* c) { return c->nombre == nombre; });
    return titular == clientes_.end() ? nullptr : *titular;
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
            else if (cliente->conexion.Pendientes() > 0 && !cliente->atrasado) {
                cliente->atrasado = true;
                atrasados_.push_back(cliente);
            }
        }
        Presupuesto();  // its departure notices go out in the next round
    }
}

// All clients together may hold so many unsent bytes (counted as the memory their queues hold):
// past that, the slowest readers (those with the most bytes waiting) are dropped first, until the
// rest fits.
void Central::Presupuesto() {
    qint64 total = 0;
    std::erase_if(atrasados_, [&total](Cliente* c) {
        const bool vacia = c->conexion.Pendientes() == 0;
        if (vacia)
            c->atrasado = false;
        else
            total += c->conexion.Memoria();
        return vacia;
    });
    if (total <= limites_.salidaTotal) return;
    std::vector<Cliente*> orden = atrasados_;
    std::sort(orden.begin(), orden.end(), [](const Cliente* a, const Cliente* b) {
        return a->conexion.Pendientes() > b->conexion.Pendientes();
    });
    for (Cliente* cliente : orden) {
        if (total <= limites_.salidaTotal) break;
        total -= cliente->conexion.Memoria();
        Expulsar(cliente, QStringLiteral("slowest reader, %1 bytes unsent while all clients' passed %2")
                              .arg(cliente->conexion.Pendientes())
                              .arg(limites_.salidaTotal));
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
    if (!cliente->reclamo.isEmpty()) --reclamos_;
    std::erase(clientes_, cliente);
    if (cliente->atrasado) std::erase(atrasados_, cliente);
    if (--porDireccion_[cliente->direccion] <= 0) porDireccion_.remove(cliente->direccion);
    if (porDireccion_.value(cliente->direccion) < limites_.porDireccion) avisadas_.remove(cliente->direccion);
    if (static_cast<int>(clientes_.size()) < limites_.conexiones) llena_ = false;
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
    if (reclamos_ > 0) Desmentir(cliente);  // its name is free: the claims on it are settled now
    const QByteArray baja =
        ArmarTrama({QString(), QString(), QStringLiteral("*"), CMD_BAJA, cliente->nombre});
    for (Cliente* otro : clientes_) {
        if (!otro->nombre.isEmpty()) Enviar(otro, baja);
    }
}

void Central::SinNombre(int cambio) {
    sinNombre_ += cambio;
}
