// libFuzzer target for the hub's receive path: the stream cut into frames in chunks of varying size,
// each frame read and written again as the hub routes it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Rutas.h"
#include "common/hub/CortadorTramas.h"

namespace {
constexpr qsizetype kMaximo = 300;

void Exigir(bool condicion) {
    if (!condicion) std::abort();
}

// What a receiver reads from a routed frame is what the hub read from the received one.
void ComprobarReenvio(const QByteArray& trama) {
    auto mensaje = LeerTrama(trama);
    if (!mensaje) return;
    mensaje->orig = QStringLiteral("PC01.Vastel");
    const QByteArray reenviada = ArmarTrama(*mensaje);
    Exigir(reenviada.endsWith("<.>") && reenviada.indexOf("<.>") == reenviada.size() - 3);
    const auto leido = LeerTrama(reenviada);
    Exigir(leido.has_value());
    Exigir(leido->name == mensaje->name && leido->orig == mensaje->orig && leido->dest == mensaje->dest);
    Exigir(leido->cmd == mensaje->cmd && leido->data == mensaje->data);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    if (largo == 0) return 0;
    const qsizetype pedazo = datos[0] % 64 + 1;
    const QByteArrayView flujo(reinterpret_cast<const char*>(datos) + 1, static_cast<qsizetype>(largo) - 1);
    CortadorTramas cortador(kMaximo);
    QByteArray cortado;
    QByteArray trama;
    for (qsizetype desde = 0; desde < flujo.size(); desde += pedazo) {
        cortador.Agregar(flujo.sliced(desde, std::min(pedazo, flujo.size() - desde)));
        CortadorTramas::Corte corte;
        while ((corte = cortador.Siguiente(trama)) == CortadorTramas::Corte::Trama) {
            Exigir(trama.size() <= kMaximo && trama.indexOf("<.>") == trama.size() - 3);
            cortado += trama;
            ComprobarReenvio(trama);
        }
        // Bounded memory, whatever arrives.
        Exigir(cortador.Retenidos() <= 2 * (kMaximo + pedazo));
        if (corte == CortadorTramas::Corte::Excedida) return 0;
    }
    Exigir(cortado + cortador.Pendiente().toByteArray() == flujo.toByteArray());
    return 0;
}
