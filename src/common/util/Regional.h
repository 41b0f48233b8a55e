#pragma once
// The station's regional settings (number marks, date order), read from the system and replaceable
// in tests so that a "," locale and a "." locale can both be checked on one machine.
#include <QDateTime>
#include <QLocale>
#include <QString>

// The injected locale when a test set one, otherwise QLocale::system().
QLocale LocaleRegional();
void FijarLocaleRegional(const QLocale& locale);
// Back to the system's settings.
void QuitarLocaleRegional();

// Decimal mark of money amounts: the injected locale's decimal mark, otherwise the C library's
// monetary mark (LC_MONETARY from the environment), otherwise the system locale's decimal mark.
QString SeparadorDecimalMonetario();

// The general date-time text: the short date (always with a four-digit year) and the long time
// without the zone name; the time is left out when it is exactly midnight.
QString TextoFechaGeneral(const QDateTime& fecha);
// Reads a date-time typed by the regional rules (the general text, the short date with or without
// a time) or written by the database ("yyyy-mm-dd hh:mm:ss", "yyyy-mm-dd"); invalid when none fits.
QDateTime LeerFechaRegional(const QString& texto);
