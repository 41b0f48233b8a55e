#pragma once
// The hub's reading of a received frame and its writing of the frames it sends.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

#include "common/hub/modWinSock.h"

// "*" matches every name, "*." + suffix every name ending in "." + suffix, anything else that name.
bool CoincideDestino(const QString& nombre, const QString& destino);

// A name, word or destination the hub passes on: none of "<", ">" or "\" (they would let a receiver
// read the fields of the frame differently from the hub).
bool TextoDeCabecera(const QString& texto);

// A client name the hub registers: a header text of 1 to 255 characters, none of them a control
// character (a line break in a name would write lines of its own into the log) nor a wildcard ("*",
// "?"): a name is one client, and an answer sent to it must never reach a crowd.
bool NombreAdmisible(const QString& nombre);

// A text received from a client as the log shows it: backslashes doubled and every control character
// written as \xNN (\u{NNNN} above 0xFF), so that one log line stays one line.
QString TextoParaRegistro(const QString& texto);

// The hub reads and writes frames byte for byte (as Latin-1, which maps every byte to one character
// and back), so it passes on every byte of the payload exactly as received, whatever the code page.

// One frame as cut from the stream; nullopt when it is malformed or its word or destination is not
// a header text.
std::optional<tMensaje> LeerTrama(QByteArrayView trama);

// The frame for the wire, with `data` given unescaped. Every field of it reads back exactly.
QByteArray ArmarTrama(const tMensaje& mensaje);
