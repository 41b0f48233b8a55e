#pragma once
// Cuts a received byte stream into hub frames. Each byte is looked at a bounded number of times and
// consumed bytes are dropped in bulk, so cutting costs time linear in the bytes received; a frame that
// runs past the limit stops the cutter instead of growing its buffer.
#include <QByteArray>
#include <QByteArrayView>

// The longest frame a client takes from the hub, its terminator included. The hub takes frames up
// to 64 KiB; forwarding one stamps the sender's name and escapes the payload again, which at most
// doubles it.
inline constexpr qsizetype kMaximoTramaDelHub = 256 * 1024;

class CortadorTramas {
public:
    enum class Corte { Trama, Falta, Excedida };

    explicit CortadorTramas(qsizetype maximo = 64 * 1024);

    void Agregar(QByteArrayView bytes);

    // Trama: `trama` holds the next frame, up to and including its "<.>". Falta: no complete frame
    // yet. Excedida: a frame is longer than the limit; the stream cannot be resynchronised and every
    // later call says so again.
    Corte Siguiente(QByteArray& trama);

    // The received bytes not yet handed out as a frame.
    QByteArrayView Pendiente() const;
    // Bytes held in memory (pending ones and consumed ones not yet dropped).
    qsizetype Retenidos() const { return buffer_.size(); }
    qsizetype Maximo() const { return maximo_; }

private:
    QByteArray buffer_;
    qsizetype maximo_;
    qsizetype inicio_ = 0;   // first byte not yet handed out
    qsizetype buscado_ = 0;  // no terminator starts before this position
    bool excedida_ = false;
};
