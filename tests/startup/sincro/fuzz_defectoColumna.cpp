// libFuzzer target for the reading of a master column's default: whatever the master reports, the
// clause is nothing, DEFAULT NULL, a call without arguments, or one well-formed text literal that
// reads back as the value meant, so no text of the master ever becomes SQL of its own.
#include <QRegularExpression>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/db/TextoSQL.h"
#include "startup/DefectoColumna.h"

namespace {
void Exigir(bool condicion) {
    if (!condicion) std::abort();
}

// The literal ends at its last character and nowhere before: every quote inside is doubled and
// every backslash escapes the character after it.
bool LiteralCompleto(const QString& literal) {
    if (literal.size() < 2 || !literal.startsWith(u'\'')) return false;
    for (qsizetype i = 1; i < literal.size(); ++i) {
        const QChar c = literal[i];
        if (c == u'\\') {
            ++i;
        } else if (c == u'\'') {
            if (i + 1 == literal.size()) return true;
            if (literal[i + 1] != u'\'') return false;
            ++i;
        }
    }
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    if (largo == 0) return 0;
    const bool nulable = datos[0] & 1;
    const bool nulo = datos[0] & 2;
    const QString texto =
        QString::fromUtf8(reinterpret_cast<const char*>(datos) + 1, static_cast<qsizetype>(largo) - 1);
    const QString clausula = TextoDefecto(nulo ? QVariant() : QVariant(texto), nulable);

    static const QString kDefault = QStringLiteral(" DEFAULT ");
    static const QRegularExpression funcion(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\(\\d*\\)$"));
    if (nulo || texto == u"NULL") {
        Exigir(clausula == (nulable ? QStringLiteral(" DEFAULT NULL") : QString()));
        return 0;
    }
    Exigir(clausula.startsWith(kDefault));
    const QString valor = clausula.mid(kDefault.size());
    if (funcion.match(valor).hasMatch()) {
        Exigir(valor == texto);
        return 0;
    }
    Exigir(LiteralCompleto(valor));
    // A quoted default is the server's literal of the value; anything else is the value itself.
    const bool citado = texto.size() >= 2 && texto.startsWith(u'\'') && texto.endsWith(u'\'');
    Exigir(CuerpoLiteral(valor) == (citado ? CuerpoLiteral(texto) : texto));
    Exigir(valor == TextoSQL(CuerpoLiteral(valor)));
    return 0;
}
