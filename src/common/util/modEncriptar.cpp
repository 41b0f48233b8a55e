#include "common/util/modEncriptar.h"

#include "common/util/CodigoPagina.h"
#include "common/util/EsperaEventos.h"

namespace {
// Long texts let timers and socket events run in the middle. The text is worked out whole all the
// same: it changes nothing outside, whether or not the program ends meanwhile.
void cederTurno() {
    ServirEventos();
}
}  // namespace

QString Encriptar(const QString& texto, bool blnSentido) {
    if (texto.isEmpty()) return texto;
    QString hex;
    hex.reserve(texto.size() * 2);
    for (const QChar c : texto) {
        hex += QString::number(CodigoCaracter(c), 16).toUpper().rightJustified(2, u'0');
        cederTurno();
    }
    hex = blnSentido ? hex.right(1) + hex.chopped(1) : hex.mid(1) + hex.left(1);
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        const int codigo = QStringView(hex).mid(i, 2).toInt(nullptr, 16);
        if (codigo != 0) r += CaracterDeCodigo(codigo);
        cederTurno();
    }
    return r;
}
