// libFuzzer target for the stand-ins' HTTP reader: a request arriving in pieces of varying size,
// read as a connection reads it until it is complete or too long, then its target taken apart as a
// role does (path, query items, percent-decoding).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ServidorHttp.h"

namespace {
void Exigir(bool condicion) {
    if (!condicion) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    if (largo == 0) return 0;
    const qsizetype pedazo = datos[0] % 200 + 1;
    const QByteArrayView flujo(reinterpret_cast<const char*>(datos) + 1, static_cast<qsizetype>(largo) - 1);
    QByteArray recibido;
    for (qsizetype desde = 0; desde < flujo.size(); desde += pedazo) {
        recibido += flujo.sliced(desde, std::min(pedazo, flujo.size() - desde));
        const Pedido p = LeerPedido(recibido);
        if (p.estado == Pedido::Estado::Incompleto) {
            Exigir(!recibido.contains("\r\n\r\n"));
            continue;
        }
        if (p.estado == Pedido::Estado::Excedido) {
            Exigir(!recibido.contains("\r\n\r\n") && recibido.size() > 16 * 1024);
            return 0;
        }
        Exigir(!p.destino.contains(' ') && !p.metodo.contains(' '));
        const PeticionHttp peticion(nullptr, p.destino);
        peticion.Url().path();
        for (const char* clave : {"q", "tl", "enlace", "version", "id"}) {
            const QString valor = peticion.Valor(QString::fromLatin1(clave));
            Exigir(peticion.Tiene(QString::fromLatin1(clave)) || valor.isEmpty());
        }
        DecodificarPorciento(QString::fromLatin1(p.destino));
        // Nobody to answer: nothing is written anywhere.
        peticion.Responder(200, "text/plain", "OK");
        return 0;
    }
    return 0;
}
