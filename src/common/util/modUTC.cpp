/*
 * Reads a UTC date-time text, carries its fields through the broken-down record and back, and
 * writes the moment as local time.
 */
#include "common/util/modUTC.h"

#include <QTimeZone>

#include "common/util/Regional.h"

void FechaASystemTime(const QDateTime& fecha, SYSTEMTIME& st) {
    const QDate d = fecha.date();
    const QTime t = fecha.time();
    st.Anio = static_cast<quint16>(d.year());
    st.Mes = static_cast<quint16>(d.month());
    st.Dia = static_cast<quint16>(d.day());
    st.Hora = static_cast<quint16>(t.hour());
    st.Minuto = static_cast<quint16>(t.minute());
    st.Segundo = static_cast<quint16>(t.second());
}

void SystemTimeAFecha(const SYSTEMTIME& st, QDateTime& fecha) {
    fecha = QDateTime(QDate(st.Anio, st.Mes, st.Dia), QTime(st.Hora, st.Minuto, st.Segundo));
}

QString UTCaLocal(const QString& texto) {
    const QDateTime leida = LeerFechaRegional(texto);
    if (!leida.isValid()) return {};
    SYSTEMTIME st;
    FechaASystemTime(leida, st);
    QDateTime utc;
    SystemTimeAFecha(st, utc);
    // Only the zone is replaced, not the clock reading: 12:00 stays 12:00 but now means UTC, and
    // toLocalTime then makes it 13:00 where the offset is +1.
    utc.setTimeZone(QTimeZone::utc());
    // Each date gets its own offset: the offset of today would put winter times an hour off in summer.
    return TextoFechaGeneral(utc.toLocalTime());
}
