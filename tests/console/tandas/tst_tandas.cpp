// Sessions of the main window: start and stop with the real timing program, the passes moved by the
// half rule, the start procedure, the end wait, the karts' crossings and the laps left; against the
// real database, hub and lights controller.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "ClientePrueba.h"
#include "ConsolaTandas.h"
#include "common/hub/modWinSock.h"
#include "common/ui/Avisos.h"
#include "common/ui/frmPreguntar.h"
#include "common/ui/modVentana.h"
#include "common/util/Ticks.h"
#include "console/principal/celdas_estado.h"

namespace {
const QString kPalvor = QStringLiteral("*.Palvor");
const QString kLustrel = QStringLiteral("*.Lustrel");
const QString kConsolas = QStringLiteral("*.Vastel");
const QRegularExpression kReloj(QStringLiteral("^\\d+:\\d\\d\\.\\d$"));

// The karts whose clock has started, by number.
QList<int> KartsEnMarcha(frmPrincipal& w) {
    QList<int> karts;
    for (int i = 0; i < CeldasKart::kCeldas; ++i)
        if (w.Celdas()[i].inicio) karts.append(i + 1);
    return karts;
}
}  // namespace

class tst_tandas : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void inicioYParadaConElProgramaDeTiempos();
    void reglaDeLaMitad_data();
    void reglaDeLaMitad();
    void luzAlParar_data();
    void luzAlParar();
    void inicioSegunElTiempoCorrido_data();
    void inicioSegunElTiempoCorrido();
    void esperaFinalPideLaParada();
    void paradaDuranteLaEsperaLaAnula();
    void pedidoDeOtraConsolaAnulaLaEspera();
    void tandaYaEnMarchaSoloSeSigue();
    void modoDeCarreraTrasLaTanda();
    void preguntaVieja_data();
    void preguntaVieja();
    void pasesRechazados_data();
    void pasesRechazados();
    void pasesDeKart_data();
    void pasesDeKart();
    void cadaKartArrancaUnaVezPorTanda();
    void primerPaseDelPrimerMinuto_data();
    void primerPaseDelPrimerMinuto();
    void cuentaVueltas_data();
    void cuentaVueltas();
    void procedimientoDeSalida();

private:
    // A console of its own whose manual session the timing program has just reported started.
    std::unique_ptr<Consola> ConsolaEnTanda();

    Pista pista_;
};

std::unique_ptr<Consola> tst_tandas::ConsolaEnTanda() {
    auto c = pista_.NuevaConsola();
    if (!c) return c;
    c->Parada();
    c->w->strModo = QStringLiteral("V100");
    c->w->chkAutomatico->SetValue(false);
    c->w->TandaIniciada(0);
    return c;
}

void tst_tandas::initTestCase() {
    QVERIFY2(pista_.Iniciar(), qPrintable(pista_.Error()));
}

void tst_tandas::cleanupTestCase() {
    pista_.Parar();
}

void tst_tandas::init() {
    QVERIFY(pista_.ValoresIniciales());
}

