#pragma once
// The hub frame: five tagged fields closed by "<.>", one Windows-1252 byte per character on the wire.
//   <name>word<orig>sender<dest>pattern<cmd>code<data>payload<.>
// The codec keeps no state.
#include <QString>
#include <QtGlobal>
#include <optional>

// Hub codes (the value of `cmd`).
inline constexpr qint32 CMD_NOMBRE = 1;     // first frame of a connection: data = client name
inline constexpr qint32 CMD_PRESENCIA = 4;  // presence query; the hub answers with the match count
inline constexpr qint32 CMD_BAJA = 6;       // a client left: data = its name
inline constexpr qint32 CMD_IP = 7;         // second frame: data = local address of the connection
inline constexpr qint32 CMD_MENSAJE = 10;   // ordinary message to the clients matching dest
inline constexpr qint32 CMD_HABLAR = 11;    // message whose data the receivers speak aloud
inline constexpr qint32 CMD_VERSION = 15;   // third frame: data = program version
inline constexpr qint32 CMD_LATIDO = 99;    // keep-alive, answered by the hub at once

struct tMensaje {
    QString name;
    QString orig;
    QString dest;
    qint32 cmd = 0;
    QString data;
};

// The field tags and the terminator.
inline const QString TAG_NAME = QStringLiteral("<name>");
inline const QString TAG_ORIG = QStringLiteral("<orig>");
inline const QString TAG_DEST = QStringLiteral("<dest>");
inline const QString TAG_CMD = QStringLiteral("<cmd>");
inline const QString TAG_DATA = QStringLiteral("<data>");
inline const QString FIN_MENSAJE = QStringLiteral("<.>");

// The sender's escaping of `data`: every "<" becomes "\<", then every ">" becomes "\>".
QString EscapaDatos(const QString& datos);

// Builds the frame from the fields as they are (`data` must be escaped already).
QString ArmarMensaje(const tMensaje& mensaje);

// True when the text holds "<.>" anywhere.
bool HayFinMensaje(const QString& texto);

// The text after the first "<.>"; "" when there is none or nothing follows it.
QString RestoMensaje(const QString& texto);

// Reads the first frame of the text; nullopt when its `cmd` is empty, not a whole number or out of the
// 32-bit range (a malformed frame nobody may act on).
std::optional<tMensaje> LeerMensaje(const QString& texto);

// The unescaped value of one field: the text after the first occurrence of the tag, up to the last
// unescaped "<" before the first ">" that follows one; to the end of the text when no ">" closes it.
QString CampoMensaje(const QString& texto, const QString& tag);
