#pragma once
// Seconds split into a clock record, and the clock texts of the session, light and kart clocks.
#include <QString>
#include <QtGlobal>

struct tTiempo {
    qint32 Horas = 0;
    qint32 Minutos = 0;       // within the hour
    qint32 Segundos = 0;      // within the minute
    qint32 Milisegundos = 0;  // fraction of the second
};

// Whole seconds truncated toward zero; the fraction rounded to milliseconds, halves to even
// (0.9995 s or more gives 1000).
tTiempo SegundosATiempo(double segundos);

// With `conSegundos`: [h:]m:ss[.d] (the leading number right-aligned in two places when `alinear`,
// `decimales` 0 to 3 of the milliseconds, cut, not rounded). Without: [h "h "]m "m". The leading
// field is the hours with `conHoras`, otherwise the minutes within the hour.
QString FormatoTiempo(const tTiempo& t, bool conHoras, bool alinear, qint16 decimales, bool conSegundos);
