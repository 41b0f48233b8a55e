#pragma once
// The keyless, reversible scrambler of the saved database password.
#include <QString>

// Hex digits of the text's code-page codes rotated by one digit (the last to the front when
// `blnSentido`, the first to the end otherwise) and read back as codes, pairs of 00 dropped. One
// direction undoes the other for every text whose codes are all 16 or more.
QString Encriptar(const QString& texto, bool blnSentido);
