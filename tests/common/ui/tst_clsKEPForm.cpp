// Scaling of a window laid out at its design size, stacking, the effects and the progress colours.
#include <QComboBox>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <memory>

#include "common/ui/Controles.h"
#include "common/ui/clsKEPForm.h"
#include "common/ui/modProgreso.h"
#include "common/ui/modVentana.h"

namespace {

// The tests compare fractional point sizes, and QFont's constructor takes only whole ones.
QFont Puntos(double p) {
    QFont f;
    f.setPointSizeF(p);
    return f;
}

// A window of the 640 x 480 design: a plain label, one that must stay put, a combo box and a label
// inside a frame.
struct Ventana {
    // Members are initialised in declaration order, so w must stay first and marco before dentro,
    // since each is the parent of what follows it. The parents delete the raw pointers.
    std::unique_ptr<QWidget> w = std::make_unique<QWidget>();
    KLabel* lbl = new KLabel(QStringLiteral("texto"), w.get());
    KLabel* fijo = new KLabel(QStringLiteral("fijo"), w.get());
    QComboBox* combo = new QComboBox(w.get());
    KMarco* marco = new KMarco(QStringLiteral("marco"), w.get());
    KLabel* dentro = new KLabel(QStringLiteral("dentro"), marco);

    Ventana() {
        w->setGeometry(0, 0, 640, 480);
        lbl->setGeometry(40, 20, 80, 40);
        fijo->setGeometry(100, 100, 50, 20);
        // A "." in Tag exempts a control from scaling: position, size and font stay as they are.
        fijo->Tag = QStringLiteral(".");
        combo->addItem(QStringLiteral("uno"));
        combo->setGeometry(200, 200, 120, 24);
        marco->setGeometry(300, 300, 200, 100);
        dentro->setGeometry(10, 20, 50, 30);
        for (QWidget* c :
             {static_cast<QWidget*>(lbl), static_cast<QWidget*>(fijo), static_cast<QWidget*>(combo),
              static_cast<QWidget*>(marco), static_cast<QWidget*>(dentro)}) {
            // Each control gets its own font, so the expected sizes all derive from 9: a factor of
            // 5/3 gives 15, and 1.6 gives 14.4.
            c->setFont(Puntos(9));
        }
    }
};

// Replaces the screen query with a fixed size, so the expected numbers don't depend on the machine
// that runs the test. The size is captured by value because the lambda outlives this call.
clsKEPForm ConPantalla(QSize pantalla) {
    clsKEPForm f;
    f.TamanoPantalla = [pantalla](const QWidget*) { return pantalla; };
    return f;
}

QColor Pixel(QWidget* w, int x, int y) {
    return w->grab().toImage().pixelColor(x, y);
}

}  // namespace

class tst_clsKEPForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escalaParaLaPantalla_data();
    void escalaParaLaPantalla();
    void puntoYComboNoSeEscalanIgual();
    void redimensionDespuesDeEscalar();
    void minimizadaNoCambia();
    void envoltoriosUsanSuTamanoDeDiseno_data();
    void envoltoriosUsanSuTamanoDeDiseno();
    void encima();
    void sombreado();
    void circulo();
    void coloresDeBarra();
};

void tst_clsKEPForm::escalaParaLaPantalla_data() {
    QTest::addColumn<QSize>("pantalla");
    QTest::addColumn<QPoint>("margen");  // X1, Y1, and the same X2, Y2
    QTest::addColumn<QRect>("lbl");
    QTest::addColumn<QRect>("dentro");
    QTest::addColumn<double>("fuente");
    QTest::addColumn<QSize>("ventana");
    QTest::newRow("tamaño de diseño") << QSize(640, 480) << QPoint() << QRect(40, 20, 80, 40)
                                      << QRect(10, 20, 50, 30) << 9.0 << QSize(640, 480);
    // sx = 2, sy = 1.5: fonts by (2 + 2 x 1.5) / 3
    QTest::newRow("1280x720") << QSize(1280, 720) << QPoint() << QRect(80, 30, 160, 60)
                              << QRect(20, 30, 100, 45) << 15.0 << QSize(1280, 720);
    // Both factors are 1.6, so the font factor is (1.6 + 3.2) / 3 = 1.6 too.
    QTest::newRow("1024x768") << QSize(1024, 768) << QPoint() << QRect(64, 32, 128, 64)
                              << QRect(16, 32, 80, 48) << 14.4 << QSize(1024, 768);
    // Factors 1600 / (640 + 160) and 1200 / (480 + 120) = 2, then sx = sy = 2 x 640 / (160 + 640) = 1.6;
    // every control, inside a frame too, moves by the offsets before it scales.
    QTest::newRow("con márgenes") << QSize(1600, 1200) << QPoint(160, 120) << QRect(320, 224, 128, 64)
                                  << QRect(272, 224, 80, 48) << 14.4 << QSize(1024, 768);
}

