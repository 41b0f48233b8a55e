// APAGAR from another program while the console waits serving the event queue (a request to a slow
// lights controller, speech, the update query, the splash's fade-out): the exit routine runs one
// second later inside that wait. From its end on, the wait serves nothing more and returns, and
// whatever called it does nothing more. Against the real database, hub, lights controller and the
// speech and update stand-ins.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>

#include "ClientePrueba.h"
#include "ConsolaTandas.h"
#include "common/db/ConexionMySQL.h"
#include "common/hub/clsCliente.h"
#include "common/hub/modWinSock.h"
#include "startup/frmSplash.h"
#include "startup/frmVersion.h"
#include "startup/modAnimateWindow.h"

namespace {

// Longer than the second from APAGAR to the exit routine.
constexpr int kLucesLentasMs = 2500;
// A text of some seconds of speech.
const QString kTextoLargo = QStringLiteral(
    "Atención pilotos: la tanda de las once se retrasa diez minutos por limpieza de la pista.");

// What happened once the exit routine was over.
struct Seguimiento {
    // Ticks of a short timer of the test served after the program ended and before the waiting
    // call returned. The batch of events the end came in may still hold one.
    int trasElFin = 0;
    bool devuelto = false;
};

quint16 PuertoDe(ProcesoPrueba& p) {
    static const QRegularExpression escucha(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    return static_cast<quint16>(escucha.match(p.EsperarLinea(QStringLiteral("listening"))).captured(1).toUInt());
}

}  // namespace

class tst_apagarEnEspera : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void apagarEnLaEspera_data();
    void apagarEnLaEspera();

private:
    Pista pista_;
    ProcesoPrueba habla_;
    ProcesoPrueba actualizar_;
    QString apagados_;
};

void tst_apagarEnEspera::initTestCase() {
    QVERIFY2(pista_.Iniciar(kLucesLentasMs), qPrintable(pista_.Error()));
    const QString peers = ProcesoPrueba::Ejecutable("VASTEL_PEERS", QStringLiteral("vastel-peers"));
    QVERIFY(habla_.Iniciar(peers, {QStringLiteral("speech"), QStringLiteral("--port"), QStringLiteral("0")}));
    const quint16 habla = PuertoDe(habla_);
    QVERIFY(actualizar_.Iniciar(peers, {QStringLiteral("update"), QStringLiteral("--port"), QStringLiteral("0"),
                                        QStringLiteral("--version"), QStringLiteral("9.0.0"),
                                        QStringLiteral("--mute")}));
    const quint16 actualizar = PuertoDe(actualizar_);
    QVERIFY(habla > 0 && actualizar > 0);
    QVERIFY(pista_.PonValor(QStringLiteral("speak_url"),
                            QStringLiteral("http://127.0.0.1:%1/translate_tts").arg(habla)));
    QVERIFY(pista_.PonValor(QStringLiteral("actualizar_url"),
                            QStringLiteral("http://127.0.0.1:%1/actualizar").arg(actualizar)));

    // The power-off that the exit routine asks for is recorded, never done.
    const QString dir = QDir(qEnvironmentVariable("VASTEL_TEST_RUN")).filePath(QStringLiteral("apagar-espera"));
    QDir(dir).removeRecursively();
    QVERIFY(QDir().mkpath(dir));
    apagados_ = dir + QStringLiteral("/apagados.txt");
    QFile guion(dir + QStringLiteral("/apagar.sh"));
    QVERIFY(guion.open(QIODevice::WriteOnly));
    guion.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(apagados_).toUtf8());
    guion.close();
    guion.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("VASTEL_APAGAR_CMD", guion.fileName().toUtf8());
}

// The exit routine of the row before let the shared connection go.
void tst_apagarEnEspera::init() {
    if (!cnPrincipal) {
        cnPrincipal = std::make_shared<ConexionMySQL>();
        const ServidorPrueba& s = pista_.Base().servidor();
        QVERIFY(cnPrincipal->Abrir(s.servidor(), s.usuario, s.clave, pista_.Base().nombre()));
    }
    QVERIFY(pista_.ValoresIniciales());
    QFile::remove(apagados_);
}

void tst_apagarEnEspera::cleanupTestCase() {
    FijarObservadorAnimaciones(nullptr);
    pista_.Parar();
}

void tst_apagarEnEspera::apagarEnLaEspera_data() {
    QTest::addColumn<QString>("espera");
    QTest::newRow("lights request of a session start") << "luces";
    QTest::newRow("speech of a hub frame") << "habla";
    QTest::newRow("update query") << "actualizacion";
    QTest::newRow("splash fade-out") << "splash";
}

