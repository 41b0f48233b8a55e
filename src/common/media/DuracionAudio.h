#pragma once
// Lengths of the sound files the console plays, read from the files themselves: the players learn
// them late or not at all (a short MP3 ends before its length is reported), and every wait on a
// sound needs a bound.
#include <QByteArrayView>
#include <QString>
#include <optional>

class QIODevice;

// Milliseconds of a RIFF/WAVE file, or nothing when it is not one or its chunks claim more bytes
// than it holds (a data chunk counts only the bytes that are there).
std::optional<qint64> DuracionWavMs(const QString& ruta);
// The same read from a device open for reading, from its current position.
std::optional<qint64> DuracionWavMs(QIODevice& dispositivo);

// Milliseconds of MPEG audio (layers I to III, MPEG 1, 2 and 2.5), counted frame by frame after an
// ID3v2 tag; 0 when no frame is found.
qint64 DuracionMpegMs(QByteArrayView datos);

// The file's length as a wave file or as MPEG audio; 0 when it is neither, cannot be read or is far
// larger than any sound of ours.
qint64 DuracionAudioMs(const QString& ruta);