// The whole round with the timing program: the button asks, the timing program starts; the lights,
// off until then, turn green twice over; the pit goes on the track; the clock and the karts' clocks
// run; a stop asks first and "No" sends nothing; "Yes" stops it and the passes go back to the pit.
void tst_tandas::inicioYParadaConElProgramaDeTiempos() {
    QTemporaryDir carpeta;
    QFile clave(carpeta.filePath(QStringLiteral("clave")));
    QVERIFY(clave.open(QIODevice::WriteOnly));
    clave.write(pista_.Base().servidor().clave.toUtf8() + "\n");
    clave.close();
    ProcesoPrueba tiempos;
    const ServidorPrueba& s = pista_.Base().servidor();
    QVERIFY(tiempos.Iniciar(ProcesoPrueba::Ejecutable("VASTEL_PEERS", QStringLiteral("vastel-peers")),
                            {"timing", "--hub", QStringLiteral("127.0.0.1:%1").arg(pista_.PuertoHub()),
                             "--name", Pista::kOrdenador, "--karts", "3,7", "--pace-ms", "200", "--db",
                             s.servidor() + "," + s.usuario + "," + pista_.Base().nombre(),
                             "--db-password-file", clave.fileName()}));
    QVERIFY(!pista_.Hub().Proceso().EsperarLinea(QStringLiteral("join PISTA.Palvor")).isEmpty());
    QVERIFY(pista_.PonPases({{1, 0}, {0, 0}, {1, 1}}));

    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    // Linked to the timing program, which says no session runs.
    QTRY_VERIFY_WITH_TIMEOUT(w.cmdInicioParo->isEnabled() && w.cmdInicioParo->Tag == u"0", 5000);
    QCOMPARE(w.cmdInicioParo->text(), QStringLiteral("INICIAR"));
    w.strModo = QStringLiteral("V100");
    const qsizetype lucesAntes = pista_.Luces().size();
    QVERIFY(!w.chkSemaforo->Value());

    w.cmdInicioParo->click();
    QTRY_COMPARE_WITH_TIMEOUT(w.cmdInicioParo->Tag, QStringLiteral("1"), 5000);
    QVERIFY(c->Sincronizar());
    const QList<TramaVista> pedido = c->proxy.DeConsola();
    QStringList orden;
    for (const TramaVista& t : pedido)
        if (t.m.name == u"EFECTO_SEMAFORO" || t.m.name == u"INICIOPARO") orden << t.m.name + u' ' + t.m.dest;
    QCOMPARE(orden, QStringList({"EFECTO_SEMAFORO *.Lustrel", "INICIOPARO *.Vastel", "INICIOPARO *.Palvor"}));
    QCOMPARE(w.cmdInicioParo->BackColor(), 0x0000FFu);
    QCOMPARE(w.cmdSalida->Tag, QStringLiteral("1"));
    QVERIFY(!w.lblModoCarrera->isEnabled());
    QCOMPARE(pista_.Luces().mid(lucesAntes), QStringList({"/verde", "/verde"}));
    QCOMPARE(c->Dichas(QStringLiteral("SEMAFORO_VERDE"), QStringLiteral("*")).size(), 2);
    QCOMPARE(c->Dichas(QStringLiteral("SEMAFORO_VERDE")).first().m.cmd, CMD_HABLAR);
    QCOMPARE(pista_.Pases(), QStringList({"2/0", "0/0", "1/1"}));

    // The session clock runs; the karts crossing start their clocks; the laps left come from the
    // timing program's results.
    QTRY_VERIFY(kReloj.match(w.cmdInicioParo->text()).hasMatch());
    const QString antes = w.cmdInicioParo->text();
    QTRY_VERIFY(w.cmdInicioParo->text() != antes);
    QTRY_COMPARE_WITH_TIMEOUT(KartsEnMarcha(w), QList<int>({3, 7}), 5000);
    QTRY_VERIFY(w.Celdas()[2].cronoVisible);
    QVERIFY2(w.Celdas()[2].crono.startsWith(QStringLiteral(" 0:0")), qPrintable(w.Celdas()[2].crono));
    QTRY_VERIFY(w.cmdVerde->text().toInt() > 0 && w.cmdVerde->text().toInt() < 99);

    // "No" sends nothing. The question is never hidden under a topmost console.
    QVERIFY(c->Sincronizar());
    const qsizetype pedidos = c->Dichas(QStringLiteral("INICIOPARO")).size();
    frmPreguntar::FijarRespuestaPrueba(false);
    FormEncima(&w, true);
    w.cmdInicioParo->click();
    QCOMPARE(frmPreguntar::UltimaPregunta(), QStringLiteral("¿Parar la tanda actual?"));
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QTest::qWait(300);
    QVERIFY(c->Sincronizar());
    QCOMPARE(c->Dichas(QStringLiteral("INICIOPARO")).size(), pedidos);
    QCOMPARE(w.cmdInicioParo->Tag, QStringLiteral("1"));

    // "Yes": stopped by the timing program; far from half the laps, the passes go back to the pit.
    frmPreguntar::FijarRespuestaPrueba(true);
    w.cmdInicioParo->click();
    QTRY_COMPARE_WITH_TIMEOUT(w.cmdInicioParo->Tag, QStringLiteral("0"), 5000);
    QVERIFY(c->Sincronizar());
    QVERIFY(c->Dichas(QStringLiteral("EFECTO_SEMAFORO")).size() == 1);
    QCOMPARE(w.cmdInicioParo->text(), QStringLiteral("INICIAR"));
    QCOMPARE(w.cmdInicioParo->BackColor(), 0x00FF00u);
    QCOMPARE(w.cmdVerde->Tag, QStringLiteral("0"));
    QCOMPARE(pista_.Pases(), QStringList({"1/0", "0/0", "1/1"}));
    QCOMPARE(KartsEnMarcha(w), QList<int>());
    QVERIFY(pista_.Luces().mid(lucesAntes).contains(QStringLiteral("/rojo")));
    QVERIFY(!w.tmrCrono->Enabled());
    QCOMPARE(tiempos.Parar(), 0);
}

void tst_tandas::reglaDeLaMitad_data() {
    QTest::addColumn<QString>("modo");
    QTest::addColumn<int>("segundosFase");
    QTest::addColumn<int>("pasadosMs");  // of the light phase
    QTest::addColumn<QString>("vueltasQuedan");  // the light button's caption
    QTest::addColumn<int>("vueltasLider");       // in the session's results; -1: no results yet
    QTest::addColumn<bool>("gastados");

    QTest::newRow("T600, 300 s left") << "T600" << 600 << 300000 << "" << -1 << true;
    QTest::newRow("T600, 301 s left") << "T600" << 600 << 299000 << "" << -1 << false;
    QTest::newRow("T5, 2 s left: the half is 2") << "T5" << 5 << 3000 << "" << -1 << true;
    QTest::newRow("T5, 3 s left") << "T5" << 5 << 2000 << "" << -1 << false;
    QTest::newRow("phase over in manual mode") << "T600" << 0 << 10000 << "" << -1 << true;
    QTest::newRow("V10, 5 laps left") << "V10" << 0 << 0 << "5" << 0 << true;
    QTest::newRow("V10, 6 laps left") << "V10" << 0 << 0 << "6" << 8 << false;
    // A light change wrote over the count: the laps left come from the leader's laps (10 - v - 1).
    QTest::newRow("V10, Verde, leader at 2 laps") << "V10" << 0 << 0 << "Verde" << 2 << false;
    QTest::newRow("V10, Rojo, leader at 4 laps") << "V10" << 0 << 0 << "Rojo" << 4 << true;
    QTest::newRow("V10, Verde, leader at 3 laps") << "V10" << 0 << 0 << "Verde" << 3 << false;
    QTest::newRow("V10, Verde, no results yet") << "V10" << 0 << 0 << "Verde" << -1 << false;
    QTest::newRow("v10, caption empty, leader at 9 laps") << "v10" << 0 << 0 << "" << 9 << true;
    QTest::newRow("no race mode") << "" << 600 << 590000 << "" << -1 << false;
    QTest::newRow("one letter") << "T" << 600 << 590000 << "" << -1 << false;
}

