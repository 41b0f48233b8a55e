/*
 * Turns loosely typed setting values into text, yes/no or numbers. ValorANumero is the shared
 * numeric parser: EsMenosUno and ValorAEntero build on it, so a number and its text are treated
 * alike.
 */
#include "common/ini/ValoresINI.h"

#include <QLocale>
#include <cmath>
#include <limits>

std::optional<double> ValorANumero(const QVariant& valor) {
    if (!valor.isValid() || valor.isNull() || valor.typeId() == QMetaType::Bool) return std::nullopt;
    bool ok = false;
    const double d = QLocale::c().toDouble(valor.toString().trimmed(), &ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

bool EsMenosUno(const QVariant& valor) {
    const std::optional<double> n = ValorANumero(valor);
    return n && *n == -1.0;
}

QString ValorATexto(const QVariant& valor) {
    return valor.isValid() ? valor.toString() : QString();
}

bool ValorASiNo(const QVariant& valor) {
    if (valor.typeId() == QMetaType::Bool) return valor.toBool();
    // The text is not trimmed here, so " 1" counts as off.
    return valor.isValid() && valor.toString() == u'1';
}

template <typename Entero>
Entero ValorAEntero(const QVariant& valor) {
    const std::optional<double> n = ValorANumero(valor);
    if (!n) return 0;
    const double r = std::nearbyint(*n);
    // Tested before the cast, because converting an out-of-range double to an integer is
    // undefined. For qint16, 2.5 gives 2 and 40000 gives 0.
    if (r < double(std::numeric_limits<Entero>::min()) || r > double(std::numeric_limits<Entero>::max()))
        return 0;
    return static_cast<Entero>(r);
}

template qint16 ValorAEntero<qint16>(const QVariant&);
template quint16 ValorAEntero<quint16>(const QVariant&);
template qint32 ValorAEntero<qint32>(const QVariant&);
