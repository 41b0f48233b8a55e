#pragma once
// The grammar of one line of a settings file of groups and keys.
#include <QString>
#include <QStringList>

struct LineaINI {
    enum class Tipo { Nada, Grupo, Clave };
    Tipo tipo = Tipo::Nada;
    QString nombre;  // the group's name or the key
    QString valor;   // a key's value
};

// Blank lines, comments, malformed headers and lines without "=" are Tipo::Nada.
LineaINI AnalizaLineaINI(const QString& linea);

// The file's text split at CR, LF and CR LF.
QStringList PartirLineasINI(const QString& texto);

// Only spaces are trimmed: a TAB stays part of a key or a group name.
QString RecortaEspacios(const QString& texto);
