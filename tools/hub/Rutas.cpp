#include "Rutas.h"

bool CoincideDestino(const QString& nombre, const QString& destino) {
    if (destino == QStringLiteral("*")) return true;
    if (destino.startsWith(QStringLiteral("*."))) return nombre.endsWith(QStringView(destino).sliced(1));
    return !destino.isEmpty() && nombre == destino;
}

bool TextoDeCabecera(const QString& texto) {
    return !texto.contains(u'<') && !texto.contains(u'>') && !texto.contains(u'\\');
}

bool NombreAdmisible(const QString& nombre) {
    return !nombre.isEmpty() && nombre.size() <= 255 && TextoDeCabecera(nombre);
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
