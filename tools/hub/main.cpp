// vastel-hub [--listen ADDRESS] [--port N] [--allow NETWORK]... [limits] [--threads N]: the suite's
// message hub. Runs until SIGTERM or SIGINT. The limits (--max-clients, --max-per-address,
// --max-unsent, --max-unsent-total, --silence-ms) are in the README.
#include <malloc.h>
#include <sys/resource.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <thread>

#include "Central.h"
#include "common/hub/PararConSenales.h"

namespace {
// Three besides the main one measured best with 50 and 200 receivers; never more than the cores.
int HilosDeEnvio() {
    return static_cast<int>(std::min(3u, std::max(1u, std::thread::hardware_concurrency()) - 1));
}

void Salir(const QString& texto) {
    std::fprintf(stderr, "vastel-hub: %s\n", texto.toLocal8Bit().constData());
}

// Descriptors kept free beyond the clients' (standard streams, the listening socket, the event loop's
// own, and one to accept and close a connection over the caps).
constexpr int kReservaDescriptores = 16;
constexpr int kDescriptoresPorHilo = 3;  // each sending thread's poll set and its two wake-ups

// A whole number of at least `minimo`; nullopt for anything else.
std::optional<qint64> Numero(const QString& texto, qint64 minimo) {
    bool valido = false;
    const qint64 n = texto.toLongLong(&valido);
    return valido && n >= minimo ? std::optional<qint64>(n) : std::nullopt;
}
}  // namespace

int main(int argc, char* argv[]) {
    // Qt's own poll dispatcher: measurably quicker than the GLib one when one frame goes out to
    // tens of sockets.
    qputenv("QT_NO_GLIB", "1");
    // One allocator pool for every thread: the sending threads allocate little, and pools of their
    // own kept about half a megabyte after the clients had left.
    ::mallopt(M_ARENA_MAX, 1);
    QCoreApplication app(argc, argv);
    QCommandLineParser opciones;
    opciones.setApplicationDescription(QStringLiteral("Message hub of the track suite."));
    opciones.addHelpOption();
    opciones.addOption({QStringLiteral("listen"), QStringLiteral("Address to listen on."),
                        QStringLiteral("address"), QStringLiteral("127.0.0.1")});
    opciones.addOption({QStringLiteral("port"), QStringLiteral("TCP port (0 picks a free one)."),
                        QStringLiteral("port"), QStringLiteral("17010")});
    opciones.addOption({QStringLiteral("allow"),
                        QStringLiteral("Accept clients from this network (address/prefix, or one address); "
                                       "repeat for several. Default: loopback only."),
                        QStringLiteral("network")});
    opciones.addOption({QStringLiteral("threads"),
                        QStringLiteral("Threads that send to the clients besides the main one (0: the main "
                                       "one alone; default 3, fewer on a machine of fewer cores)."),
                        QStringLiteral("n"), QString::number(HilosDeEnvio())});
    const Central::Limites omision;
    const auto limite = [&](const char* nombre, const QString& texto, qint64 valor) {
        opciones.addOption({QString::fromLatin1(nombre), texto, QStringLiteral("n"), QString::number(valor)});
    };
    limite("max-clients", QStringLiteral("Connections at once in all (kept below the descriptor limit)."),
           omision.conexiones);
    limite("max-per-address", QStringLiteral("Connections at once from one source address."), omision.porDireccion);
    limite("max-unsent", QStringLiteral("Unsent bytes one client may have before it is dropped."), omision.salida);
    limite("max-unsent-total",
           QStringLiteral("Unsent bytes of all clients together; past it the slowest readers are dropped."),
           omision.salidaTotal);
    limite("silence-ms",
           QStringLiteral("Silence after which a client's name goes to a new connection that claims it."),
           omision.silencioMs);
    opciones.process(app);

    const QHostAddress direccion(opciones.value(QStringLiteral("listen")));
    bool puertoValido = false;
    const uint puerto = opciones.value(QStringLiteral("port")).toUInt(&puertoValido);
    if (direccion.isNull() || !puertoValido || puerto > 65535) {
        Salir(QStringLiteral("bad --listen or --port"));
        return 2;
    }
    bool hilosValidos = false;
    const uint hilos = opciones.value(QStringLiteral("threads")).toUInt(&hilosValidos);
    if (!hilosValidos || hilos > 64) {
        Salir(QStringLiteral("bad --threads"));
        return 2;
    }
    const auto permitidas = RedesPermitidas::Leer(opciones.values(QStringLiteral("allow")));
    if (!permitidas) {
        Salir(QStringLiteral("bad --allow"));
        return 2;
    }
    Central::Limites limites;
    const auto clientes = Numero(opciones.value(QStringLiteral("max-clients")), 1);
    const auto porDireccion = Numero(opciones.value(QStringLiteral("max-per-address")), 1);
    const auto salida = Numero(opciones.value(QStringLiteral("max-unsent")), 1);
    const auto salidaTotal = Numero(opciones.value(QStringLiteral("max-unsent-total")), 1);
    const auto silencio = Numero(opciones.value(QStringLiteral("silence-ms")), 1);
    if (!clientes || !porDireccion || !salida || !salidaTotal || !silencio || *clientes > 1000000 ||
        *porDireccion > 1000000 || *silencio > 3600000) {
        Salir(QStringLiteral("bad limit"));
        return 2;
    }
    rlimit descriptores{};
    qint64 conexiones = *clientes;
    if (::getrlimit(RLIMIT_NOFILE, &descriptores) == 0 && descriptores.rlim_cur != RLIM_INFINITY)
        conexiones = std::min<qint64>(conexiones, static_cast<qint64>(descriptores.rlim_cur) -
                                                      kReservaDescriptores - kDescriptoresPorHilo * hilos);
    if (conexiones < 1) {
        Salir(QStringLiteral("too few file descriptors for any client"));
        return 1;
    }
    limites.conexiones = static_cast<int>(conexiones);
    limites.porDireccion = static_cast<int>(*porDireccion);
    limites.salida = *salida;
    limites.salidaTotal = *salidaTotal;
    limites.silencioMs = static_cast<int>(*silencio);
    if (!PararConSenales(app)) {
        Salir(QStringLiteral("cannot install the signal handlers"));
        return 1;
    }
    limites.hilos = static_cast<int>(hilos);
    Central central(limites, *permitidas);
    if (!central.Escuchar(direccion, static_cast<quint16>(puerto))) {
        Salir(QStringLiteral("cannot listen on ") + direccion.toString() + u':' + QString::number(puerto) +
              QStringLiteral(": ") + central.Error());
        return 1;
    }
    Salir(QStringLiteral("clients from ") + permitidas->Texto());
    Salir(QStringLiteral("limits: %1 connections, %2 per address, %3 bytes unsent per client, %4 in all, "
                         "a name freed after %5 ms of silence")
              .arg(limites.conexiones)
              .arg(limites.porDireccion)
              .arg(limites.salida)
              .arg(limites.salidaTotal)
              .arg(limites.silencioMs));
    Salir(QStringLiteral("listening on ") + direccion.toString() + u':' + QString::number(central.Puerto()));
    const int codigo = app.exec();
    central.Cerrar();
    Salir(QStringLiteral("stopped"));
    return codigo;
}
