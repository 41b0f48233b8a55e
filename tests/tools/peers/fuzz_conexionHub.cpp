// libFuzzer target for the stand-ins' frame reader: what a hub sends, in pieces of varying size,
// logged and handed to the role frame by frame; keep-alive answers never reach the role, and a
// frame too long stops the reading until the next connection.
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ConexionHub.h"

namespace {
void Callar(QtMsgType, const QMessageLogContext&, const QString&) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qInstallMessageHandler(Callar);
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    if (largo == 0) return 0;
    const qsizetype pedazo = datos[0] % 128 + 1;
    const QByteArrayView flujo(reinterpret_cast<const char*>(datos) + 1, static_cast<qsizetype>(largo) - 1);
    ConexionHub conexion(QStringLiteral("127.0.0.1:1"), QStringLiteral("PC01.Palvor"));
    conexion.Mensaje = [](const tMensaje& m) {
        if (m.cmd == CMD_LATIDO) std::abort();
    };
    for (qsizetype desde = 0; desde < flujo.size(); desde += pedazo)
        conexion.Recibir(flujo.sliced(desde, std::min(pedazo, flujo.size() - desde)));
    return 0;
}
