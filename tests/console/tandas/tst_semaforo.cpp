// The start lights of the main window: the operator's controls, the automatic phase, the session
// length of the day and the bounded requests to the lights controller; against the real database,
// hub and stand-in lights controller.
#include <QDate>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "ClientePrueba.h"
#include "ConsolaTandas.h"
#include "common/db/ConexionMySQL.h"
#include "common/db/clsDB.h"
#include "common/hub/modWinSock.h"
#include "common/util/Ticks.h"

namespace {
const QString kTodos = QStringLiteral("*");

qint64 Momento(const QList<TramaVista>& lista) {
    return lista.isEmpty() ? -1 : lista.first().ms;
}
}  // namespace

class tst_semaforo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void modoManual();
    void rojoConLucesApagadasDuraLoSuyo();
    void faseAutomaticaSinTanda_data();
    void faseAutomaticaSinTanda();
    void faseVerdePorVueltas();
    void rojoDeCeroSegundosSeQueda();
    void verdeTardioNoRearmaLaEspera_data();
    void verdeTardioNoRearmaLaEspera();
    void casillaAutomatico();
    void duracionTanda_data();
    void duracionTanda();
    void peticionAcotadaYDeUnaEnUna();
    void direccionesQueNoSePiden_data();
    void direccionesQueNoSePiden();

private:
    Pista pista_;
};

void tst_semaforo::initTestCase() {
    QVERIFY2(pista_.Iniciar(), qPrintable(pista_.Error()));
}

void tst_semaforo::cleanupTestCase() {
    pista_.Parar();
}

void tst_semaforo::init() {
    QVERIFY(pista_.ValoresIniciales());
}

// The operator switches the lights on and off and toggles green and red; the button does nothing
// while they are off; a green asked for with the lights off reaches everybody twice.
void tst_semaforo::modoManual() {
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    w.chkAutomatico->SetValue(false);
    QCOMPARE(w.chkAutomatico->text(), QStringLiteral("MAN"));
    const qsizetype antes = pista_.Luces().size();
    auto paso = [&](const QString& caption, std::uint32_t color) {
        QVERIFY(c->Sincronizar());
        QCOMPARE(w.cmdVerde->text(), caption);
        QCOMPARE(w.cmdVerde->BackColor(), color);
    };

    w.ActualizaSemaforo();
    paso(QStringLiteral("Apagado"), 0x404040);
    w.cmdVerde->click();
    paso(QStringLiteral("Apagado"), 0x404040);
    w.chkSemaforo->SetValue(true);
    paso(QStringLiteral("Verde"), 0x00FF00);
    QVERIFY(w.chkSemaforo->font().bold());
    w.cmdVerde->click();
    paso(QStringLiteral("Rojo"), 0x0000FF);
    QCOMPARE(w.cmdVerde->Tag, QStringLiteral("0"));
    w.cmdVerde->click();
    paso(QStringLiteral("Verde"), 0x00FF00);
    w.chkSemaforo->SetValue(false);
    paso(QStringLiteral("Apagado"), 0x404040);
    QVERIFY(!w.chkSemaforo->font().bold());
    QCOMPARE(w.lngSegundosFase, 0);
    const qsizetype verdesAntes = c->Dichas(QStringLiteral("SEMAFORO_VERDE")).size();
    QVERIFY(w.SemaforoVerde());
    paso(QStringLiteral("Verde"), 0x00FF00);

    QCOMPARE(pista_.Luces().mid(antes),
             QStringList({"/apagado", "/verde", "/rojo", "/verde", "/apagado", "/verde", "/verde"}));
    QCOMPARE(c->Dichas(QStringLiteral("SEMAFORO_VERDE"), kTodos).size(), verdesAntes + 2);
    QCOMPARE(c->Dichas(QStringLiteral("SEMAFORO_ROJO"), kTodos).size(), 1);
    QCOMPARE(c->Dichas(QStringLiteral("SEMAFORO_NEGRO"), kTodos).size(), 2);
    for (const QString palabra : {"SEMAFORO_VERDE", "SEMAFORO_ROJO", "SEMAFORO_NEGRO"})
        QCOMPARE(c->Dichas(palabra).first().m.cmd, CMD_HABLAR);
    // Manual mode: no phase is timed.
    QTest::qWait(300);
    QVERIFY(!w.tmrSemaforo->Enabled());
    QCOMPARE(w.cmdVerde->Tag, QStringLiteral("1"));
}