// The stop uses the passes on the track up when no more than half the session is left, otherwise
// sends them back to the pit; passes elsewhere stay as they are, and the stop always completes.
void tst_tandas::reglaDeLaMitad() {
    QFETCH(QString, modo);
    QFETCH(int, segundosFase);
    QFETCH(int, pasadosMs);
    QFETCH(QString, vueltasQuedan);
    QFETCH(int, vueltasLider);
    QFETCH(bool, gastados);
    QVERIFY(pista_.PonPases({{2, 0}, {2, 0}, {1, 0}, {0, 0}, {2, 1}}));
    QVERIFY(pista_.Base().ejecutar(QStringLiteral("DELETE FROM tandas_pilotos")));
    // The leader of this session, and another session's leader further on.
    QVERIFY(pista_.Base().ejecutar(QStringLiteral(
        "INSERT INTO tandas_pilotos (tanda_id, numero, posicion, vueltas) VALUES (6, 2, 1, 9), (7, 3, 1, 9)")));
    if (vueltasLider >= 0) {
        QVERIFY(pista_.Base().ejecutar(
            QStringLiteral("INSERT INTO tandas_pilotos (tanda_id, numero, posicion, vueltas) VALUES "
                           "(5, 4, 1, %1), (5, 5, 2, %2)")
                .arg(vueltasLider)
                .arg(qMax(0, vueltasLider - 1))));
    }
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    w.strModo = modo;
    w.lngIdTanda = 5;
    w.cmdInicioParo->Tag = QStringLiteral("1");
    w.cmdInicioParo->SetBackColor(0x00FF00);  // no light change at the stop
    w.lngInicioTanda = TickMs() - 1000u;
    w.tmrCrono->SetEnabled(true);
    w.lngSegundosFase = segundosFase;
    w.tmrSemaforo->Tag = QString::number(TickMs() - static_cast<std::uint32_t>(pasadosMs));
    w.cmdVerde->setText(vueltasQuedan);

    w.TandaParada();
    const QStringList esperado = gastados ? QStringList{"2/1", "2/1", "1/0", "0/0", "2/1"}
                                          : QStringList{"1/0", "1/0", "1/0", "0/0", "2/1"};
    QCOMPARE(pista_.Pases(), esperado);
    QCOMPARE(w.cmdInicioParo->Tag, QStringLiteral("0"));
    QCOMPARE(w.cmdInicioParo->text(), QStringLiteral("INICIAR"));
    QVERIFY(w.cmdInicioParo->isEnabled() && w.cmdSalida->isEnabled() && w.lblModoCarrera->isEnabled());
    QCOMPARE(w.cmdSalida->Tag, QStringLiteral("0"));
    QCOMPARE(w.lngInicioTanda, 0u);
    QVERIFY(!w.tmrCrono->Enabled());
    if (modo.startsWith(u'V', Qt::CaseInsensitive)) QCOMPARE(w.cmdVerde->text(), QStringLiteral("0"));
    QVERIFY(c->Sincronizar());
    QVERIFY(Hay(c->proxy.DeConsola(), QStringLiteral("CUENTA_TEXTO"), kLustrel, CMD_MENSAJE, QString()));
    QVERIFY(Hay(c->proxy.DeConsola(), QStringLiteral("PALVOR_ON"), kPalvor, CMD_MENSAJE, QString()));
}

void tst_tandas::luzAlParar_data() {
    QTest::addColumn<bool>("mostradaEnMarcha");  // the start/stop button red
    QTest::addColumn<QString>("luz");            // the light button's Tag
    QTest::addColumn<int>("rojos");
    QTest::newRow("running, light green") << true << "1" << 1;
    QTest::newRow("running, light already red") << true << "0" << 0;
    QTest::newRow("not shown running") << false << "1" << 0;
}

// The stop turns the light red only for a session that was shown running with the light not red.
void tst_tandas::luzAlParar() {
    QFETCH(bool, mostradaEnMarcha);
    QFETCH(QString, luz);
    QFETCH(int, rojos);
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    w.chkAutomatico->SetValue(false);
    w.chkSemaforo->SetValue(true);
    w.cmdInicioParo->Tag = QStringLiteral("1");
    w.cmdInicioParo->SetBackColor(mostradaEnMarcha ? 0x0000FF : 0x00FF00);
    w.cmdVerde->Tag = luz;
    const qsizetype antes = pista_.Luces().size();

    w.TandaParada();
    QVERIFY(c->Sincronizar());
    QCOMPARE(c->Dichas(QStringLiteral("SEMAFORO_ROJO")).size(), rojos);
    QCOMPARE(pista_.Luces().mid(antes).size(), rojos);
    QCOMPARE(w.cmdVerde->Tag, rojos ? QStringLiteral("0") : luz);
    QCOMPARE(w.cmdInicioParo->BackColor(), 0x00FF00u);
}

