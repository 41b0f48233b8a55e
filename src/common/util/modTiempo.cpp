#include "common/util/modTiempo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {
// A number in at least `ancho` digits, the sign in front of them ("-05").
QString cifras(qint32 n, int ancho) {
    const QString d = QString::number(std::abs(static_cast<qint64>(n))).rightJustified(ancho, u'0');
    return n < 0 ? u'-' + d : d;
}

QString cabeza(qint32 n, bool alinear) {
    const QString d = QString::number(n);
    return alinear ? d.rightJustified(2, u' ') : d;
}
}  // namespace

tTiempo SegundosATiempo(double segundos) {
    constexpr double kMax = std::numeric_limits<qint32>::max();
    constexpr double kMin = std::numeric_limits<qint32>::min();
    const double acotado = std::isnan(segundos) ? 0.0 : std::clamp(segundos, kMin, kMax);
    const double entero = std::trunc(acotado);
    const auto w = static_cast<qint32>(entero);
    tTiempo t;
    t.Horas = w / 3600;
    t.Minutos = w / 60 - 60 * t.Horas;
    t.Segundos = w - 60 * t.Minutos - 3600 * t.Horas;
    // nearbyint follows the default rounding mode: halves to the even neighbour.
    t.Milisegundos = static_cast<qint32>(std::nearbyint((acotado - entero) * 1000.0));
    return t;
}

QString FormatoTiempo(const tTiempo& t, bool conHoras, bool alinear, qint16 decimales, bool conSegundos) {
    const QString separador1 = conSegundos ? QStringLiteral(":") : QStringLiteral("h ");
    const QString separador2 = conSegundos ? QStringLiteral(":") : QStringLiteral("m");
    QString texto =
        conHoras ? cabeza(t.Horas, alinear) + separador1 + cifras(t.Minutos, 2) : cabeza(t.Minutos, alinear);
    texto += separador2;
    if (!conSegundos) return texto;
    texto += cifras(t.Segundos, 2);
    if (decimales >= 1) {
        // A fraction rounded up to a whole second shows as .9…: the clock never runs ahead.
        const qint32 ms = std::clamp(t.Milisegundos, -999, 999);
        const QString fraccion = cifras(std::abs(ms), 3).left(std::min<int>(decimales, 3));
        texto += u'.' + fraccion;
    }
    return texto;
}
