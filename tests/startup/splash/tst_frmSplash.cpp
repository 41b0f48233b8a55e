// The splash on a real X server: its texts, its loading on demand, clicks and keys with and without
// the loading flag, and what the screen shows in the middle of the slide-in and of the fade-out.
#include <QElapsedTimer>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include "common/ini/clsINI.h"
#include "common/util/Colores.h"
#include "startup/frmSplash.h"

namespace {

// The splash's own background colour, as it paints it.
QColor Fondo() {
    frmSplash* s = frmSplash::Cargada();
    return s ? s->palette().color(QPalette::Window) : QColor();
}

QImage Pantalla() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// Where the centred splash stands once its animation is over.
QRect LugarFinal(const QSize& tamano) {
    const QRect p = QGuiApplication::primaryScreen()->geometry();
    return QRect(QPoint((p.width() - tamano.width()) / 2, (p.height() - tamano.height()) / 2), tamano);
}

void Guardar(const QImage& imagen, const QString& nombre) {
    const QString carpeta = qEnvironmentVariable("VASTEL_TEST_RUN");
    if (!carpeta.isEmpty()) imagen.save(carpeta + u'/' + nombre);
}

}  // namespace

class tst_frmSplash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cargaBajoDemanda();
    void pulsaciones_data();
    void pulsaciones();
    void animaciones();
};

void tst_frmSplash::initTestCase() {
    QCoreApplication::setApplicationName(u"Vastel"_qs);
    QCoreApplication::setApplicationVersion(u"1.00.0208"_qs);
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_qs);
}

void tst_frmSplash::cleanup() {
    frmSplash::Descargar();
    QTRY_VERIFY(!frmSplash::Cargada());
    objConfig.Progreso = nullptr;
}

// The settings' progress reaches a splash that is not loaded: it loads, slides in and shows it.
void tst_frmSplash::cargaBajoDemanda() {
    QVERIFY(!frmSplash::Cargada());
    frmSplash::EnlazarProgreso(objConfig);
    QElapsedTimer reloj;
    reloj.start();
    objConfig.Progreso(u"Accediendo a la Base de Datos"_qs);
    QVERIFY2(reloj.elapsed() >= 240, "the slide-in plays before the caption shows");

    frmSplash* s = frmSplash::Cargada();
    QVERIFY(s);
    QVERIFY(s->isVisible());
    QVERIFY(s->lblCargando->isVisible());
    QCOMPARE(s->lblCargando->text(), u"Accediendo a la Base de Datos"_qs);
    QCOMPARE(s->lblCompanyProduct->text(), u"Gestión de Karting"_qs);
    QCOMPARE(s->lblProductName->text(), u"Vastel"_qs);
    QCOMPARE(s->lblVersion->text(), u"Versión 1.0.208"_qs);
    QVERIFY(s->lblCopyright->text().startsWith(u"Copyright "_qs));
    QVERIFY(s->lblCompany->text().endsWith(u"®"_qs));
    QCOMPARE(s->geometry(), LugarFinal(s->size()));

    // A later Ejecutar finds the same window: no second slide-in.
    reloj.restart();
    frmSplash::Ejecutar(false);
    QCOMPARE(frmSplash::Cargada(), s);
    QVERIFY(reloj.elapsed() < 200);
    QVERIFY(!s->lblCargando->isVisible());

    QPointer<frmSplash> cerrada(s);
    reloj.restart();
    frmSplash::Descargar();
    QVERIFY2(reloj.elapsed() >= 990, "the fade-out plays before the window goes");
    QVERIFY(!frmSplash::Cargada());
    QTRY_VERIFY(!cerrada);

    // Closed, a caption loads it again.
    frmSplash::SetCaption(u"Preparando Karts"_qs);
    QVERIFY(frmSplash::Cargada());
    QVERIFY(frmSplash::Cargada() != cerrada.data());
    QCOMPARE(frmSplash::Cargada()->lblCargando->text(), u"Preparando Karts"_qs);
}

void tst_frmSplash::pulsaciones_data() {
    QTest::addColumn<QString>("donde");
    QTest::addColumn<bool>("cargando");
    for (const char* donde : {"ventana", "marco", "logo", "tecla"}) {
        QTest::addRow("%s cargando", donde) << QString::fromLatin1(donde) << true;
        QTest::addRow("%s cargado", donde) << QString::fromLatin1(donde) << false;
    }
}

void tst_frmSplash::pulsaciones() {
    QFETCH(QString, donde);
    QFETCH(bool, cargando);
    frmSplash::Ejecutar(cargando);
    QPointer<frmSplash> s(frmSplash::Cargada());
    QVERIFY(s);
    QCOMPARE(s->lblCargando->isVisible(), cargando);

    if (donde == u"ventana")
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(3, 2));
    else if (donde == u"marco")
        QTest::mouseClick(s->Frame1, Qt::LeftButton, {}, QPoint(5, 100));
    else if (donde == u"logo")
        QTest::mouseClick(s->imgLogo, Qt::LeftButton, {}, s->imgLogo->rect().center());
    else
        QTest::keyClick(s, Qt::Key_Space);

    if (cargando) {
        QTest::qWait(200);
        QVERIFY(s);
        QCOMPARE(frmSplash::Cargada(), s.data());
        QVERIFY(s->isVisible());
    } else {
        QVERIFY(!frmSplash::Cargada());
        QTRY_VERIFY(!s);
    }
}

// Half-way through the slide-in the top of the window's place shows the window (its background,
// not an empty rectangle) and the bottom not yet; half-way through the fade it is still painted.
void tst_frmSplash::animaciones() {
    QImage entrando;
    QImage saliendo;
    double opacidad = -1.0;
    QTimer::singleShot(125, [&entrando] { entrando = Pantalla(); });
    frmSplash::Ejecutar(true);
    frmSplash* s = frmSplash::Cargada();
    QVERIFY(s);
    const QColor fondo = Fondo();
    const QRect lugar = LugarFinal(s->size());
    const QImage quieta = Pantalla();

    QTimer::singleShot(500, [&saliendo, &opacidad, s] {
        saliendo = Pantalla();
        opacidad = s->windowOpacity();
    });
    frmSplash::Descargar();
    Guardar(entrando, u"splash-entrando.png"_qs);
    Guardar(saliendo, u"splash-saliendo.png"_qs);
    QVERIFY(!entrando.isNull() && !saliendo.isNull());

    const QPoint arriba = lugar.topLeft() + QPoint(3, 3);
    const QPoint abajo = lugar.bottomLeft() + QPoint(3, -3);
    QCOMPARE(entrando.pixelColor(arriba), fondo);
    QVERIFY(entrando.pixelColor(abajo) != fondo);
    QCOMPARE(quieta.pixelColor(abajo), fondo);
    QCOMPARE(saliendo.pixelColor(arriba), fondo);
    QVERIFY2(opacidad > 0.0 && opacidad < 1.0, qPrintable(QString::number(opacidad)));
}

QTEST_MAIN(tst_frmSplash)
#include "tst_frmSplash.moc"
