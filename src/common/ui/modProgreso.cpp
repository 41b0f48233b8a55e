#include "common/ui/modProgreso.h"

#include "common/ui/Controles.h"

void ColorBarraProgreso(QProgressBar* Barra, std::uint32_t Color) {
    PonColor(Barra, {QPalette::Highlight}, Color);
}

// Styles fill the groove with the base colour, some with the window colour.
void ColorFondoProgreso(QProgressBar* Barra, std::uint32_t Color) {
    PonColor(Barra, {QPalette::Base, QPalette::Window}, Color);
}
