/*
 * Turns C++ values and names into pieces of SQL text ready to be joined into a statement.
 * LiteralSQL picks the form by the type stored in the QVariant and leaves reals, date-times and
 * unlisted types to numeroReal, fechaHora and TextoSQL. No state is kept between calls.
 */
#include "common/db/TextoSQL.h"

#include <QDateTime>
#include <cmath>

#include "common/util/modGeneral.h"

QString TextoSQL(const QString& texto) {
    return u'\'' + DobleComilla(texto) + u'\'';
}

QString IdentificadorSQL(const QString& nombre) {
    QString r = nombre;
    // A name a`b comes out as `a``b`, so its own backquote does not end the identifier.
    r.replace(u'`', u"``"_qs);
    return u'`' + r + u'`';
}

namespace {
QString numeroReal(double d) {
    // MySQL has no literal for these; NULL is the nearest honest value.
    if (!std::isfinite(d)) return u"NULL"_qs;
    // Seventeen significant digits let a double be read back unchanged: 0.1 is written as
    // 0.10000000000000001.
    return QString::number(d, 'g', 17);
}

QString fechaHora(const QDateTime& f) {
    if (!f.isValid()) return u"'0000-00-00 00:00:00'"_qs;
    const QString formato = f.time().msec() ? u"yyyy-MM-dd HH:mm:ss.zzz"_qs : u"yyyy-MM-dd HH:mm:ss"_qs;
    return u'\'' + f.toString(formato) + u'\'';
}
}  // namespace

QString LiteralSQL(const QVariant& valor) {
    // In Qt 6 a variant holding an invalid date is not itself null, so it passes this test and
    // reaches the zero-date text below.
    if (!valor.isValid() || valor.isNull()) return u"NULL"_qs;
    switch (valor.metaType().id()) {
        case QMetaType::Bool:
            return valor.toBool() ? u"1"_qs : u"0"_qs;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::Long:
        case QMetaType::LongLong:
            return QString::number(valor.toLongLong());
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::UChar:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            return QString::number(valor.toULongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return numeroReal(valor.toDouble());
        case QMetaType::QDateTime:
            return fechaHora(valor.toDateTime());
        case QMetaType::QDate:
            return valor.toDate().isValid() ? u'\'' + valor.toDate().toString(u"yyyy-MM-dd"_qs) + u'\''
                                            : u"'0000-00-00'"_qs;
        case QMetaType::QTime:
            return u'\'' + valor.toTime().toString(u"HH:mm:ss"_qs) + u'\'';
        case QMetaType::QByteArray:
            // Bytes 01 AB become X'01ab'; an empty array is written as '' instead.
            return valor.toByteArray().isEmpty()
                       ? u"''"_qs
                       : u"X'"_qs + QString::fromLatin1(valor.toByteArray().toHex()) + u'\'';
        default:
            return TextoSQL(valor.toString());
    }
}
