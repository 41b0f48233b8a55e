// The console as the track runs it: the real program (offscreen) against a schema with the demo
// track, the real hub behind a recording proxy, and the timing and screen peers; everything is
// checked from outside. Power-off is recorded by a command of the test, never done.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <memory>

#include "BaseDatosPrueba.h"
#include "ClientePrueba.h"
#include "ConsolaProceso.h"
#include "ProcesoPrueba.h"
#include "ProxyHub.h"

namespace {

const QString kConsola = QStringLiteral("CONTROL.Vastel");

QString Leer(const QString& archivo) {
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

class tst_consola : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void arrancaYEncuentraAlProgramaDeTiempos();
    void segundaCopiaRechazada_data();
    void segundaCopiaRechazada();
    void bajaDelProgramaDeTiemposYTramasMalas();
    void apagarRemotoTerminaYApagaElOrdenador();
    void apagarDuranteElArranque_data();
    void apagarDuranteElArranque();
    void cleanupTestCase();

private:
    QProcessEnvironment Entorno() const;
    QString ValorCaja(int caja, const QString& campo);
    bool IniciarPeer(ProcesoPrueba& peer, const QString& rol, const QString& nombre);

    std::unique_ptr<BaseDatosPrueba> bd_;
    CentralPrueba hub_;
    std::unique_ptr<ProxyHub> proxy_;
    ProcesoPrueba pantalla_;
    std::unique_ptr<ProcesoPrueba> tiempos_;
    QProcess consola_;
    QString dir_;
};

QProcessEnvironment tst_consola::Entorno() const {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("VASTEL_ORDENADOR"), QStringLiteral("CONTROL"));
    e.insert(QStringLiteral("VASTEL_CARPETA"), dir_ + QStringLiteral("/programa"));
    e.insert(QStringLiteral("VASTEL_APAGAR_CMD"), dir_ + QStringLiteral("/apagar.sh"));
    e.insert(QStringLiteral("VASTEL_AVISOS_ARCHIVO"), dir_ + QStringLiteral("/avisos.txt"));
    // No secret store here: the saved password is read from the settings file at once.
    e.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return e;
}

QString tst_consola::ValorCaja(int caja, const QString& campo) {
    const QStringList v =
        bd_->consultar(QStringLiteral("SELECT valor FROM valores_cajas WHERE caja_id=%1 AND campo='%2'")
                           .arg(caja)
                           .arg(campo));
    return v.isEmpty() ? QStringLiteral("(sin fila)") : v.first();
}

bool tst_consola::IniciarPeer(ProcesoPrueba& peer, const QString& rol, const QString& nombre) {
    if (!peer.Iniciar(ProcesoPrueba::Ejecutable("VASTEL_PEERS", QStringLiteral("vastel-peers")),
                      {rol, QStringLiteral("--hub"), QStringLiteral("127.0.0.1:%1").arg(hub_.Puerto()),
                       QStringLiteral("--name"), nombre}))
        return false;
    return !peer.EsperarLinea(QStringLiteral("connected to the hub")).isEmpty();
}

