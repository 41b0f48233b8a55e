// The kart list of a 65 KB PASE, read in one pass against the plain step-by-step reading, on the
// texts a hostile or broken timing program may send. Prints milliseconds per reading and the ratio.
#include <QElapsedTimer>
#include <QTest>

#include "LecturaLlanaPase.h"
#include "console/principal/tandas_pase.h"

class bench_pase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lectura_data() {
        QTest::addColumn<QString>("texto");
        QTest::newRow("numbers no cell has") << QStringLiteral("99999.xx").repeated(8125);
        QTest::newRow("digits without a dot") << QStringLiteral("5").repeated(65001);
        QTest::newRow("one kart over and over") << QStringLiteral("8.xx").repeated(16250);
        QTest::newRow("blanks") << QStringLiteral(" ").repeated(65000);
    }
    void lectura() {
        QFETCH(QString, texto);
        QElapsedTimer reloj;
        reloj.start();
        const QList<qint64> llana = LecturaLlanaPase(texto);
        const double msLlana = reloj.nsecsElapsed() / 1e6;
        reloj.restart();
        constexpr int kVeces = 20;
        QList<qint64> unaPasada;
        for (int i = 0; i < kVeces; ++i) unaPasada = NumerosDelPase(texto);
        const double msUnaPasada = reloj.nsecsElapsed() / 1e6 / kVeces;
        QCOMPARE(unaPasada, llana);
        qInfo("%s: %lld readings; plain %.1f ms, one pass %.3f ms, %.0fx", QTest::currentDataTag(),
              static_cast<long long>(llana.size()), msLlana, msUnaPasada, msLlana / msUnaPasada);
    }
};

QTEST_GUILESS_MAIN(bench_pase)
#include "bench_pase.moc"
