#pragma once
// The one way values and names enter the SQL text the layer builds.
#include <QString>
#include <QVariant>

// A quoted text literal: quotes and backslashes doubled (DobleComilla).
QString TextoSQL(const QString& texto);
// Any value as a literal: NULL for an invalid value, numbers as numbers, dates as quoted
// "yyyy-MM-dd hh:mm:ss" text, bytes as a hexadecimal literal, everything else as quoted text.
QString LiteralSQL(const QVariant& valor);
// A backquoted identifier, any backquote in the name doubled.
QString IdentificadorSQL(const QString& nombre);
