#pragma once
// Waits that serve the event queue (lights, sounds, speech, web queries, animations, the exit
// routine), so timers, hub frames and clicks go on meanwhile; they always end. The exit routine can
// run inside any of them: each one reports whether the program still runs, and a caller told that
// it does not stops at once, since what it was working with is gone.
#include <functional>

// Serves the event queue until listo() holds, limiteMs have passed or the program has ended; true
// while the program still runs (the caller looks at its own condition again). Without ceder, clicks
// and keys are held back; timers, sockets and the players' own events still run, since the players
// cannot work without them.
bool EsperarSirviendoEventos(const std::function<bool()>& listo, int limiteMs, bool ceder = true);
// Serves what is queued now, once; true while the program still runs.
bool ServirEventos();

// True from IniciarPrograma until TerminarPrograma.
bool ProgramaEnMarcha();
// A new run of the program (its main window starts one).
void IniciarPrograma();
// The end of the run: every wait in progress returns at once, and the event loop ends with this code.
void TerminarPrograma(int codigo);
