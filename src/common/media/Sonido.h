#pragma once
// The wave player: one sound at a time, so a new sound cuts the running one short.
#include <QString>

// Plays the wave file at this name relative to the program folder. Without esperar it returns at
// once; with esperar it returns when the sound has ended. True when playback was started; false,
// with nothing played, for a missing file or one that is not a wave file.
bool Sonido(const QString& archivo, bool esperar);

// Serves the event queue until the sound last started has played to its end (at once when none
// plays); bounded, since without a sound server the player never reports the end.
void EsperarFinSonido();

// What the player is doing: a sound in progress, and the full name of the last one started.
bool SonidoSonando();
QString SonidoArchivo();