void tst_tandas::inicioSegunElTiempoCorrido_data() {
    QTest::addColumn<bool>("automatico");
    QTest::addColumn<int>("corridoMs");
    QTest::addColumn<int>("enlaceMs");  // how long ago the console's link to the hub came up
    QTest::addColumn<bool>("enMarcha");
    QTest::addColumn<QString>("pase");
    QTest::addColumn<int>("cuentasAtras");  // all with 570
    QTest::addColumn<bool>("esperaFin");

    // The lights were off: the green runs once more from the check box, and so does its count.
    QTest::newRow("automatic, 30 s late") << true << 30000 << 60000 << true << "2/0" << 2 << false;
    QTest::newRow("automatic, past the session's length") << true << 700000 << 800000 << false << "1/0" << 0
                                                          << false;
    QTest::newRow("manual, past the session's length") << false << 700000 << 800000 << true << "2/0" << 0
                                                       << false;
    // Running since before the link: followed, its passes went on the track at its start.
    QTest::newRow("automatic, run 30 s before the link") << true << 30000 << 1000 << true << "1/0" << 2
                                                         << false;
    QTest::newRow("automatic, over before the link") << true << 700000 << 1000 << true << "1/0" << 0 << true;
    QTest::newRow("manual, over before the link") << false << 700000 << 1000 << true << "1/0" << 0 << false;
}

