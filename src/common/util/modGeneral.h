#pragma once
// General module procedures shared by every window.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtGlobal>

// Every single quote doubled, and every backslash too: MySQL's default mode reads a backslash as
// an escape, so a text ending in "\" would otherwise break out of its literal.
QString DobleComilla(const QString& texto);

// The program folder (VASTEL.INI, audio/): the executable's folder unless a test or the run script
// set another one.
QString CarpetaPrograma();
void FijarCarpetaPrograma(const QString& carpeta);

// "major.minor.revision" of the build, each number without leading zeros.
QString VersionApp();

// The value with the pattern "#,###,###,##0" plus a decimal mark and `decimales` zeros when above
// 0: thousands grouped, marks of the regional settings, halves rounded away from zero.
QString FormatoNumero(double valor, qint16 decimales);

// Both kinds of slash turned into `separador`, one trailing separator dropped, and one appended
// when `barraFinal`.
QString NormalizarRuta(const QString& ruta, bool barraFinal, const QString& separador);

// "yyyy-mm-dd" (left out when `blnSinFecha`), then " hh:mm:ss" when `blnHora`, trimmed and put
// between single quotes when `blnComillas`. The marks are fixed, whatever the regional settings,
// because the text is read by the database.
QString FechaSQL(const QDateTime& fecha, bool blnHora, bool blnSinFecha, bool blnComillas);

// Result codes of AbrirDocumento, as the desktop shell gave them: above 32 is success.
inline constexpr qint16 kAbrirDocumentoHecho = 33;
inline constexpr qint16 kAbrirDocumentoNoEncontrado = 2;
inline constexpr qint16 kAbrirDocumentoSinPrograma = 31;
// Hands a web address (anything with a scheme) or a file (relative to the current folder) to the
// desktop's default program. The window and the show mode are kept for the callers' sake: the
// desktop places the program itself.
qint16 AbrirDocumento(QObject* ventana, const QString& documento, qint32 modo);

// A folder of that name exists ("" is never looked up).
bool ExisteCarpeta(const QString& ruta);
// An ordinary, not hidden file of that name exists, relative names from the current folder ("" is
// never looked up).
bool ExisteArchivo(const QString& archivo);

// The computer's name as the suite knows it, at most 31 characters: the host name, or the
// environment variable VASTEL_ORDENADOR when set, so several stations can run on one machine.
QString NombreOrdenador();

// Every character whose code-page code is `codigo` replaced by the character of `reemplazo`
// (codes 0 to 255; any other replacement leaves the text as it is).
QString ReemplazaCaracter(const QString& texto, qint16 codigo, qint16 reemplazo);
