// A finger on the console and a busy database, as the staff meet them: the real console on an X
// server of the size the test is registered with, against the demo track, the hub and the peers,
// driven with X events. A double tap acts once, on the mode label, a kart and a switch; a touch on a
// sensor flag reaches the kart; with a table held by another client the pass list says it could not
// load and the refill says it was not recorded, while the console goes on answering the hub, and
// both work again once the table is free. Screenshots of each step are kept in the test's folder.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "ClientePrueba.h"
#include "ConsolaEnX.h"
#include "Pixeles.h"
#include "common/db/ConexionMySQL.h"

namespace {

// Pixels of the image near this colour.
int Cuenta(const QImage& imagen, QRgb color) {
    return CuentaCercanos(imagen, color, 40);
}

// Asks the console for its state over and over through the hub and keeps each round trip, so the
// longest time the console could not serve its events is seen from outside. It takes the name of a
// console: the console answers that question from consoles only.
class Sonda : public QObject {
public:
    bool Iniciar(quint16 puerto) {
        if (!cliente_.Conectar(puerto, QStringLiteral("SONDA.Vastel"))) return false;
        connect(&cliente_.Socket(), &QTcpSocket::readyRead, this, [this] {
            for (const tMensaje& m : cliente_.Tomar()) {
                if (m.name != QLatin1String("PARADO") && m.name != QLatin1String("INICIADO")) continue;
                if (!enCurso_) continue;
                enCurso_ = false;
                ++respuestas_;
                maximoMs_ = std::max(maximoMs_, reloj_.elapsed());
            }
        });
        connect(&tic_, &QTimer::timeout, this, [this] {
            if (enCurso_) return;
            enCurso_ = true;
            reloj_.start();
            cliente_.Enviar(QStringLiteral("ESTADO"), QStringLiteral("CONTROL.Vastel"), CMD_MENSAJE);
        });
        tic_.start(50);
        return true;
    }
    int Respuestas() const { return respuestas_; }
    void Enviar(const QString& name) { cliente_.Enviar(name, QStringLiteral("CONTROL.Vastel"), CMD_MENSAJE); }
    // The longest round trip since the last call, one still waiting included.
    qint64 TomarMaximoMs() {
        const qint64 m = std::max(maximoMs_, enCurso_ ? reloj_.elapsed() : 0);
        maximoMs_ = 0;
        return m;
    }

private:
    ClientePrueba cliente_;
    QTimer tic_;
    QElapsedTimer reloj_;
    bool enCurso_ = false;
    int respuestas_ = 0;
    qint64 maximoMs_ = 0;
};

}  // namespace

class tst_tactil : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void dobleToqueEnElModo();
    void dobleToqueEnUnKart();
    void dobleToqueEnUnInterruptor();
    void toqueEnUnaBandera_data();
    void toqueEnUnaBandera();
    void listaSinRetener();
    void listaConLosPasesRetenidos();
    void llenadoConLosKartsRetenidos();
    void ventanaDelKartConLosKartsRetenidos();
    void recuentoConLosPasesRetenidos();
    void cleanupTestCase();

private:
    QImage Celda(int i, const QString& archivo = QString());
    void ToqueCelda(int i, double x, double y, bool doble = false);
    // Two presses 80 ms apart at a point of the 640 x 480 design, as a hurried finger gives them.
    void DobleToque(int x, int y);
    QString Sql(const QString& sql) { return x_.Base().valor(sql); }
    // The refill time of kart n, and how many seconds it lies from now.
    QString Llenado(int n) {
        return Sql(QStringLiteral("SELECT llenado_deposito FROM karts WHERE numero=%1").arg(n));
    }
    bool LlenadoAhora(int n) {
        return Sql(QStringLiteral(
                       "SELECT ABS(TIMESTAMPDIFF(SECOND, llenado_deposito, NOW())) <= 5 FROM karts "
                       "WHERE numero=%1")
                       .arg(n)) == QLatin1String("1");
    }
    // The lock is taken by a client of its own, as another station would hold it.
    bool Retener(ConexionMySQL& otra, const QString& tabla);
    QString Avisos();
    // Lines of the console's run log (its queries among them) that match the expression.
    int EnRegistro(const QString& expresion);

    ConsolaEnX x_;
    Sonda sonda_;
};

