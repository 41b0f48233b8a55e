#pragma once
// Speech: a short text spoken through the speech service, whose address is the database setting
// "speak_url" (read at each use; with none, nothing is asked for).
#include <QString>
#include <functional>

// The database setting that holds the speech service's base address.
inline constexpr char kAjusteUrlHabla[] = "speak_url";

// HablarTexto serving the event queue while it waits.
bool Hablar(const QString& strTexto, const QString& strIdioma);

// Speaks the text and returns true only when playback ran to its end. A text over 100 characters
// (after each line break became one blank) is not asked for. The download is bounded to about
// 10 s. While a text is being spoken, a further request returns false at once and leaves the
// first one alone. Without ceder, clicks and keys wait until the text has been spoken.
bool HablarTexto(const QString& strTexto, const QString& strIdioma, bool ceder);

// Announcements at the gate and of the hub: every one is made, whole, in the order asked, one at a
// time, while the caller goes on at once. A wave file of the program folder (a path relative to it)
// is played when it is one; otherwise the text is spoken. An exact repeat of one still waiting is
// dropped; past kMaximoAnunciosEnEspera waiting the newest is dropped, and one that waited over
// kEdadMaximaAnuncioMs is no longer news and is dropped when its turn comes.
inline constexpr int kMaximoAnunciosEnEspera = 8;
inline constexpr int kEdadMaximaAnuncioMs = 30000;
// False when the announcement was dropped.
bool Anunciar(const QString& archivoWav, const QString& strTexto, const QString& strIdioma);
// Serves the event queue until every announcement asked has been made, for at most limiteMs; true
// when none is left.
bool EsperarAnuncios(int limiteMs);
// The wave file (or else the text) of the announcement being made; "" while none is.
QString AnuncioEnCurso();
// What makes an announcement (for checks without loudspeakers); unset, the real players. Also the
// bounds, so that the age can be checked without long waits; edadMs 0 restores the defaults.
using ReproductorAnuncio = std::function<void(const QString& archivoWav, const QString& texto, const QString& idioma)>;
void FijarReproductorAnuncios(ReproductorAnuncio reproductor, int maximo = kMaximoAnunciosEnEspera,
                              int edadMs = kEdadMaximaAnuncioMs);