// Red asked for with the lights off turns them green first, then red for the red phase's own time.
void tst_semaforo::rojoConLucesApagadasDuraLoSuyo() {
    QVERIFY(pista_.PonValor(QStringLiteral("duracion_rojo"), QStringLiteral("7")));
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    w.strModo = QStringLiteral("T600");
    const qsizetype antes = pista_.Luces().size();
    QVERIFY(w.SemaforoRojo());
    QCOMPARE(w.lngSegundosFase, 7);
    QCOMPARE(w.cmdVerde->Tag, QStringLiteral("0"));
    QCOMPARE(w.cmdVerde->BackColor(), 0x0000FFu);
    QCOMPARE(pista_.Luces().mid(antes), QStringList({"/verde", "/rojo"}));
}

void tst_semaforo::faseAutomaticaSinTanda_data() {
    QTest::addColumn<QString>("rojo");
    QTest::addColumn<bool>("rojoCuenta");  // the red is counted down (else it ends at once)
    QTest::newRow("one second of red") << "1" << true;
    QTest::newRow("red not a number") << "abc" << false;
    QTest::newRow("red missing") << QString() << false;
}

// In automatic mode with no session, switching the lights on gives a green phase of the session's
// length, counted down in tenths and never below 0, then red for the red time, then off; nothing
// asks for a stop. The phases are told apart by what the button shows during each, not by how long
// they took on a clock of the test's: a busy machine makes them late, never early.
void tst_semaforo::faseAutomaticaSinTanda() {
    QFETCH(QString, rojo);
    QFETCH(bool, rojoCuenta);
    QVERIFY(pista_.PonValor(QStringLiteral("duracion_rojo"), rojo));
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    w.strModo = QStringLiteral("T2");
    const qsizetype antes = pista_.Luces().size();
    QStringList vistos;
    QStringList vistosEnRojo;
    QTimer mirar;
    connect(&mirar, &QTimer::timeout, this, [&] {
        if (vistos.isEmpty() || vistos.last() != w.cmdVerde->text()) vistos << w.cmdVerde->text();
        if (w.cmdVerde->Tag == u"0" && w.chkSemaforo->Value()) vistosEnRojo << w.cmdVerde->text();
    });
    mirar.start(15);

    w.chkSemaforo->SetValue(true);
    QCOMPARE(w.lngSegundosFase, 2);
    QTRY_VERIFY_WITH_TIMEOUT(!w.chkSemaforo->Value(), 6000);
    mirar.stop();
    QVERIFY(c->Sincronizar());
    QCOMPARE(pista_.Luces().mid(antes), QStringList({"/verde", "/rojo", "/apagado", "/apagado"}));
    const qint64 verde = Momento(c->Dichas(QStringLiteral("SEMAFORO_VERDE")));
    const qint64 rojoEn = Momento(c->Dichas(QStringLiteral("SEMAFORO_ROJO")));
    const qint64 negro = Momento(c->Dichas(QStringLiteral("SEMAFORO_NEGRO")));
    QVERIFY2(rojoEn - verde >= 1900, qPrintable(QString::number(rojoEn - verde)));
    if (rojoCuenta) QVERIFY2(negro - rojoEn >= 800, qPrintable(QString::number(negro - rojoEn)));
    const QStringList cuentaEnRojo = vistosEnRojo.filter(QRegularExpression(QStringLiteral("^0:00\\.[1-9]$")));
    QVERIFY2(cuentaEnRojo.isEmpty() != rojoCuenta, qPrintable(vistosEnRojo.join(u' ')));
    QCOMPARE(c->Dichas(QStringLiteral("SEMAFORO_NEGRO")).size(), 2);
    QCOMPARE(w.cmdVerde->text(), QStringLiteral("Apagado"));
    QVERIFY(!w.tmrSemaforo->Enabled());
    QVERIFY(!w.tmrCronoEspera->Enabled());
    QVERIFY(c->Dichas(QStringLiteral("INICIOPARO")).isEmpty());
    QVERIFY(c->Dichas(QStringLiteral("CUENTA_ATRAS")).isEmpty());

    static const QRegularExpression formas(QStringLiteral("^(|0|0:0[0-2]\\.\\d|Apagado)$"));
    for (const QString& v : vistos) QVERIFY2(formas.match(v).hasMatch(), qPrintable(v));
    QVERIFY(vistos.filter(QRegularExpression(QStringLiteral("^0:01\\.\\d$"))).size() >= 3);
}

