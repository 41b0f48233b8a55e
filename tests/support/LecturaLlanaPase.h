#pragma once
// The kart list of a PASE read the plain way, as the rule says it step by step: read the number,
// cut after the first ".", drop two characters, read again. Quadratic on long texts; the fuzz
// target checks the one-pass reading against it and the benchmark measures the difference.
#include <QList>
#include <QString>

#include "console/principal/tandas_lectura.h"

inline QList<qint64> LecturaLlanaPase(QString resto) {
    QList<qint64> numeros;
    for (;;) {
        numeros.append(NumeroDelante(resto));
        const qsizetype punto = resto.indexOf(u'.');
        if (punto >= 0) resto = resto.mid(punto + 1);
        if (resto.size() < 3) return numeros;
        resto = resto.mid(2);
    }
}
