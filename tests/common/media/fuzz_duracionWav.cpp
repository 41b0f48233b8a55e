// libFuzzer target for the wave file's length: any bytes, read as a file of that size; the reading
// stays within them and never claims more sound than the bytes could hold.
#include <QBuffer>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/media/DuracionAudio.h"

namespace {
void Callar(QtMsgType, const QMessageLogContext&, const QString&) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler(Callar);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    QByteArray bytes(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(largo));
    QBuffer archivo(&bytes);
    archivo.open(QIODevice::ReadOnly);
    const std::optional<qint64> ms = DuracionWavMs(archivo);
    // At least one byte a second: no more seconds than bytes.
    if (ms && (*ms < 0 || *ms > static_cast<qint64>(largo) * 1000)) std::abort();
    return 0;
}