// In a running session by laps the green phase lasts until no laps are left, then the end wait
// starts and the lights turn red.
void tst_semaforo::faseVerdePorVueltas() {
    QVERIFY(pista_.Base().ejecutar(QStringLiteral("DELETE FROM tandas_pilotos")));
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    c->Parada();
    w.strModo = QStringLiteral("V3");
    w.lngIdTanda = 5;
    w.TandaIniciada(0);
    QCOMPARE(w.cmdVerde->text(), QStringLiteral("2"));
    QTest::qWait(500);
    QCOMPARE(w.cmdVerde->Tag, QStringLiteral("1"));
    QVERIFY(w.tmrSemaforo->Enabled());
    QVERIFY(pista_.Base().ejecutar(QStringLiteral(
        "INSERT INTO tandas_pilotos (tanda_id, numero, posicion, vueltas) VALUES (5, 8, 1, 3)")));
    w.PaseKart(QStringLiteral("8"));
    QCOMPARE(w.cmdVerde->text(), QStringLiteral("0"));
    QTRY_COMPARE(w.cmdVerde->Tag, QStringLiteral("0"));
    QVERIFY(w.tmrCronoEspera->Enabled());
    QCOMPARE(w.tmrCronoEspera->Interval(), 5000);
    QCOMPARE(w.lngSegundosEspera, 5);
}

// A red phase of 0 seconds on record is not timed: the lights stay red (only a red length not on
// record ends at once).
void tst_semaforo::rojoDeCeroSegundosSeQueda() {
    QVERIFY(pista_.PonValor(QStringLiteral("duracion_rojo"), QStringLiteral("0")));
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    w.strModo = QStringLiteral("T1");
    const qsizetype antes = pista_.Luces().size();
    w.chkSemaforo->SetValue(true);
    QTRY_VERIFY_WITH_TIMEOUT(w.cmdVerde->Tag == u"0" && !w.tmrSemaforo->Enabled(), 5000);
    QVERIFY(c->Sincronizar());
    QVERIFY(w.chkSemaforo->Value());
    QCOMPARE(w.cmdVerde->BackColor(), 0x0000FFu);
    QCOMPARE(w.lngSegundosFase, 0);
    QCOMPARE(pista_.Luces().mid(antes), QStringList({"/verde", "/rojo"}));
    QCOMPARE(c->Dichas(QStringLiteral("SEMAFORO_NEGRO")).size(), 0);
}

void tst_semaforo::verdeTardioNoRearmaLaEspera_data() {
    QTest::addColumn<bool>("deOtraConsola");
    QTest::newRow("the operator's green during the red") << false;
    QTest::newRow("another console's SEMAFORO_VERDE with the lights off") << true;
}

