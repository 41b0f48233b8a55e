#pragma once
// General module procedures shared by every window.
#include <QString>

// Every single quote doubled, and every backslash too: MySQL's default mode reads a backslash as
// an escape, so a text ending in "\" would otherwise break out of its literal.
QString DobleComilla(const QString& texto);

// The program folder (VASTEL.INI, audio/): the executable's folder unless a test or the run script
// set another one.
QString CarpetaPrograma();
void FijarCarpetaPrograma(const QString& carpeta);
