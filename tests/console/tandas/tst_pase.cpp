// The kart list of a PASE: the reading of several karts in one text, and a long hostile text that
// must not reach the database for numbers no cell has, nor ask the laps again for every kart in it.
#include <QTest>

#include "ConsolaTandas.h"
#include "common/db/clsDB.h"
#include "common/hub/modWinSock.h"
#include "common/util/Ticks.h"
#include "console/principal/celdas_estado.h"
#include "console/principal/tandas_pase.h"

namespace {
// Statements this connection has sent so far, the asking one included.
qint64 Sentencias(frmPrincipal& w) {
    return w.objDB->GetCampoDBErr(QStringLiteral("Value"), QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"),
                                  0, nullptr, -1)
        .toLongLong();
}

QString Repetido(const QString& trozo, qsizetype bytes) {
    return trozo.repeated(bytes / trozo.size());
}
}  // namespace

class tst_pase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(pista_.Iniciar(), qPrintable(pista_.Error())); }
    void cleanupTestCase() { pista_.Parar(); }

    void numeros_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QList<qint64>>("numeros");
        QTest::newRow("one") << "7" << QList<qint64>{7};
        QTest::newRow("three") << "12.ab34.cd5" << QList<qint64>{12, 34, 5};
        QTest::newRow("blanks and signs") << " 3.xx -4.yy+5" << QList<qint64>{3, -4, 5};
        QTest::newRow("no dot: two characters a step") << "123456" << QList<qint64>{123456, 3456, 56};
        QTest::newRow("a number after the last dot") << "7abc" << QList<qint64>{7, 0};
        QTest::newRow("too short after the dot") << "7.ab" << QList<qint64>{7};
        QTest::newRow("leading zeros") << "0000000000000009" << QList<qint64>{9, 9, 9, 9, 9, 9, 9, 9};
        QTest::newRow("past 32 bits") << "99999999999.xx1" << QList<qint64>{2147483647, 1};
        QTest::newRow("empty") << "" << QList<qint64>{0};
    }
    void numeros() {
        QFETCH(QString, texto);
        QFETCH(QList<qint64>, numeros);
        QCOMPARE(NumerosDelPase(texto), numeros);
    }

    // 65 KB through the dispatcher, in a session by laps: numbers no cell has ask nothing; one kart
    // named a thousand times over asks the laps once and starts its clock once.
    void paseLargo_data() {
        QTest::addColumn<QString>("datos");
        QTest::addColumn<QList<int>>("karts");
        QTest::addColumn<int>("sentencias");
        QTest::newRow("numbers no cell has") << Repetido(QStringLiteral("99999.xx"), 65000) << QList<int>{} << 0;
        QTest::newRow("digits without a dot") << QStringLiteral("5").repeated(65001) << QList<int>{555, 5} << 1;
        QTest::newRow("one kart over and over") << Repetido(QStringLiteral("8.xx"), 65000) << QList<int>{8} << 1;
    }
    void paseLargo() {
        QFETCH(QString, datos);
        QFETCH(QList<int>, karts);
        QFETCH(int, sentencias);
        auto c = pista_.NuevaConsola();
        QVERIFY(c);
        frmPrincipal& w = *c->w;
        w.strModo = QStringLiteral("V10");
        w.lngInicioTanda = TickMs() - 120000u;
        QList<int> refrescadas;
        w.Celdas().RefrescaKart = [&](int i) { refrescadas.append(i + 1); };
        QString trama = ArmarMensaje({QStringLiteral("PASE"), QStringLiteral("X.Palvor"), QStringLiteral("*"),
                                      CMD_MENSAJE, EscapaDatos(datos)});
        const qint64 antes = Sentencias(w);
        w.objCliente_Mensaje(trama);
        QCOMPARE(Sentencias(w) - antes - 1, qint64(sentencias));
        QCOMPARE(refrescadas, karts);
        for (int i = 0; i < CeldasKart::kCeldas; ++i)
            QCOMPARE(w.Celdas()[i].inicio.has_value(), karts.contains(i + 1));
    }

private:
    Pista pista_;
};

QTEST_MAIN(tst_pase)
#include "tst_pase.moc"
