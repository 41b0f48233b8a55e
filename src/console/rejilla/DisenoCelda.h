#pragma once
// Element 0 of the grid's cell controls as the 640 x 480 window is designed: one cell's layers at the
// first cell, their captions, colours and fonts. The window's scaling reaches widgets only, so the
// grid applies the same scale to these itself.
#include "console/rejilla/CeldaRejilla.h"

// The design sizes multiplied by sx (across) and sy (down), fonts by (sx + 2 sy) / 3 as the window's
// scaling does.
CeldaRejilla CeldaDiseno(double sx, double sy);

// The grid's area inside its frame at the design size.
inline constexpr int kAreaRejillaX = 2;
inline constexpr int kAreaRejillaY = 16;
inline constexpr int kAreaRejillaAncho = 516;
inline constexpr int kAreaRejillaAlto = 304;
