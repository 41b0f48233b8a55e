#pragma once
// Named sounds of the console: wave files under the program folder, played without waiting.
#include <QString>
#include <cstdint>

// Plays Carpeta/Nombre.wav of the program folder and returns at once. False, with nothing played,
// when the file is missing, so that the caller can fall back to speech.
bool ReproduceWav(const QString& Nombre, const QString& Carpeta);

// The sound of a vehicle model: audio/modelos/<id>.wav.
bool ReproduceModelo(std::int32_t IdVehiculo);

// The key and button click (audio/click.wav); a missing file is no error.
void SonidoClick();
