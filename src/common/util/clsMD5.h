#pragma once
// MD5 digests (RFC 1321) of a text or a file, as 32 upper-case hexadecimal digits.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class clsMD5 {
public:
    // The length field is the byte count times 8 in a signed 32-bit number.
    static constexpr qint32 kMaximoBytes = 0x0FFFFFFF;

    clsMD5() { MD5Init(); }

    // The registers as signed decimal numbers.
    QString RegisterA() const { return registro(0); }
    QString RegisterB() const { return registro(1); }
    QString RegisterC() const { return registro(2); }
    QString RegisterD() const { return registro(3); }

    // Nothing when the file cannot be opened or read, or is longer than kMaximoBytes; the reason is
    // in UltimoError().
    std::optional<QString> DigestFileToHexStr(const QString& Filename);
    // Each character one byte, its code in the system's single-byte code page.
    std::optional<QString> DigestStrToHexStr(const QString& SourceString);

    // A, B, C and D, each from its lowest byte up.
    QString GetValues() const;
    void MD5Init();
    void MD5Final();
    // Feeds the first InputLen bytes of InputBuffer. False, and nothing fed, when InputLen is
    // negative or beyond the buffer, or when the message would pass kMaximoBytes.
    bool MD5Update(qint32 InputLen, const QByteArray& InputBuffer);

    // Left rotation by `bits` modulo 32, the remainder taking the sign of `bits`; a remainder of 0
    // or below leaves the value as it is.
    static qint32 LongLeftRotate(qint32 value, qint32 bits);

    QString UltimoError() const { return error_; }

private:
    QString registro(int i) const { return QString::number(static_cast<qint32>(registros_[i])); }
    bool anadir(const char* datos, qsizetype largo);
    void alimentar(const char* datos, qsizetype largo);
    void transformar(const unsigned char* bloque);

    std::array<std::uint32_t, 4> registros_{};
    qint32 bytes_ = 0;
    std::array<unsigned char, 64> bloque_{};
    QString error_;
};
