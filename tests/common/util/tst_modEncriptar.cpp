/*
 * Checks a reversible scrambling of text that works on the hex digits of its 1252 codes: true
 * moves the last digit to the front, false moves the first to the end. Fixed rows pin down the
 * results, a round trip runs in both orders, and the last test checks that pending events are
 * served during the call.
 */
#include <QTest>
#include <QTimer>

#include "common/util/modEncriptar.h"

class TestModEncriptar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resultado_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("sentido");
        QTest::addColumn<QString>("resultado");
        // The codes 61 62 63 give the digits 616263; with the final 3 moved to the front they read
        // 36 16 26.
        QTest::newRow("abc adelante") << "abc" << true << QStringLiteral("6\x16&");
        QTest::newRow("abc atras") << QStringLiteral("6\x16&") << false << "abc";
        QTest::newRow("atras gira al reves") << "abc" << false << QStringLiteral("\x16\x26\x36");
        // 10 0A turns into A1 00, and the 00 pair is dropped.
        QTest::newRow("par cero") << QStringLiteral("\x10\n") << true << QStringLiteral("\u00A1");
        QTest::newRow("vacio adelante") << "" << true << "";
        QTest::newRow("vacio atras") << "" << false << "";
    }
    void resultado() {
        QFETCH(QString, texto);
        QFETCH(bool, sentido);
        QTEST(Encriptar(texto, sentido), "resultado");
    }

    void idaYVuelta_data() {
        QTest::addColumn<QString>("texto");
        QTest::newRow("ascii") << "P@ss w0rd!";
        QTest::newRow("eñe") << "contraseña";
        QTest::newRow("euro") << "€uro";
        // The scrambled text holds 8F, a code the page leaves undefined.
        QTest::newRow("codigo indefinido") << "xñ";
        QTest::newRow("una letra") << "Z";
        QTest::newRow("larga") << QString(300, u'k') + QStringLiteral("ÿ");
    }
    void idaYVuelta() {
        QFETCH(QString, texto);
        const QString adelante = Encriptar(texto, true);
        // Rows need digits that are not all alike: fff is 666666 and would come back unchanged.
        QVERIFY(adelante != texto);
        QCOMPARE(Encriptar(adelante, false), texto);
        QCOMPARE(Encriptar(Encriptar(texto, false), true), texto);
    }

    void cedeAlBucleDeEventos() {
        bool disparado = false;
        QTimer::singleShot(0, this, [&disparado] { disparado = true; });
        Encriptar(QStringLiteral("clave"), true);
        // Nothing else here runs an event loop, so the zero timer can have fired only inside
        // Encriptar.
        QVERIFY(disparado);
    }
};

QTEST_GUILESS_MAIN(TestModEncriptar)
#include "tst_modEncriptar.moc"
