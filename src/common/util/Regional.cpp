/*
 * Supplies one locale, fixed by FijarLocaleRegional or else the system's, and writes and reads
 * dates by it. TextoFechaGeneral and LeerFechaRegional share fechaCorta and sinZona, so text
 * written by the first fits a pattern the second tries. Reading goes from regional patterns to
 * fixed ones, and the first valid result wins.
 */
#include "common/util/Regional.h"

#include <QRegularExpression>
#include <QStringList>
#include <clocale>
#include <optional>

namespace {
std::optional<QLocale>& localeFijado() {
    static std::optional<QLocale> l;
    return l;
}

QString separadorMonetarioDelSistema() {
    // Read once: setlocale changes process state, and the environment does not change under us.
    static const QString s = [] {
        std::setlocale(LC_MONETARY, "");
        const std::lconv* c = std::localeconv();
        // Copied into a QString at once, because later C library calls may overwrite the lconv
        // data.
        return c && c->mon_decimal_point ? QString::fromLocal8Bit(c->mon_decimal_point) : QString();
    }();
    return s;
}

// Two-digit years would read back a century off.
QString fechaCorta(const QLocale& l) {
    QString f = l.dateFormat(QLocale::ShortFormat);
    // d/M/yy becomes d/M/yyyy; without the test, a four-digit pattern would grow to eight y's.
    if (!f.contains(u"yyyy")) f.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return f;
}

// The zone name ("t", sometimes in brackets) has no place in a stored or logged time.
QString sinZona(QString formato) {
    // Both "HH:mm:ss t" and "HH:mm:ss (t)" come out as "HH:mm:ss".
    static const QRegularExpression zona(QStringLiteral("\\s*\\(?\\bt+\\b\\)?"));
    return formato.remove(zona).trimmed();
}
}  // namespace

QLocale LocaleRegional() {
    return localeFijado().value_or(QLocale::system());
}

void FijarLocaleRegional(const QLocale& locale) {
    localeFijado() = locale;
}

void QuitarLocaleRegional() {
    localeFijado().reset();
}

QString SeparadorDecimalMonetario() {
    if (localeFijado()) return localeFijado()->decimalPoint();
    const QString s = separadorMonetarioDelSistema();
    // The "C" locale leaves the monetary mark empty.
    return s.isEmpty() ? QLocale::system().decimalPoint() : s;
}

QString TextoFechaGeneral(const QDateTime& fecha) {
    if (!fecha.isValid()) return {};
    const QLocale l = LocaleRegional();
    QString texto = l.toString(fecha.date(), fechaCorta(l));
    if (fecha.time() != QTime(0, 0)) texto += u' ' + l.toString(fecha.time(), sinZona(l.timeFormat()));
    return texto;
}

QDateTime LeerFechaRegional(const QString& texto) {
    const QString t = texto.trimmed();
    const QLocale l = LocaleRegional();
    const QString fecha = fechaCorta(l);
    // The long time goes first; a text typed without seconds can still match the short one.
    const QStringList horas = {sinZona(l.timeFormat()), sinZona(l.timeFormat(QLocale::ShortFormat))};
    for (const QString& h : horas) {
        if (const QDateTime d = l.toDateTime(t, fecha + u' ' + h); d.isValid()) return d;
    }
    // A date alone means the start of that day, which is how TextoFechaGeneral writes midnight.
    if (const QDate d = l.toDate(t, fecha); d.isValid()) return d.startOfDay();
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss"}) {
        if (const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(f)); d.isValid()) return d;
    }
    if (const QDate d = QDate::fromString(t, u"yyyy-MM-dd"); d.isValid()) return d.startOfDay();
    return {};
}
