/*
 * Keeps cell data and widgets in two parallel vectors under the same index, with a null pointer
 * where a cell has no widget. Cell 0 serves as the template the copy methods read, so it has to be
 * filled before they run. Setting lblKart.Visible does not create or remove a widget by itself:
 * AsignaVistas has to be called afterwards. Widgets it takes away wait hidden in a spare list, and
 * all of them remain children of the area.
 */
#include "console/rejilla/RejillaKarts.h"

#include "console/rejilla/VistaCelda.h"

namespace {

template <typename Capa>
void CopiaOculta(Capa& destino, const Capa& origen) {
    destino = origen;
    destino.Visible = false;
}

}  // namespace

RejillaKarts::RejillaKarts(QWidget* area, QObject* parent)
    : QObject(parent), area_(area), celdas_(kCeldas), vistas_(kCeldas, nullptr) {}

// Asking for the repaint before the caller writes works because update() only queues it: painting
// happens back in the event loop, after the change. A reference held longer and written later gets
// no new repaint. For reading, Celda avoids the needless one.
CeldaRejilla& RejillaKarts::operator[](int i) {
    Repinta(i);
    return celdas_[static_cast<std::size_t>(i)];
}

void RejillaKarts::Repinta(int i) {
    if (VistaCelda* v = vistas_[static_cast<std::size_t>(i)]) v->update();
}

// Called with 0 it copies the cell onto itself, which just hides these layers.
void RejillaKarts::CopiaCapas(int i) {
    const CeldaRejilla& o = celdas_[0];
    CeldaRejilla& d = (*this)[i];
    CopiaOculta(d.lblKart, o.lblKart);
    CopiaOculta(d.lblEnPista, o.lblEnPista);
    CopiaOculta(d.lblPiloto, o.lblPiloto);
    CopiaOculta(d.lblCrono, o.lblCrono);
    CopiaOculta(d.lblPrioridad, o.lblPrioridad);
    CopiaOculta(d.imgNota, o.imgNota);
    CopiaOculta(d.imgKart, o.imgKart);
    CopiaOculta(d.lblSensorPitLine, o.lblSensorPitLine);
    CopiaOculta(d.lblSensorVastel, o.lblSensorVastel);
    CopiaOculta(d.lblSensorPalvor, o.lblSensorPalvor);
    CopiaOculta(d.pbGasolina, o.pbGasolina);
}

void RejillaKarts::CopiaFormas(int i) {
    const CeldaRejilla& o = celdas_[0];
    CeldaRejilla& d = (*this)[i];
    for (CapaForma CeldaRejilla::*f : kFormasKart) CopiaOculta(d.*f, o.*f);
}

void RejillaKarts::AsignaVistas() {
    // Freeing comes first so the next loop can reuse those widgets: going from cells 0-89 to
    // 100-189 creates none.
    for (int i = 0; i < kCeldas; ++i) {
        VistaCelda*& v = vistas_[static_cast<std::size_t>(i)];
        if (v && !celdas_[static_cast<std::size_t>(i)].lblKart.Visible) {
            v->hide();
            libres_.push_back(v);
            v = nullptr;
        }
    }
    for (int i = 0; i < kCeldas; ++i) {
        if (!celdas_[static_cast<std::size_t>(i)].lblKart.Visible) continue;
        VistaCelda*& v = vistas_[static_cast<std::size_t>(i)];
        if (!v) {
            if (libres_.empty()) {
                v = new VistaCelda(*this, area_);
                // Connected once, at creation; connecting again on reuse would report each click
                // twice.
                connect(v, &VistaCelda::Click, this, &RejillaKarts::Click);
            } else {
                v = libres_.back();
                libres_.pop_back();
            }
        }
        // Done for cells that kept their widget too, since their Rect may have changed.
        v->Asigna(i);
    }
}

int RejillaKarts::NumVistas() const {
    int n = 0;
    for (const VistaCelda* v : vistas_) n += v ? 1 : 0;
    return n;
}

void RejillaKarts::Parpadea() {
    // Goes to the data directly, because operator[] would repaint all cells, even those with
    // nothing blinking.
    for (int i = 0; i < kCeldas; ++i) {
        CeldaRejilla& c = celdas_[static_cast<std::size_t>(i)];
        bool cambio = false;
        for (CapaForma CeldaRejilla::*p : kPiezasDesgaste) {
            CapaForma& f = c.*p;
            if (f.Tag != QLatin1String("1")) continue;
            f.Visible = !f.Visible;
            cambio = true;
        }
        if (cambio) Repinta(i);
    }
}
