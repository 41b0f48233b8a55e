#pragma once
// How the session code reads numbers out of texts it does not control: hub data, captions, the
// race-mode text and duration settings.
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <optional>

// The first letter of a race-mode text in upper case ("T" timed, "V" by laps), none when empty.
QChar LetraModo(const QString& modo);

// The whole number at the front of the text (blanks first, then an optional sign and digits), 0
// when there is none, as the suite's texts have always been read: "12.3" gives 12, "T" gives 0.
qint64 NumeroDelante(const QString& texto);

// The text as a whole number of seconds (blanks around it allowed); nothing for anything else,
// negative numbers too (a missing setting reads -1).
std::optional<qint32> SegundosDe(const QString& texto);

// A millisecond tick kept as decimal text (a timer's Tag); 0 when the text holds none.
std::uint32_t TickDe(const QString& texto);

// Rounded to the nearest whole number, halves to the even one (2.5 gives 2, 3.5 gives 4), held
// within the 32-bit range.
qint32 RedondeoPar(double valor);
