#pragma once
// What the tests that run the console as a program of its own prepare: files of its program folder,
// and the connection values the session dialog would have saved, password included.
#include <QByteArray>
#include <QString>

class BaseDatosPrueba;

// Writes the file anew; false when it cannot.
bool EscribirArchivo(const QString& archivo, const QByteArray& texto);
// The per-user settings of the application for the schema of `bd` (under this process's
// XDG_CONFIG_HOME, which the console started from it inherits); false when they could not be saved.
bool GuardarConexion(const BaseDatosPrueba& bd);