void tst_consola::initTestCase() {
    dir_ = QDir(qEnvironmentVariable("VASTEL_TEST_RUN")).filePath(QStringLiteral("consola"));
    QDir(dir_).removeRecursively();
    QVERIFY(QDir().mkpath(dir_ + QStringLiteral("/programa")) &&
            QDir().mkpath(dir_ + QStringLiteral("/logs")));
    QVERIFY(EscribirArchivo(dir_ + QStringLiteral("/programa/VASTEL.INI"), "[General]\r\nCaja=2\r\n"));
    QVERIFY(
        EscribirArchivo(dir_ + QStringLiteral("/apagar.sh"),
                        QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1/apagado.txt'\n").arg(dir_).toUtf8()));
    QFile::setPermissions(dir_ + QStringLiteral("/apagar.sh"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(hub_.Iniciar());
    proxy_ = std::make_unique<ProxyHub>(hub_.Puerto());
    QVERIFY(proxy_->Escuchar());

    bd_ = std::make_unique<BaseDatosPrueba>(QStringLiteral("consola"));
    QVERIFY2(bd_->crear(), qPrintable(bd_->error()));
    QVERIFY2(bd_->cargar(QStringLiteral("data/track.sql")), qPrintable(bd_->error()));
    QVERIFY2(bd_->cargar(QStringLiteral("data/demo.sql")), qPrintable(bd_->error()));
    QVERIFY(bd_->ejecutar(
        QStringLiteral("UPDATE valores SET valor='%1' WHERE campo='puerto_winsock'").arg(proxy_->Puerto())));
    QVERIFY(bd_->ejecutar(QStringLiteral("UPDATE valores SET valor='%1/logs' WHERE campo='logs'").arg(dir_)));
    // A station left marked as switched off; the start must clear it.
    QVERIFY(bd_->ejecutar(QStringLiteral(
        "INSERT INTO valores_cajas (caja_id, campo, valor) VALUES (2, 'apagar_pc', 'APAGADO')")));

    QVERIFY(GuardarConexion(*bd_));

    QVERIFY(IniciarPeer(pantalla_, QStringLiteral("screen"), QStringLiteral("CONTROL")));
}

// The start-up: hello frames, presence for the screens, the station's roles, the run log, and the
// search for the timing program every second until it joins.
void tst_consola::arrancaYEncuentraAlProgramaDeTiempos() {
    consola_.setProcessEnvironment(Entorno());
    consola_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    consola_.start(ProcesoPrueba::Ejecutable("VASTEL_CONSOLA", QStringLiteral("Vastel")), {});
    QVERIFY(consola_.waitForStarted(5000));

    QTRY_VERIFY_WITH_TIMEOUT(proxy_->DeConsola().size() >= 3, 30000);
    const QList<TramaVista> hola = proxy_->DeConsola().mid(0, 3);
    QCOMPARE(hola[0].m.cmd, CMD_NOMBRE);
    QCOMPARE(hola[0].m.data, kConsola);
    QCOMPARE(hola[1].m.cmd, CMD_IP);
    QCOMPARE(hola[1].m.data, QStringLiteral("127.0.0.1"));
    QCOMPARE(hola[2].m.cmd, CMD_VERSION);
    QVERIFY(!hola[2].m.data.isEmpty());

    // The main screen's page stays as it is until the console knows no session runs on it.
    QVERIFY(!pantalla_
                 .EsperarLinea(
                     QStringLiteral("got PANTALLA from CONTROL.Vastel to *.Lustrel cmd 10 data \"1\""), 5000)
                 .isEmpty());

    QTRY_VERIFY_WITH_TIMEOUT(proxy_->DeConsola(QStringLiteral("ConectarPalvor")).size() >= 3, 5000);
    const auto sondeos = proxy_->DeConsola(QStringLiteral("ConectarPalvor"));
    // A second apart: a timer never fires early, while a busy machine may make it late.
    for (qsizetype i = 1; i < sondeos.size(); ++i) {
        const qint64 paso = sondeos[i].ms - sondeos[i - 1].ms;
        QVERIFY2(paso > 800, qPrintable(QString::number(paso)));
    }
    QVERIFY(Hay(proxy_->AConsola(), QStringLiteral("ConectarPalvor"), kConsola, CMD_PRESENCIA,
                QStringLiteral("0")));
    QVERIFY(proxy_->DeConsola(QStringLiteral("ESTADO")).isEmpty());

    tiempos_ = std::make_unique<ProcesoPrueba>();
    QVERIFY(IniciarPeer(*tiempos_, QStringLiteral("timing"), QStringLiteral("PISTA")));
    QVERIFY(!tiempos_->EsperarLinea(QStringLiteral("got ESTADO from CONTROL.Vastel to *.Palvor cmd 10"), 4000)
                 .isEmpty());
    QVERIFY(Hay(proxy_->AConsola(), QStringLiteral("ConectarPalvor"), kConsola, CMD_PRESENCIA,
                QStringLiteral("1")));
    // The race mode picked at start-up, read again now that the timing program is there.
    QVERIFY(!pantalla_
                 .EsperarLinea(
                     QStringLiteral("got SETMODOCARRERA from CONTROL.Vastel to * cmd 10 data \"1\""), 4000)
                 .isEmpty());
    // The answer to ESTADO: the session state is learnt.
    QTRY_VERIFY(Hay(proxy_->AConsola(), QStringLiteral("PARADO"), kConsola, CMD_MENSAJE, QString()));
    const auto linkado = proxy_->DeConsola(QStringLiteral("ConectarPalvor")).size();
    QTest::qWait(2000);
    QCOMPARE(proxy_->DeConsola(QStringLiteral("ConectarPalvor")).size(), linkado);

    QCOMPARE(ValorCaja(2, QStringLiteral("apagar_pc")), QStringLiteral("\\N"));
    QCOMPARE(ValorCaja(0, QStringLiteral("vastel_principal")), QStringLiteral("2"));

    const QStringList logs = QDir(dir_ + QStringLiteral("/logs")).entryList(QDir::Files);
    QCOMPARE(logs.size(), 1);
    const QString log = Leer(dir_ + QStringLiteral("/logs/") + logs.first());
    QVERIFY2(log.contains(QStringLiteral(" - Form_Load()\r\n")), qPrintable(log.left(400)));
    QVERIFY(log.indexOf(QStringLiteral("Form_Load()")) > log.indexOf(QStringLiteral("\r\n")));
    QVERIFY2(!QFile::exists(dir_ + QStringLiteral("/avisos.txt")),
             qPrintable(Leer(dir_ + QStringLiteral("/avisos.txt"))));
}

void tst_consola::segundaCopiaRechazada_data() {
    QTest::addColumn<bool>("otraCarpetaDeEjecucion");
    QTest::newRow("mismo entorno") << false;
    QTest::newRow("otro XDG_RUNTIME_DIR") << true;
}

// A second copy on the same station says so and ends, touching neither the hub nor the database,
// also when its environment names another runtime folder.
void tst_consola::segundaCopiaRechazada() {
    QFETCH(bool, otraCarpetaDeEjecucion);
    QVERIFY(bd_->ejecutar(
        QStringLiteral("UPDATE valores_cajas SET valor='CENTINELA' WHERE caja_id=2 AND campo='apagar_pc'")));
    const int conexiones = proxy_->Conexiones();
    QProcess otra;
    QProcessEnvironment entorno = Entorno();
    if (otraCarpetaDeEjecucion) {
        const QString runtime = dir_ + QStringLiteral("/otro-runtime");
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(
            runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        entorno.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    }
    otra.setProcessEnvironment(entorno);
    otra.start(ProcesoPrueba::Ejecutable("VASTEL_CONSOLA", QStringLiteral("Vastel")), {});
    QVERIFY(otra.waitForFinished(10000));
    QCOMPARE(otra.exitStatus(), QProcess::NormalExit);
    QCOMPARE(otra.exitCode(), 1);
    QCOMPARE(Leer(dir_ + QStringLiteral("/avisos.txt")),
             QStringLiteral("Vastel\tLa Aplicación ya se está ejecutando...|Seleccione la Aplicación en la "
                            "Barra de Tareas\n"));
    QFile::remove(dir_ + QStringLiteral("/avisos.txt"));
    QCOMPARE(proxy_->Conexiones(), conexiones);
    QCOMPARE(ValorCaja(2, QStringLiteral("apagar_pc")), QStringLiteral("CENTINELA"));
    QCOMPARE(consola_.state(), QProcess::Running);
    QVERIFY(bd_->ejecutar(
        QStringLiteral("UPDATE valores_cajas SET valor=NULL WHERE caja_id=2 AND campo='apagar_pc'")));
}

// The timing program going away resumes the search; frames that make no sense get no answer and
// leave the console running.
void tst_consola::bajaDelProgramaDeTiemposYTramasMalas() {
    const auto antes = proxy_->DeConsola(QStringLiteral("ConectarPalvor")).size();
    QCOMPARE(tiempos_->Parar(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(proxy_->DeConsola(QStringLiteral("ConectarPalvor")).size() > antes, 3000);

    ClientePrueba caja;
    QVERIFY(caja.Conectar(hub_.Puerto(), QStringLiteral("CAJA1.Caja")));
    const auto dichas = proxy_->DeConsola().size();
    caja.EnviarBytes(QByteArrayLiteral("<name>INIC_TANDA<orig><dest>*.Vastel<cmd>10<data>no<.>"));
    caja.Enviar(QStringLiteral("NO_EXISTE"), QStringLiteral("*.Vastel"), CMD_MENSAJE, QStringLiteral("1"));
    caja.Enviar(QStringLiteral("VASTEL"), QStringLiteral("*.Vastel"), CMD_MENSAJE, QStringLiteral("dos"));
    QTest::qWait(1500);
    for (const TramaVista& t : proxy_->DeConsola().mid(dichas))
        QVERIFY2(t.m.name == u"ConectarPalvor" || t.m.cmd == CMD_LATIDO, qPrintable(t.m.name));
    QCOMPARE(consola_.state(), QProcess::Running);

    tiempos_ = std::make_unique<ProcesoPrueba>();
    QVERIFY(IniciarPeer(*tiempos_, QStringLiteral("timing"), QStringLiteral("PISTA")));
    QVERIFY(!tiempos_->EsperarLinea(QStringLiteral("got ESTADO from CONTROL.Vastel"), 4000).isEmpty());
}

// APAGAR from another program: one second later the exit routine, which tells everybody, switches
// the screens and the timing program's automatic mode off (the only console), records the station
// as switched off and asks for the power-off.
void tst_consola::apagarRemotoTerminaYApagaElOrdenador() {
    ClientePrueba caja;
    QVERIFY(caja.Conectar(hub_.Puerto(), QStringLiteral("CAJA1.Caja")));
    const qint64 pedido = proxy_->Ahora();
    caja.Enviar(QStringLiteral("APAGAR"), QStringLiteral("*.Vastel"), CMD_MENSAJE);

    QTRY_VERIFY_WITH_TIMEOUT(!proxy_->DeConsola(QStringLiteral("APAGADO")).isEmpty(), 3000);
    const TramaVista apagado = proxy_->DeConsola(QStringLiteral("APAGADO")).first();
    QVERIFY2(apagado.ms - pedido >= 900, qPrintable(QString::number(apagado.ms - pedido)));
    QCOMPARE(apagado.m.dest, QStringLiteral("*"));
    QCOMPARE(apagado.m.data, QStringLiteral("1"));
    QVERIFY(Contiene(caja.Sincronizar(), QStringLiteral("APAGADO"), CMD_MENSAJE, QStringLiteral("1")));

    QVERIFY(!pantalla_
                 .EsperarLinea(
                     QStringLiteral("got PANTALLA from CONTROL.Vastel to *.Lustrel cmd 10 data \"0\""), 3000)
                 .isEmpty());
    QVERIFY(!tiempos_->EsperarLinea(QStringLiteral("got PALVOR_OFF from CONTROL.Vastel"), 3000).isEmpty());

    QVERIFY(consola_.waitForFinished(8000));
    const qint64 fin = proxy_->Ahora();
    QCOMPARE(consola_.exitStatus(), QProcess::NormalExit);
    QCOMPARE(consola_.exitCode(), 0);
    // One second to the routine and the 3-second pause (the wait above bounds the rest).
    QVERIFY2(fin - pedido >= 3900, qPrintable(QString::number(fin - pedido)));

    QCOMPARE(ValorCaja(2, QStringLiteral("apagar_pc")), QStringLiteral("APAGADO"));
    const QStringList logs = QDir(dir_ + QStringLiteral("/logs")).entryList(QDir::Files);
    QCOMPARE(logs.size(), 1);
    QVERIFY(
        Leer(dir_ + QStringLiteral("/logs/") + logs.first()).endsWith(QStringLiteral(" - Terminar()\r\n")));
    QCOMPARE(Leer(dir_ + QStringLiteral("/apagado.txt")), QStringLiteral("poweroff\n"));
    QVERIFY(!QFile::exists(dir_ + QStringLiteral("/avisos.txt")));
}

void tst_consola::apagarDuranteElArranque_data() {
    QTest::addColumn<int>("lucesLentasMs");
    // APAGAR comes as the start-up asks the lights off; the exit routine runs one second later:
    // inside that request while the controller is slower, inside the splash's fade-out after it.
    QTest::newRow("inside the lights request") << 2500;
    QTest::newRow("inside the splash fade") << 500;
}

// An APAGAR that arrives while the start-up still waits on the lights controller or on the splash
// runs the exit routine inside that wait; the start-up then goes no further and the program ends
// as any exit does.
void tst_consola::apagarDuranteElArranque() {
    QFETCH(int, lucesLentasMs);
    ProcesoPrueba luces;
    QVERIFY(luces.Iniciar(ProcesoPrueba::Ejecutable("VASTEL_PEERS", QStringLiteral("vastel-peers")),
                          {QStringLiteral("lights"), QStringLiteral("--port"), QStringLiteral("0"),
                           QStringLiteral("--slow-ms"), QString::number(lucesLentasMs)}));
    static const QRegularExpression escucha(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    const QString puerto = escucha.match(luces.EsperarLinea(QStringLiteral("listening"))).captured(1);
    QVERIFY(!puerto.isEmpty());
    for (const QString luz : {"verde", "rojo", "apagado"}) {
        QVERIFY(bd_->ejecutar(QStringLiteral("UPDATE valores SET valor='http://127.0.0.1:%1/%2' WHERE "
                                             "campo='semaforo_%2'")
                                  .arg(puerto, luz)));
    }
    QVERIFY(bd_->ejecutar(
        QStringLiteral("UPDATE valores_cajas SET valor=NULL WHERE caja_id=2 AND campo='apagar_pc'")));
    QFile::remove(dir_ + QStringLiteral("/apagado.txt"));
    for (const QString& f : QDir(dir_ + QStringLiteral("/logs")).entryList(QDir::Files))
        QFile::remove(dir_ + QStringLiteral("/logs/") + f);
    ClientePrueba caja;
    QVERIFY(caja.Conectar(hub_.Puerto(), QStringLiteral("CAJA1.Caja")));
    const qsizetype presentes = proxy_->AConsola(QStringLiteral("VASTEL")).size();

    QProcess consola;
    consola.setProcessEnvironment(Entorno());
    consola.setProcessChannelMode(QProcess::ForwardedChannels);
    consola.start(ProcesoPrueba::Ejecutable("VASTEL_CONSOLA", QStringLiteral("Vastel")), {});
    QVERIFY(consola.waitForStarted(5000));
    QVERIFY(!luces.EsperarLinea(QStringLiteral("GET /apagado"), 30000).isEmpty());
    // The hub's answer to the console's presence query: it knows the console by name now.
    QTRY_VERIFY_WITH_TIMEOUT(proxy_->AConsola(QStringLiteral("VASTEL")).size() > presentes, 5000);
    caja.Enviar(QStringLiteral("APAGAR"), QStringLiteral("*.Vastel"), CMD_MENSAJE);

    // The proxy relays only while this process serves its events.
    QTRY_COMPARE_WITH_TIMEOUT(consola.state(), QProcess::NotRunning, 15000);
    QCOMPARE(consola.exitStatus(), QProcess::NormalExit);
    QCOMPARE(consola.exitCode(), 0);
    QCOMPARE(ValorCaja(2, QStringLiteral("apagar_pc")), QStringLiteral("APAGADO"));
    QCOMPARE(Leer(dir_ + QStringLiteral("/apagado.txt")), QStringLiteral("poweroff\n"));
    const QStringList logs = QDir(dir_ + QStringLiteral("/logs")).entryList(QDir::Files);
    QCOMPARE(logs.size(), 1);
    const QString log = Leer(dir_ + QStringLiteral("/logs/") + logs.first());
    QVERIFY(log.endsWith(QStringLiteral(" - Terminar()\r\n")));
    // The start-up's last step never ran.
    QVERIFY2(!log.contains(QStringLiteral("max_tanda")), qPrintable(log.right(600)));
    QVERIFY(!QFile::exists(dir_ + QStringLiteral("/avisos.txt")));
}

void tst_consola::cleanupTestCase() {
    if (consola_.state() != QProcess::NotRunning) {
        consola_.kill();
        consola_.waitForFinished(3000);
    }
}

QTEST_MAIN(tst_consola)
#include "tst_consola.moc"
