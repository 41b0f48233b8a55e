#pragma once
// The fixed colours the grid's procedures paint with, as 0xBBGGRR values.
#include "common/util/Colores.h"

namespace celda {
inline constexpr ColorBGR kNegro = 0x000000;
inline constexpr ColorBGR kBlanco = 0xFFFFFF;
inline constexpr ColorBGR kRojo = 0x0000FF;
inline constexpr ColorBGR kVerde = 0x00FF00;
inline constexpr ColorBGR kAmarillo = 0x00FFFF;
// Palette colour 8, the number of a cell with no data.
inline constexpr ColorBGR kGrisPaleta = 0x808080;
// A fuel bar below the reserve of 20 is red, else green.
inline constexpr ColorBGR ColorGasolina(double valor) {
    return valor < 20 ? kRojo : kVerde;
}
}  // namespace celda
