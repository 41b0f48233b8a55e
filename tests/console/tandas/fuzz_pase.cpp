// libFuzzer target for the kart list of a PASE: the one-pass reading must give what the plain
// reading of the rule gives (cut after the first ".", drop two characters, read the number again),
// on texts short enough for the plain reading's quadratic cost.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "LecturaLlanaPase.h"
#include "console/principal/tandas_pase.h"

namespace {
constexpr qsizetype kMaximoComparado = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    // The hub's text is Windows-1252: every byte is a character.
    const QString texto = QString::fromLatin1(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(largo));
    const QList<qint64> numeros = NumerosDelPase(texto);
    if (numeros.isEmpty() || numeros.size() > texto.size() / 2 + 1) std::abort();
    if (texto.size() <= kMaximoComparado && numeros != LecturaLlanaPase(texto)) std::abort();
    return 0;
}
