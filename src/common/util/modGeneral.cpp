#include "common/util/modGeneral.h"

#include <QCoreApplication>

namespace {
QString& carpetaFijada() {
    static QString c;
    return c;
}
}  // namespace

QString DobleComilla(const QString& texto) {
    QString r;
    r.reserve(texto.size() + 8);
    for (const QChar c : texto) {
        r += c;
        if (c == u'\'' || c == u'\\') r += c;
    }
    return r;
}

QString CarpetaPrograma() {
    if (!carpetaFijada().isEmpty()) return carpetaFijada();
    if (const QByteArray e = qgetenv("VASTEL_CARPETA"); !e.isEmpty()) return QString::fromLocal8Bit(e);
    return QCoreApplication::applicationDirPath();
}

void FijarCarpetaPrograma(const QString& carpeta) { carpetaFijada() = carpeta; }
