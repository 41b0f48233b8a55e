#pragma once
// The kart window on its own, for the workshop's checks and screenshots: the database session of
// the saved connection values (the session dialog when they do not connect), then one kart's window.
#include <QtGlobal>

// Exit code: 0 once the window has closed, 1 when no session could be opened.
int AbreKart(qint32 IdKart);
