/*
 * Gathers general helpers for SQL text, the program folder and version, number formats, paths,
 * documents and the computer name. The one piece of state kept here is the folder set by
 * FijarCarpetaPrograma, which CarpetaPrograma looks at first. Number marks come from
 * LocaleRegional, so a locale fixed there changes FormatoNumero too.
 */
#include "common/util/modGeneral.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "common/util/CodigoPagina.h"
#include "common/util/Regional.h"

// Two steps are needed: the outer macro expands its argument before # turns it into text. With
// one, the result would be the macro's name instead of its value.
#define VASTEL_TEXTO_(x) #x
#define VASTEL_TEXTO(x) VASTEL_TEXTO_(x)

namespace {
QString& carpetaFijada() {
    static QString c;
    return c;
}

// Read as decimal text so a component written "0208" is 208, not an octal literal.
QString numeroVersion(const char* texto) {
    return QString::number(QByteArray(texto).toInt());
}

QString agrupar(const QString& digitos, const QString& separador) {
    QString r;
    for (qsizetype i = 0; i < digitos.size(); ++i) {
        // For 1234567 separators go in before indexes 1 and 4, where 6 and 3 digits remain:
        // 1.234.567 with a point.
        if (i > 0 && (digitos.size() - i) % 3 == 0) r += separador;
        r += digitos[i];
    }
    return r;
}

// "C:" alone is a Windows drive, not a scheme.
bool esDireccion(const QString& documento) {
    const QUrl url(documento);
    return url.isValid() && url.scheme().size() > 1;
}
}  // namespace

QString DobleComilla(const QString& texto) {
    QString r;
    r.reserve(texto.size() + 8);
    for (const QChar c : texto) {
        r += c;
        // Doubled for SQL literals in which the backslash escapes: O'Neil becomes O''Neil.
        if (c == u'\'' || c == u'\\') r += c;
    }
    return r;
}

QString CarpetaPrograma() {
    // The fixed folder wins over the environment variable, and that over the executable's folder.
    // Fixing an empty text brings the other two back.
    if (!carpetaFijada().isEmpty()) return carpetaFijada();
    if (const QByteArray e = qgetenv("VASTEL_CARPETA"); !e.isEmpty()) return QString::fromLocal8Bit(e);
    return QCoreApplication::applicationDirPath();
}

void FijarCarpetaPrograma(const QString& carpeta) {
    carpetaFijada() = carpeta;
}

QString VersionApp() {
    return numeroVersion(VASTEL_TEXTO(VASTEL_VERSION_MAJOR)) + u'.' +
           numeroVersion(VASTEL_TEXTO(VASTEL_VERSION_MINOR)) + u'.' +
           numeroVersion(VASTEL_TEXTO(VASTEL_VERSION_PATCH));
}

QString FormatoNumero(double valor, qint16 decimales) {
    const QLocale l = LocaleRegional();
    // Digits from the C conversion, marks from the locale: Qt's own grouping skips the first group
    // in some locales, where the regional settings group every thousand.
    const QString cifras = QString::number(std::fabs(valor), 'f', std::max<int>(0, decimales));
    const qsizetype punto = cifras.indexOf(u'.');
    QString r = agrupar(punto < 0 ? cifras : cifras.left(punto), l.groupSeparator());
    if (punto >= 0) r += l.decimalPoint() + cifras.mid(punto + 1);
    // Tested on the rounded digits, so -0.004 with two decimals shows as zero without a minus
    // sign.
    const bool cero =
        std::all_of(cifras.begin(), cifras.end(), [](QChar c) { return c == u'0' || c == u'.'; });
    return valor < 0 && !cero ? l.negativeSign() + r : r;
}

QString NormalizarRuta(const QString& ruta, bool barraFinal, const QString& separador) {
    QString r = ruta;
    r.replace(u'/', separador).replace(u'\\', separador);
    // One closing separator is removed before one is added, so a path with it and a path without
    // it end alike.
    if (!r.isEmpty() && r.right(1) == separador) r.chop(1);
    if (barraFinal) r += separador;
    return r;
}

QString FechaSQL(const QDateTime& fecha, bool blnHora, bool blnSinFecha, bool blnComillas) {
    QString patron = blnSinFecha ? QString() : QStringLiteral("yyyy-MM-dd");
    if (blnHora) patron += QStringLiteral(" HH:mm:ss");
    // Without the date the pattern starts with a space, which trimmed() removes. An invalid date
    // gives empty text, or two bare quotes with blnComillas.
    const QString texto = fecha.toString(patron.trimmed()).trimmed();
    return blnComillas ? u'\'' + texto + u'\'' : texto;
}

qint16 AbrirDocumento(QObject* /*ventana*/, const QString& documento, qint32 /*modo*/) {
    QUrl url;
    if (esDireccion(documento)) {
        url = QUrl(documento);
    } else {
        const QFileInfo archivo(QDir::current(), documento);
        // An empty name would resolve to the current folder, which exists, so it is ruled out
        // first.
        if (documento.isEmpty() || !archivo.exists()) return kAbrirDocumentoNoEncontrado;
        url = QUrl::fromLocalFile(archivo.absoluteFilePath());
    }
    // Success means the desktop accepted the request, not that the document is already showing.
    return QDesktopServices::openUrl(url) ? kAbrirDocumentoHecho : kAbrirDocumentoSinPrograma;
}

bool ExisteCarpeta(const QString& ruta) {
    return !ruta.isEmpty() && QFileInfo(ruta).isDir();
}

bool ExisteArchivo(const QString& archivo) {
    if (archivo.isEmpty()) return false;
    const QFileInfo f(archivo);
    // Folders and hidden files count as absent.
    return f.isFile() && !f.isHidden();
}

QString NombreOrdenador() {
    QString nombre = qEnvironmentVariable("VASTEL_ORDENADOR");
    if (nombre.isEmpty()) nombre = QSysInfo::machineHostName();
    // The system hands the name over in a buffer of 32 characters, its terminator included.
    return nombre.left(31);
}

QString ReemplazaCaracter(const QString& texto, qint16 codigo, qint16 reemplazo) {
    // CaracterDeCodigo keeps only the low 8 bits, so 321 would turn into 65, "A"; such codes leave
    // the text as it is.
    if (reemplazo < 0 || reemplazo > 255) return texto;
    const QChar nuevo = CaracterDeCodigo(reemplazo);
    QString r = texto;
    for (QChar& c : r)
        if (CodigoCaracter(c) == codigo) c = nuevo;
    return r;
}