// A green asked for once a running session's time is over has no seconds left: the lights stay
// green, and the end wait armed at the end of the session's green goes on as it was.
void tst_semaforo::verdeTardioNoRearmaLaEspera() {
    QFETCH(bool, deOtraConsola);
    QVERIFY(pista_.PonValor(QStringLiteral("duracion_espera_fin"), QStringLiteral("60")));
    QVERIFY(pista_.PonValor(QStringLiteral("duracion_rojo"), QStringLiteral("1")));
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    QVERIFY(c->HastaLaEspera(QStringLiteral("T1"), 4000));
    const QString armada = w.tmrCronoEspera->Tag;
    QCOMPARE(w.cmdVerde->Tag, QStringLiteral("0"));

    ClientePrueba otra;
    if (deOtraConsola) {
        QTRY_VERIFY_WITH_TIMEOUT(!w.chkSemaforo->Value(), 4000);
        QVERIFY(otra.Conectar(pista_.PuertoHub(), QStringLiteral("OTRA.Vastel")));
        otra.Enviar(QStringLiteral("SEMAFORO_VERDE"), QStringLiteral("*"), CMD_HABLAR);
    } else {
        w.cmdVerde->click();
    }
    QTRY_VERIFY_WITH_TIMEOUT(w.cmdVerde->Tag == u"1" && !w.tmrSemaforo->Enabled(), 4000);
    QVERIFY(c->Sincronizar());
    QVERIFY(w.chkSemaforo->Value());
    QCOMPARE(w.cmdVerde->Tag, QStringLiteral("1"));
    QVERIFY(w.lngSegundosFase < 1);
    QVERIFY(w.tmrCronoEspera->Enabled());
    QCOMPARE(w.tmrCronoEspera->Tag, armada);
    QCOMPARE(c->Dichas(QStringLiteral("SEMAFORO_ROJO")).size(), 1);
    QVERIFY(pista_.Luces().last() == u"/verde");
}

// The check box tells the timing program the mode, but never switches it off mid-session.
void tst_semaforo::casillaAutomatico() {
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    w.chkAutomatico->SetValue(false);
    w.chkAutomatico->SetValue(true);
    QCOMPARE(w.chkAutomatico->text(), QStringLiteral("AUT"));
    w.tmrCrono->SetEnabled(true);
    w.chkAutomatico->SetValue(false);
    QCOMPARE(w.chkAutomatico->text(), QStringLiteral("MAN"));
    QVERIFY(c->Sincronizar());
    QStringList dichas;
    for (const TramaVista& t : c->proxy.DeConsola())
        if (t.m.name.startsWith(u"PALVOR_")) dichas << t.m.name + u' ' + t.m.dest;
    QCOMPARE(dichas, QStringList({"PALVOR_OFF *.Palvor", "PALVOR_ON *.Palvor"}));
}

void tst_semaforo::duracionTanda_data() {
    QTest::addColumn<QString>("modo");
    QTest::addColumn<int>("delDia");       // -1: no row for today
    QTest::addColumn<QString>("carrera");  // null: no setting
    QTest::addColumn<int>("segundos");
    QTest::addColumn<QString>("modoDespues");
    QTest::newRow("timed mode") << "T600" << 450 << "300" << 600 << "T600";
    QTest::newRow("bare T, the day's") << "T" << 450 << "300" << 450 << "T450";
    QTest::newRow("bare t, the setting's") << "t" << -1 << "300" << 300 << "t300";
    QTest::newRow("no mode") << "" << -1 << "300" << 300 << "";
    QTest::newRow("by laps, the day's") << "V10" << 450 << "300" << 450 << "V10";
    QTest::newRow("nothing on record") << "T" << -1 << QString() << 0 << "T";
    QTest::newRow("setting not a number") << "T" << -1 << "abc" << 0 << "T";
}

void tst_semaforo::duracionTanda() {
    QFETCH(QString, modo);
    QFETCH(int, delDia);
    QFETCH(QString, carrera);
    QFETCH(int, segundos);
    QFETCH(QString, modoDespues);
    QVERIFY(pista_.PonValor(QStringLiteral("duracion_carrera"), carrera));
    // The day as the console reads it, and the day before.
    const QDate hoy = QDate::currentDate();
    const auto fecha = [](const QDate& d) { return d.toString(QStringLiteral("''yyyy-MM-dd''")); };
    QVERIFY(pista_.Base().ejecutar(QStringLiteral("INSERT INTO duracion_tandas (fecha, segundos) VALUES (%1, 999)")
                                       .arg(fecha(hoy.addDays(-1)))));
    if (delDia >= 0) {
        QVERIFY(pista_.Base().ejecutar(
            QStringLiteral("INSERT INTO duracion_tandas (fecha, segundos) VALUES (%1, %2)").arg(fecha(hoy)).arg(delDia)));
    }
    frmPrincipal w;
    w.CreaObjetos();
    w.objDB->SetCon(cnPrincipal, QString());
    w.strModo = modo;
    QCOMPARE(w.DuracionTanda(), segundos);
    QCOMPARE(w.strModo, modoDespues);
}

