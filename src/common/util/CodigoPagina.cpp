#include "common/util/CodigoPagina.h"

#include "common/util/Texto1252.h"

namespace {
// De1252 reads the undefined codes as the C1 control of the same number.
bool codigoIndefinido(QChar c) {
    const char16_t u = c.unicode();
    return u >= 0x80 && u < 0xA0 && CaracterDeCodigo(u) == c;
}
}  // namespace

int CodigoCaracter(QChar c) {
    return static_cast<unsigned char>(BytesPagina(QString(c)).at(0));
}

QChar CaracterDeCodigo(int codigo) {
    const char b = static_cast<char>(codigo & 0xFF);
    return De1252(&b, 1).at(0);
}

QByteArray BytesPagina(const QString& texto) {
    QByteArray r = A1252(texto);
    for (qsizetype i = 0; i < texto.size(); ++i)
        if (codigoIndefinido(texto[i])) r[i] = static_cast<char>(texto[i].unicode());
    return r;
}
