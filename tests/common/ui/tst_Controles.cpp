// Our thin widgets: Tag, colours as 0xBBGGRR, clicks of labels, pictures and frames, check boxes and
// options that run their click handler when set from code, a double tap that acts once, and drawn
// shapes.
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "common/ui/Controles.h"

namespace {

using Fabrica = std::function<QWidget*(QWidget*)>;

// Grabbing renders the widget without showing it, so the caller only has to give it a size first.
// For a 60 x 40 widget the pixel read is (30, 20).
QColor Centro(QWidget* w) {
    return w->grab().toImage().pixelColor(w->width() / 2, w->height() / 2);
}

// Both events go straight to w, so a release outside its rectangle still reaches it, as it does
// while a real press holds the mouse. A null suelta means "release where it was pressed", which is
// why a release at exactly (0, 0) cannot be asked for.
void Clic(QWidget* w, QPoint suelta = QPoint(), Qt::MouseButton boton = Qt::LeftButton) {
    QTest::mousePress(w, boton, {}, QPoint(5, 5));
    QTest::mouseRelease(w, boton, {}, suelta.isNull() ? QPoint(5, 5) : suelta);
}

// A double tap as the window system delivers it: press, release, then the second press as a double
// click, and its release.
void DobleToque(QWidget* w) {
    const QPoint p(8, w->height() / 2);
    QTest::mousePress(w, Qt::LeftButton, {}, p);
    QTest::mouseRelease(w, Qt::LeftButton, {}, p);
    // Built by hand so that the second press arrives only as a double-click event, with no
    // ordinary press beside it.
    QMouseEvent doble(QEvent::MouseButtonDblClick, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(w, &doble);
    QTest::mouseRelease(w, Qt::LeftButton, {}, p);
}

}  // namespace

// Lets a factory travel through a test data column. It has to stand at global scope, after the
// alias and outside the unnamed namespace.
Q_DECLARE_METATYPE(Fabrica)

class tst_Controles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void colores_data();
    void colores();
    void tag();
    void clics_data();
    void clics();
    void clicDeMarco();
    void dobleToque_data();
    void dobleToque();
    void casillaDesdeCodigo();
    void opciones();
    void formaDejaPasarClics();
    void formaDibujada();
    void imagen();
};

// The rows carry factories, not widgets, so each widget is created under a parent that lives in
// the test function and is destroyed with it.
void tst_Controles::colores_data() {
    QTest::addColumn<Fabrica>("crea");
    QTest::newRow("KLabel") << Fabrica([](QWidget* p) { return new KLabel(p); });
    QTest::newRow("KBoton") << Fabrica([](QWidget* p) { return new KBoton(QString(), p); });
    QTest::newRow("KCheck") << Fabrica([](QWidget* p) { return new KCheck(QString(), p); });
    QTest::newRow("KMarco") << Fabrica([](QWidget* p) { return new KMarco(QString(), p); });
}

// Blue is 0xFF0000: a swapped byte order would paint it red. Styles may lighten a button's colour.
void tst_Controles::colores() {
    QFETCH(Fabrica, crea);
    QWidget padre;
    QWidget* w = crea(&padre);
    w->resize(60, 40);
    auto* k = dynamic_cast<KControl*>(w);
    QVERIFY(k);
    k->SetBackColor(0xFF0000);
    const QColor fondo = Centro(w);
    // The margins accept a lightened blue such as (100, 100, 255), where 255 - 100 = 155 is above
    // 80, and reject red, whose blue part is 0.
    QVERIFY2(fondo.blue() > 200 && fondo.blue() - fondo.red() > 80 && fondo.blue() - fondo.green() > 80,
             qPrintable(fondo.name()));
    QCOMPARE(k->BackColor(), 0xFF0000u);
    // A value with its top bit set must come back whole. Cut to the 24 colour bits it would read
    // 0x11.
    k->SetForeColor(0x80000011);
    QCOMPARE(k->ForeColor(), 0x80000011u);
}

void tst_Controles::tag() {
    QWidget padre;
    auto* lbl = new KLabel(&padre);
    QVERIFY(lbl->Tag.isEmpty());
    lbl->Tag = QStringLiteral("1");
    QCOMPARE(TagDe(lbl), QStringLiteral("1"));
    auto* otro = new QWidget(&padre);
    // TagDe has two sources: the Tag member of our own widgets, as with lbl, and a dynamic
    // property of that name on a plain QWidget. With neither, as with padre, it gives an empty
    // string.
    otro->setProperty("Tag", QStringLiteral("."));
    QCOMPARE(TagDe(otro), QStringLiteral("."));
    QCOMPARE(TagDe(&padre), QString());
}

