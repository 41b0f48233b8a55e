// libFuzzer target for the MPEG audio length: frames counted over any bytes, within them.
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/media/DuracionAudio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    const qint64 ms = DuracionMpegMs(QByteArrayView(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(largo)));
    // Every frame holds at least 4 bytes and at most 1152 samples at 8 kHz: 144 ms.
    if (ms < 0 || ms > static_cast<qint64>(largo) / 4 * 144 + 1) std::abort();
    return 0;
}
