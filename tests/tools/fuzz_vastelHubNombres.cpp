// libFuzzer target for the hub's naming and routing: the name frame as the hub reads it, which names
// it registers, how a name is written into the log, and which names a destination pattern reaches,
// each checked against a plain byte-wise reading of the same rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "Rutas.h"
#include "common/util/Texto1252.h"

namespace {
void Exigir(bool condicion) {
    if (!condicion) std::abort();
}

QString Bytes(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool CoincideSegunBytes(std::string_view nombre, std::string_view destino) {
    if (destino == "*") return true;
    if (destino.starts_with("*.")) return nombre.ends_with(destino.substr(1));
    return !destino.empty() && nombre == destino;
}

bool AdmisibleSegunBytes(std::string_view nombre) {
    if (nombre.empty() || nombre.size() > 255) return false;
    for (const unsigned char c : nombre) {
        if (c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '\\' || c == '*' || c == '?') return false;
    }
    return true;
}

// Reads the log's escapes back; nullopt when the text holds one the log never writes.
std::optional<QString> Desescapar(const QString& escrito) {
    QString texto;
    for (qsizetype i = 0; i < escrito.size(); ++i) {
        if (escrito[i] != u'\\') {
            if (escrito[i].category() == QChar::Other_Control) return std::nullopt;
            texto += escrito[i];
            continue;
        }
        const QStringView resto = QStringView(escrito).sliced(i + 1);
        if (resto.startsWith(u'\\')) {
            texto += u'\\';
            i += 1;
            continue;
        }
        QStringView cifras;
        qsizetype usados = 0;  // characters of the escape after the backslash
        if (resto.startsWith(u'x') && resto.size() >= 3) {
            cifras = resto.sliced(1, 2);
            usados = 3;
        } else if (resto.startsWith(u"u{") && resto.size() >= 7 && resto[6] == u'}') {
            cifras = resto.sliced(2, 4);
            usados = 7;
        } else {
            return std::nullopt;
        }
        bool bien = false;
        const ushort codigo = cifras.toUShort(&bien, 16);
        if (!bien) return std::nullopt;
        texto += QChar(codigo);
        i += usados;
    }
    return texto;
}

void ComprobarRegistro(const QString& texto) {
    const QString escrito = TextoParaRegistro(texto);
    Exigir(!escrito.contains(u'\n') && !escrito.contains(u'\r'));
    const auto leido = Desescapar(escrito);
    Exigir(leido.has_value() && *leido == texto);
}

void ComprobarNombre(std::string_view bytes) {
    const QString nombre = Bytes(bytes);
    Exigir(NombreAdmisible(nombre) == AdmisibleSegunBytes(bytes));
    ComprobarRegistro(De1252(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))));
    // The name frame as a client sends it reads back to the name, and so does the routed frame's origin.
    const auto registro = LeerTrama(ArmarTrama({QString(), QString(), QString(), CMD_NOMBRE, nombre}));
    Exigir(registro && registro->cmd == CMD_NOMBRE);
    if (!bytes.ends_with('\\')) Exigir(registro->data == nombre);
    if (!NombreAdmisible(nombre)) return;
    const auto enrutada =
        LeerTrama(ArmarTrama({QStringLiteral("X"), nombre, QStringLiteral("*"), CMD_MENSAJE, {}}));
    Exigir(enrutada && enrutada->orig == nombre);
    Exigir(CoincideDestino(nombre, nombre) && CoincideDestino(nombre, QStringLiteral("*")));
    const qsizetype punto = nombre.lastIndexOf(u'.');
    if (punto >= 0) Exigir(CoincideDestino(nombre, u'*' + nombre.sliced(punto)));
}
}  // namespace

// The input: a client name, "|", a destination pattern, "|", and a received stream whose first frame
// the hub reads.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    const std::string_view entrada(reinterpret_cast<const char*>(datos), largo);
    const size_t corte1 = entrada.find('|');
    const std::string_view nombre = entrada.substr(0, corte1);
    ComprobarNombre(nombre);
    if (corte1 == std::string_view::npos) return 0;
    const std::string_view resto = entrada.substr(corte1 + 1);
    const size_t corte2 = resto.find('|');
    const std::string_view destino = resto.substr(0, corte2);
    Exigir(CoincideDestino(Bytes(nombre), Bytes(destino)) == CoincideSegunBytes(nombre, destino));
    if (corte2 == std::string_view::npos) return 0;
    // A name frame read off the wire: the hub registers its data only when admissible, and logs it escaped.
    const std::string_view flujo = resto.substr(corte2 + 1);
    const auto mensaje = LeerTrama(QByteArrayView(flujo.data(), static_cast<qsizetype>(flujo.size())));
    if (!mensaje || mensaje->cmd != CMD_NOMBRE) return 0;
    const QByteArray recibido = mensaje->data.toLatin1();
    Exigir(NombreAdmisible(mensaje->data) == AdmisibleSegunBytes(recibido.toStdString()));
    ComprobarRegistro(De1252(recibido));
    return 0;
}
