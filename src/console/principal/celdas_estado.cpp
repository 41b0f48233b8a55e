/*
 * Keeps the clock state of the kart cells and reports changes through CambioCelda. Arranca records
 * a cell's start tick and wakes the shared timer, which then emits Tic until ReiniciaRelojes stops
 * it. Tic names no cell, so a listener asks ConRelojActivo which clocks run and hands each text
 * back through PonCrono.
 */
#include "console/principal/celdas_estado.h"

CeldasKart::CeldasKart(QObject* parent) : QObject(parent) {
    // One clock drives every running kart clock: a thousand timers would tick for nothing.
    reloj_.setInterval(kPeriodoRelojMs);
    connect(&reloj_, &QTimer::timeout, this, &CeldasKart::Tic);
}

void CeldasKart::Arranca(int i, std::uint32_t tick) {
    if (!Valida(i)) return;
    EstadoCelda& c = celdas_[static_cast<std::size_t>(i)];
    // Calling this on a running clock moves its start to the new tick.
    c.inicio = tick;
    c.relojActivo = true;
    c.negrita = true;
    if (!reloj_.isActive()) reloj_.start();
    Cambio(i);
}

void CeldasKart::PonCrono(int i, const QString& texto) {
    if (!Valida(i)) return;
    EstadoCelda& c = celdas_[static_cast<std::size_t>(i)];
    c.crono = texto;
    c.cronoVisible = true;
    Cambio(i);
}

void CeldasKart::LimpiaCronos() {
    for (int i = 0; i < kCeldas; ++i) {
        EstadoCelda& c = celdas_[static_cast<std::size_t>(i)];
        if (c.crono.isEmpty() && !c.cronoVisible) continue;
        c.crono.clear();
        c.cronoVisible = false;
        Cambio(i);
    }
}

// Does not call CambioCelda, and leaves texts and bold numbers as they are.
void CeldasKart::ReiniciaRelojes() {
    reloj_.stop();
    for (EstadoCelda& c : celdas_) {
        c.inicio.reset();
        c.relojActivo = false;
    }
}

std::vector<int> CeldasKart::ConRelojActivo() const {
    std::vector<int> activas;
    for (int i = 0; i < kCeldas; ++i) {
        if (celdas_[static_cast<std::size_t>(i)].relojActivo) activas.push_back(i);
    }
    return activas;
}

void CeldasKart::Cambio(int i) {
    if (CambioCelda) CambioCelda(i);
}
