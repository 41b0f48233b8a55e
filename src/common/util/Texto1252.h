#pragma once
// The suite speaks Windows-1252 on the hub and in the database; these two convert at those edges.
#include <QByteArray>
#include <QString>

// Characters with no place in Windows-1252 become "?".
QByteArray A1252(const QString& texto);
QString De1252(const QByteArray& bytes);
QString De1252(const char* bytes, qsizetype largo);
