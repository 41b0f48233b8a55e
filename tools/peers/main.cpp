// vastel-peers ROLE [options]: stand-ins for the programs the console talks to, one role per run.
#include <QCoreApplication>
#include <cstdio>

#include "Rol.h"
#include "common/hub/PararConSenales.h"
#include "common/util/modGeneral.h"

namespace {
void Uso() {
    std::fprintf(stderr,
                 "usage: vastel-peers ROLE [options]   (vastel-peers ROLE --help for its options)\nroles:\n");
    for (const DefinicionRol& rol : RolesRegistrados())
        std::fprintf(stderr, "  %-10s %s\n", qPrintable(rol.nombre), qPrintable(rol.descripcion));
}
}  // namespace

// Exits with 2 and the usage text when the first argument names no role, with 1 when the role
// cannot start, and otherwise with the event loop's result.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList argumentos = app.arguments();
    const DefinicionRol* definicion = argumentos.size() > 1 ? BuscarRol(argumentos[1]) : nullptr;
    if (!definicion) {
        Uso();
        return 2;
    }
    // Takes out the role name so the parser sees only options. The program name stays first, where
    // process expects it.
    argumentos.removeAt(1);

    QCommandLineParser opciones;
    opciones.setApplicationDescription(QStringLiteral("vastel-peers ") + definicion->nombre +
                                       QStringLiteral(": ") + definicion->descripcion);
    opciones.addHelpOption();
    opciones.addOption({kOpcionHub, QStringLiteral("Hub address."), QStringLiteral("host:port"),
                        QStringLiteral("127.0.0.1:17010")});
    opciones.addOption({kOpcionNombre, QStringLiteral("Computer-name part of the client name."),
                        QStringLiteral("computer"), NombreOrdenador()});
    // A role without options of its own may leave this empty.
    if (definicion->opciones) definicion->opciones(opciones);
    // Ends the program itself on --help or an unknown option, so the role is not created then.
    opciones.process(argumentos);

    if (!PararConSenales(app)) return 1;
    // Declared after app and so destroyed before it, along with the sockets and timers it owns.
    const std::unique_ptr<Rol> rol = definicion->crear();
    if (!rol->Iniciar(opciones)) return 1;
    return app.exec();
}
