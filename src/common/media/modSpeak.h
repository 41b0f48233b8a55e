#pragma once
// Speech: a short text spoken through the speech service, whose address is the database setting
// "speak_url" (read at each use; with none, nothing is asked for).
#include <QString>

// The database setting that holds the speech service's base address.
inline constexpr char kAjusteUrlHabla[] = "speak_url";

// HablarTexto serving the event queue while it waits.
bool Hablar(const QString& strTexto, const QString& strIdioma);

// Speaks the text and returns true only when playback ran to its end. A text over 100 characters
// (after each line break became one blank) is not asked for. The download is bounded to about
// 10 s. While a text is being spoken, a further request returns false at once and leaves the
// first one alone. Without ceder, clicks and keys wait until the text has been spoken.
bool HablarTexto(const QString& strTexto, const QString& strIdioma, bool ceder);
