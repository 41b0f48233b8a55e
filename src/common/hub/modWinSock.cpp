/*
 * Builds and reads hub frames as plain text. A sender escapes the payload first and then joins the
 * fields, since the join escapes nothing. The reader looks up each field by its tag from the start
 * of the text and unescapes what it finds.
 */
#include "common/hub/modWinSock.h"

QString EscapaDatos(const QString& datos) {
    QString escapados = datos;
    escapados.replace(QStringLiteral("<"), QStringLiteral("\\<"));
    escapados.replace(QStringLiteral(">"), QStringLiteral("\\>"));
    return escapados;
}

QString ArmarMensaje(const tMensaje& mensaje) {
    return TAG_NAME + mensaje.name + TAG_ORIG + mensaje.orig + TAG_DEST + mensaje.dest + TAG_CMD +
           QString::number(mensaje.cmd) + TAG_DATA + mensaje.data + FIN_MENSAJE;
}

bool HayFinMensaje(const QString& texto) {
    return texto.contains(FIN_MENSAJE);
}

QString RestoMensaje(const QString& texto) {
    const qsizetype fin = texto.indexOf(FIN_MENSAJE);
    if (fin < 0) return QString();
    return texto.mid(fin + FIN_MENSAJE.size());
}

QString CampoMensaje(const QString& texto, const QString& tag) {
    const qsizetype posicion = texto.indexOf(tag);
    if (posicion < 0) return QString();
    const qsizetype inicio = posicion + tag.size();
    // candidato is the latest unescaped "<"; the first ">" after one fixes the end there. In
    // "<data>a\<b<.>" the value starts at 6, the escaped "<" at 8 is passed over, and the one at
    // 10 closes it, so "a\<b" is cut and returned as "a<b".
    qsizetype candidato = -1;
    qsizetype cierre = -1;
    for (qsizetype i = inicio; i < texto.size() && cierre < 0; ++i) {
        const QChar c = texto.at(i);
        if (c == u'<' && (i == 0 || texto.at(i - 1) != u'\\')) {
            candidato = i;
        } else if (c == u'>' && candidato >= 0) {
            cierre = candidato;
        }
    }
    QString valor = cierre < 0 ? texto.mid(inicio) : texto.mid(inicio, cierre - inicio);
    if (!valor.contains(u'\\')) return valor;  // the common case: nothing to unescape
    valor.replace(QStringLiteral("\\<"), QStringLiteral("<"));
    valor.replace(QStringLiteral("\\>"), QStringLiteral(">"));
    return valor;
}

std::optional<tMensaje> LeerMensaje(const QString& texto) {
    tMensaje mensaje;
    mensaje.name = CampoMensaje(texto, TAG_NAME);
    mensaje.orig = CampoMensaje(texto, TAG_ORIG);
    mensaje.dest = CampoMensaje(texto, TAG_DEST);
    bool esNumero = false;
    mensaje.cmd = CampoMensaje(texto, TAG_CMD).trimmed().toInt(&esNumero, 10);
    if (!esNumero) return std::nullopt;
    // Read last, so a frame without a valid code is dropped before its payload is unescaped.
    mensaje.data = CampoMensaje(texto, TAG_DATA);
    return mensaje;
}
