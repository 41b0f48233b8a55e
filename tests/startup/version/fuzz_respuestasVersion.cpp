// libFuzzer target for what the update service answers: the offered version compared with the
// running one, the installer's link (its file name, and whether it may be fetched at all) and the
// published digest.
#include <QString>
#include <QUrl>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/util/DireccionWeb.h"
#include "startup/frmVersion.h"

namespace {
void Exigir(bool condicion) {
    if (!condicion) std::abort();
}

bool EsHexMinuscula(const QByteArray& d) {
    for (char c : d)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    // Answers are read as UTF-8, up to 1024 bytes of them.
    const QString todo = QString::fromUtf8(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(largo));
    const qsizetype corte = todo.indexOf(u'\n');
    const QString a = corte < 0 ? todo : todo.left(corte);
    const QString b = corte < 0 ? QString() : todo.mid(corte + 1);

    // Newer is a strict order: never both ways, never against itself.
    SeparaVersion(a);
    Exigir(!EsVersionMasNueva(a, a));
    Exigir(!(EsVersionMasNueva(a, b) && EsVersionMasNueva(b, a)));
    Exigir(!EsVersionMasNueva(QString(), b));

    // The file name can only name a file inside the download folder.
    const QString nombre = NombreArchivoURL(todo.trimmed());
    Exigir(!nombre.contains(u'/') && !nombre.contains(u'\\'));
    const QUrl enlace(todo.trimmed(), QUrl::TolerantMode);
    if (EsDireccionWeb(enlace)) {
        Exigir(enlace.scheme() == u"http" || enlace.scheme() == u"https");
        Exigir(!enlace.host().isEmpty());
    }

    const QByteArray digesto = DigestoPublicado(todo);
    Exigir(digesto.isEmpty() || (digesto.size() == 64 && EsHexMinuscula(digesto)));
    return 0;
}
