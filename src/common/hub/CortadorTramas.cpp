#include "common/hub/CortadorTramas.h"

#include <algorithm>

namespace {
constexpr QByteArrayView kFin("<.>");
}

CortadorTramas::CortadorTramas(qsizetype maximo) : maximo_(maximo) {}

void CortadorTramas::Agregar(QByteArrayView bytes) {
    if (excedida_) return;
    // Drop the consumed front once it is at least half the buffer: each byte is moved at most once
    // for every time the buffer halves, which keeps the whole cost linear.
    if (inicio_ > 0 && inicio_ * 2 >= buffer_.size()) {
        buffer_.remove(0, inicio_);
        buscado_ -= inicio_;
        inicio_ = 0;
    }
    buffer_.append(bytes);
}

CortadorTramas::Corte CortadorTramas::Siguiente(QByteArray& trama) {
    if (excedida_) return Corte::Excedida;
    const qsizetype fin = buffer_.indexOf(kFin, std::max(buscado_, inicio_));
    if (fin < 0) {
        // A terminator may still begin in the last two bytes.
        buscado_ = std::max(inicio_, buffer_.size() - (kFin.size() - 1));
        if (buffer_.size() - inicio_ > maximo_) excedida_ = true;
    } else if (fin + kFin.size() - inicio_ > maximo_) {
        excedida_ = true;
    } else {
        trama = buffer_.mid(inicio_, fin + kFin.size() - inicio_);
        inicio_ = buscado_ = fin + kFin.size();
        return Corte::Trama;
    }
    if (!excedida_) return Corte::Falta;
    buffer_.clear();
    buffer_.squeeze();
    inicio_ = buscado_ = 0;
    return Corte::Excedida;
}

QByteArrayView CortadorTramas::Pendiente() const {
    return QByteArrayView(buffer_).sliced(inicio_);
}
