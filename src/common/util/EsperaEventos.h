#pragma once
// Waits that serve the event queue (sounds, speech, web queries, the exit routine), so timers, hub
// frames and clicks go on meanwhile; they always end.
#include <functional>

// Serves the event queue until listo() holds or limiteMs have passed; true when it held. Without
// ceder, clicks and keys are held back; timers, sockets and the players' own events still run,
// since the players cannot work without them.
bool EsperarSirviendoEventos(const std::function<bool()>& listo, int limiteMs, bool ceder = true);
