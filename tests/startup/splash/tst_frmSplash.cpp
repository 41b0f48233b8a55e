// The splash on a real X server: its texts, its loading on demand, clicks and keys with and without
// the loading flag, and what the screen shows in the middle of the slide-in and of the fade-out. The
// animations are followed by their own clocks, and the middle frames are held still while they are
// looked at, so the machine's speed does not matter.
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>
#include <QtTest>
#include <functional>

#include "common/ini/clsINI.h"
#include "common/util/Colores.h"
#include "startup/frmSplash.h"
#include "startup/modAnimateWindow.h"

namespace {

constexpr qint32 kDeslizarAbajo = kAnimarDeslizar | kAnimarVerticalPositivo;
constexpr qint32 kFundirYOcultar = kAnimarFundido | kAnimarOcultar;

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

// One animation as it was played.
struct Vista {
    qint32 flags = 0;
    int duracion = 0;
    bool acabada = false;  // ran on its own clock to its end
};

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

private:
    QList<Vista> vistas_;
    // Called with the animation held at its half, when set.
    std::function<void(QWidget*, qint32, QVariantAnimation&)> aLaMitad_;
};

void tst_frmSplash::initTestCase() {
    QCoreApplication::setApplicationName(u"Vastel"_qs);
    QCoreApplication::setApplicationVersion(u"1.00.0208"_qs);
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_qs);
    FijarObservadorAnimaciones([this](QWidget* ventana, qint32 flags, QVariantAnimation& reloj) {
        const qsizetype i = vistas_.size();
        vistas_.append({flags, reloj.duration()});
        connect(&reloj, &QAbstractAnimation::finished, this, [this, i] { vistas_[i].acabada = true; });
        if (!aLaMitad_) return;
        reloj.pause();
        reloj.setCurrentTime(reloj.duration() / 2);
        QTimer::singleShot(0, this, [this, ventana, flags, &reloj] {
            aLaMitad_(ventana, flags, reloj);
            reloj.resume();
        });
    });
}

void tst_frmSplash::cleanup() {
    aLaMitad_ = nullptr;
    frmSplash::Descargar();
    QTRY_VERIFY(!frmSplash::Cargada());
    objConfig.Progreso = nullptr;
    vistas_.clear();
}

// The settings' progress reaches a splash that is not loaded: it loads, slides in and shows it.
void tst_frmSplash::cargaBajoDemanda() {
    QVERIFY(!frmSplash::Cargada());
    frmSplash::EnlazarProgreso(objConfig);
    objConfig.Progreso(u"Accediendo a la Base de Datos"_qs);
    // The slide-in played to its end before the caption showed.
    QCOMPARE(vistas_.size(), 1);
    QCOMPARE(vistas_[0].flags, kDeslizarAbajo);
    QCOMPARE(vistas_[0].duracion, 250);
    QVERIFY(vistas_[0].acabada);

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
    frmSplash::Ejecutar(false);
    QCOMPARE(frmSplash::Cargada(), s);
    QCOMPARE(vistas_.size(), 1);
    QVERIFY(!s->lblCargando->isVisible());

    QPointer<frmSplash> cerrada(s);
    frmSplash::Descargar();
    // The fade-out played to its end before the window went.
    QCOMPARE(vistas_.size(), 2);
    QCOMPARE(vistas_[1].flags, kFundirYOcultar);
    QCOMPARE(vistas_[1].duracion, 1000);
    QVERIFY(vistas_[1].acabada);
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

    // The click is handled at once: the window either stays, or has faded out (the only animation
    // after its slide-in) and goes.
    if (cargando) {
        QVERIFY(s);
        QCOMPARE(frmSplash::Cargada(), s.data());
        QVERIFY(s->isVisible());
        QCOMPARE(vistas_.size(), 1);
    } else {
        QVERIFY(!frmSplash::Cargada());
        QCOMPARE(vistas_.size(), 2);
        QVERIFY(vistas_[1].acabada && vistas_[1].flags == kFundirYOcultar);
        QTRY_VERIFY(!s);
    }
}

// Held half-way through the slide-in, the window stands half its height above its place, and the
// top of its place shows the window (its background, not an empty rectangle) and the bottom not yet;
// held half-way through the fade, it is half transparent and still painted.
void tst_frmSplash::animaciones() {
    struct Mitad {
        double valor = -1.0;
        QPoint posicion;
        double opacidad = -1.0;
        bool pintada = false;
        QImage pantalla;
    };
    Mitad entrando;
    Mitad saliendo;
    aLaMitad_ = [&](QWidget* ventana, qint32 flags, QVariantAnimation& reloj) {
        Mitad& m = (flags & kAnimarOcultar) ? saliendo : entrando;
        m.valor = reloj.currentValue().toDouble();
        m.posicion = ventana->pos();
        m.opacidad = ventana->windowOpacity();
        const QPoint arriba = LugarFinal(ventana->size()).topLeft() + QPoint(3, 3);
        const QColor fondo = ventana->palette().color(QPalette::Window);
        // The window system shows the frame once it has been painted.
        m.pintada = QTest::qWaitFor([&] { return Pantalla().pixelColor(arriba) == fondo; }, 20000);
        m.pantalla = Pantalla();
    };
    frmSplash::Ejecutar(true);
    frmSplash* s = frmSplash::Cargada();
    QVERIFY(s);
    const QColor fondo = s->palette().color(QPalette::Window);
    const QRect lugar = LugarFinal(s->size());
    QCOMPARE(s->pos(), lugar.topLeft());
    const QImage quieta = Pantalla();
    frmSplash::Descargar();
    Guardar(entrando.pantalla, u"splash-entrando.png"_qs);
    Guardar(saliendo.pantalla, u"splash-saliendo.png"_qs);
    QCOMPARE(vistas_.size(), 2);
    QVERIFY(vistas_[0].acabada && vistas_[1].acabada);

    const QPoint abajo = lugar.bottomLeft() + QPoint(3, -3);
    QCOMPARE(entrando.valor, 0.5);
    QCOMPARE(entrando.posicion, lugar.topLeft() - QPoint(0, lugar.height() / 2));
    QVERIFY(entrando.pintada);
    QVERIFY(entrando.pantalla.pixelColor(abajo) != fondo);
    QCOMPARE(quieta.pixelColor(abajo), fondo);
    QCOMPARE(saliendo.valor, 0.5);
    QCOMPARE(saliendo.posicion, lugar.topLeft());
    // Kept by the window system in 256 steps.
    QVERIFY2(qAbs(saliendo.opacidad - 0.5) < 0.01, qPrintable(QString::number(saliendo.opacidad)));
    QVERIFY(saliendo.pintada);
}

QTEST_MAIN(tst_frmSplash)
#include "tst_frmSplash.moc"
