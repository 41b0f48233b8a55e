#include "common/util/Ticks.h"

#include <QElapsedTimer>

std::uint32_t TickMs() {
    static const QElapsedTimer reloj = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Start away from zero: some callers keep 0 as "no tick".
    return static_cast<std::uint32_t>(reloj.elapsed() + 1000);
}
