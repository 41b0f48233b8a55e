#pragma once
// Conversions of a setting's value (from the file, the database or a default) to its variable's type.
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <optional>

// The not-found mark of the database fallback: the number -1, or a text that reads as -1.
bool EsMenosUno(const QVariant& valor);

// Nothing gives "".
QString ValorATexto(const QVariant& valor);

// On for a yes value, the number 1 or the text "1"; off for anything else (no, 0, "SI", -1, nothing).
bool ValorASiNo(const QVariant& valor);

// The value read as a number ("." as decimal mark), or nothing when it is none.
std::optional<double> ValorANumero(const QVariant& valor);

// Rounded to the nearest integer (halves to even); 0 when the value is not a number or does not fit.
template <typename Entero>
Entero ValorAEntero(const QVariant& valor);

extern template qint16 ValorAEntero<qint16>(const QVariant&);
extern template quint16 ValorAEntero<quint16>(const QVariant&);
extern template qint32 ValorAEntero<qint32>(const QVariant&);
