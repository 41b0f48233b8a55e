/*
 * Checks how the regional settings shape the decimal mark for money and the writing and reading of
 * dates. Tests install a locale with FijarLocaleRegional, which the functions under test then
 * consult as shared state, and QuitarLocaleRegional puts the system locale back. Writing and
 * reading are also chained, so a date must survive the trip through its regional text.
 */
#include <QTest>

#include "common/util/Regional.h"

class TestRegional : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this after each row, passed or failed, so an installed locale cannot leak into
    // the next one.
    void cleanup() { QuitarLocaleRegional(); }

    void separadorMonetario_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("separador");
        QTest::newRow("comas") << "es_ES"
                               << ",";
        QTest::newRow("puntos") << "en_US"
                                << ".";
    }
    void separadorMonetario() {
        QFETCH(QString, locale);
        FijarLocaleRegional(QLocale(locale));
        QCOMPARE(LocaleRegional(), QLocale(locale));
        QTEST(SeparadorDecimalMonetario(), "separador");
    }

    // Run under LC_ALL=C, whose monetary mark is empty.
    void separadorMonetarioDelSistema() {
        QuitarLocaleRegional();
        QCOMPARE(LocaleRegional(), QLocale::system());
        QCOMPARE(SeparadorDecimalMonetario(), QStringLiteral("."));
    }

    void fechaGeneral_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("fecha");
        QTest::addColumn<QString>("texto");
        const QDateTime tarde(QDate(2024, 3, 5), QTime(14, 5, 9));
        QTest::newRow("comas") << "es_ES" << tarde << "5/3/2024 14:05:09";
        // 5 March is 5/3 in es_ES and 3/5 in en_US, so a swap of day and month would show; hour 14
        // becomes 2 PM.
        QTest::newRow("ingles") << "en_US" << tarde << "3/5/2024 2:05:09 PM";
        QTest::newRow("aleman") << "de_DE" << tarde << "05.03.2024 14:05:09";
        // A time of exactly midnight is left out of the text, and the bare date must still read
        // back as 00:00.
        QTest::newRow("medianoche") << "es_ES" << QDateTime(QDate(2024, 3, 5), QTime(0, 0)) << "5/3/2024";
        QTest::newRow("invalida") << "es_ES" << QDateTime() << "";
    }
    void fechaGeneral() {
        QFETCH(QString, locale);
        QFETCH(QDateTime, fecha);
        QFETCH(QString, texto);
        FijarLocaleRegional(QLocale(locale));
        QCOMPARE(TextoFechaGeneral(fecha), texto);
        // What is written reads back as the same moment.
        if (fecha.isValid()) QCOMPARE(LeerFechaRegional(texto), fecha);
    }

    void leerFecha_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QDateTime>("fecha");
        const QDateTime tarde(QDate(2024, 3, 5), QTime(14, 5, 9));
        // The year-first form is read under es_ES and en_US alike; without a time it means the
        // start of that day.
        QTest::newRow("base de datos") << "es_ES"
                                       << "2024-03-05 14:05:09" << tarde;
        QTest::newRow("base de datos solo fecha") << "en_US"
                                                  << "2024-03-05" << QDate(2024, 3, 5).startOfDay();
        QTest::newRow("hora corta") << "es_ES"
                                    << "5/3/2024 14:05" << QDateTime(QDate(2024, 3, 5), QTime(14, 5));
        QTest::newRow("con espacios") << "es_ES"
                                      << " 5/3/2024 14:05:09 " << tarde;
        // Empty and unreadable text both give an invalid QDateTime, and two invalid values compare
        // equal.
        QTest::newRow("nada") << "es_ES"
                              << "" << QDateTime();
        QTest::newRow("texto") << "es_ES"
                               << "ayer" << QDateTime();
    }
    void leerFecha() {
        QFETCH(QString, locale);
        QFETCH(QString, texto);
        FijarLocaleRegional(QLocale(locale));
        QTEST(LeerFechaRegional(texto), "fecha");
    }
};

QTEST_GUILESS_MAIN(TestRegional)
#include "tst_Regional.moc"
