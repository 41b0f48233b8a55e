/*
 * Checks how a count of seconds is split into hours, minutes, seconds and milliseconds, and how
 * that split becomes clock or statistics text. Qt Test runs each test slot once per row of the
 * table built by the slot of the same name ending in _data. The text test gets its input through
 * SegundosATiempo, so a change in the split's rounding can break rows in both tables.
 */
#include <QTest>

#include "common/util/modTiempo.h"

class TestModTiempo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void segundosATiempo_data() {
        QTest::addColumn<double>("segundos");
        QTest::addColumn<int>("horas");
        QTest::addColumn<int>("minutos");
        QTest::addColumn<int>("segs");
        QTest::addColumn<int>("ms");
        QTest::newRow("hora y pico") << 3725.4 << 1 << 2 << 5 << 400;
        QTest::newRow("cero") << 0.0 << 0 << 0 << 0 << 0;
        // 62.5 ms is exact in binary, so this is a true tie and goes to the even 62; the 187.5 ms
        // of the next row goes to the even 188.
        QTest::newRow("media par abajo") << 65.0625 << 0 << 1 << 5 << 62;
        QTest::newRow("media impar arriba") << 65.1875 << 0 << 1 << 5 << 188;
        // 999.6 ms rounds up to 1000 with no carry into the seconds, so code that uses the split
        // must accept 1000 in Milisegundos.
        QTest::newRow("casi un segundo") << 59.9996 << 0 << 0 << 59 << 1000;
        QTest::newRow("negativo hacia cero") << -65.4 << 0 << -1 << -5 << -400;
        // Hours don't wrap at 24: 90061 = 25 * 3600 + 60 + 1.
        QTest::newRow("un dia") << 90061.0 << 25 << 1 << 1 << 0;
    }
    void segundosATiempo() {
        QFETCH(double, segundos);
        const tTiempo t = SegundosATiempo(segundos);
        QTEST(int(t.Horas), "horas");
        QTEST(int(t.Minutos), "minutos");
        QTEST(int(t.Segundos), "segs");
        QTEST(int(t.Milisegundos), "ms");
    }

    void formatoTiempo_data() {
        QTest::addColumn<double>("segundos");
        QTest::addColumn<bool>("conHoras");
        QTest::addColumn<bool>("alinear");
        QTest::addColumn<int>("decimales");
        QTest::addColumn<bool>("conSegundos");
        QTest::addColumn<QString>("texto");
        QTest::newRow("reloj de tanda") << 65.4 << false << false << 1 << true << "1:05.4";
        QTest::newRow("decimal cortado") << 65.045 << false << false << 1 << true << "1:05.0";
        QTest::newRow("reloj de kart") << 65.4 << false << false << 0 << true << "1:05";
        QTest::newRow("alineado") << 7.0 << false << true << 0 << true << " 0:07";
        QTest::newRow("cero") << 0.0 << false << false << 1 << true << "0:00.0";
        QTest::newRow("con horas") << 3725.4 << true << false << 1 << true << "1:02:05.4";
        // The split is 1 h 2 min 5 s; hidden hours are dropped, not folded into the minutes as
        // 62:05.
        QTest::newRow("horas ocultas") << 3725.0 << false << false << 0 << true << "2:05";
        QTest::newRow("estadistica") << 3725.0 << true << false << 0 << false << "1h 02m";
        QTest::newRow("solo minutos") << 125.0 << false << false << 0 << false << "2m";
        QTest::newRow("doce horas") << 43500.0 << true << false << 0 << false << "12h 05m";
        QTest::newRow("tres decimales") << 65.045 << false << false << 3 << true << "1:05.045";
        QTest::newRow("mas de tres decimales") << 65.045 << false << false << 5 << true << "1:05.045";
        QTest::newRow("alineado dos cifras") << 754.0 << false << true << 0 << true << "12:34";
        // The split arrives as 59 s and 1000 ms, and the tenths must stop at 9 instead of showing
        // 10 or moving on to 1:00.0.
        QTest::newRow("no se adelanta") << 59.9996 << false << false << 1 << true << "0:59.9";
    }
    void formatoTiempo() {
        QFETCH(double, segundos);
        QFETCH(bool, conHoras);
        QFETCH(bool, alinear);
        QFETCH(int, decimales);
        QFETCH(bool, conSegundos);
        const QString texto = FormatoTiempo(SegundosATiempo(segundos), conHoras, alinear,
                                            static_cast<qint16>(decimales), conSegundos);
        QTEST(texto, "texto");
    }
};

QTEST_GUILESS_MAIN(TestModTiempo)
#include "tst_modTiempo.moc"
