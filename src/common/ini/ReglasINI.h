#pragma once
// The checks and built-in defaults of the settings, by group and key (the station key "Caja" needs
// the database and is handled by clsINI itself).
#include <QString>
#include <QVariant>

// A yes/no text from the file becomes a yes/no value; a database value is taken as it is.
void ComprobarRegla(const QString& Grupo, const QString& Elemento, QVariant& Valor, bool ValorEnINI,
                    bool& Correcto);

// Sets Valor to the key's default, if it has one, and returns the key's warning ("" for none);
// `archivo` and `titulo` are the INI file's name and the application title used in the warnings.
QString DefectoRegla(const QString& Grupo, const QString& Elemento, QVariant& Valor, const QString& archivo,
                     const QString& titulo);