// In automatic mode the green phase is what is left of the session: none left at its start, the
// console shows the session stopped and the pit stays as it is. A session that began before this
// console's link moves no pass; one whose time is up is in its end wait, which stops it.
void tst_tandas::inicioSegunElTiempoCorrido() {
    QFETCH(bool, automatico);
    QFETCH(int, corridoMs);
    QFETCH(int, enlaceMs);
    QFETCH(bool, enMarcha);
    QFETCH(QString, pase);
    QFETCH(int, cuentasAtras);
    QFETCH(bool, esperaFin);
    QVERIFY(pista_.PonPases({{1, 0}}));
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    c->Parada();
    w.strModo = QStringLiteral("T600");
    w.chkAutomatico->SetValue(automatico);
    w.lngEnlaceHub = TickMs() - static_cast<std::uint32_t>(enlaceMs);

    w.TandaIniciada(corridoMs);
    QCOMPARE(w.cmdInicioParo->Tag, enMarcha ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(w.tmrCrono->Enabled(), enMarcha);
    QCOMPARE(pista_.Pases(), QStringList(pase));
    if (automatico && enMarcha && !esperaFin) QCOMPARE(w.lngSegundosFase, 570);
    QCOMPARE(w.tmrCronoEspera->Enabled(), esperaFin);
    QVERIFY(c->Sincronizar());
    const QList<TramaVista> cuentas = c->Dichas(QStringLiteral("CUENTA_ATRAS"), QStringLiteral("*"));
    QCOMPARE(cuentas.size(), cuentasAtras);
    QCOMPARE(ConDatos(cuentas, QStringLiteral("570")).size(), cuentasAtras);
    if (!esperaFin) {
        QVERIFY(c->Dichas(QStringLiteral("INICIOPARO")).isEmpty());
        return;
    }
    // Its end wait was over long ago: the lights go red without a green first, and the stop is
    // asked once the other consoles' own end wait had its chance.
    QCOMPARE(w.cmdVerde->Tag, QStringLiteral("0"));
    QVERIFY(c->Dichas(QStringLiteral("SEMAFORO_VERDE")).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!c->Dichas(QStringLiteral("INICIOPARO"), kPalvor).isEmpty(), 8000);
    QCOMPARE(c->Dichas(QStringLiteral("INICIOPARO"), kPalvor).size(), 1);
}

// At the end of a running session's green phase the end wait starts, shows its seconds on the
// button, and then asks the timing program to stop, without the question.
void tst_tandas::esperaFinalPideLaParada() {
    QVERIFY(pista_.PonValor(QStringLiteral("duracion_espera_fin"), QStringLiteral("1")));
    QVERIFY(pista_.PonValor(QStringLiteral("duracion_rojo"), QStringLiteral("5")));
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    c->Parada();
    w.strModo = QStringLiteral("T2");
    frmPreguntar::FijarRespuestaPrueba(false);  // asked, it would stop nothing
    QElapsedTimer reloj;
    reloj.start();
    w.TandaIniciada(0);
    QTRY_VERIFY_WITH_TIMEOUT(w.tmrCronoEspera->Enabled(), 4000);
    QVERIFY2(reloj.elapsed() >= 1800, qPrintable(QString::number(reloj.elapsed())));
    QCOMPARE(w.cmdVerde->Tag, QStringLiteral("0"));
    QCOMPARE(w.lngSegundosFase, 5);
    // The end wait's seconds left.
    QTRY_VERIFY2(kReloj.match(w.cmdInicioParo->text()).hasMatch() &&
                     w.cmdInicioParo->text() <= QStringLiteral("0:01.0"),
                 qPrintable(w.cmdInicioParo->text()));

    QTRY_VERIFY_WITH_TIMEOUT(!c->Dichas(QStringLiteral("INICIOPARO"), kPalvor).isEmpty(), 3000);
    QVERIFY(!w.tmrCronoEspera->Enabled());
    QVERIFY(c->Dichas(QStringLiteral("EFECTO_SEMAFORO")).isEmpty());
    QVERIFY(c->Dichas(QStringLiteral("INICIOPARO"), kConsolas).size() == 1);
}

// A stop that comes during the end wait ends the wait with the session: nothing asks for a new one.
void tst_tandas::paradaDuranteLaEsperaLaAnula() {
    QVERIFY(pista_.PonValor(QStringLiteral("duracion_espera_fin"), QStringLiteral("1")));
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    QVERIFY(c->HastaLaEspera(QStringLiteral("T1"), 3000));
    w.TandaParada();
    QVERIFY(!w.tmrCronoEspera->Enabled());
    QTest::qWait(1500);
    QVERIFY(c->Sincronizar());
    QVERIFY(c->Dichas(QStringLiteral("INICIOPARO")).isEmpty());
    QVERIFY(c->Dichas(QStringLiteral("EFECTO_SEMAFORO")).isEmpty());
}

// Another console's stop request cancels this console's end wait: a second INICIOPARO would make
// the timing program start a new session.
void tst_tandas::pedidoDeOtraConsolaAnulaLaEspera() {
    QVERIFY(pista_.PonValor(QStringLiteral("duracion_espera_fin"), QStringLiteral("1")));
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    QVERIFY(c->HastaLaEspera(QStringLiteral("T1"), 3000));
    ClientePrueba otra;
    QVERIFY(otra.Conectar(pista_.PuertoHub(), QStringLiteral("OTRA.Vastel")));
    otra.Enviar(QStringLiteral("INICIOPARO"), kConsolas, CMD_MENSAJE);
    QTRY_VERIFY(!w.tmrCronoEspera->Enabled());
    QCOMPARE(w.cmdInicioParo->text(), QStringLiteral("(parando...)"));
    QTest::qWait(1500);
    QVERIFY(c->Sincronizar());
    QVERIFY(c->Dichas(QStringLiteral("INICIOPARO")).isEmpty());
    // Nor may the stop button ask again until the timing program answers.
    w.cmdSalida_Click();
    QVERIFY(c->Sincronizar());
    QVERIFY(c->Dichas(QStringLiteral("INICIOPARO")).isEmpty());
}

// The timing program's answer after a reconnection or a restart: the session began before this
// console's link. It is followed in the mode its row holds, its time is up so the end wait stops it,
// and its passes, its name and the main screen's page are left as they are.
void tst_tandas::tandaYaEnMarchaSoloSeSigue() {
    QVERIFY(pista_.PonPases({{1, 0}, {2, 0}}));
    QVERIFY(pista_.Base().ejecutar(QStringLiteral(
        "DELETE FROM modos_carrera; DELETE FROM tandas; "
        "INSERT INTO modos_carrera (id, nombre, color, modo, activo) VALUES "
        "(1, 'Libre', 'verde', 'T600', 1), (2, 'Corta', 'azul', 'T20', 1); "
        "INSERT INTO tandas (id, start, nombre, modo_carrera_id) VALUES (7, NOW(), 'CARRERA', 2)")));
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    w.lngIdModoCarrera = 1;
    w.strModo = QStringLiteral("T600");
    w.lblPantalla->Tag = QStringLiteral("1");
    ClientePrueba tiempos;
    QVERIFY(tiempos.Conectar(pista_.PuertoHub(), Pista::kOrdenador + QStringLiteral(".Palvor")));
    tiempos.Enviar(QStringLiteral("INICIADO"), kConsolas, CMD_MENSAJE, QStringLiteral("30000"));
    QTRY_COMPARE(w.cmdInicioParo->Tag, QStringLiteral("1"));
    QCOMPARE(w.lngIdModoCarrera, 2);
    QCOMPARE(w.strModo, QStringLiteral("T20"));
    QVERIFY(w.tmrCronoEspera->Enabled());
    QVERIFY(!w.lblModoCarrera->isEnabled());
    QCOMPARE(pista_.Pases(), QStringList({"1/0", "2/0"}));
    QCOMPARE(pista_.Base().valor(QStringLiteral("SELECT CONCAT(nombre, '/', modo_carrera_id) FROM tandas")),
             QStringLiteral("CARRERA/2"));
    QVERIFY(c->Sincronizar());
    QVERIFY(c->Dichas(QStringLiteral("PANTALLA_ACTIVA")).isEmpty());
    for (const TramaVista& t : c->Dichas(QStringLiteral("CUENTA_ATRAS"))) QVERIFY(t.m.data.toInt() > 0);
    // The wait it had left is over: the stop is asked, once.
    QTRY_VERIFY_WITH_TIMEOUT(!c->Dichas(QStringLiteral("INICIOPARO"), kPalvor).isEmpty(), 8000);
    QCOMPARE(c->Dichas(QStringLiteral("INICIOPARO"), kPalvor).size(), 1);
}

// The session puts the race-mode label off (black, no clicks); its stop shows the mode again.
void tst_tandas::modoDeCarreraTrasLaTanda() {
    QVERIFY(pista_.Base().ejecutar(QStringLiteral(
        "DELETE FROM modos_carrera; INSERT INTO modos_carrera (id, nombre, color, modo, activo) VALUES "
        "(3, 'Libre', 'verde', 'V100', 1)")));
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    c->Parada();
    w.chkAutomatico->SetValue(false);
    w.lngIdModoCarrera = 3;
    w.PonModoCarreraActivo(false);
    const std::uint32_t fondo = w.lblModoCarrera->BackColor();
    const std::uint32_t letra = w.lblModoCarrera->ForeColor();
    QVERIFY(fondo != 0x000000u);
    w.TandaIniciada(0);
    w.ApagaModoCarrera();
    QCOMPARE(w.lblModoCarrera->BackColor(), 0x000000u);
    w.TandaParada();
    QVERIFY(w.lblModoCarrera->isEnabled());
    QCOMPARE(w.lblModoCarrera->BackColor(), fondo);
    QCOMPARE(w.lblModoCarrera->ForeColor(), letra);
    QCOMPARE(w.lblModoCarrera->text(), QStringLiteral("Libre"));
}

void tst_tandas::preguntaVieja_data() {
    QTest::addColumn<QString>("mientras");
    QTest::addColumn<bool>("pide");
    QTest::newRow("still running") << "" << true;
    QTest::newRow("stopped meanwhile") << "PARADA" << false;
    QTest::newRow("stopped and another started") << "OTRA" << false;
    QTest::newRow("another console asked") << "INICIOPARO" << false;
}

// "Yes" to "¿Parar la tanda actual?" stops only the session asked about, while nobody has asked
// for its stop yet: the timing program would take a late stop as a start.
void tst_tandas::preguntaVieja() {
    QFETCH(QString, mientras);
    QFETCH(bool, pide);
    // An answer left set by an earlier test would take the place of the question.
    frmPreguntar::FijarRespuestaPrueba(false);
    frmPreguntar::Pregunta(QString());
    auto c = ConsolaEnTanda();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    QCOMPARE(w.cmdInicioParo->Tag, QStringLiteral("1"));
    ClientePrueba otra;
    QVERIFY(otra.Conectar(pista_.PuertoHub(), QStringLiteral("OTRA.Vastel")));
    bool contestada = false;
    QTimer::singleShot(200, &w, [&] {
        if (mientras == u"PARADA" || mientras == u"OTRA") w.TandaParada();
        if (mientras == u"OTRA") w.TandaIniciada(0);
        if (mientras == u"INICIOPARO") otra.Enviar(QStringLiteral("INICIOPARO"), kConsolas, CMD_MENSAJE);
        // The frame is handled while the question waits; "Yes" comes after it.
        QTimer::singleShot(300, &w, [&] {
            QWidget* pregunta = QApplication::activeModalWidget();
            QVERIFY(pregunta);
            QTest::keyClick(pregunta, Qt::Key_Return);
            contestada = true;
        });
    });
    w.cmdInicioParo->click();
    QVERIFY(contestada);
    QCOMPARE(frmPreguntar::UltimaPregunta(), QStringLiteral("¿Parar la tanda actual?"));
    QVERIFY(c->Sincronizar());
    QCOMPARE(c->Dichas(QStringLiteral("INICIOPARO"), kPalvor).size(), pide ? 1 : 0);
}

void tst_tandas::pasesRechazados_data() {
    QTest::addColumn<bool>("alInicio");
    QTest::addColumn<QString>("aviso");
    QTest::newRow("at the start") << true << "No se han podido pasar a pista los pases de boxes";
    QTest::newRow("at the stop") << false << "No se han podido devolver a boxes los pases de la tanda";
}

// The database refusing the session's pass move is told to the operator, once the frame is handled;
// the passes stay where they were and the session goes on.
void tst_tandas::pasesRechazados() {
    QFETCH(bool, alInicio);
    QFETCH(QString, aviso);
    QVERIFY(pista_.PonPases({{alInicio ? 1 : 2, 0}}));
    QVERIFY(pista_.Base().ejecutar(QStringLiteral(
        "CREATE TRIGGER pases_rechazados BEFORE UPDATE ON pases FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'pases bloqueados'")));
    QStringList avisos;
    FijarDestinoAvisos([&avisos](const QString& texto, const QString&) { avisos << texto; });
    auto c = ConsolaEnTanda();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    if (!alInicio) w.TandaParada();
    QVERIFY(avisos.isEmpty());
    QTRY_COMPARE(avisos.size(), 1);
    FijarDestinoAvisos(nullptr);
    QVERIFY(pista_.Base().ejecutar(QStringLiteral("DROP TRIGGER pases_rechazados")));
    QVERIFY2(avisos.first().startsWith(aviso) && avisos.first().contains(QStringLiteral("pases bloqueados")),
             qPrintable(avisos.first()));
    QCOMPARE(pista_.Pases(), QStringList(alInicio ? "1/0" : "2/0"));
    QCOMPARE(w.cmdInicioParo->Tag, alInicio ? QStringLiteral("1") : QStringLiteral("0"));
}

void tst_tandas::pasesDeKart_data() {
    QTest::addColumn<QString>("datos");
    QTest::addColumn<QList<int>>("karts");
    QTest::newRow("one kart") << "7" << QList<int>{7};
    QTest::newRow("two karts") << "3.xx9" << QList<int>{3, 9};
    QTest::newRow("three karts") << "12.ab34.cd5" << QList<int>{5, 12, 34};
    QTest::newRow("the last cell") << "1000" << QList<int>{1000};
    QTest::newRow("above the cells") << "5000" << QList<int>{};
    QTest::newRow("zero") << "0" << QList<int>{};
    QTest::newRow("negative") << "-4" << QList<int>{};
    QTest::newRow("no number") << "abc" << QList<int>{};
    QTest::newRow("nothing") << "" << QList<int>{};
}

// Each kart named in the text starts its clock and gets its number bold; the clock text follows.
void tst_tandas::pasesDeKart() {
    QFETCH(QString, datos);
    QFETCH(QList<int>, karts);
    frmPrincipal w;
    w.lngInicioTanda = TickMs() - 120000u;
    w.PaseKart(datos);
    QCOMPARE(KartsEnMarcha(w), karts);
    for (int k : karts) QVERIFY(w.Celdas()[k - 1].negrita);
    if (karts.isEmpty()) return;
    const int i = karts.first() - 1;
    QTRY_VERIFY(w.Celdas()[i].cronoVisible);
    QCOMPARE(w.Celdas()[i].crono, QStringLiteral(" 0:00 "));
}

// A second crossing in the same session leaves the clock as it was; after the stop every kart, also
// those the grid does not show, starts again at its next first crossing; a new session clears the
// clock texts.
void tst_tandas::cadaKartArrancaUnaVezPorTanda() {
    frmPrincipal w;
    QList<int> refrescadas;
    w.Celdas().RefrescaKart = [&](int i) { refrescadas.append(i); };
    w.lngInicioTanda = TickMs() - 120000u;
    w.PaseKart(QStringLiteral("7"));
    w.PaseKart(QStringLiteral("500"));
    const std::uint32_t primero = *w.Celdas()[6].inicio;
    QTest::qWait(30);
    w.PaseKart(QStringLiteral("7"));
    QCOMPARE(*w.Celdas()[6].inicio, primero);
    QCOMPARE(refrescadas, QList<int>({6, 499}));

    w.NuevaTandaSinPalvor();
    QCOMPARE(KartsEnMarcha(w), QList<int>());
    w.PaseKart(QStringLiteral("500"));
    QCOMPARE(KartsEnMarcha(w), QList<int>({500}));
    QVERIFY(*w.Celdas()[499].inicio != primero);
    QTRY_VERIFY(w.Celdas()[499].cronoVisible);
    w.LimpiaTiempos();
    QVERIFY(!w.Celdas()[499].cronoVisible);
    QCOMPARE(w.Celdas()[499].crono, QString());
}

void tst_tandas::primerPaseDelPrimerMinuto_data() {
    QTest::addColumn<int>("desdeInicioMs");
    QTest::addColumn<bool>("automatico");
    QTest::addColumn<QString>("modo");
    QTest::addColumn<bool>("retemporiza");
    QTest::addColumn<bool>("cuentaAtras");
    QTest::addColumn<bool>("visto");  // this console saw the session start
    QTest::newRow("timed, automatic") << 10000 << true << "T600" << true << true << true;
    QTest::newRow("timed, manual") << 10000 << false << "T600" << true << false << true;
    QTest::newRow("by laps") << 10000 << true << "V10" << true << false << true;
    QTest::newRow("after the first minute") << 61000 << true << "T600" << false << false << true;
    QTest::newRow("learnt already running") << 10000 << true << "T600" << false << false << false;
}

// A kart's first crossing in the session's first minute times the light phase from itself (and
// tells the time left again in an automatic timed session); its second crossing does not.
void tst_tandas::primerPaseDelPrimerMinuto() {
    QFETCH(int, desdeInicioMs);
    QFETCH(bool, automatico);
    QFETCH(QString, modo);
    QFETCH(bool, retemporiza);
    QFETCH(bool, cuentaAtras);
    QFETCH(bool, visto);
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    w.chkAutomatico->SetValue(automatico);
    w.strModo = modo;
    w.lngInicioTanda = TickMs() - static_cast<std::uint32_t>(desdeInicioMs);
    w.blnInicioVisto = visto;
    w.lngSegundosFase = 590;
    const QString marca = QStringLiteral("12345");
    w.tmrSemaforo->Tag = marca;
    w.PaseKart(QStringLiteral("4"));
    QCOMPARE(w.tmrSemaforo->Tag != marca, retemporiza);
    w.tmrSemaforo->Tag = marca;
    w.PaseKart(QStringLiteral("4"));
    QCOMPARE(w.tmrSemaforo->Tag, marca);
    QVERIFY(c->Sincronizar());
    const QList<TramaVista> cuentas = c->Dichas(QStringLiteral("CUENTA_ATRAS"), QStringLiteral("*"));
    QCOMPARE(cuentas.size(), cuentaAtras ? 1 : 0);
    if (cuentaAtras) QCOMPARE(cuentas.first().m.data, QStringLiteral("590"));
}

void tst_tandas::cuentaVueltas_data() {
    QTest::addColumn<QString>("modo");
    QTest::addColumn<int>("vueltasLider");  // -1: no result yet
    QTest::addColumn<QString>("quedan");    // null: nothing written or sent
    QTest::addColumn<QString>("pase");      // null: asked directly; else through a crossing of these data
    QTest::newRow("leader at 9 of 10") << "V10" << 9 << "0" << QString();
    QTest::newRow("leader at 3 of 10") << "V10" << 3 << "6" << QString();
    QTest::newRow("leader past the end") << "v10" << 12 << "0" << QString();
    QTest::newRow("no result yet") << "V10" << -1 << "9" << QString();
    QTest::newRow("timed session") << "T600" << 3 << QString() << QString();
    QTest::newRow("crossing of kart 0") << "V10" << 3 << "6" << "0";
    QTest::newRow("crossing of no kart") << "V10" << 3 << "6" << "-2";
}

// The laps left of a session by laps come from the leader of the current session only.
void tst_tandas::cuentaVueltas() {
    QFETCH(QString, modo);
    QFETCH(int, vueltasLider);
    QFETCH(QString, quedan);
    QFETCH(QString, pase);
    QVERIFY(pista_.Base().ejecutar(QStringLiteral("DELETE FROM tandas_pilotos")));
    QVERIFY(pista_.Base().ejecutar(QStringLiteral(
        "INSERT INTO tandas_pilotos (tanda_id, numero, posicion, vueltas) VALUES (76, 1, 1, 8)")));
    if (vueltasLider >= 0) {
        QVERIFY(pista_.Base().ejecutar(
            QStringLiteral(
                "INSERT INTO tandas_pilotos (tanda_id, numero, posicion, vueltas) VALUES (77, 5, 1, %1), "
                "(77, 6, 2, 1)")
                .arg(vueltasLider)));
    }
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    w.strModo = modo;
    w.lngIdTanda = 77;
    w.cmdVerde->setText(QStringLiteral("x"));
    if (pase.isNull()) {
        w.PonCuentaVueltas();
    } else {
        w.lngInicioTanda = TickMs() - 1000u;
        w.PaseKart(pase);
        QCOMPARE(KartsEnMarcha(w), QList<int>());
    }
    QCOMPARE(w.cmdVerde->text(), quedan.isNull() ? QStringLiteral("x") : quedan);
    QVERIFY(c->Sincronizar());
    const QList<TramaVista> cuentas = c->Dichas(QStringLiteral("CUENTA_TEXTO"), kLustrel);
    QCOMPARE(cuentas.size(), quedan.isNull() ? 0 : 1);
    if (!quedan.isNull()) QCOMPARE(cuentas.first().m.data, quedan);
}

// 5 to 0 a second apart and clear after six seconds, in automatic mode, with the screens told; a
// click while counting does nothing; with a session running the button stops it without asking.
void tst_tandas::procedimientoDeSalida() {
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    c->Parada();
    w.chkAutomatico->SetValue(false);
    QVERIFY(c->Sincronizar());
    const qsizetype encendidos = c->Dichas(QStringLiteral("PALVOR_ON")).size();

    QStringList vistos;
    QTimer mirar;
    connect(&mirar, &QTimer::timeout, this, [&] {
        if (vistos.isEmpty() || vistos.last() != w.cmdSalida->text()) vistos << w.cmdSalida->text();
    });
    QElapsedTimer reloj;
    reloj.start();
    w.cmdSalida->click();
    mirar.start(20);
    QCOMPARE(w.cmdSalida->text(), QStringLiteral("5"));
    QCOMPARE(w.cmdSalida->Tag, QString());
    QVERIFY(w.chkAutomatico->Value());
    QCOMPARE(w.chkAutomatico->text(), QStringLiteral("AUT"));
    w.cmdSalida->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.tmrSalida->Enabled(), 30000);
    const qint64 duracion = reloj.elapsed();
    mirar.stop();
    QCOMPARE(vistos, QStringList({"5", "4", "3", "2", "1", "0", ""}));
    // Six steps of a second each: never sooner (a busy machine makes them late, never early).
    QVERIFY2(duracion > 5800, qPrintable(QString::number(duracion)));
    QCOMPARE(w.cmdSalida->Tag, QStringLiteral("0"));
    QCOMPARE(w.cmdInicioParo->Tag, QStringLiteral("0"));
    QVERIFY(c->Sincronizar());
    const QList<TramaVista> salidas = c->Dichas(QStringLiteral("SALIDA"));
    QCOMPARE(salidas.size(), 1);
    QVERIFY(Hay(salidas, QStringLiteral("SALIDA"), kLustrel, CMD_MENSAJE, QStringLiteral("6")));
    // Once by the check box's own handler, once by the start procedure.
    QCOMPARE(c->Dichas(QStringLiteral("PALVOR_ON"), kPalvor).size(), encendidos + 2);
    QVERIFY(c->Dichas(QStringLiteral("INICIOPARO")).isEmpty());

    w.cmdInicioParo->Tag = QStringLiteral("1");
    w.cmdSalida->Tag = QStringLiteral("1");
    frmPreguntar::FijarRespuestaPrueba(false);
    w.cmdSalida->click();
    QVERIFY(c->Sincronizar());
    QCOMPARE(c->Dichas(QStringLiteral("INICIOPARO"), kPalvor).size(), 1);
    QVERIFY(c->Dichas(QStringLiteral("EFECTO_SEMAFORO")).isEmpty());
}

QTEST_MAIN(tst_tandas)
#include "tst_tandas.moc"