// A controller that never answers in time holds the console a bounded time, during which events
// are served; a change asked for meanwhile is not sent and waits for the one in flight.
void tst_semaforo::peticionAcotadaYDeUnaEnUna() {
    ProcesoPrueba lento;
    QVERIFY(lento.Iniciar(ProcesoPrueba::Ejecutable("VASTEL_PEERS", QStringLiteral("vastel-peers")),
                          {"lights", "--port", "0", "--slow-ms", "600000"}));
    const QRegularExpression escucha(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    const QString puerto = escucha.match(lento.EsperarLinea(QStringLiteral("listening"))).captured(1);
    QVERIFY(!puerto.isEmpty());
    const QString base = QStringLiteral("http://127.0.0.1:") + puerto;
    frmPrincipal w;

    bool servido = false;
    QElapsedTimer segunda;
    qint64 segundaDuro = -1;
    QTimer::singleShot(200, this, [&] {
        servido = true;
        segunda.start();
        w.EjecutaSemaforo(base + QStringLiteral("/rojo"));
        segundaDuro = segunda.elapsed();
    });
    QElapsedTimer reloj;
    reloj.start();
    w.EjecutaSemaforo(base + QStringLiteral("/verde"));
    const qint64 duro = reloj.elapsed();
    QVERIFY(servido);
    // The controller never answers (it holds its answer ten minutes): both calls came back, so the
    // console's own bound ended the wait; a busy machine makes that bound late, never early.
    QVERIFY2(duro >= frmPrincipal::kLimiteSemaforoMs * 9 / 10, qPrintable(QString::number(duro)));
    QVERIFY2(segundaDuro >= 0, qPrintable(QString::number(segundaDuro)));
    QVERIFY(!lento.EsperarLinea(QStringLiteral("GET /verde"), 1000).isEmpty());
    QVERIFY(!lento.Errores().contains(QStringLiteral("GET /rojo")));

    // Once idle again, the next request goes out.
    w.EjecutaSemaforo(base + QStringLiteral("/apagado"));
    QVERIFY(!lento.EsperarLinea(QStringLiteral("GET /apagado"), 1000).isEmpty());
}

void tst_semaforo::direccionesQueNoSePiden_data() {
    QTest::addColumn<QString>("direccion");
    QTest::newRow("empty") << "";
    QTest::newRow("no address") << "semaforo";
    QTest::newRow("no host") << "http:///verde";
    QTest::newRow("a file") << "file:///etc/hostname";
    QTest::newRow("another scheme") << "ftp://127.0.0.1/verde";
}

// An address that is not a web address is not asked for, and costs no wait.
void tst_semaforo::direccionesQueNoSePiden() {
    QFETCH(QString, direccion);
    QVERIFY(pista_.PonValor(QStringLiteral("semaforo_verde"), direccion));
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    w.chkAutomatico->SetValue(false);
    const qsizetype antes = pista_.Luces().size();
    QElapsedTimer reloj;
    reloj.start();
    w.chkSemaforo->SetValue(true);
    // Not the request's bound: nothing was waited for.
    QVERIFY2(reloj.elapsed() < frmPrincipal::kLimiteSemaforoMs, qPrintable(QString::number(reloj.elapsed())));
    QCOMPARE(w.cmdVerde->text(), QStringLiteral("Verde"));
    QVERIFY(c->Sincronizar());
    QCOMPARE(c->Dichas(QStringLiteral("SEMAFORO_VERDE")).size(), 1);
    QCOMPARE(pista_.Luces().size(), antes);
}

QTEST_MAIN(tst_semaforo)
#include "tst_semaforo.moc"
