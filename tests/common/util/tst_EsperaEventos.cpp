// The one wait that serves the event queue: it ends on its condition or its bound with the program
// still running, and at once, serving nothing more, when the program ends inside it.
#include <QTest>
#include <QTimer>

#include "common/util/EsperaEventos.h"

class tst_EsperaEventos : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { IniciarPrograma(); }
    void cleanupTestCase() { IniciarPrograma(); }

    // A timer of the caller's runs inside the wait; the wait sees the condition it sets.
    void terminaConSuCondicion() {
        bool listo = false;
        QTimer::singleShot(50, this, [&listo] { listo = true; });
        QVERIFY(EsperarSirviendoEventos([&listo] { return listo; }, 10000));
        QVERIFY(listo);
    }

    void terminaConSuLimite() {
        QVERIFY(EsperarSirviendoEventos([] { return false; }, 50));
        QVERIFY(ProgramaEnMarcha());
    }

    // The program ends in a handler served by the wait: the wait returns false and serves no more.
    void terminaConElPrograma() {
        int servidosTrasElFin = 0;
        QTimer latido;
        connect(&latido, &QTimer::timeout, this, [&] {
            if (!ProgramaEnMarcha()) ++servidosTrasElFin;
        });
        latido.start(1);
        QTimer::singleShot(50, this, [] { TerminarPrograma(0); });
        QVERIFY(!EsperarSirviendoEventos([] { return false; }, 60000));
        QVERIFY(!ProgramaEnMarcha());
        // The batch the end came in may still hold one tick.
        QVERIFY2(servidosTrasElFin <= 1, qPrintable(QString::number(servidosTrasElFin)));
        const int antes = servidosTrasElFin;
        QVERIFY(!ServirEventos());
        QCOMPARE(servidosTrasElFin, antes);
        QVERIFY(!EsperarSirviendoEventos([] { return false; }, 60000));
        QCOMPARE(servidosTrasElFin, antes);
    }
};

QTEST_MAIN(tst_EsperaEventos)
#include "tst_EsperaEventos.moc"
