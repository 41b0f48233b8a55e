// vastel-hub [--listen ADDRESS] [--port N] [--allow NETWORK]... [--threads N]: the suite's message
// hub. Runs until SIGTERM or SIGINT.
#include <malloc.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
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
    if (!PararConSenales(app)) {
        Salir(QStringLiteral("cannot install the signal handlers"));
        return 1;
    }
    Central::Limites limites;
    limites.hilos = static_cast<int>(hilos);
    Central central(limites, *permitidas);
    if (!central.Escuchar(direccion, static_cast<quint16>(puerto))) {
        Salir(QStringLiteral("cannot listen on ") + direccion.toString() + u':' + QString::number(puerto) +
              QStringLiteral(": ") + central.Error());
        return 1;
    }
    Salir(QStringLiteral("clients from ") + permitidas->Texto());
    Salir(QStringLiteral("listening on ") + direccion.toString() + u':' + QString::number(central.Puerto()));
    const int codigo = app.exec();
    central.Cerrar();
    Salir(QStringLiteral("stopped"));
    return codigo;
}
