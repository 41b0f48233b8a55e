#include "startup/DefectoColumna.h"

#include <QRegularExpression>

#include "common/db/TextoSQL.h"

// The body of a quoted SQL literal, as the server shows a text default: 'it''s' is it's.
QString CuerpoLiteral(const QString& literal) {
    // The escapes of the server's literals; any other escaped character is itself.
    static const QString letras = u"0nrtbZ"_qs;
    static const QString valores = QString(QChar(0)) + u"\n\r\t\b"_qs + QChar(26);
    const QString dentro = literal.mid(1, literal.size() - 2);
    QString r;
    for (qsizetype i = 0; i < dentro.size(); ++i) {
        const QChar c = dentro[i];
        if ((c != u'\'' && c != u'\\') || i + 1 == dentro.size()) {
            r += c;
            continue;
        }
        const QChar s = dentro[++i];
        const qsizetype escape = c == u'\\' ? letras.indexOf(s) : -1;
        r += escape >= 0 ? valores[escape] : s;
    }
    return r;
}

// The server reports a default as an expression: the text NULL for none, a quoted literal for a
// text, a bare number, or a function such as current_timestamp(). Texts and numbers go back as
// escaped literals; a function without arguments only makes sense unquoted.
QString TextoDefecto(const QVariant& defecto, bool nulable) {
    const QString d = defecto.toString();
    if (!defecto.isValid() || d == u"NULL") return nulable ? u" DEFAULT NULL"_qs : QString();
    static const QRegularExpression funcion(u"^[A-Za-z_][A-Za-z0-9_]*\\(\\d*\\)$"_qs);
    if (funcion.match(d).hasMatch()) return u" DEFAULT "_qs + d;
    const bool citado = d.size() >= 2 && d.startsWith(u'\'') && d.endsWith(u'\'');
    return u" DEFAULT "_qs + TextoSQL(citado ? CuerpoLiteral(d) : d);
}
