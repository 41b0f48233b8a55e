#pragma once
// The stand-in update service (vastel-peers update) on a free loopback port, for one test.
#include <QRegularExpression>
#include <QStringList>

#include "ProcesoPrueba.h"

class ServicioPrueba {
public:
    // The arguments follow "update --port 0"; false when it did not come up.
    bool Iniciar(const QStringList& argumentos) {
        if (!proceso_.Iniciar(
                ProcesoPrueba::Ejecutable("VASTEL_PEERS", QStringLiteral("vastel-peers")),
                QStringList{QStringLiteral("update"), QStringLiteral("--port"), QStringLiteral("0")} +
                    argumentos)) {
            return false;
        }
        static const QRegularExpression puerto(QStringLiteral("listening on (127\\.0\\.0\\.1:\\d+)"));
        const QRegularExpressionMatch m = puerto.match(proceso_.EsperarLinea(QStringLiteral("listening on")));
        if (!m.hasMatch()) return false;
        base_ = QStringLiteral("http://") + m.captured(1) + QStringLiteral("/actualizar");
        return true;
    }

    // The base URL the console is given.
    const QString& Base() const { return base_; }

    // The request targets the service logged so far, in order.
    QStringList Peticiones() {
        QStringList r;
        for (const QString& linea : proceso_.Errores().split(u'\n')) {
            const qsizetype i = linea.indexOf(QStringLiteral(": GET "));
            if (i >= 0) r << linea.mid(i + 6);
        }
        return r;
    }

private:
    ProcesoPrueba proceso_;
    QString base_;
};
