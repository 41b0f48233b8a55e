#pragma once
// The widths a caption's letters are tried at once they are at their smallest size, full width
// first: then the font's own condensed face (87 % of the width), then narrower, never below three
// quarters. Narrow letters keep their height, which is what reads from a step back.
#include <array>

inline constexpr std::array<int, 4> kEstrechamientos = {100, 87, 80, 75};
inline constexpr int kEstrechoMinimo = kEstrechamientos.back();
