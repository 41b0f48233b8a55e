// The kart grid as the staff use it: the real console on an X server against the demo track, the
// hub and the peers, driven with X mouse events. A click on a kart cell opens the kart window, a
// state chosen there shows on the cell once it has closed; in the tank mode a click records the
// refill, the cell's bar shows a full tank and the database holds the time.
#include <QFile>
#include <QProcess>
#include <QTest>

#include "ConsolaEnX.h"
#include "Pixeles.h"

namespace {

// Pixels of the image near this colour.
int Cuenta(const QImage& imagen, QRgb color) {
    return CuentaCercanos(imagen, color, 24);
}

}  // namespace

class tst_aceptacion_karts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void estadoElegidoEnLaVentanaDelKart();
    void llenadoEnElModoDepositos();
    void cleanupTestCase();

private:
    QImage Celda(int i, const QString& archivo = QString());
    void ClicCelda(int i, double x, double y);
    QString Sql(const QString& sql) { return x_.Base().valor(sql); }

    ConsolaEnX x_;
};

void tst_aceptacion_karts::initTestCase() {
    QVERIFY2(x_.Iniciar(QStringLiteral("aceptacion_karts")), qPrintable(x_.Error()));
    // The demo's state pictures, drawn where the setting names them.
    const QString estados = x_.Carpeta() + QStringLiteral("/estados");
    QProcess dibujo;
    dibujo.setProcessChannelMode(QProcess::ForwardedChannels);
    dibujo.start(qEnvironmentVariable("VASTEL_SOURCE_DIR") + QStringLiteral("/scripts/imagenes-estados"),
                 {estados});
    QVERIFY(dibujo.waitForFinished(30000) && dibujo.exitCode() == 0);
    QVERIFY(x_.Base().ejecutar(
        QStringLiteral("UPDATE valores SET valor='%1' WHERE campo='estados'").arg(estados)));
    QVERIFY2(x_.Arrancar(), qPrintable(x_.Error()));
    QTest::qWait(500);
    x_.Pantalla(QStringLiteral("inicio.png"));
}

QImage tst_aceptacion_karts::Celda(int i, const QString& archivo) {
    const QImage pantalla = x_.Pantalla(archivo);
    return pantalla.copy(x_.EnPantalla(CeldaDiseno(i).toRect()));
}

void tst_aceptacion_karts::ClicCelda(int i, double x, double y) {
    const QRectF c = CeldaDiseno(i);
    x_.Clic(qRound(c.left() + x * c.width()), qRound(c.top() + y * c.height()));
}

// Kart 2 is operational; "Averiado" (the first state in alphabetical order, a red picture) is
// chosen in its window, which saves and closes; the cell then shows the red picture.
void tst_aceptacion_karts::estadoElegidoEnLaVentanaDelKart() {
    const int rojoAntes = Cuenta(Celda(1), qRgb(0xC0, 0, 0));
    ClicCelda(1, 0.5, 0.12);
    const QString kart = ConsolaEnX::BuscaVentana(QStringLiteral("Kart"));
    QVERIFY2(!kart.isEmpty(), "the kart window did not open");
    QTest::qWait(500);
    x_.Pantalla(QStringLiteral("ventana-kart.png"));
    // The options stand 48 design pixels apart below "Operativo" (frame at 8, 8; option 6, 84, 126 x 36).
    ConsolaEnX::Clic(kart, ConsolaEnX::Geometria(kart), 8 + 6 + 63, 8 + 84 + 48 + 18, 800, 600);
    QTRY_COMPARE_WITH_TIMEOUT(Sql(QStringLiteral("SELECT estado_id FROM karts WHERE numero=2")),
                              QStringLiteral("1"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(ConsolaEnX::BuscaVentana(QStringLiteral("Kart"), 100).isEmpty(), 10000);
    QTest::qWait(500);
    const int rojoDespues = Cuenta(Celda(1, QStringLiteral("estado-en-la-celda.png")), qRgb(0xC0, 0, 0));
    QVERIFY2(rojoDespues > rojoAntes + 50,
             qPrintable(QStringLiteral("%1 -> %2").arg(rojoAntes).arg(rojoDespues)));
    QVERIFY(x_.Corriendo());
}

// Kart 3's bar runs down the cell's left edge; after the click it is green from top to bottom and
// the database holds the refill time.
void tst_aceptacion_karts::llenadoEnElModoDepositos() {
    x_.Clic(400, 132);
    QTest::qWait(1000);
    const QString antes = Sql(QStringLiteral("SELECT llenado_deposito FROM karts WHERE numero=3"));
    const QString desde = Sql(QStringLiteral("SELECT NOW()"));  // the refill is written after this
    ClicCelda(2, 0.5, 0.12);
    QTRY_COMPARE_WITH_TIMEOUT(
        Sql(QStringLiteral("SELECT llenado_deposito BETWEEN '%1' AND NOW() FROM karts WHERE numero=3").arg(desde)),
        QStringLiteral("1"), 10000);
    QVERIFY(Sql(QStringLiteral("SELECT llenado_deposito FROM karts WHERE numero=3")) != antes);
    QTest::qWait(500);
    const QImage celda = Celda(2, QStringLiteral("depositos.png"));
    // The bar: 5 % to 13 % across, 5 % to 95 % down; its middle column, inside the ends.
    const int x = qRound(celda.width() * 0.09);
    int verdes = 0, total = 0;
    for (int y = qRound(celda.height() * 0.1); y < qRound(celda.height() * 0.9); ++y, ++total)
        verdes += celda.pixel(x, y) == qRgb(0, 255, 0);
    QVERIFY2(total > 0 && verdes == total, qPrintable(QStringLiteral("%1 of %2").arg(verdes).arg(total)));
    // The sensor switch shows the flags on the cells' bottom edge, beside the bars.
    x_.Clic(468, 132);
    QTest::qWait(1000);
    QVERIFY(Celda(2, QStringLiteral("banderas.png")) != celda);
    QVERIFY(!QFile::exists(x_.Carpeta() + QStringLiteral("/avisos.txt")));
}

void tst_aceptacion_karts::cleanupTestCase() {
    x_.Parar();
}

QTEST_GUILESS_MAIN(tst_aceptacion_karts)
#include "tst_aceptacion_karts.moc"
