/*
 * Splits a settings text into lines and sorts each one into group, key or nothing. Headers are
 * tested first, then comments, then the first "=", so a bracketed line holding "=" is still a
 * group. A key's name comes from the trimmed line, but its value is cut again from the original
 * one.
 */
#include "common/ini/LineaINI.h"

#include "common/util/modGeneral.h"

QString RecortaEspacios(const QString& texto) {
    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    while (inicio < fin && texto.at(inicio) == u' ') ++inicio;
    while (fin > inicio && texto.at(fin - 1) == u' ') --fin;
    return texto.mid(inicio, fin - inicio);
}

namespace {

// Three characters is the shortest header, as in "[a]". "[ ]" passes here too, and the caller
// drops it once its name trims to nothing.
bool EsCabecera(const QString& recortada) {
    return recortada.size() >= 3 && recortada.startsWith(u'[') && recortada.endsWith(u']') &&
           !recortada.endsWith(QStringLiteral("[]"));
}

// The value runs from the first "=" to the first ";" after it; TABs count as spaces there.
QString ValorDeClave(const QString& linea) {
    // For "ruta = C:/x ; disco" the "=" is at 5 and the ";" at 12, so six characters are taken and
    // trimmed to "C:/x".
    const QString limpia = RecortaEspacios(ReemplazaCaracter(linea, 9, 32));
    const qsizetype igual = limpia.indexOf(u'=');
    const qsizetype comentario = limpia.indexOf(u';', igual + 1);
    const qsizetype largo = comentario < 0 ? -1 : comentario - igual - 1;
    return RecortaEspacios(limpia.mid(igual + 1, largo));
}

}  // namespace

LineaINI AnalizaLineaINI(const QString& linea) {
    LineaINI r;
    const QString recortada = RecortaEspacios(linea);
    if (EsCabecera(recortada)) {
        r.nombre = RecortaEspacios(recortada.mid(1, recortada.size() - 2));
        if (!r.nombre.isEmpty()) r.tipo = LineaINI::Tipo::Grupo;
        return r;
    }
    if (recortada.startsWith(u';')) return r;
    const qsizetype igual = recortada.indexOf(u'=');
    if (igual < 0) return r;
    r.tipo = LineaINI::Tipo::Clave;
    r.nombre = RecortaEspacios(recortada.left(igual));
    r.valor = ValorDeClave(linea);
    return r;
}

QStringList PartirLineasINI(const QString& texto) {
    QStringList lineas;
    qsizetype inicio = 0;
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto.at(i);
        if (c != u'\r' && c != u'\n') continue;
        lineas.append(texto.mid(inicio, i - inicio));
        // Skips the LF of a CR LF pair, which would otherwise add an empty line.
        if (c == u'\r' && i + 1 < n && texto.at(i + 1) == u'\n') ++i;
        inicio = i + 1;
    }
    if (inicio < n) lineas.append(texto.mid(inicio));
    return lineas;
}
