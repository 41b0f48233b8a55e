// libFuzzer target: the codec never crashes on any text, and every frame it builds from fields that
// the protocol allows reads back to the same fields.
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/hub/modWinSock.h"
#include "common/util/Texto1252.h"

namespace {
void Exigir(bool condicion) {
    if (!condicion) std::abort();
}

// A header field the way senders write them: no angle brackets and no trailing backslash.
QString Cabecera(QString texto) {
    texto.remove(u'<');
    texto.remove(u'>');
    while (texto.endsWith(u'\\')) texto.chop(1);
    return texto;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    const QString texto = De1252(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(largo));

    Exigir(HayFinMensaje(texto) == texto.contains(FIN_MENSAJE));
    const QString resto = RestoMensaje(texto);
    Exigir(texto.endsWith(resto));
    if (!HayFinMensaje(texto)) Exigir(resto.isEmpty());
    for (const QString& tag : {TAG_NAME, TAG_ORIG, TAG_DEST, TAG_CMD, TAG_DATA, QString()})
        Exigir(CampoMensaje(texto, tag).size() <= texto.size());
    LeerMensaje(texto);

    // The input cut into fields at the first four "|" characters.
    const QStringList partes = texto.split(u'|');
    if (partes.size() < 5) return 0;
    tMensaje original{Cabecera(partes[0]), Cabecera(partes[1]), Cabecera(partes[2]),
                      static_cast<qint32>(qHash(partes[3])), partes.mid(4).join(u'|')};
    tMensaje enviado = original;
    enviado.data = EscapaDatos(original.data);
    const QString marco = ArmarMensaje(enviado);
    Exigir(HayFinMensaje(marco));
    const auto leido = LeerMensaje(marco);
    Exigir(leido.has_value());
    Exigir(leido->name == original.name && leido->orig == original.orig && leido->dest == original.dest);
    Exigir(leido->cmd == original.cmd);
    // A trailing backslash escapes the terminator, so such data does not survive.
    if (!original.data.endsWith(u'\\')) Exigir(leido->data == original.data);
    return 0;
}
