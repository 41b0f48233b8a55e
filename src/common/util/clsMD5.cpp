/*
 * Computes MD5 over data fed in pieces. MD5Init sets the registers and the count; anadir checks
 * the size limit and hands the bytes to alimentar, which gathers 64-byte blocks for transformar.
 * MD5Final pads through alimentar as well, and GetValues prints the registers. The two digest
 * methods restart the object and run the whole chain; a caller of MD5Update keeps that order
 * itself and calls MD5Init before the next message, since MD5Final leaves the padded state behind.
 */
#include "common/util/clsMD5.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/util/CodigoPagina.h"

namespace {
// T[i] = floor(|sin(i + 1)| * 2^32), exact in double precision.
const std::array<std::uint32_t, 64>& constantes() {
    static const std::array<std::uint32_t, 64> t = [] {
        std::array<std::uint32_t, 64> r{};
        for (int i = 0; i < 64; ++i)
            r[i] = static_cast<std::uint32_t>(std::floor(std::fabs(std::sin(i + 1.0)) * 4294967296.0));
        return r;
    }();
    return t;
}

// Four rotations per round: round 1, step 5 takes index 1 * 4 + 5 % 4 = 5, a turn of 9.
constexpr std::array<int, 16> kGiros = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

// n must lie between 1 and 31, because shifting a 32-bit value by 32 is undefined.
std::uint32_t rotar(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// Chooses bit by bit: y where x is 1, z where x is 0.
std::uint32_t funcionF(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & y) | (~x & z);
}
std::uint32_t funcionG(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & z) | (y & ~z);
}
std::uint32_t funcionH(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return x ^ y ^ z;
}
std::uint32_t funcionI(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return y ^ (x | ~z);
}

struct Estado {
    std::uint32_t a, b, c, d;
};

// Sixteen steps of one round; step i takes message word (paso * i + inicio) mod 16.
template <typename Funcion>
void ronda(Estado& e, const std::array<std::uint32_t, 16>& x, int numero, Funcion f, int paso, int inicio) {
    const std::array<std::uint32_t, 64>& t = constantes();
    for (int j = 0; j < 16; ++j) {
        const int i = numero * 16 + j;
        // The sum needs the old a, so it comes before the registers move; unsigned overflow gives
        // the required modulo 2^32. In round 1, step 3 reads word (5 * 3 + 1) % 16 = 0.
        const std::uint32_t suma = e.a + f(e.b, e.c, e.d) + t[i] + x[(paso * i + inicio) % 16];
        e.a = e.d;
        e.d = e.c;
        e.c = e.b;
        // b changes last, after c has taken its old value.
        e.b += rotar(suma, kGiros[numero * 4 + j % 4]);
    }
}

QString textoDesbordamiento() {
    return QStringLiteral("Desbordamiento: el mensaje pasa de %1 bytes").arg(clsMD5::kMaximoBytes);
}
}  // namespace

void clsMD5::MD5Init() {
    registros_ = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
    // A zero count also discards a part-filled block, as new bytes then overwrite bloque_ from its
    // start.
    bytes_ = 0;
    error_.clear();
}

bool clsMD5::MD5Update(qint32 InputLen, const QByteArray& InputBuffer) {
    if (InputLen < 0 || InputLen > InputBuffer.size()) {
        error_ =
            QStringLiteral("Longitud %1 fuera del búfer de %2 bytes").arg(InputLen).arg(InputBuffer.size());
        return false;
    }
    return anadir(InputBuffer.constData(), InputLen);
}

bool clsMD5::anadir(const char* datos, qsizetype largo) {
    // Comparing with the room left avoids a sum that could overflow; a full message has room 0 and
    // takes no further byte.
    if (largo > kMaximoBytes - bytes_) {
        error_ = textoDesbordamiento();
        return false;
    }
    alimentar(datos, largo);
    return true;
}

