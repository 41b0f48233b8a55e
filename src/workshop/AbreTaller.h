#pragma once
// A workshop window on its own, for the workshop's checks and screenshots: the database session of
// the saved connection values (the session dialog when they do not connect), then the window.
#include <QtGlobal>

// Exit codes: 0 once the window has closed, 1 when no session could be opened.
// The kart window of the kart whose karts.id is IdKart.
int AbreKart(qint32 IdKart);
// The notice window of the avisos_vehiculos row IdAviso.
int AbreAviso(qint32 IdAviso);