void tst_tactil::initTestCase() {
    // A folder of its own per screen size: the sizes run side by side.
    const QString pantalla = qEnvironmentVariable("VASTEL_XVFB_PANTALLA").section(u'x', 0, 1);
    QVERIFY2(x_.Iniciar(QStringLiteral("tactil_") + pantalla), qPrintable(x_.Error()));
    // Kart 6 has no transponder, so no driver's line lies over its flags.
    QVERIFY(x_.Base().ejecutar(QStringLiteral("UPDATE karts SET transponder_id=NULL WHERE numero=6")));
    // The karts refilled here were last refilled two hours ago, whatever the hour of the run.
    QVERIFY(x_.Base().ejecutar(QStringLiteral(
        "UPDATE karts SET llenado_deposito=NOW() - INTERVAL 2 HOUR WHERE numero IN (3, 4, 8)")));
    QVERIFY2(x_.Arrancar(), qPrintable(x_.Error()));
    QVERIFY(sonda_.Iniciar(x_.PuertoHub()));
    QTRY_VERIFY_WITH_TIMEOUT(sonda_.Respuestas() > 0, 10000);
    QTest::qWait(500);
    x_.Pantalla(QStringLiteral("inicio.png"));
}

QImage tst_tactil::Celda(int i, const QString& archivo) {
    const QImage pantalla = x_.Pantalla(archivo);
    return pantalla.copy(x_.EnPantalla(CeldaDiseno(i).toRect()));
}

void tst_tactil::ToqueCelda(int i, double x, double y, bool doble) {
    const QRectF c = CeldaDiseno(i);
    const QRect g = x_.GeometriaPrincipal();
    const QString ventana = ConsolaEnX::BuscaVentana(QStringLiteral("Centro de Control"));
    const int px = qRound((c.left() + x * c.width()) * g.width() / 640);
    const int py = qRound((c.top() + y * c.height()) * g.height() / 480);
    QStringList orden = {QStringLiteral("mousemove"), QStringLiteral("--window"), ventana,
                         QString::number(px),         QString::number(py),        QStringLiteral("click")};
    if (doble)
        orden << QStringLiteral("--repeat") << QStringLiteral("2") << QStringLiteral("--delay")
              << QStringLiteral("80");
    ConsolaEnX::Xdotool(orden << QStringLiteral("1"));
}

bool tst_tactil::Retener(ConexionMySQL& otra, const QString& tabla) {
    const ServidorPrueba& s = x_.Base().servidor();
    return otra.Abrir(s.servidor(), s.usuario, s.clave, x_.Base().nombre()) && otra.BloquearTabla(tabla);
}