void tst_Controles::clics_data() {
    // The release point is in the coordinates of the clicked widget, which is 50 x 20 in the test:
    // (10, 10) lies inside and (200, 10) well to the right of it.
    QTest::addColumn<QPoint>("suelta");
    QTest::addColumn<int>("boton");
    QTest::addColumn<int>("clics");
    QTest::newRow("dentro") << QPoint(10, 10) << int(Qt::LeftButton) << 1;
    QTest::newRow("soltado fuera") << QPoint(200, 10) << int(Qt::LeftButton) << 0;
    QTest::newRow("botón derecho") << QPoint(10, 10) << int(Qt::RightButton) << 0;
}

// A label inside a frame takes its own clicks; the frame does not see them.
void tst_Controles::clics() {
    QFETCH(QPoint, suelta);
    QFETCH(int, boton);
    QWidget ventana;
    auto* marco = new KMarco(QStringLiteral("marco"), &ventana);
    marco->setGeometry(0, 0, 300, 200);
    auto* lbl = new KLabel(QStringLiteral("uno"), marco);
    auto* img = new KImagen(marco);
    lbl->setGeometry(20, 30, 50, 20);
    img->setGeometry(100, 30, 50, 20);
    int clicsLbl = 0, clicsImg = 0, clicsMarco = 0;
    connect(lbl, &KLabel::Click, this, [&] { ++clicsLbl; });
    connect(img, &KImagen::Click, this, [&] { ++clicsImg; });
    connect(marco, &KMarco::Click, this, [&] { ++clicsMarco; });
    Clic(lbl, suelta, Qt::MouseButton(boton));
    Clic(img, suelta, Qt::MouseButton(boton));
    QTEST(clicsLbl, "clics");
    QTEST(clicsImg, "clics");
    // Qt passes a mouse event that a child ignores on to its parent, so a label or picture that
    // did not accept its press could make the frame count a click here.
    QCOMPARE(clicsMarco, 0);
}

void tst_Controles::clicDeMarco() {
    KMarco marco(QStringLiteral("Freno"));
    marco.resize(120, 80);
    int clics = 0;
    connect(&marco, &KMarco::Click, this, [&] { ++clics; });
    // Pressed at (5, 5) and released at (60, 40): the two points may differ as long as both are
    // inside the frame.
    Clic(&marco, QPoint(60, 40));
    QCOMPARE(clics, 1);
}

// A double tap acts once on a button, a check box and a label; a key that types takes both presses.
void tst_Controles::dobleToque_data() {
    // By default Qt treats a double click as one more press, so two releases would count 2. The
    // rows with 1 need the control to drop the second press, and the typing key needs it kept.
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("veces");
    QTest::newRow("button") << "boton" << 1;
    QTest::newRow("typing key") << "tecla" << 2;
    QTest::newRow("check box") << "casilla" << 1;
    QTest::newRow("label") << "etiqueta" << 1;
}

void tst_Controles::dobleToque() {
    QFETCH(QString, control);
    QWidget ventana;
    int veces = 0;
    QWidget* w = nullptr;
    if (control == QLatin1String("casilla")) {
        auto* c = new KCheck(QStringLiteral("Semáforo"), &ventana);
        connect(c, &KCheck::Click, this, [&] { ++veces; });
        w = c;
    } else if (control == QLatin1String("etiqueta")) {
        auto* l = new KLabel(QStringLiteral("Taller"), &ventana);
        connect(l, &KLabel::Click, this, [&] { ++veces; });
        w = l;
    } else {
        auto* b = new KBoton(QStringLiteral("1"), &ventana);
        // The only difference between the two button rows: with it set the double tap gives two
        // clicks, without it one.
        b->RepiteDobleToque = control == QLatin1String("tecla");
        connect(b, &QPushButton::clicked, this, [&] { ++veces; });
        w = b;
    }
    w->setGeometry(0, 0, 120, 40);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    DobleToque(w);
    QTEST(veces, "veces");
}

