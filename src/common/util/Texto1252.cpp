#include "common/util/Texto1252.h"

#include <array>

namespace {
// 0x80..0x9F differ from Latin-1; 0 marks the five codes the page leaves undefined.
constexpr std::array<char16_t, 32> kAltos = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

char Byte1252(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    // The five undefined codes come back as the control characters they were read as.
    if (c < 0xA0 && kAltos[c - 0x80] == 0) return static_cast<char>(c);
    for (std::size_t i = 0; i < kAltos.size(); ++i)
        if (kAltos[i] != 0 && kAltos[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

char16_t Caracter1252(unsigned char b) {
    if (b >= 0x80 && b < 0xA0 && kAltos[b - 0x80] != 0) return kAltos[b - 0x80];
    return b;
}

QByteArray A1252(const QString& texto) {
    QByteArray r;
    r.resize(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) r[i] = Byte1252(texto[i].unicode());
    return r;
}

QString De1252(const char* bytes, qsizetype largo) {
    QString r;
    r.resize(largo);
    for (qsizetype i = 0; i < largo; ++i) r[i] = QChar(Caracter1252(static_cast<unsigned char>(bytes[i])));
    return r;
}

QString De1252(const QByteArray& bytes) { return De1252(bytes.constData(), bytes.size()); }