QString tst_tactil::Avisos() {
    QFile f(x_.Carpeta() + QStringLiteral("/avisos.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

int tst_tactil::EnRegistro(const QString& expresion) {
    const QRegularExpression re(expresion);
    int n = 0;
    for (const QFileInfo& archivo :
         QDir(x_.Carpeta()).entryInfoList({QStringLiteral("CONTROL_Vastel_*.txt")}, QDir::Files)) {
        QFile f(archivo.filePath());
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (auto m = re.globalMatch(QString::fromLatin1(f.readAll())); m.hasNext(); m.next()) ++n;
    }
    return n;
}

void tst_tactil::DobleToque(int x, int y) {
    const QString ventana = ConsolaEnX::BuscaVentana(QStringLiteral("Centro de Control"));
    const QRect g = x_.GeometriaPrincipal();
    ConsolaEnX::Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), ventana,
                         QString::number(x * g.width() / 640), QString::number(y * g.height() / 480),
                         QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                         QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
}

// A double tap on the mode label switches once: a plain touch on kart 3 then records its refill,
// where a second switch would have opened the kart window.
void tst_tactil::dobleToqueEnElModo() {
    DobleToque(401, 132);
    QTest::qWait(1000);
    x_.Pantalla(QStringLiteral("modo-doble-toque.png"));
    ToqueCelda(2, 0.5, 0.12);
    QTRY_VERIFY_WITH_TIMEOUT(LlenadoAhora(3), 10000);
    QTest::qWait(500);
    QVERIFY(ConsolaEnX::BuscaVentana(QStringLiteral("Kart"), 200).isEmpty());
}

// In the tank mode a double tap on kart 4 records one refill and leaves it: the time stays the new
// one and the bar full, where the second press used to undo it within the same second.
void tst_tactil::dobleToqueEnUnKart() {
    const QString antes = Llenado(4);
    QVERIFY(!antes.isEmpty() && !LlenadoAhora(4));
    ToqueCelda(3, 0.5, 0.12, true);
    QTRY_VERIFY_WITH_TIMEOUT(LlenadoAhora(4), 10000);
    // Whatever the second press did, a round trip through the console has been served since.
    const int respuestas = sonda_.Respuestas();
    QTRY_VERIFY_WITH_TIMEOUT(sonda_.Respuestas() > respuestas + 2, 10000);
    QVERIFY(LlenadoAhora(4));
    // The console's query log holds one write of the refill time, not a write and its undo.
    QCOMPARE(EnRegistro(QStringLiteral("UPDATE karts SET llenado_deposito=[^\\r\\n]* WHERE id=4\\r")), 1);
    const QImage celda = Celda(3, QStringLiteral("kart-doble-toque.png"));
    const int x = qRound(celda.width() * 0.09);
    int verdes = 0, total = 0;
    for (int y = qRound(celda.height() * 0.1); y < qRound(celda.height() * 0.9); ++y, ++total)
        verdes += celda.pixel(x, y) == qRgb(0, 255, 0);
    QVERIFY2(total > 0 && verdes == total, qPrintable(QStringLiteral("%1 of %2").arg(verdes).arg(total)));
    // Back to the workshop mode for the flags.
    x_.Clic(401, 132);
    QTest::qWait(500);
}

// A double tap on a switch sets it once: "Trazado" turns on (white) and the light box is ticked (its
// check mark drawn), where the second press used to put each back. One more touch puts them back.
void tst_tactil::dobleToqueEnUnInterruptor() {
    const QRect trazado(282, 114, 70, 36), casilla(4, 32, 36, 36);
    auto blancos = [&] { return CuentaCercanos(x_.Pantalla().copy(x_.EnPantalla(trazado)), qRgb(255, 255, 255), 40); };
    auto negros = [&] { return CuentaCercanos(x_.Pantalla().copy(x_.EnPantalla(casilla)), qRgb(0, 0, 0), 60); };
    const int apagado = blancos(), sinMarca = negros();
    const int area = x_.EnPantalla(trazado).width() * x_.EnPantalla(trazado).height();
    QVERIFY2(apagado < area / 2, qPrintable(QStringLiteral("%1 of %2").arg(apagado).arg(area)));
    DobleToque(trazado.center().x(), trazado.center().y());
    DobleToque(casilla.center().x(), casilla.center().y());
    QTest::qWait(1000);
    x_.Pantalla(QStringLiteral("interruptores-doble-toque.png"));
    QVERIFY2(blancos() > area / 2, qPrintable(QStringLiteral("%1 of %2").arg(blancos()).arg(area)));
    QVERIFY2(negros() > sinMarca + 20, qPrintable(QStringLiteral("%1, unticked %2").arg(negros()).arg(sinMarca)));
    x_.Clic(trazado.center().x(), trazado.center().y());
    x_.Clic(casilla.center().x(), casilla.center().y());
    QTRY_VERIFY_WITH_TIMEOUT(blancos() < area / 2 && negros() < sinMarca + 20, 5000);
}

void tst_tactil::toqueEnUnaBandera_data() {
    QTest::addColumn<int>("celda");
    QTest::addColumn<double>("x");
    // Kart 5's driver's line lies over its flags; kart 6 has none, the flag itself takes the touch.
    // "P" left of the middle, "C" right of it, both on the bottom edge.
    QTest::newRow("P under the driver's line") << 4 << 0.27;
    QTest::newRow("C of a kart without one") << 5 << 0.73;
}

// With the flags shown, a touch on one in the workshop mode opens that kart's window.
void tst_tactil::toqueEnUnaBandera() {
    QFETCH(int, celda);
    QFETCH(double, x);
    static bool mostradas = false;
    if (!mostradas) {
        x_.Clic(468, 132);
        QTest::qWait(1000);
        mostradas = true;
    }
    Celda(celda, QStringLiteral("bandera-%1.png").arg(celda + 1));
    ToqueCelda(celda, x, 0.85);
    const QString kart = ConsolaEnX::BuscaVentana(QStringLiteral("Kart"));
    QVERIFY2(!kart.isEmpty(), "the kart window did not open");
    QTest::qWait(500);
    x_.Pantalla(QStringLiteral("ventana-kart-%1.png").arg(celda + 1));
    // "Cerrar" of the kart window (800 x 600 design: 592, 540, 200 x 52).
    ConsolaEnX::Clic(kart, ConsolaEnX::Geometria(kart), 692, 566, 800, 600);
    QTRY_VERIFY_WITH_TIMEOUT(ConsolaEnX::BuscaVentana(QStringLiteral("Kart"), 100).isEmpty(), 10000);
    QTest::qWait(300);
}

// The same touch on the legend with nothing held: the list loads with no message. Its longest round
// trip is the baseline of the held cases' (the bench runs these slots and reads the figures).
void tst_tactil::listaSinRetener() {
    sonda_.TomarMaximoMs();
    x_.Clic(582, 186);
    const QString lista = ConsolaEnX::BuscaVentana(QStringLiteral("Pases"), 30000);
    QVERIFY2(!lista.isEmpty(), "the pass list did not open");
    QTest::qWait(500);
    const QRect g = ConsolaEnX::Geometria(lista);
    const QImage pantalla = x_.Pantalla(QStringLiteral("lista-sin-retener.png"));
    QCOMPARE(Cuenta(pantalla.copy(g.x() + 12 * g.width() / 800, g.y() + 454 * g.height() / 600,
                                  776 * g.width() / 800, 44 * g.height() / 600),
                    qRgb(255, 0, 0)),
             0);
    const int respuestas = sonda_.Respuestas();
    QTRY_VERIFY_WITH_TIMEOUT(sonda_.Respuestas() > respuestas, 10000);
    qInfo("longest round trip while the list loaded with nothing held: %lld ms", sonda_.TomarMaximoMs());
    ConsolaEnX::Clic(lista, g, 688, 548, 800, 600);
    QTRY_VERIFY_WITH_TIMEOUT(ConsolaEnX::BuscaVentana(QStringLiteral("Pases"), 100).isEmpty(), 10000);
}

// Another client holds the passes: the list opens with its header and says it could not load while
// the table is still held (the console gave up on its own), and the console answers the hub. Once
// the table is free the list loads on the same link with no message.
void tst_tactil::listaConLosPasesRetenidos() {
    ConexionMySQL otra;
    QVERIFY2(Retener(otra, QStringLiteral("pases")), qPrintable(otra.TextoError()));
    sonda_.TomarMaximoMs();
    // The first label of the legend: frame at 528, 154, the label at 6, 20 inside it, 96 x 24.
    x_.Clic(582, 186);
    QString lista = ConsolaEnX::BuscaVentana(QStringLiteral("Pases"), 30000);
    QVERIFY2(!lista.isEmpty(), "the pass list did not open");
    QTest::qWait(500);
    const QRect g = ConsolaEnX::Geometria(lista);
    auto zonaError = [&g](const QImage& pantalla) {
        return pantalla.copy(g.x() + 12 * g.width() / 800, g.y() + 454 * g.height() / 600,
                             776 * g.width() / 800, 44 * g.height() / 600);
    };
    const int rojo = Cuenta(zonaError(x_.Pantalla(QStringLiteral("lista-retenida.png"))), qRgb(255, 0, 0));
    QVERIFY2(rojo > 100, qPrintable(QString::number(rojo)));
    // Still held: the statement gave up on its own.
    QCOMPARE(otra.NumeroError(), 0u);
    const int respuestas = sonda_.Respuestas();
    QTRY_VERIFY_WITH_TIMEOUT(sonda_.Respuestas() > respuestas, 10000);
    qInfo("longest round trip while the list met the held table: %lld ms", sonda_.TomarMaximoMs());
    QVERIFY(otra.DesbloquearTablas());

    ConsolaEnX::Clic(lista, g, 688, 548, 800, 600);
    QTRY_VERIFY_WITH_TIMEOUT(ConsolaEnX::BuscaVentana(QStringLiteral("Pases"), 100).isEmpty(), 10000);
    x_.Clic(582, 186);
    lista = ConsolaEnX::BuscaVentana(QStringLiteral("Pases"), 30000);
    QVERIFY(!lista.isEmpty());
    QTest::qWait(500);
    QCOMPARE(Cuenta(zonaError(x_.Pantalla(QStringLiteral("lista-libre.png"))), qRgb(255, 0, 0)), 0);
    ConsolaEnX::Clic(lista, ConsolaEnX::Geometria(lista), 688, 548, 800, 600);
    QTRY_VERIFY_WITH_TIMEOUT(ConsolaEnX::BuscaVentana(QStringLiteral("Pases"), 100).isEmpty(), 10000);
}

// Another client holds the karts: a refill touch tells the operator it was not recorded while the
// table is still held, and the refill time is the old one; once free, the next touch records it.
void tst_tactil::llenadoConLosKartsRetenidos() {
    x_.Clic(401, 132);
    QTest::qWait(1000);
    const QString antes = Llenado(8);
    QVERIFY(!antes.isEmpty() && !LlenadoAhora(8));
    ConexionMySQL otra;
    QVERIFY2(Retener(otra, QStringLiteral("karts")), qPrintable(otra.TextoError()));
    sonda_.TomarMaximoMs();
    ToqueCelda(7, 0.5, 0.12);
    QTRY_VERIFY_WITH_TIMEOUT(
        Avisos().contains(QStringLiteral("No se ha podido guardar el llenado del depósito del kart 8")),
        30000);
    QCOMPARE(otra.NumeroError(), 0u);
    const int respuestas = sonda_.Respuestas();
    QTRY_VERIFY_WITH_TIMEOUT(sonda_.Respuestas() > respuestas, 10000);
    qInfo("longest round trip while the refill met the held table: %lld ms", sonda_.TomarMaximoMs());
    QVERIFY(otra.DesbloquearTablas());
    QCOMPARE(Llenado(8), antes);

    ToqueCelda(7, 0.5, 0.12);
    QTRY_VERIFY_WITH_TIMEOUT(LlenadoAhora(8), 10000);
    x_.Pantalla(QStringLiteral("llenado-tras-liberar.png"));
    QVERIFY(x_.Corriendo());
}

// The bench's worst case: another station's pass change asks for the summary's recount, which runs
// one statement on the passes after another, while the passes are held. The console comes back to
// the hub by itself while they are still held.
void tst_tactil::recuentoConLosPasesRetenidos() {
    if (qEnvironmentVariableIsEmpty("VASTEL_BANCO")) QSKIP("measured by the bench only");
    ConexionMySQL otra;
    QVERIFY2(Retener(otra, QStringLiteral("pases")), qPrintable(otra.TextoError()));
    sonda_.TomarMaximoMs();
    sonda_.Enviar(QStringLiteral("PASE_MODIFICADO"));
    QTest::qWait(1000);
    const int respuestas = sonda_.Respuestas();
    QTRY_VERIFY_WITH_TIMEOUT(sonda_.Respuestas() > respuestas + 1, 240000);
    QCOMPARE(otra.NumeroError(), 0u);
    qInfo("longest round trip while the recount met the held passes: %lld ms", sonda_.TomarMaximoMs());
    QVERIFY(otra.DesbloquearTablas());
    QVERIFY(x_.Corriendo());
}

// In the workshop mode a kart's window opens while another client holds the karts: it says it could
// not read the kart while they are still held, and the console answers the hub meanwhile.
void tst_tactil::ventanaDelKartConLosKartsRetenidos() {
    // The refill case left the tank mode on.
    x_.Clic(401, 132);
    QTest::qWait(1000);
    ConexionMySQL otra;
    QVERIFY2(Retener(otra, QStringLiteral("karts")), qPrintable(otra.TextoError()));
    sonda_.TomarMaximoMs();
    ToqueCelda(9, 0.5, 0.12);
    // The kart could not be read: the console says so and opens no empty window.
    QTRY_VERIFY_WITH_TIMEOUT(Avisos().contains(QStringLiteral("No se ha podido leer el kart 10.")), 60000);
    QCOMPARE(otra.NumeroError(), 0u);
    const int respuestas = sonda_.Respuestas();
    QTRY_VERIFY_WITH_TIMEOUT(sonda_.Respuestas() > respuestas, 10000);
    qInfo("longest round trip while the kart window met the held karts: %lld ms", sonda_.TomarMaximoMs());
    QVERIFY(otra.DesbloquearTablas());
    QVERIFY(ConsolaEnX::BuscaVentana(QStringLiteral("Kart"), 100).isEmpty());
    QVERIFY(x_.Corriendo());
}

void tst_tactil::cleanupTestCase() {
    x_.Parar();
}

QTEST_GUILESS_MAIN(tst_tactil)
#include "tst_tactil.moc"
