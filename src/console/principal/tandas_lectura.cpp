/*
 * Stateless readers that turn one text or number into a plain value and report bad input through
 * the result: a null character, 0 or nullopt. None of them calls another, so each can be changed
 * alone.
 */
#include "console/principal/tandas_lectura.h"

#include <algorithm>
#include <cmath>
#include <limits>

QChar LetraModo(const QString& modo) {
    return modo.isEmpty() ? QChar() : modo[0].toUpper();
}

qint64 NumeroDelante(const QString& texto) {
    qsizetype i = 0;
    while (i < texto.size() && texto[i].isSpace()) ++i;
    bool negativo = false;
    if (i < texto.size() && (texto[i] == u'-' || texto[i] == u'+')) negativo = texto[i++] == u'-';
    qint64 n = 0;
    // Capping at every digit keeps n * 10 + 9 well inside 64 bits however long the text:
    // "-99999999999" gives -2147483647.
    constexpr qint64 kTope = std::numeric_limits<qint32>::max();
    for (; i < texto.size() && texto[i] >= u'0' && texto[i] <= u'9'; ++i) {
        n = std::min(kTope, n * 10 + (texto[i].unicode() - u'0'));
    }
    return negativo ? -n : n;
}

std::optional<qint32> SegundosDe(const QString& texto) {
    bool ok = false;
    const qint32 n = texto.trimmed().toInt(&ok);
    if (!ok || n < 0) return std::nullopt;
    return n;
}

std::uint32_t TickDe(const QString& texto) {
    bool ok = false;
    const uint tick = texto.trimmed().toUInt(&ok);
    return ok ? tick : 0;
}

qint32 RedondeoPar(double valor) {
    // NaN would pass through clamp unchanged, and casting it to an integer is undefined.
    if (std::isnan(valor)) return 0;
    constexpr double kMin = std::numeric_limits<qint32>::min();
    constexpr double kMax = std::numeric_limits<qint32>::max();
    // nearbyint follows the default rounding mode: halves to the even neighbour.
    return static_cast<qint32>(std::clamp(std::nearbyint(valor), kMin, kMax));
}
