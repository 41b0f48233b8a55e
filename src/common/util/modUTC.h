#pragma once
// Date-times split into the platform's broken-down record, and server UTC times made local.
#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The broken-down time, fields in the platform's order.
struct SYSTEMTIME {
    quint16 Anio = 0;
    quint16 Mes = 0;
    quint16 DiaSemana = 0;  // 0 = Sunday
    quint16 Dia = 0;
    quint16 Hora = 0;
    quint16 Minuto = 0;
    quint16 Segundo = 0;
    quint16 Milisegundos = 0;
};

// Year, month, day, hour, minute and second from the date-time; the day of the week and the
// milliseconds stay as the caller gave them.
void FechaASystemTime(const QDateTime& fecha, SYSTEMTIME& st);
// The date and time of the record (local time), milliseconds ignored; invalid for an impossible date.
void SystemTimeAFecha(const SYSTEMTIME& st, QDateTime& fecha);

// A UTC date-time text (regional or database form) as the general local date-time text, with the
// time-zone offset in force on that date; "" when the text is not a date.
QString UTCaLocal(const QString& texto);
