/*
 * Decides which client names a destination reaches, which texts may stand in a header and how
 * received text looks in the log, and converts frames between bytes and tMensaje. The functions
 * keep no state; one header check serves both name registration and frame reading.
 */
#include "Rutas.h"

#include <algorithm>

bool CoincideDestino(const QString& nombre, const QString& destino) {
    if (destino == QStringLiteral("*")) return true;
    // Slicing off only the star keeps the dot: "*.box" tests for ".box", so "a.box" matches and
    // "box" does not.
    if (destino.startsWith(QStringLiteral("*."))) return nombre.endsWith(QStringView(destino).sliced(1));
    return !destino.isEmpty() && nombre == destino;
}

bool TextoDeCabecera(const QString& texto) {
    return !texto.contains(u'<') && !texto.contains(u'>') && !texto.contains(u'\\');
}

namespace {
bool EsControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

// Names are held as bytes (one Latin-1 character each): the control bytes of the suite's code page.
bool EsByteDeControl(QChar c) {
    // 0x80 to 0x9F pass here though EsControl counts them: 0x80 may stand in a name and is logged
    // as \x80.
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

bool EsComodin(QChar c) {
    return c == u'*' || c == u'?';
}
}  // namespace

bool NombreAdmisible(const QString& nombre) {
    return !nombre.isEmpty() && nombre.size() <= 255 && TextoDeCabecera(nombre) &&
           std::none_of(nombre.begin(), nombre.end(), EsByteDeControl) &&
           std::none_of(nombre.begin(), nombre.end(), EsComodin);
}

QString TextoParaRegistro(const QString& texto) {
    QString escrito;
    escrito.reserve(texto.size());
    for (const QChar c : texto) {
        // Doubling keeps a received backslash apart from an escape: a line feed becomes \x0a, the
        // four typed characters \x0a become \\x0a.
        if (c == u'\\')
            escrito += QStringLiteral("\\\\");
        else if (!EsControl(c))
            escrito += c;
        else if (c.unicode() <= 0xFF)
            escrito += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            escrito += QStringLiteral("\\u{%1}").arg(c.unicode(), 4, 16, QChar(u'0'));
    }
    return escrito;
}

std::optional<tMensaje> LeerTrama(QByteArrayView trama) {
    auto mensaje = LeerMensaje(QString::fromLatin1(trama.data(), trama.size()));
    if (!mensaje || !TextoDeCabecera(mensaje->name) || !TextoDeCabecera(mensaje->dest)) return std::nullopt;
    return mensaje;
}

QByteArray ArmarTrama(const tMensaje& mensaje) {
    tMensaje escapado = mensaje;
    escapado.data = EscapaDatos(mensaje.data);
    return ArmarMensaje(escapado).toLatin1();
}
