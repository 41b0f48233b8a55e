/*
 * Converts between 0xBBGGRR values and QColor, resolving desktop-scheme colours through the
 * application's palette before the channels are taken apart.
 */
#include "common/util/Colores.h"

#include <QGuiApplication>
#include <QPalette>
#include <array>

namespace {
constexpr std::array<ColorBGR, 16> kPaleta = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                              0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                              0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

QColor deBGR(ColorBGR c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
}  // namespace

QColor QColorDe(ColorBGR color) {
    return EsColorSistema(color) ? ColorSistema(color) : deBGR(color);
}

ColorBGR BGRDe(const QColor& color) {
    // The alpha channel is dropped here, since a ColorBGR has no place for it.
    const QRgb rgb = color.rgb();
    return static_cast<ColorBGR>(qRed(rgb)) | static_cast<ColorBGR>(qGreen(rgb)) << 8 |
           static_cast<ColorBGR>(qBlue(rgb)) << 16;
}

std::optional<ColorBGR> ColorPaleta(int numero) {
    if (numero < 0 || numero >= static_cast<int>(kPaleta.size())) return std::nullopt;
    return kPaleta[numero];
}

ColorBGR ColorContraste(ColorBGR fondo) {
    // Masking keeps the value at 0xFFFFFF or below, so the subtraction can't wrap: 0x0000FF gives
    // 0xFFFF00.
    const ColorBGR rgb = EsColorSistema(fondo) ? BGRDe(ColorSistema(fondo)) : fondo & 0xFFFFFF;
    return 0xFFFFFF - rgb;
}

QColor ColorSistema(ColorBGR color) {
    if (color != kColorTextoGris) return {};
    // A console program has only a QCoreApplication, and the cast then gives null; the palette
    // needs the GUI class.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    return deBGR(kGrisFijo);
}
