#pragma once
// Character codes of the system's single-byte code page (Windows-1252), as the scrambler, the
// character replacement and the text digest see them.
#include <QByteArray>
#include <QChar>
#include <QString>

// 0 to 255. The five codes the page leaves undefined come back as the control character they were
// read as, so every code survives a round trip; a character outside the page is "?" (63).
int CodigoCaracter(QChar c);
// The character of a code from 0 to 255.
QChar CaracterDeCodigo(int codigo);
// The text as bytes of the page, one per character.
QByteArray BytesPagina(const QString& texto);
