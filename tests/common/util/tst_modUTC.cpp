/*
 * Checks the copying of dates to and from SYSTEMTIME and the conversion of UTC text to local text
 * in the regional format. The time zone is fixed once, before the first test, so the expected
 * hours don't depend on the machine. Each conversion row sets its own regional locale, which stays
 * in force until the next row or the final cleanup.
 */
#include <QTest>
#include <ctime>

#include "common/util/Regional.h"
#include "common/util/modUTC.h"

class TestModUTC : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Central European time, UTC+1 in winter and UTC+2 in summer, as a rule that needs no zone
        // database.
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        // Makes the C library take up the TZ just set; without it, a zone read earlier could still
        // be in use.
        tzset();
    }
    void cleanupTestCase() { QuitarLocaleRegional(); }

    void systemTimeIdaYVuelta() {
        SYSTEMTIME st;
        // Deliberately not the real weekday (29 February 2024 was a Thursday), so an overwrite
        // would show; likewise 789 differs from the 500 ms of the date passed in.
        st.DiaSemana = 6;
        st.Milisegundos = 789;
        FechaASystemTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 500)), st);
        QCOMPARE(st.Anio, quint16(2024));
        QCOMPARE(st.Mes, quint16(2));
        QCOMPARE(st.Dia, quint16(29));
        QCOMPARE(st.Hora, quint16(23));
        QCOMPARE(st.Minuto, quint16(59));
        QCOMPARE(st.Segundo, quint16(58));
        // Left as the caller gave them.
        QCOMPARE(st.DiaSemana, quint16(6));
        QCOMPARE(st.Milisegundos, quint16(789));

        QDateTime vuelta;
        SystemTimeAFecha(st, vuelta);
        QCOMPARE(vuelta, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
        // vuelta still holds the valid date from above, so this also proves that a bad month
        // replaces it with an invalid one.
        st.Mes = 13;
        SystemTimeAFecha(st, vuelta);
        QVERIFY(!vuelta.isValid());
    }

    void utcALocal_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("utc");
        QTest::addColumn<QString>("local");
        QTest::newRow("invierno") << "es_ES"
                                  << "2024-01-15 12:00:00"
                                  << "15/1/2024 13:00:00";
        // The offset of the date itself, whatever the season of today.
        QTest::newRow("verano") << "es_ES"
                                << "2024-07-15 12:00:00"
                                << "15/7/2024 14:00:00";
        QTest::newRow("texto regional") << "es_ES"
                                        << "15/1/2024 12:00:00"
                                        << "15/1/2024 13:00:00";
        QTest::newRow("texto regional ingles") << "en_US"
                                               << "1/15/2024 12:00:00 PM"
                                               << "1/15/2024 1:00:00 PM";
        // 23:00 UTC is 00:00 local on the next day, and at exactly midnight the text is the date
        // alone.
        QTest::newRow("medianoche sin hora") << "es_ES"
                                             << "2024-01-14 23:00:00"
                                             << "15/1/2024";
        // A date without a time counts as midnight UTC, hence 1:00 local in winter.
        QTest::newRow("solo fecha") << "es_ES"
                                    << "2024-01-15"
                                    << "15/1/2024 1:00:00";
        QTest::newRow("cambio de año") << "en_GB"
                                       << "2024-12-31 23:30:00"
                                       << "01/01/2025 00:30:00";
        // Text that can't be read as a date gives an empty string.
        QTest::newRow("no es fecha") << "es_ES"
                                     << "mañana"
                                     << "";
    }
    void utcALocal() {
        QFETCH(QString, locale);
        QFETCH(QString, utc);
        // Must come before the conversion, because the locale decides both how regional input is
        // read (day or month first) and how the result is written.
        FijarLocaleRegional(QLocale(locale));
        QTEST(UTCaLocal(utc), "local");
    }
};

QTEST_GUILESS_MAIN(TestModUTC)
#include "tst_modUTC.moc"
