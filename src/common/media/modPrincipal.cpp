/*
 * Each sound name becomes a path ending in .wav for Sonido, which is told not to wait: vehicle 7
 * gives audio/modelos/7.wav.
 */
#include "common/media/modPrincipal.h"

#include "common/media/Sonido.h"

bool ReproduceWav(const QString& Nombre, const QString& Carpeta) {
    return Sonido(Carpeta + u'/' + Nombre + QStringLiteral(".wav"), false);
}

bool ReproduceModelo(std::int32_t IdVehiculo) {
    return ReproduceWav(QString::number(IdVehiculo), QStringLiteral("audio/modelos"));
}

void SonidoClick() {
    ReproduceWav(QStringLiteral("click"), QStringLiteral("audio"));
}