// In the row with margins, the label goes from (40, 20) to (200, 140) and then times 1.6 to (320,
// 224). The inner label goes from (10, 20) to (170, 140) and then to (272, 224). Sizes take no
// offset: 80 x 40 becomes 128 x 64.
void tst_clsKEPForm::escalaParaLaPantalla() {
    QFETCH(QSize, pantalla);
    QFETCH(QPoint, margen);
    Ventana v;
    clsKEPForm f = ConPantalla(pantalla);
    f.ResizeForResolution(v.w.get(), 640, 480, true, margen.x(), margen.y(), margen.x(), margen.y());
    QTEST(v.lbl->geometry(), "lbl");
    QTEST(v.dentro->geometry(), "dentro");
    QFETCH(double, fuente);
    QCOMPARE(v.lbl->font().pointSizeF(), fuente);
    QTEST(v.w->size(), "ventana");
}

void tst_clsKEPForm::puntoYComboNoSeEscalanIgual() {
    Ventana v;
    // Read before scaling, as the test needs the design height to show that the combo box did not
    // simply grow by 1.5.
    const int altoCombo = v.combo->height();
    clsKEPForm f = ConPantalla(QSize(1280, 720));
    f.ResizeForResolution(v.w.get(), 640, 480);
    QCOMPARE(v.fijo->geometry(), QRect(100, 100, 50, 20));
    QCOMPARE(v.fijo->font().pointSizeF(), 9.0);
    // Position and width do scale: 200 x 2 and 200 x 1.5, and 120 x 2.
    QCOMPARE(v.combo->pos(), QPoint(400, 300));
    QCOMPARE(v.combo->width(), 240);
    QCOMPARE(v.combo->font().pointSizeF(), 15.0);
    // Its height is what its font asks for, not the saved height times 1.5.
    QVERIFY(v.combo->height() != qRound(altoCombo * 1.5));
    QCOMPARE(v.combo->height(), v.combo->sizeHint().height());
}

// After a scaling for the screen the next call is let through once; later ones fit the controls to
// the window's current size and leave the window where it is.
void tst_clsKEPForm::redimensionDespuesDeEscalar() {
    Ventana v;
    clsKEPForm f = ConPantalla(QSize(1280, 720));
    f.ResizeForResolution(v.w.get(), 640, 480);
    v.w->setGeometry(10, 10, 640, 360);
    f.ResizeForResolution(v.w.get(), 640, 480);
    // The window is now 640 x 360, yet the label keeps its 1280 x 720 place: this was the call let
    // through.
    QCOMPARE(v.lbl->geometry(), QRect(80, 30, 160, 60));
    f.ResizeForResolution(v.w.get(), 640, 480);
    // The factors are 640 / 640 = 1 and 360 / 480 = 0.75, applied to the design geometry and not
    // to the scaled one: y = 20 x 0.75 = 15. Repeated calls therefore don't compound. The font
    // becomes 9 x 2.5 / 3 = 7.5.
    QCOMPARE(v.lbl->geometry(), QRect(40, 15, 80, 30));
    QCOMPARE(v.lbl->font().pointSizeF(), 9 * (1 + 2 * 0.75) / 3);
    QCOMPARE(v.w->geometry(), QRect(10, 10, 640, 360));
}

void tst_clsKEPForm::minimizadaNoCambia() {
    Ventana v;
    v.w->setWindowState(Qt::WindowMinimized);
    clsKEPForm f = ConPantalla(QSize(1280, 720));
    f.ResizeForResolution(v.w.get(), 640, 480);
    QCOMPARE(v.lbl->geometry(), QRect(40, 20, 80, 40));
    QCOMPARE(v.lbl->font().pointSizeF(), 9.0);
}

void tst_clsKEPForm::envoltoriosUsanSuTamanoDeDiseno_data() {
    QTest::addColumn<QSize>("diseno");
    QTest::addColumn<bool>("de800");
    QTest::newRow("640") << QSize(640, 480) << false;
    QTest::newRow("800") << QSize(800, 600) << true;
}