void tst_apagarEnEspera::apagarEnLaEspera() {
    QFETCH(QString, espera);
    QVERIFY(pista_.PonPases({{1, 0}}));
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    c->Parada();
    // Another console is connected: the exit routine's closing pause ends as soon as the hub says so.
    ClientePrueba otra;
    QVERIFY(otra.Conectar(pista_.PuertoHub(), QStringLiteral("OTRA.Vastel")));
    ClientePrueba crono;  // a session start comes from the timing program only
    QVERIFY(crono.Conectar(pista_.PuertoHub(), QStringLiteral("CRONO.Palvor")));
    const qsizetype lucesAntes = pista_.Luces().size();
    const QString consola = Pista::kOrdenador + QStringLiteral(".Vastel");

    Seguimiento seguimiento;
    QTimer latido;
    connect(&latido, &QTimer::timeout, this, [&] {
        if (w.Terminado() && !seguimiento.devuelto) ++seguimiento.trasElFin;
    });
    latido.start(5);
    const auto apagar = [&] { otra.Enviar(QStringLiteral("APAGAR"), consola, CMD_MENSAJE); };

    if (espera == u"luces" || espera == u"habla") {
        // The frame that makes the console wait; the client goes away with the exit routine while
        // its handler still runs, so nothing of the handler's own is touched after the call.
        const QString palabra = espera == u"luces" ? QStringLiteral("INICIADO") : QStringLiteral("SEMAFORO_VERDE");
        Seguimiento* s = &seguimiento;
        frmPrincipal* ventana = &w;
        w.objCliente->Mensaje = [s, ventana, palabra](QString& trama) {
            Seguimiento* aqui = s;
            const bool esperada = LeerMensaje(trama).value_or(tMensaje{}).name == palabra;
            ventana->objCliente_Mensaje(trama);
            if (esperada) aqui->devuelto = true;
        };
        if (espera == u"luces")
            crono.Enviar(palabra, consola, CMD_MENSAJE, QStringLiteral("0"));
        else
            otra.Enviar(palabra, consola, CMD_HABLAR, kTextoLargo);
        apagar();
    } else if (espera == u"actualizacion") {
        apagar();
        frmVersion version;
        version.Ejecutar(cnPrincipal, QStringLiteral("vastel"), true);
        seguimiento.devuelto = true;
        QVERIFY(!version.isVisible());
    } else {
        // The fade is held at its start, so the exit routine surely comes inside it.
        FijarObservadorAnimaciones([](QWidget*, qint32 flags, QVariantAnimation& reloj) {
            if (flags & kAnimarOcultar) reloj.pause();
        });
        frmSplash::Ejecutar(true);
        apagar();
        frmSplash::Descargar();
        seguimiento.devuelto = true;
        FijarObservadorAnimaciones(nullptr);
        QVERIFY(!frmSplash::Cargada());
    }

    QTRY_VERIFY_WITH_TIMEOUT(seguimiento.devuelto, 20000);
    latido.stop();
    QVERIFY(w.Terminado());
    QVERIFY2(seguimiento.trasElFin <= 1, qPrintable(QString::number(seguimiento.trasElFin)));
    for (KTimer* t : w.findChildren<KTimer*>()) QVERIFY(!t->Enabled());
    QCOMPARE(w.cmdInicioParo->text(), QStringLiteral("(cerrando...)"));
    QVERIFY(!w.objCliente && !w.objDB);
    QFile apagados(apagados_);
    QVERIFY(apagados.open(QIODevice::ReadOnly));
    QCOMPARE(apagados.readAll(), QByteArray("poweroff\n"));

    // Nothing of what the waiting call would have done next.
    QCOMPARE(pista_.Pases(), QStringList({"1/0"}));
    // A spoken frame no longer waits for its speech, which is queued: the frame itself is handled.
    const bool verde = espera == u"luces" || espera == u"habla";
    QCOMPARE(pista_.Luces().mid(lucesAntes), verde ? QStringList({"/verde"}) : QStringList());
    QVERIFY(!w.chkSemaforo->Value() || verde);
    if (espera == u"actualizacion") {
        QVERIFY(!actualizar_.EsperarLinea(QStringLiteral("GET /actualizar?version=vastel"), 1000).isEmpty());
        QVERIFY(!actualizar_.Errores().contains(QStringLiteral("enlace")));
    }
}

QTEST_MAIN(tst_apagarEnEspera)
#include "tst_apagarEnEspera.moc"