void tst_Controles::casillaDesdeCodigo() {
    KCheck chk(QStringLiteral("Automático"));
    chk.resize(120, 30);
    QList<bool> vistos;
    // The handler reads the value back, so Value() must already hold the new state when Click is
    // emitted. The four steps give true, nothing, false, and then true from the mouse.
    connect(&chk, &KCheck::Click, this, [&] { vistos.append(chk.Value()); });
    chk.SetValue(true);
    chk.SetValue(true);  // no change, no click
    chk.SetValue(false);
    QTest::mouseClick(&chk, Qt::LeftButton, {}, QPoint(8, 15));
    QCOMPARE(vistos, (QList<bool>{true, false, true}));
}

// The two options exclude each other because they share a parent. Selecting b clears a, and that
// clearing must not emit Click: the list holds two entries, not three.
void tst_Controles::opciones() {
    QWidget marco;
    auto* a = new KOpcion(QStringLiteral("Operativo"), &marco);
    auto* b = new KOpcion(QStringLiteral("Averiado"), &marco);
    b->move(0, 30);
    QStringList elegidas;
    // The loop variable is captured by value, because the handlers run after the loop has ended.
    for (KOpcion* o : {a, b}) connect(o, &KOpcion::Click, this, [&, o] { elegidas.append(o->text()); });
    a->SetValue(true);
    b->SetValue(true);
    QVERIFY(!a->Value());
    QCOMPARE(elegidas, (QStringList{QStringLiteral("Operativo"), QStringLiteral("Averiado")}));
}

void tst_Controles::formaDejaPasarClics() {
    QWidget ventana;
    ventana.resize(200, 100);
    auto* lbl = new KLabel(QStringLiteral("debajo"), &ventana);
    lbl->setGeometry(0, 0, 200, 100);
    // Created after the label, so it is stacked above it and covers it completely. Filled, it
    // would be the likeliest to catch the click.
    auto* forma = new KForma(&ventana);
    forma->setGeometry(0, 0, 200, 100);
    forma->SetRelleno(true);
    int clics = 0;
    connect(lbl, &KLabel::Click, this, [&] { ++clics; });
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    // The click goes to the window, not to the label, so that Qt itself looks up the widget under
    // (100, 50). Sent to the label directly, it would pass even with the shape blocking.
    QTest::mouseClick(ventana.windowHandle(), Qt::LeftButton, {}, QPoint(100, 50));
    QCOMPARE(clics, 1);
}

void tst_Controles::formaDibujada() {
    QWidget ventana;
    ventana.resize(100, 100);
    auto* caja = new KForma(&ventana);
    caja->setGeometry(0, 0, 100, 60);
    // In 0xBBGGRR this is full green plus full red, that is yellow. The fill below is green and
    // the line's 0x0000FF is red.
    caja->SetBorderColor(0x00FFFF);
    caja->SetBorderWidth(5);
    caja->SetBackColor(0x00FF00);
    auto* linea = new KForma(&ventana);
    linea->setGeometry(10, 80, 50, 2);
    linea->SetBorderColor(0x0000FF);
    linea->SetBorderWidth(3);
    QImage img = ventana.grab().toImage();
    QCOMPARE(img.pixelColor(2, 30), QColor(Qt::yellow));
    // With a 5 pixel border on a 100 x 60 box, the right edge takes x 95 to 99 and the bottom edge
    // y 55 to 59, so (97, 57) is in the far corner of the border.
    QCOMPARE(img.pixelColor(97, 57), QColor(Qt::yellow));
    QVERIFY(img.pixelColor(50, 30) != QColor(Qt::green));  // no fill yet
    caja->SetRelleno(true);
    img = ventana.grab().toImage();
    QCOMPARE(img.pixelColor(50, 30), QColor(Qt::green));
    QCOMPARE(img.pixelColor(30, 81), QColor(Qt::red));  // thinner than its border: a line
}

void tst_Controles::imagen() {
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("kart.png"));
    QImage origen(4, 4, QImage::Format_RGB32);
    origen.fill(Qt::blue);
    QVERIFY(origen.save(archivo));
    KImagen img;
    img.resize(40, 40);
    QVERIFY(img.CargarImagen(archivo));
    QCOMPARE(Centro(&img), QColor(Qt::blue));  // stretched over the control
    // A failed load returns false and also drops the picture shown before, so an old image does
    // not stay on under a new name.
    QVERIFY(!img.CargarImagen(dir.filePath(QStringLiteral("falta.png"))));
    QVERIFY(img.pixmap().isNull());
}

QTEST_MAIN(tst_Controles)
#include "tst_Controles.moc"
