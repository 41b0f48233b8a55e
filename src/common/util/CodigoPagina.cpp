/*
 * Converts between characters and Windows-1252 codes through Texto1252.
 */
#include "common/util/CodigoPagina.h"

#include "common/util/Texto1252.h"

int CodigoCaracter(QChar c) {
    // Without this cast, codes from 128 up could come out negative.
    return static_cast<unsigned char>(Byte1252(c.unicode()));
}

QChar CaracterDeCodigo(int codigo) {
    return QChar(Caracter1252(static_cast<unsigned char>(codigo & 0xFF)));
}

QByteArray BytesPagina(const QString& texto) {
    return A1252(texto);
}
