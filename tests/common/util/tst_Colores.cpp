/*
 * Checks colour numbers that keep blue in the high byte and red in the low one: their conversion
 * to and from QColor, the sixteen-entry palette, the contrast colour and the system's grey text
 * colour. The grey depends on whether a GUI application exists, so main runs two test objects
 * under two kinds of application, one after the other.
 */
#include <QGuiApplication>
#include <QPalette>
#include <QTest>

#include "common/util/Colores.h"

class TestColores : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void paleta_data() {
        QTest::addColumn<int>("numero");
        QTest::addColumn<QColor>("color");
        // The list index is the palette number and the triples are red, green, blue: number 4 is
        // {128, 0, 0}, which as a BGR value is 0x000080.
        const QList<QColor> clasica = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                                       {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
                                       {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                       {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
        for (int n = 0; n < clasica.size(); ++n) QTest::addRow("%d", n) << n << clasica[n];
    }
    void paleta() {
        QFETCH(int, numero);
        QFETCH(QColor, color);
        const std::optional<ColorBGR> bgr = ColorPaleta(numero);
        // Dereferencing an empty optional is undefined, so this check has to come before *bgr.
        QVERIFY(bgr.has_value());
        QCOMPARE(QColorDe(*bgr), color);
        QCOMPARE(BGRDe(color), *bgr);
    }

    void fueraDeLaPaleta() {
        QCOMPARE(ColorPaleta(-1), std::nullopt);
        QCOMPARE(ColorPaleta(16), std::nullopt);
    }

    void rojoEnElByteBajo() {
        QCOMPARE(QColorDe(0x0000FF), QColor(Qt::red));
        QCOMPARE(QColorDe(0xFF0000), QColor(Qt::blue));
        QCOMPARE(QColorDe(0x404040), QColor(0x40, 0x40, 0x40));
    }

    void contraste_data() {
        QTest::addColumn<ColorBGR>("fondo");
        QTest::addColumn<ColorBGR>("texto");
        QTest::newRow("gris claro") << ColorBGR(0xC0C0C0) << ColorBGR(0x3F3F3F);
        QTest::newRow("amarillo da azul") << ColorBGR(0x00FFFF) << ColorBGR(0xFF0000);
        QTest::newRow("negro da blanco") << ColorBGR(0x000000) << ColorBGR(0xFFFFFF);
        QTest::newRow("blanco da negro") << ColorBGR(0xFFFFFF) << ColorBGR(0x000000);
        // The expected text colour is 0xFFFFFF minus the background: FF-12 = ED, FF-34 = CB, FF-56
        // = A9.
        QTest::newRow("mezcla") << ColorBGR(0x123456) << ColorBGR(0xEDCBA9);
    }
    void contraste() {
        QFETCH(ColorBGR, fondo);
        QTEST(ColorContraste(fondo), "texto");
    }

    void textoGrisDelEscritorio() {
        QPalette p = QGuiApplication::palette();
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x12, 0x34, 0x56));
        // This palette stays in force for the rest of the application's life, so a test added
        // after this one would see it.
        QGuiApplication::setPalette(p);
        QCOMPARE(QColorDe(kColorTextoGris), QColor(0x12, 0x34, 0x56));
        QCOMPARE(ColorContraste(kColorTextoGris), ColorBGR(0xFFFFFF - 0x563412));
        QVERIFY(!ColorSistema(0x80000005).isValid());
    }
};

// Without a GUI application there is no desktop palette to ask.
class TestColoresSinEscritorio : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textoGrisFijo() { QCOMPARE(QColorDe(kColorTextoGris), QColor(0x80, 0x80, 0x80)); }
};

// Qt allows one application object at a time, so the inner scopes destroy the first before the
// second is built. OR-ing the results keeps a failure of the first run in the exit code.
int main(int argc, char** argv) {
    int r = 0;
    {
        QCoreApplication app(argc, argv);
        TestColoresSinEscritorio t;
        r |= QTest::qExec(&t, argc, argv);
    }
    {
        QGuiApplication app(argc, argv);
        TestColores t;
        r |= QTest::qExec(&t, argc, argv);
    }
    return r;
}
#include "tst_Colores.moc"
