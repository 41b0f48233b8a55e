#pragma once
// Colours of a progress bar, as 0xBBGGRR values.
#include <QProgressBar>
#include <cstdint>

// The colour of the filled part.
void ColorBarraProgreso(QProgressBar* Barra, std::uint32_t Color);
// The colour of the empty part.
void ColorFondoProgreso(QProgressBar* Barra, std::uint32_t Color);