void clsMD5::alimentar(const char* datos, qsizetype largo) {
    // The count modulo 64 doubles as the fill level of bloque_, so it is read before the count
    // grows.
    qsizetype usado = bytes_ % 64;
    // The padding goes through here too and may carry the count past the message limit.
    bytes_ = static_cast<qint32>(bytes_ + largo);
    while (largo > 0) {
        // With 10 bytes held and 100 arriving, 54 complete a block and 46 wait in bloque_.
        const qsizetype n = std::min<qsizetype>(64 - usado, largo);
        std::memcpy(bloque_.data() + usado, datos, static_cast<std::size_t>(n));
        usado += n;
        datos += n;
        largo -= n;
        if (usado == 64) {
            transformar(bloque_.data());
            usado = 0;
        }
    }
}

void clsMD5::MD5Final() {
    // Taken before padding, because alimentar adds the padding to bytes_.
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes_) * 8;
    const qsizetype usado = bytes_ % 64;
    // Fills up to 56 modulo 64, leaving 8 bytes for the length: 3 bytes used need 53 more, while
    // 60 need another 60 and spill into a further block.
    QByteArray relleno((usado < 56 ? 56 : 120) - usado, '\0');
    relleno[0] = static_cast<char>(0x80);
    for (int i = 0; i < 8; ++i) relleno += static_cast<char>((bits >> (8 * i)) & 0xFF);
    alimentar(relleno.constData(), relleno.size());
}

QString clsMD5::GetValues() const {
    QString r;
    // Register 0x67452301 prints as 01234567.
    for (const std::uint32_t v : registros_)
        for (int i = 0; i < 4; ++i) r += QString::number((v >> (8 * i)) & 0xFF, 16).rightJustified(2, u'0');
    return r.toUpper();
}

qint32 clsMD5::LongLeftRotate(qint32 value, qint32 bits) {
    const qint32 resto = bits % 32;
    // 40 rotates by 8, while 32 and -8 return the value unchanged.
    if (resto <= 0) return value;
    return static_cast<qint32>(rotar(static_cast<std::uint32_t>(value), resto));
}

void clsMD5::transformar(const unsigned char* bloque) {
    std::array<std::uint32_t, 16> x{};
    // Words are built lowest byte first whatever the machine's byte order: 01 02 03 04 becomes
    // 0x04030201.
    for (int i = 0; i < 16; ++i)
        for (int b = 0; b < 4; ++b) x[i] |= static_cast<std::uint32_t>(bloque[4 * i + b]) << (8 * b);
    Estado e{registros_[0], registros_[1], registros_[2], registros_[3]};
    ronda(e, x, 0, funcionF, 1, 0);
    ronda(e, x, 1, funcionG, 5, 1);
    ronda(e, x, 2, funcionH, 3, 5);
    ronda(e, x, 3, funcionI, 7, 0);
    // Adding to the old registers chains each block to those before it.
    registros_[0] += e.a;
    registros_[1] += e.b;
    registros_[2] += e.c;
    registros_[3] += e.d;
}

std::optional<QString> clsMD5::DigestStrToHexStr(const QString& SourceString) {
    MD5Init();
    const QByteArray bytes = BytesPagina(SourceString);
    if (!anadir(bytes.constData(), bytes.size())) return std::nullopt;
    MD5Final();
    return GetValues();
}

std::optional<QString> clsMD5::DigestFileToHexStr(const QString& Filename) {
    MD5Init();
    QFile archivo(Filename);
    if (!archivo.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("No se puede abrir %1: %2").arg(Filename, archivo.errorString());
        return std::nullopt;
    }
    // Refuses a long file before reading it; anadir still checks each chunk, as the file may grow
    // meanwhile.
    if (archivo.size() > kMaximoBytes) {
        error_ = textoDesbordamiento();
        return std::nullopt;
    }
    std::array<char, 65536> trozo{};
    qint64 leidos = 0;
    while ((leidos = archivo.read(trozo.data(), trozo.size())) > 0)
        if (!anadir(trozo.data(), leidos)) return std::nullopt;
    // read() gives 0 at the end and -1 on failure, so a broken read never yields a digest of half
    // a file.
    if (leidos < 0) {
        error_ = QStringLiteral("No se puede leer %1: %2").arg(Filename, archivo.errorString());
        return std::nullopt;
    }
    archivo.close();
    MD5Final();
    return GetValues();
}
