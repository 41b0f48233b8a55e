#include "common/media/DuracionAudio.h"

#include <QFile>
#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <array>

namespace {

// Far above any announcement or spoken text: a larger file is not one of our sounds.
constexpr qint64 kMaximoMpeg = 64 * 1024 * 1024;

std::uint32_t LeerU32(QByteArrayView b, qsizetype pos) {
    return qFromLittleEndian<quint32>(b.constData() + pos);
}

// One MPEG audio frame header: its length in bytes and the samples it holds; nothing when the
// four bytes are no valid header.
struct Trama {
    int bytes = 0;
    int muestras = 0;
    int muestrasPorSegundo = 0;
};

std::optional<Trama> LeerTrama(const unsigned char* h) {
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return std::nullopt;
    const int version = (h[1] >> 3) & 3;     // 0 = 2.5, 2 = 2, 3 = 1
    const int capa = 4 - ((h[1] >> 1) & 3);  // 1, 2 or 3
    const int indiceTasa = h[2] >> 4;
    const int indiceFrecuencia = (h[2] >> 2) & 3;
    const int relleno = (h[2] >> 1) & 1;
    if (version == 1 || capa == 4 || indiceTasa == 0 || indiceTasa == 15 || indiceFrecuencia == 3) {
        return std::nullopt;
    }
    static constexpr std::array<std::array<int, 15>, 5> kKbps = {{
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG 1, layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG 1, layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG 1, layer III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG 2/2.5, layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG 2/2.5, layers II, III
    }};
    static constexpr std::array<int, 3> kHz = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int tabla = mpeg1 ? capa - 1 : (capa == 1 ? 3 : 4);
    const int bps = kKbps[tabla][indiceTasa] * 1000;
    Trama t;
    t.muestrasPorSegundo = kHz[indiceFrecuencia] >> (mpeg1 ? 0 : (version == 2 ? 1 : 2));
    if (capa == 1) {
        t.muestras = 384;
        t.bytes = (12 * bps / t.muestrasPorSegundo + relleno) * 4;
    } else {
        t.muestras = (capa == 3 && !mpeg1) ? 576 : 1152;
        t.bytes = t.muestras / 8 * bps / t.muestrasPorSegundo + relleno;
    }
    if (t.bytes < 4) return std::nullopt;
    return t;
}

qsizetype TrasId3(QByteArrayView d) {
    if (d.size() < 10 || !d.startsWith("ID3")) return 0;
    const auto b = [&d](int i) { return static_cast<unsigned char>(d[i]) & 0x7F; };
    const qsizetype largo = (b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9);
    const bool pie = (static_cast<unsigned char>(d[5]) & 0x10) != 0;
    return 10 + largo + (pie ? 10 : 0);
}

}  // namespace

std::optional<qint64> DuracionWavMs(QIODevice& f) {
    const QByteArray cabecera = f.read(12);
    if (cabecera.size() < 12 || !cabecera.startsWith("RIFF") || cabecera.mid(8, 4) != "WAVE") {
        return std::nullopt;
    }
    std::uint32_t bytesPorSegundo = 0;
    // Every step moves on by at least a chunk header, so the walk ends within the file.
    while (true) {
        const QByteArray trozo = f.read(8);
        if (trozo.size() < 8) return std::nullopt;
        const qint64 largo = LeerU32(trozo, 4);
        // A length field is believed only as far as the file holds the bytes it claims.
        const qint64 quedan = f.size() - f.pos();
        if (trozo.startsWith("data")) {
            if (bytesPorSegundo == 0) return std::nullopt;
            // A sound written to a pipe carries no real length here: what is there is played.
            return std::min(largo, quedan) * 1000 / bytesPorSegundo;
        }
        if (largo > quedan) return std::nullopt;
        const qint64 siguiente = f.pos() + largo + (largo % 2);
        if (trozo.startsWith("fmt ")) {
            const QByteArray fmt = f.read(std::min<qint64>(largo, 16));
            if (fmt.size() < 12) return std::nullopt;
            bytesPorSegundo = LeerU32(fmt, 8);
        }
        if (!f.seek(siguiente)) return std::nullopt;
    }
}

std::optional<qint64> DuracionWavMs(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return DuracionWavMs(f);
}

qint64 DuracionMpegMs(QByteArrayView datos) {
    const auto* d = reinterpret_cast<const unsigned char*>(datos.constData());
    qsizetype pos = TrasId3(datos);
    // Before the first frame, a little junk is tolerated; after it, frames must follow each other.
    const qsizetype buscarHasta = pos + 4096;
    double segundos = 0;
    bool enTramas = false;
    while (pos + 4 <= datos.size()) {
        const std::optional<Trama> t = LeerTrama(d + pos);
        if (!t) {
            if (enTramas || pos >= buscarHasta) break;
            ++pos;
            continue;
        }
        enTramas = true;
        segundos += static_cast<double>(t->muestras) / t->muestrasPorSegundo;
        pos += t->bytes;
    }
    return static_cast<qint64>(segundos * 1000.0 + 0.5);
}

qint64 DuracionAudioMs(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // A wave file that fails its own reading is no MPEG audio either.
    if (f.peek(12).startsWith("RIFF")) return DuracionWavMs(f).value_or(0);
    if (f.size() > kMaximoMpeg) return 0;
    return DuracionMpegMs(f.readAll());
}
