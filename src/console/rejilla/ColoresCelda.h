#pragma once
// The fixed colours the grid's procedures paint with, as 0xBBGGRR values.
#include "common/util/Colores.h"

namespace celda {
inline constexpr ColorBGR kNegro = kColorNegro;
inline constexpr ColorBGR kBlanco = kColorBlanco;
inline constexpr ColorBGR kRojo = kColorRojo;
inline constexpr ColorBGR kVerde = kColorVerde;
inline constexpr ColorBGR kAmarillo = kColorAmarillo;
// Palette colour 8, the number of a cell with no data.
inline constexpr ColorBGR kGrisPaleta = kGrisFijo;
// A fuel bar below the reserve of 20 is red, else green.
inline constexpr ColorBGR ColorGasolina(double valor) {
    return valor < 20 ? kRojo : kVerde;
}
}  // namespace celda
