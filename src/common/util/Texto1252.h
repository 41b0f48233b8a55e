#pragma once
// The suite speaks Windows-1252 on the hub and in the database; these convert at those edges.
#include <QByteArray>
#include <QString>

// Characters with no place in Windows-1252 become "?".
QByteArray A1252(const QString& texto);
QString De1252(const QByteArray& bytes);
QString De1252(const char* bytes, qsizetype largo);

// One character at a time. The five codes the page leaves undefined (81, 8D, 8F, 90, 9D) read as
// the C1 control of the same number and write back as that code, so every byte survives a round trip.
char Byte1252(char16_t caracter);
char16_t Caracter1252(unsigned char byte);