void tst_clsKEPForm::envoltoriosUsanSuTamanoDeDiseno() {
    QFETCH(QSize, diseno);
    QFETCH(bool, de800);
    QWidget w;
    w.resize(diseno);
    auto* lbl = new KLabel(&w);
    lbl->setGeometry(160, 120, 80, 60);
    // The wrappers offer no way to inject a size, so the expectation is computed from the real
    // screen. At 1920 x 1080, x = 160 becomes 480 from the 640 design and 384 from the 800 one.
    const QSize pantalla = w.screen()->geometry().size();
    if (de800) {
        AjustaPantalla800(&w);
    } else {
        AjustaPantalla640(&w);
    }
    QCOMPARE(w.size(), pantalla);
    QCOMPARE(lbl->x(), qRound(160.0 * pantalla.width() / diseno.width()));
    QCOMPARE(lbl->y(), qRound(120.0 * pantalla.height() / diseno.height()));
}

void tst_clsKEPForm::encima() {
    QWidget w;
    w.setGeometry(50, 60, 300, 200);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect antes = w.geometry();
    clsKEPForm f;
    f.FormOnTop(&w, true, false);
    // Changing the flags of a QWidget hides it, and with false as the last argument FormOnTop
    // leaves it hidden.
    QVERIFY(!w.isVisible());
    QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The widget's flags and the native window's flags are separate copies, so both are checked.
    QVERIFY(w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    FormEncima(&w, false);
    QVERIFY(w.isVisible());
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    // Hiding and showing again must not move or resize the window.
    QCOMPARE(w.geometry(), antes);
    // Works from the window id alone, so the test looks at the native window's flag and at the
    // window having stayed visible.
    f.WndOnTop(w.winId(), true);
    QVERIFY(w.isVisible());
    QVERIFY(w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

// Four bands of 10 pixels from 0x020040: blue 2 and red 0x40 go down by 4 (blue wraps past 0),
// green stays 0.
void tst_clsKEPForm::sombreado() {
    QWidget w;
    w.resize(100, 40);
    // The object is a temporary that is gone after this statement, so the shading has to live on
    // in the widget for the grabs below.
    clsKEPForm().ShadeForm(&w, 0x020040, 4, 4);
    const QImage img = w.grab().toImage();
    // The samples are in the middle of each band. Blue goes 2, then 2 - 4 = -2, which wraps to
    // 254, then 250 and 246.
    QCOMPARE(img.pixelColor(50, 5), QColor(0x40, 0, 2));
    QCOMPARE(img.pixelColor(0, 15), QColor(0x3C, 0, 254));
    QCOMPARE(img.pixelColor(99, 25), QColor(0x38, 0, 250));
    QCOMPARE(img.pixelColor(50, 35), QColor(0x34, 0, 246));
    // The bands follow a resize.
    w.resize(100, 80);
    // With 80 pixels the bands are 20 high, so y = 75 falls in the fourth.
    QCOMPARE(Pixel(&w, 50, 75), QColor(0x34, 0, 246));
}

void tst_clsKEPForm::circulo() {
    QWidget w;
    w.resize(200, 100);
    clsKEPForm().CircleForm(&w);
    // The mask is an ellipse with half-axes 100 and 50. (2, 50) is just inside its left end, while
    // for (5, 5) the sum 0.95² + 0.9² = 1.71 is over 1, so it is outside.
    QVERIFY(w.mask().contains(QPoint(100, 50)));
    QVERIFY(w.mask().contains(QPoint(2, 50)));
    QVERIFY(!w.mask().contains(QPoint(5, 5)));
    QVERIFY(!w.mask().contains(QPoint(195, 95)));
}

// The colours are 0xBBGGRR: red 0x0000FF for the bar, blue 0xFF0000 for the empty part.
void tst_clsKEPForm::coloresDeBarra() {
    QProgressBar barra;
    // The percentage text could otherwise cover a sampled pixel.
    barra.setTextVisible(false);
    barra.resize(200, 24);
    barra.setRange(0, 100);
    barra.setValue(50);
    ColorBarraProgreso(&barra, 0x0000FF);
    // Setting the empty part must keep the bar colour set just before; one image checks both.
    ColorFondoProgreso(&barra, 0xFF0000);
    const QImage img = barra.grab().toImage();
    // At 50 of 100 the bar ends near x = 100, so x = 50 is filled and x = 150 is empty. The
    // thresholds leave room for the style's shading.
    const QColor lleno = img.pixelColor(50, 12);
    const QColor vacio = img.pixelColor(150, 12);
    QVERIFY2(lleno.red() > 180 && lleno.blue() < 90 && lleno.green() < 90, qPrintable(lleno.name()));
    QVERIFY2(vacio.blue() > 180 && vacio.red() < 90 && vacio.green() < 90, qPrintable(vacio.name()));
}

QTEST_MAIN(tst_clsKEPForm)
#include "tst_clsKEPForm.moc"
