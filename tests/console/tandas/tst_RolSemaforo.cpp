// The stand-in lights controller, run as a real process: it keeps every GET, lists them on
// /ultimas, can hold its answers, and refuses bad options.
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>

#include "ProcesoPrueba.h"

namespace {

// estado stays 0 when no HTTP answer came, since the missing attribute converts to 0; comparing it
// with a real status then fails.
struct Respuesta {
    int estado = 0;
    QByteArray cuerpo;
};

// Sends any verb, without a body, and serves the event loop until the reply ends. The 10 s
// transfer limit comes before the 12 s wait, so abort() is only the last resort.
Respuesta Pedir(QNetworkAccessManager& red, quint16 puerto, const QString& ruta,
                const QByteArray& verbo = "GET") {
    QNetworkRequest pedido(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(puerto).arg(ruta)));
    pedido.setTransferTimeout(10000);
    QNetworkReply* r = red.sendCustomRequest(pedido, verbo);
    if (!QTest::qWaitFor([r] { return r->isFinished(); }, 12000)) r->abort();
    Respuesta respuesta{r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), r->readAll()};
    r->deleteLater();
    return respuesta;
}

// Starts the role on a free port; 0 when it did not come up.
quint16 Iniciar(ProcesoPrueba& proceso, const QStringList& mas = {}) {
    // The extra options follow the fixed ones: {"--slow-ms", "600"} gives "lights --port 0
    // --slow-ms 600".
    if (!proceso.Iniciar(
            ProcesoPrueba::Ejecutable("VASTEL_PEERS", QStringLiteral("vastel-peers")),
            QStringList{QStringLiteral("lights"), QStringLiteral("--port"), QStringLiteral("0")} + mas))
        return 0;
    static const QRegularExpression puerto(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    return static_cast<quint16>(
        puerto.match(proceso.EsperarLinea(QStringLiteral("listening on"))).captured(1).toUInt());
}

}  // namespace

// Each test starts its own process, so no list of requests carries over from one test to the next.
class tst_RolSemaforo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void guardaYListaLasPeticiones();
    void respondeDespacio();
    void opcionesMalas_data();
    void opcionesMalas();
};

void tst_RolSemaforo::guardaYListaLasPeticiones() {
    ProcesoPrueba luces;
    const quint16 puerto = Iniciar(luces);
    QVERIFY(puerto > 0);
    QNetworkAccessManager red;
    QCOMPARE(Pedir(red, puerto, "/ultimas").cuerpo, QByteArray());
    // The repeated /verde and the query in /rojo?x=1 show that duplicates are kept and paths are
    // listed whole.
    for (const QString ruta : {"/verde", "/rojo?x=1", "/verde", "/apagado"}) {
        const Respuesta r = Pedir(red, puerto, ruta);
        QCOMPARE(r.estado, 200);
    }
    QCOMPARE(Pedir(red, puerto, "/a", "POST").estado, 405);
    // The report lists GETs only, oldest first, and is not listed itself.
    QCOMPARE(Pedir(red, puerto, "/ultimas").cuerpo, QByteArray("/verde\n/rojo?x=1\n/verde\n/apagado\n"));
    // Asked a second time to show that reading the list does not empty it.
    QCOMPARE(Pedir(red, puerto, "/ultimas").cuerpo, QByteArray("/verde\n/rojo?x=1\n/verde\n/apagado\n"));
    QVERIFY(!luces.EsperarLinea("GET /rojo?x=1").isEmpty());
}

void tst_RolSemaforo::respondeDespacio() {
    ProcesoPrueba luces;
    const quint16 puerto = Iniciar(luces, {"--slow-ms", "600"});
    QVERIFY(puerto > 0);
    QNetworkAccessManager red;
    QElapsedTimer reloj;
    reloj.start();
    QCOMPARE(Pedir(red, puerto, "/verde").estado, 200);
    // The bound is 50 ms under the 600 asked for, which leaves room for timer tolerance.
    QVERIFY2(reloj.elapsed() >= 550, qPrintable(QString::number(reloj.elapsed())));
    // The report itself is never held: asked while a held answer is pending (held far longer than
    // any round trip takes), it comes first.
    ProcesoPrueba lentas;
    // Ten minutes, far beyond the 12 s that Pedir waits: if the report were held too, its body
    // would come back empty and the comparison would fail.
    const quint16 otroPuerto = Iniciar(lentas, {"--slow-ms", "600000"});
    QVERIFY(otroPuerto > 0);
    QNetworkReply* lento =
        red.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/rojo").arg(otroPuerto))));
    // Waits until the controller has logged /rojo; without this the report could be asked for
    // before that request arrived and come back empty.
    QVERIFY(!lentas.EsperarLinea("GET /rojo").isEmpty());
    QCOMPARE(Pedir(red, otroPuerto, "/ultimas").cuerpo, QByteArray("/rojo\n"));
    QVERIFY(!lento->isFinished());
    lento->abort();
    lento->deleteLater();
}

void tst_RolSemaforo::opcionesMalas_data() {
    QTest::addColumn<QStringList>("argumentos");
    QTest::newRow("port not a number") << QStringList{"--port", "x"};
    // The highest port is 65535.
    QTest::newRow("port too high") << QStringList{"--port", "70000"};
    // The port is valid in this row, so only the delay can be the reason for the refusal.
    QTest::newRow("negative delay") << QStringList{"--port", "0", "--slow-ms", "-5"};
}

void tst_RolSemaforo::opcionesMalas() {
    QFETCH(QStringList, argumentos);
    ProcesoPrueba luces;
    // Started directly, not through the Iniciar helper, which waits for a "listening" line. The
    // launch itself must succeed; the refusal shows as the program ending with 1.
    QVERIFY(luces.Iniciar(ProcesoPrueba::Ejecutable("VASTEL_PEERS", QStringLiteral("vastel-peers")),
                          QStringList{QStringLiteral("lights")} + argumentos));
    QCOMPARE(luces.Esperar(), 1);
}

QTEST_GUILESS_MAIN(tst_RolSemaforo)
#include "tst_RolSemaforo.moc"
