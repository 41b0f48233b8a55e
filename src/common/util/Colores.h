#pragma once
// Colours as the suite stores them: 24-bit values 0xBBGGRR (red in the low byte), the classic
// 16-colour palette for the numbers kept in the database, and desktop-scheme colours 0x800000nn.
#include <QColor>
#include <cstdint>
#include <optional>

using ColorBGR = std::uint32_t;

inline constexpr ColorBGR kColorNegro = 0x000000;
inline constexpr ColorBGR kColorBlanco = 0xFFFFFF;
inline constexpr ColorBGR kColorRojo = 0x0000FF;
inline constexpr ColorBGR kColorVerde = 0x00FF00;
inline constexpr ColorBGR kColorAmarillo = 0x00FFFF;
inline constexpr ColorBGR kColorGrisOscuro = 0x404040;

inline constexpr ColorBGR kColorTextoGris = 0x80000011;
// Used for grey text when no desktop palette is there to ask.
inline constexpr ColorBGR kGrisFijo = 0x808080;

constexpr bool EsColorSistema(ColorBGR c) {
    return (c & 0xFF000000u) == 0x80000000u;
}

// A desktop-scheme colour is resolved first (ColorSistema).
QColor QColorDe(ColorBGR color);
ColorBGR BGRDe(const QColor& color);

// Palette colour 0 to 15; nothing for any other number, which names no colour.
std::optional<ColorBGR> ColorPaleta(int numero);

// The text colour for a background: |background - 0xFFFFFF| on the 24-bit value, a desktop-scheme
// background resolved first.
ColorBGR ColorContraste(ColorBGR fondo);

// The actual colour of a desktop-scheme colour: the grey-text colour is the disabled-text colour
// of the application's palette (a fixed grey without a GUI application). A value that is not a
// known scheme colour comes back invalid.
QColor ColorSistema(ColorBGR color);
