#include "console/principal/tandas_pase.h"

#include <limits>

namespace {

// The first position at or after `desde` whose character passes the test, or the text's end.
// Positions asked for never go back, so each character is looked at once over a whole text.
template <typename Prueba>
class Busqueda {
public:
    Busqueda(QStringView texto, Prueba prueba) : texto_(texto), prueba_(prueba) {}

    qsizetype Desde(qsizetype desde) {
        // Everything from the last start up to the last answer failed the test.
        if (desde <= hallado_) return hallado_;
        hallado_ = desde;
        while (hallado_ < texto_.size() && !prueba_(texto_[hallado_])) ++hallado_;
        return hallado_;
    }

private:
    QStringView texto_;
    Prueba prueba_;
    qsizetype hallado_ = -1;
};

template <typename Prueba>
Busqueda(QStringView, Prueba) -> Busqueda<Prueba>;

bool EsDigito(QChar c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

QList<qint64> NumerosDelPase(QStringView texto) {
    constexpr qint64 kTope = std::numeric_limits<qint32>::max();
    // More digits than this after the leading zeros are above the cap whatever they are.
    constexpr qsizetype kCifrasTope = 10;
    Busqueda noBlanco(texto, [](QChar c) { return !c.isSpace(); });
    Busqueda noCero(texto, [](QChar c) { return c != u'0'; });
    Busqueda noDigito(texto, [](QChar c) { return !EsDigito(c); });
    Busqueda punto(texto, [](QChar c) { return c == u'.'; });

    QList<qint64> numeros;
    qsizetype pos = 0;
    for (;;) {
        qsizetype i = noBlanco.Desde(pos);
        bool negativo = false;
        if (i < texto.size() && (texto[i] == u'-' || texto[i] == u'+')) negativo = texto[i++] == u'-';
        const qsizetype fin = noDigito.Desde(i);
        const qsizetype cifras = std::min(noCero.Desde(i), fin);
        qint64 n = 0;
        if (fin - cifras > kCifrasTope) {
            n = kTope;
        } else {
            for (qsizetype k = cifras; k < fin; ++k) n = std::min(kTope, n * 10 + (texto[k].unicode() - u'0'));
        }
        numeros.append(negativo ? -n : n);

        const qsizetype p = punto.Desde(pos);
        if (p < texto.size()) pos = p + 1;
        if (texto.size() - pos < 3) return numeros;
        pos += 2;
    }
}
