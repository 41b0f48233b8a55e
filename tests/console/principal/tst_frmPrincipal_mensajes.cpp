// The main window's hub messages, in-process: the window's own client talks to the real hub
// through a recording proxy, raw clients of the test play the timing program and the main screen,
// and a schema with the demo track answers the settings.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "BaseDatosPrueba.h"
#include "ClientePrueba.h"
#include "ProcesoPrueba.h"
#include "ProxyHub.h"
#include "common/db/ConexionMySQL.h"
#include "common/db/clsDB.h"
#include "common/hub/clsCliente.h"
#include "common/ini/clsINI.h"
#include "common/log/clsArchivo.h"
#include "common/util/Ticks.h"
#include "console/principal/frmPrincipal.h"

namespace {

// The name the hub knows the window by: the computer name and the application name that
// initTestCase sets. If either changes there, frames addressed to the window here and the sender
// check in estadoContestado stop matching.
const QString kConsola = QStringLiteral("PISTA.Vastel");

// The window with its objects, its client linked to the hub through a proxy of its own.
struct Consola {
    // Declared before the window, so it is built first and destroyed last: the window's client
    // never outlives the proxy it talks through.
    ProxyHub proxy;
    std::unique_ptr<frmPrincipal> w = std::make_unique<frmPrincipal>();

    // Needs the open cnPrincipal that initTestCase leaves. The client is given the proxy's port,
    // not the hub's, so every frame in either direction is recorded. A failed QVERIFY here only
    // leaves the constructor; the missing connection then shows up as a null from NuevaConsola.
    explicit Consola(quint16 puertoHub) : proxy(puertoHub) {
        QVERIFY(proxy.Escuchar());
        w->CreaObjetos();
        w->objDB->SetCon(cnPrincipal, QString());
        // As the start-up leaves them before it connects.
        w->cmdInicioParo->setEnabled(false);
        w->cmdSalida->setEnabled(false);
        w->objCliente->Conectar(w->tcpCliente, QStringLiteral("127.0.0.1"),
                                proxy.Puerto(), w->tmrCliente);
    }
    // Frames the console sent, keep-alives and the timing program's polling left out.
    QList<TramaVista> Dichas() const {
        QList<TramaVista> r;
        // Both kinds go out on timers, so counting them would make the before and after
        // comparisons of the tests depend on when they run.
        for (const TramaVista& t : proxy.DeConsola())
            if (t.m.cmd != CMD_LATIDO && t.m.name != u"ConectarPalvor") r.append(t);
        return r;
    }
    // Hands a frame straight to the window's message handler, past the hub and the socket, so its
    // effect can be checked as soon as this returns. Frames the window sends in reply still travel
    // through the proxy and need a wait.
    void Entra(const QString& name, qint32 cmd, const QString& data,
               const QString& orig = QStringLiteral("X.Caja")) {
        QString trama = ArmarMensaje({name, orig, kConsola, cmd, EscapaDatos(data)});
        w->objCliente_Mensaje(trama);
    }
};

}  // namespace

class tst_frmPrincipal_mensajes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test runs the slots in this order, and each _data function feeds its rows to the test of
    // the same name. The database, the hub and cnPrincipal are shared by all of them, so a test
    // that changes a setting has to leave a usable one behind.
    void presenciaDelProgramaDeTiempos();
    void estadoContestado_data();
    void estadoContestado();
    void inicioParoDeshabilita_data();
    void inicioParoDeshabilita();
    void respuestaDePresenciaDeConsolas_data();
    void respuestaDePresenciaDeConsolas();
    void soloElEcoPropioLiberaLaSalida();
    void apagarProgramaElApagado();
    void inicTandaGuardaLaTanda();
    void tramaMalaNoCambiaNada_data();
    void tramaMalaNoCambiaNada();
    void soloDeQuienLaEnvia_data();
    void soloDeQuienLaEnvia();
    void reconexionConLosValoresDeLaBase();
    void destinoDeLaPantallaPrincipal_data();
    void destinoDeLaPantallaPrincipal();
    void escSaleSinHubEnTresSegundos();
    void maximizarDevuelveElFoco();

private:
    std::unique_ptr<Consola> NuevaConsola();
    void PonValor(const QString& campo, const QString& valor);

    std::unique_ptr<BaseDatosPrueba> bd_;
    CentralPrueba hub_;
};

void tst_frmPrincipal_mensajes::initTestCase() {
    // The computer name and the application name come before any window is created, because
    // together they form the name in kConsola.
    qputenv("VASTEL_ORDENADOR", "PISTA");
    QCoreApplication::setApplicationName(QStringLiteral("Vastel"));
    bd_ = std::make_unique<BaseDatosPrueba>(QStringLiteral("principal"));
    QVERIFY2(bd_->crear(), qPrintable(bd_->error()));
    // The schema goes in before the demo rows that fill it.
    QVERIFY2(bd_->cargar(QStringLiteral("data/track.sql")), qPrintable(bd_->error()));
    QVERIFY2(bd_->cargar(QStringLiteral("data/demo.sql")), qPrintable(bd_->error()));
    cnPrincipal = std::make_shared<ConexionMySQL>();
    const ServidorPrueba& s = bd_->servidor();
    QVERIFY2(cnPrincipal->Abrir(s.servidor(), s.usuario, s.clave, bd_->nombre()),
             qPrintable(cnPrincipal->TextoError()));
    // The cash desk number the window works as; escSaleSinHubEnTresSegundos looks for its row in
    // valores_cajas under this same 2.
    objConfig.INI_CAJA = QStringLiteral("2");
    QVERIFY(hub_.Iniciar());
}

void tst_frmPrincipal_mensajes::cleanupTestCase() {
    // The global would otherwise hold its connection after bd_ is destroyed along with the test
    // object.
    cnPrincipal.reset();
}

// Builds a console and returns it only once it is talking to the hub, or null after 5 seconds
// without a presence query. Callers must check the pointer before using it.
std::unique_ptr<Consola> tst_frmPrincipal_mensajes::NuevaConsola() {
    auto c = std::make_unique<Consola>(hub_.Puerto());
    // Connected once its presence query went out.
    if (!QTest::qWaitFor([&] { return !c->proxy.DeConsola(QStringLiteral("VASTEL")).isEmpty(); }, 5000))
        return nullptr;
    return c;
}

// Leaves one row for the setting, or none when valor is a null QString. An empty but non-null
// string still stores a row, so pass QString() to mean "no such setting". The delete comes first
// so that repeated calls do not pile up rows.
void tst_frmPrincipal_mensajes::PonValor(const QString& campo, const QString& valor) {
    QVERIFY(bd_->ejecutar(QStringLiteral("DELETE FROM valores WHERE campo='%1'").arg(campo)));
    if (!valor.isNull())
        QVERIFY(
            bd_->ejecutar(QStringLiteral("INSERT INTO valores (campo, valor, caja) VALUES ('%1', '%2', 0)")
                              .arg(campo, valor)));
}

// From the connection on: the console announces itself, polls for the timing program every second
// until one answers, then asks its state; a departure of the timing program starts it all over,
// that of any other client changes nothing.
void tst_frmPrincipal_mensajes::presenciaDelProgramaDeTiempos() {
    ClientePrueba pantalla;
    // The screen joins before the console does, so that it is there to receive what the console
    // sends on connecting.
    QVERIFY(pantalla.Conectar(hub_.Puerto(), QStringLiteral("CONTROL.Lustrel")));
    auto c = NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    QVERIFY(Hay(c->proxy.DeConsola(), QStringLiteral("VASTEL"), QStringLiteral("*.Vastel"), CMD_PRESENCIA,
                QString()));
    // The main screen keeps its page until the console knows no session runs on it.
    QVERIFY(!Hay(c->proxy.DeConsola(), QStringLiteral("PANTALLA_ACTIVA"), QStringLiteral("CONTROL.Lustrel"),
                 CMD_MENSAJE, QStringLiteral("-1")));
    QList<tMensaje> enPantalla;
    // QTRY_VERIFY evaluates its expression again on each turn, so the comma first adds the newly
    // arrived frames to the list and then searches everything gathered so far.
    QTRY_VERIFY((enPantalla += pantalla.Tomar(),
                 Contiene(enPantalla, QStringLiteral("PANTALLA"), CMD_MENSAJE, QStringLiteral("1"))));
    QVERIFY(!Contiene(enPantalla, QStringLiteral("PANTALLA_ACTIVA"), CMD_MENSAJE, QStringLiteral("-1")));

    // No timing program yet: answers "0", start/stop stays disabled, the polling goes on each second.
    QTRY_VERIFY_WITH_TIMEOUT(c->proxy.DeConsola(QStringLiteral("ConectarPalvor")).size() >= 3, 30000);
    const auto sondeos = c->proxy.DeConsola(QStringLiteral("ConectarPalvor"));
    for (qsizetype i = 1; i < sondeos.size(); ++i) {
        const qint64 paso = sondeos[i].ms - sondeos[i - 1].ms;
        QVERIFY2(paso > 800, qPrintable(QString::number(paso)));  // a second apart, not a flood
        QCOMPARE(sondeos[i].m.dest, QStringLiteral("*.Palvor"));
        QCOMPARE(sondeos[i].m.cmd, CMD_PRESENCIA);
        QCOMPARE(sondeos[i].m.data, QStringLiteral("OCULTO"));
    }
    QVERIFY(Hay(c->proxy.AConsola(), QStringLiteral("ConectarPalvor"), kConsola, CMD_PRESENCIA,
                QStringLiteral("0")));
    QVERIFY(!w.cmdInicioParo->isEnabled());
    QVERIFY(!w.blnPalvorConectado);

    // The timing program joins: the next answer links it, once.
    auto tiempos = std::make_unique<ClientePrueba>();
    // Held by pointer so that the reset further down can make the timing program leave in the
    // middle of the test.
    QVERIFY(tiempos->Conectar(hub_.Puerto(), QStringLiteral("PISTA.Palvor")));
    QTRY_VERIFY_WITH_TIMEOUT(w.blnPalvorConectado, 3000);
    QVERIFY(w.cmdInicioParo->isEnabled());
    QVERIFY(w.cmdSalida->isEnabled());
    // This timer drives the polling, so it has to be off once the link is made.
    QVERIFY(!w.tmrCronoKEP->Activo());
    QList<tMensaje> enTiempos;
    QTRY_VERIFY((enTiempos += tiempos->Tomar(),
                 Contiene(enTiempos, QStringLiteral("ESTADO"), CMD_MENSAJE, QString())));
    // The number of polls up to the link. It must stay the same while the timing program is
    // connected and grow again after it leaves.
    const auto linkados = c->proxy.DeConsola(QStringLiteral("ConectarPalvor")).size();
    // No session runs: only now does the main screen go back to its first page.
    tiempos->Enviar(QStringLiteral("PARADO"), kConsola, CMD_MENSAJE);
    QTRY_VERIFY((enPantalla += pantalla.Tomar(),
                 Contiene(enPantalla, QStringLiteral("PANTALLA_ACTIVA"), CMD_MENSAJE, QStringLiteral("-1"))));
    // Longer than the one-second polling period, so a poll that should have stopped would have
    // been recorded by now.
    QTest::qWait(1500);
    QCOMPARE(c->proxy.DeConsola(QStringLiteral("ConectarPalvor")).size(), linkados);

    // Another client leaves: nothing changes.
    pantalla.Socket().abort();
    // Waits until that news has passed towards the console. Without it the two checks below could
    // succeed simply because nothing had arrived yet.
    QTRY_VERIFY(!c->proxy.AConsola(QString()).isEmpty() &&
                Hay(c->proxy.AConsola(), QString(), QStringLiteral("*"), CMD_BAJA,
                    QStringLiteral("CONTROL.Lustrel")));
    QVERIFY(w.cmdInicioParo->isEnabled());
    QVERIFY(w.blnPalvorConectado);

    // The timing program leaves: start/stop disabled, the polling resumes at once.
    tiempos.reset();
    // The departure arrives through the event loop, so the first check retries; the others look at
    // what the same message changed.
    QTRY_VERIFY(!w.cmdInicioParo->isEnabled());
    QVERIFY(!w.cmdSalida->isEnabled());
    QVERIFY(!w.blnPalvorConectado);
    QTRY_VERIFY_WITH_TIMEOUT(c->proxy.DeConsola(QStringLiteral("ConectarPalvor")).size() > linkados, 2000);
}

void tst_frmPrincipal_mensajes::estadoContestado_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("segundosFase");
    QTest::addColumn<QString>("palabra");
    QTest::addColumn<int>("msMinimo");  // -1: empty data

    QTest::newRow("parada") << "0" << 30 << "PARADO" << -1;
    // An empty Tag, the state before the timing program has said anything, is answered as running.
    // The INICIOPARO caption takes the same empty Tag the other way, as stopped.
    QTest::newRow("sin saber aun") << "" << 0 << "INICIADO" << -1;
    QTest::newRow("en marcha sin fase") << "1" << 0 << "INICIADO" << -1;
    // The 5000 matches the phase start that the test places 5 seconds in the past.
    QTest::newRow("en marcha con fase") << "1" << 30 << "INICIADO" << 5000;
}

// The asker's own name gets the answer: stopped, or running with the time of the light phase.
void tst_frmPrincipal_mensajes::estadoContestado() {
    QFETCH(QString, tag);
    QFETCH(int, segundosFase);
    QFETCH(QString, palabra);
    QFETCH(int, msMinimo);
    auto c = NuevaConsola();
    QVERIFY(c);
    ClientePrueba asker;
    // It has to be a console name: ESTADO is heeded from a .Vastel sender and ignored from others,
    // as soloDeQuienLaEnvia checks.
    QVERIFY(asker.Conectar(hub_.Puerto(), QStringLiteral("PREGUNTA.Vastel")));
    c->w->cmdInicioParo->Tag = tag;
    c->w->lngSegundosFase = segundosFase;
    // The light timer's Tag holds the tick at which the phase began. If it is 95000 and the answer
    // is made at tick 100040, the data is 5040. It is set in every row, so the rows with empty
    // data show that the Tag alone does not produce a time.
    c->w->tmrSemaforo->Tag = QString::number(TickMs() - 5000u);
    asker.Enviar(QStringLiteral("ESTADO"), QStringLiteral("*.Vastel"), CMD_MENSAJE);

    QList<tMensaje> recibidos;
    // Searches by word instead of taking the first frame, because the asker is also a *.Vastel and
    // other frames can reach it before the answer.
    QTRY_VERIFY([&] {
        recibidos += asker.Tomar();
        for (const tMensaje& m : recibidos)
            if (m.name == palabra) return true;
        return false;
    }());
    for (const tMensaje& m : recibidos) {
        if (m.name != palabra) continue;
        QCOMPARE(m.orig, kConsola);
        if (msMinimo < 0) {
            QCOMPARE(m.data, QString());
        } else {
            const int ms = m.data.toInt();
            // The lower bound is the 5000 ms already elapsed; the 3000 above it leaves room for a
            // slow round trip through proxy and hub.
            QVERIFY2(ms >= msMinimo && ms < msMinimo + 3000, qPrintable(m.data));
        }
    }
}

void tst_frmPrincipal_mensajes::inicioParoDeshabilita_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("caption");
    QTest::newRow("en marcha") << "1"
                               << "(parando...)";
    QTest::newRow("parada") << "0"
                            << "(iniciando...)";
    QTest::newRow("sin saber aun") << ""
                                   << "(iniciando...)";
}

// The console's own request comes back to it like any other console's.
void tst_frmPrincipal_mensajes::inicioParoDeshabilita() {
    QFETCH(QString, tag);
    QFETCH(QString, caption);
    auto c = NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    // Buttons and timer start enabled, the opposite of what the request should leave, so that a
    // handler that did nothing would fail the checks.
    w.cmdInicioParo->Tag = tag;
    w.cmdInicioParo->setEnabled(true);
    w.cmdSalida->setEnabled(true);
    w.tmrCrono->SetEnabled(true);
    // Goes out to the hub and takes effect only when it comes back, hence the retry on the
    // caption.
    w.Envia(QStringLiteral("INICIOPARO"), QStringLiteral("*.Vastel"), CMD_MENSAJE);
    QTRY_COMPARE(w.cmdInicioParo->text(), caption);
    QVERIFY(!w.cmdInicioParo->isEnabled());
    QVERIFY(!w.cmdSalida->isEnabled());
    // Only a stop request halts the clock: Tag "1" expects the timer off, while "0" and "" expect
    // it still running.
    QCOMPARE(w.tmrCrono->Enabled(), tag != u"1");
    // The request by itself does not change the known state; only the caption shows that something
    // is under way.
    QCOMPARE(w.cmdInicioParo->Tag, tag);
}

void tst_frmPrincipal_mensajes::respuestaDePresenciaDeConsolas_data() {
    // marca is the reason kept in vntDatos[1] for the presence query, "1" at start-up and "0" on
    // exit; cuenta is the number of consoles the hub answers with.
    QTest::addColumn<QString>("marca");
    QTest::addColumn<QString>("cuenta");
    QTest::addColumn<bool>("tandaEnMarcha");
    QTest::addColumn<QString>("pantalla");  // null: no PANTALLA
    QTest::addColumn<bool>("palvorOff");
    QTest::addColumn<bool>("salir");

    QTest::newRow("arranque, sola") << "1"
                                    << "1" << false << "1" << false << false;
    QTest::newRow("arranque, con otras") << "1"
                                         << "3" << false << "1" << false << false;
    // The last console to leave closes the screens and turns the timing program off.
    QTest::newRow("salida, sola") << "0"
                                  << "1" << false << "0" << true << false;
    // With a session running, the screens are still closed but the timing program is left alone.
    QTest::newRow("salida, sola, tanda en marcha") << "0"
                                                   << "1" << true << "0" << false << false;
    // Other consoles remain, so nothing is sent to screens or timing program and the window is
    // simply marked as free to leave.
    QTest::newRow("salida, con otras") << "0"
                                       << "2" << false << QString() << false << true;
}

void tst_frmPrincipal_mensajes::respuestaDePresenciaDeConsolas() {
    QFETCH(QString, marca);
    QFETCH(QString, cuenta);
    QFETCH(bool, tandaEnMarcha);
    QFETCH(QString, pantalla);
    QFETCH(bool, palvorOff);
    QFETCH(bool, salir);
    auto c = NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    // The answer to the connection's own query is over before the one under test.
    QTRY_VERIFY(w.vntDatos.isEmpty());
    w.tmrCrono->SetEnabled(tandaEnMarcha);
    w.blnSalir = false;
    // Frames already sent are skipped by position, so only what the answer under test provokes is
    // examined.
    const auto antes = c->Dichas().size();
    w.RedimDatos(1);
    w.vntDatos[1] = marca;
    // The empty sender marks this as an answer of the hub itself; with a client's name on it the
    // window would ignore it.
    c->Entra(QStringLiteral("VASTEL"), CMD_PRESENCIA, cuenta, QString());
    // A frame that must not be sent can only be ruled out after giving it time to reach the proxy.
    QTest::qWait(300);

    const QList<TramaVista> dichas = c->Dichas().mid(antes);
    if (pantalla.isNull()) {
        QVERIFY(c->proxy.DeConsola(QStringLiteral("PANTALLA")).size() == 1);  // only the connection's
    } else {
        QVERIFY(Hay(dichas, QStringLiteral("PANTALLA"), QStringLiteral("*.Lustrel"), CMD_MENSAJE, pantalla));
    }
    QCOMPARE(Hay(dichas, QStringLiteral("PALVOR_OFF"), QStringLiteral("*.Palvor"), CMD_MENSAJE, QString()),
             palvorOff);
    QCOMPARE(w.blnSalir, salir);
    QVERIFY(w.vntDatos.isEmpty());

    // The mark is used up: a second answer finds none and does nothing.
    const auto despues = c->Dichas().size();
    c->Entra(QStringLiteral("VASTEL"), CMD_PRESENCIA, cuenta, QString());
    QTest::qWait(200);
    QCOMPARE(c->Dichas().size(), despues);
}

void tst_frmPrincipal_mensajes::soloElEcoPropioLiberaLaSalida() {
    auto c = NuevaConsola();
    QVERIFY(c);
    // The same word and data as its own, but from another console: it must not release this one's
    // exit.
    c->Entra(QStringLiteral("APAGADO"), CMD_MENSAJE, QStringLiteral("1"), QStringLiteral("OTRA.Vastel"));
    QVERIFY(!c->w->blnApagadoRecibido);
    // The real path: the frame goes to everyone through the hub and its return is what sets the
    // flag.
    c->w->Envia(QStringLiteral("APAGADO"), QStringLiteral("*"), CMD_MENSAJE, QStringLiteral("1"));
    QTRY_VERIFY(c->w->blnApagadoRecibido);
}

void tst_frmPrincipal_mensajes::apagarProgramaElApagado() {
    auto c = NuevaConsola();
    QVERIFY(c);
    c->Entra(QStringLiteral("APAGAR"), CMD_MENSAJE, QString());
    // The test does not turn the event loop between the message and the SetEnabled(false) below,
    // so the one-second timer is seen armed without getting to fire.
    QCOMPARE(c->w->tmrApagarPC->Interval(), 1000);
    QVERIFY(c->w->tmrApagarPC->Activo());
    // Nothing may switch this machine off: the exit itself is tested on the real program.
    c->w->tmrApagarPC->SetEnabled(false);
}

void tst_frmPrincipal_mensajes::inicTandaGuardaLaTanda() {
    auto c = NuevaConsola();
    QVERIFY(c);
    // Sent as the timing program because the word is ignored from any other sender.
    c->Entra(QStringLiteral("INIC_TANDA"), CMD_MENSAJE, QStringLiteral("42"), QStringLiteral("X.Palvor"));
    QCOMPARE(c->w->lngIdTanda, 42);
}

void tst_frmPrincipal_mensajes::tramaMalaNoCambiaNada_data() {
    QTest::addColumn<QString>("trama");
    // Builds frames that are well formed as text, so these rows test the content: the word, the
    // code or the data.
    auto fila = [](const char* nombre, const QString& name, qint32 cmd, const QString& data) {
        QTest::newRow(nombre) << ArmarMensaje(
            {name, QStringLiteral("X.Caja"), kConsola, cmd, EscapaDatos(data)});
    };
    // Written out by hand because ArmarMensaje takes the code as an integer and so cannot leave it
    // out or make it "1x".
    QTest::newRow("sin código") << QStringLiteral("<name>INIC_TANDA<orig>X<dest>*<cmd><data>5<.>");
    QTest::newRow("código no numérico") << QStringLiteral("<name>INIC_TANDA<orig>X<dest>*<cmd>1x<data>5<.>");
    QTest::newRow("basura") << QStringLiteral("esto no es una trama<.>");
    fila("tanda no numérica", QStringLiteral("INIC_TANDA"), CMD_MENSAJE, QStringLiteral("cuarenta"));
    fila("tanda fuera de rango", QStringLiteral("INIC_TANDA"), CMD_MENSAJE, QStringLiteral("99999999999"));
    fila("iniciado vacío", QStringLiteral("INICIADO"), CMD_MENSAJE, QString());
    fila("presencia no numérica", QStringLiteral("VASTEL"), CMD_PRESENCIA, QStringLiteral("uno"));
    fila("pantalla activa no numérica", QStringLiteral("PANTALLA_ACTIVA"), CMD_MENSAJE, QStringLiteral("x"));
    fila("tiempos con otro código", QStringLiteral("ConectarPalvor"), CMD_MENSAJE, QStringLiteral("1"));
    fila("palabra desconocida", QStringLiteral("NO_EXISTE"), CMD_MENSAJE, QStringLiteral("1"));
    // Words are matched with their case: APAGAR from this same sender arms the switch-off timer,
    // as apagarProgramaElApagado shows.
    fila("palabra en minúsculas", QStringLiteral("apagar"), CMD_MENSAJE, QString());
    // A departure matters only when it is the timing program's; the name in the data ends in
    // .Lustrel.
    fila("baja de una pantalla", QString(), CMD_BAJA, QStringLiteral("X.Lustrel"));
    fila("apagado ajeno", QStringLiteral("APAGADO"), CMD_MENSAJE, QStringLiteral("1"));
}

// A frame that is malformed, unknown or whose number is no number leaves every state as it was
// and makes the console say nothing.
void tst_frmPrincipal_mensajes::tramaMalaNoCambiaNada() {
    QFETCH(QString, trama);
    auto c = NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    QTRY_VERIFY(w.vntDatos.isEmpty());
    // A console linked to its timing program, with a pending presence mark.
    w.blnPalvorConectado = true;
    // Stops the polling, so that finding the timer active afterwards means the frame restarted it.
    w.ReintentaPalvor(false);
    w.cmdInicioParo->setEnabled(true);
    w.cmdInicioParo->Tag = QStringLiteral("0");
    w.cmdInicioParo->setText(QStringLiteral("INICIAR"));
    w.cmdSalida->setEnabled(true);
    // Differs from the 5 that the hand-written frames carry, so a session number wrongly taken
    // from one would show.
    w.lngIdTanda = 7;
    w.RedimDatos(1);
    // The exit mark: if the frame were taken for a presence answer, the mark would be used up.
    w.vntDatos[1] = QStringLiteral("0");
    // Lets anything still on its way from the connection and the set-up pass before the frames are
    // counted.
    QTest::qWait(200);
    const auto dichas = c->Dichas().size();

    w.objCliente_Mensaje(trama);
    QTest::qWait(300);
    QCOMPARE(c->Dichas().size(), dichas);
    QVERIFY(w.blnPalvorConectado);
    QVERIFY(!w.tmrCronoKEP->Activo());
    QVERIFY(w.cmdInicioParo->isEnabled());
    QVERIFY(w.cmdSalida->isEnabled());
    QCOMPARE(w.cmdInicioParo->text(), QStringLiteral("INICIAR"));
    QCOMPARE(w.lngIdTanda, 7);
    QCOMPARE(w.vntDatos.value(1).toString(), QStringLiteral("0"));
    QVERIFY(!w.blnSalir);
    QVERIFY(!w.blnApagadoRecibido);
    QVERIFY(!w.tmrApagarPC->Activo());
}

// Before each reconnection the hub's address is read again from the database.
void tst_frmPrincipal_mensajes::soloDeQuienLaEnvia_data() {
    // Each row gives one word with its data and two senders: ajeno, from whom it must be ignored,
    // and propio, from whom it must have an effect.
    QTest::addColumn<QString>("palabra");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QString>("datos");
    QTest::addColumn<QString>("ajeno");
    QTest::addColumn<QString>("propio");
    const auto fila = [](const char* palabra, int cmd, const char* datos, const char* ajeno, const char* propio) {
        // The sender is part of the row name because INICIADO is tested twice, giving "INICIADO de
        // CRONO.Caja" and "INICIADO de Palvor".
        QTest::newRow(QStringLiteral("%1 de %2").arg(palabra, ajeno).toUtf8().constData())
            << palabra << cmd << datos << ajeno << propio;
    };
    // The timing program's words, from the cash desk, a screen and another console.
    fila("INICIADO", CMD_MENSAJE, "595000", "CRONO.Caja", "CRONO.Palvor");
    fila("PARADO", CMD_MENSAJE, "", "CRONO.Caja", "CRONO.Palvor");
    fila("PASE", CMD_MENSAJE, "5", "PC05.Lustrel", "CRONO.Palvor");
    fila("INIC_TANDA", CMD_MENSAJE, "42", "OTRA.Vastel", "CRONO.Palvor");
    // Another console's.
    fila("ESTADO", CMD_MENSAJE, "", "CRONO.Caja", "OTRA.Vastel");
    fila("INICIOPARO", CMD_MENSAJE, "", "CRONO.Palvor", "OTRA.Vastel");
    fila("PANTALLA", CMD_MENSAJE, "1", "PC05.Lustrel", "OTRA.Vastel");
    fila("SEMAFORO_VERDE", CMD_MENSAJE, "", "CRONO.Caja", "OTRA.Vastel");
    // The right sender here is the window's own name, the one in kConsola, since only its own echo
    // counts.
    fila("APAGADO", CMD_MENSAJE, "1", "PISTA.Caja", "PISTA.Vastel");
    // The screens' and the cash desk's (a changed pass, like APAGAR, may come from any program).
    fila("PANTALLA_ACTIVA", CMD_MENSAJE, "1", "CRONO.Palvor", "PC05.Lustrel");
    fila("TICKET", CMD_MENSAJE, "", "CRONO.Palvor", "CAJA1.Caja");
    // The hub's answers to presence queries carry no sender; a client's frame always does.
    fila("VASTEL", CMD_PRESENCIA, "1", "CRONO.Palvor", "");
    fila("ConectarPalvor", CMD_PRESENCIA, "1", "CRONO.Caja", "");
    // A name with no program in it.
    fila("INICIADO", CMD_MENSAJE, "595000", "Palvor", "CRONO.Palvor");
}

// A word from a program that does not send it changes no row, says nothing and leaves the window
// as it was, and it is logged once however often it comes; from the program that sends it, it acts.
void tst_frmPrincipal_mensajes::soloDeQuienLaEnvia() {
    QFETCH(QString, palabra);
    QFETCH(int, cmd);
    QFETCH(QString, datos);
    QFETCH(QString, ajeno);
    QFETCH(QString, propio);
    // Passes waiting in the pit and passes on the track.
    QVERIFY(bd_->ejecutar(QStringLiteral("DELETE FROM pases")));
    QVERIFY(bd_->ejecutar(QStringLiteral(
        "INSERT INTO pases (estado, usado) VALUES (1, 0), (1, 0), (1, 0), (1, 0), (2, 0), (2, 0)")));
    QTemporaryDir registro;
    // A log in a folder of its own for each row, so the count of ignored messages is not mixed
    // with that of other rows.
    objArchivo = std::make_unique<clsArchivo>();
    objArchivo->Abrir(registro.path(), QStringLiteral("PISTA"));
    auto c = NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    QTRY_VERIFY(w.vntDatos.isEmpty());
    // A start state that the words can alter: the 42 of INIC_TANDA, for instance, would replace
    // the session number 7.
    w.blnPalvorConectado = false;
    w.ReintentaPalvor(false);
    w.cmdInicioParo->Tag = QStringLiteral("0");
    w.cmdInicioParo->setText(QStringLiteral("INICIAR"));
    w.lngIdTanda = 7;
    w.blnApagadoRecibido = false;
    w.strModo = QStringLiteral("V10");
    // Places the start of the session two minutes back.
    w.lngInicioTanda = TickMs() - 120000u;
    w.RedimDatos(1);
    // A pending start-up mark, without which the VASTEL answer would do nothing even from the hub.
    w.vntDatos[1] = QStringLiteral("1");
    QTest::qWait(200);
    // Each row becomes one string, so whole tables compare as lists. CONCAT_WS skips nulls: an
    // empty tandas gives "0", and one holding only id 1 gives "1:1". These queries use bd_'s
    // session, so they do not add to the window's statement count.
    const auto tablas = [&] {
        return bd_->consultar(QStringLiteral("SELECT CONCAT_WS(':', id, estado, usado) FROM pases ORDER BY id")) +
               bd_->consultar(QStringLiteral("SELECT CONCAT_WS(':', COUNT(*), MAX(id)) FROM tandas")) +
               bd_->consultar(QStringLiteral(
                   "SELECT CONCAT_WS(':', id, estado_id, nota, llenado_deposito) FROM karts ORDER BY id"));
    };
    // The visible and internal state of the window as text, so that a single comparison covers all
    // of it.
    const auto ventana = [&] {
        return QStringList{QString::number(w.blnPalvorConectado), QString::number(w.tmrCronoKEP->Activo()),
                           w.cmdInicioParo->text(), w.cmdInicioParo->Tag,
                           QString::number(w.cmdInicioParo->isEnabled()), QString::number(w.lngIdTanda),
                           QString::number(w.vntDatos.size()), QString::number(w.blnSalir),
                           QString::number(w.blnApagadoRecibido), QString::number(w.chkSemaforo->Value()),
                           QString::number(w.tmrCrono->Enabled()), QString::number(w.tmrApagarPC->Activo())};
    };
    const QStringList filas = tablas();
    const QStringList estado = ventana();
    const auto dichas = c->Dichas().size();
    // The server's count of statements on the window's own session, which reveals even queries
    // that change nothing. Each reading is a statement too: 57 now and 58 later means that nothing
    // else ran in between.
    const qint64 sentencias = [&] {
        return w.objDB->GetCampoDBErr(QStringLiteral("Value"), QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"),
                                      0, nullptr, -1)
            .toLongLong();
    }();

    // Sent twice so that the single log line expected below proves that repeats are not logged
    // again.
    for (int i = 0; i < 2; ++i) c->Entra(palabra, cmd, datos, ajeno);
    QTest::qWait(300);
    QCOMPARE(tablas(), filas);
    QCOMPARE(ventana(), estado);
    QCOMPARE(c->Dichas().size(), dichas);
    const qint64 despues = w.objDB->GetCampoDBErr(QStringLiteral("Value"),
                                                  QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"), 0,
                                                  nullptr, -1)
                               .toLongLong();
    QCOMPARE(despues - sentencias, qint64(1));  // the count itself
    QFile archivo(objArchivo->NombreArchivo());
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    const QString log = QString::fromLatin1(archivo.readAll());
    // Looks for the whole line with word and sender, such as Mensaje PASE de "PC05.Lustrel"
    // ignorado.
    QCOMPARE(log.count(QStringLiteral("Mensaje %1 de \"%2\" ignorado").arg(palabra, ajeno)), 1);

    c->Entra(palabra, cmd, datos, propio);
    QTest::qWait(300);
    const qint64 alFinal = w.objDB->GetCampoDBErr(QStringLiteral("Value"),
                                                  QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"), 0,
                                                  nullptr, -1)
                               .toLongLong();
    // Any trace is enough: a changed row, a changed window, a frame sent or a statement run. The
    // last catches words that only read from the database, and the 1 discounts the reading itself.
    const bool actuo = tablas() != filas || ventana() != estado || c->Dichas().size() != dichas ||
                       alFinal - despues > 1;
    QVERIFY2(actuo, "the right sender's word did nothing");
    w.tmrApagarPC->SetEnabled(false);
    // The window goes before the log, which it may write to for as long as it lives.
    c.reset();
    objArchivo.reset();
}

void tst_frmPrincipal_mensajes::reconexionConLosValoresDeLaBase() {
    frmPrincipal w;
    w.CreaObjetos();
    w.objDB->SetCon(cnPrincipal, QString());
    // The handler receives these by reference. The starting "antes" and 1 differ from both
    // expected results, so values left untouched would fail.
    bool seguir = true;
    QString host = QStringLiteral("antes");
    int puerto = 1;

    PonValor(QStringLiteral("servidor_winsock"), QStringLiteral("10.0.0.9"));
    PonValor(QStringLiteral("puerto_winsock"), QStringLiteral("40000"));
    w.objCliente_ReConectar(seguir, host, puerto);
    QVERIFY(seguir);
    QCOMPARE(host, QStringLiteral("10.0.0.9"));
    // The cast compares the port as 16 bits: 40000 is above 32767, and an int holding either 40000
    // or its signed 16-bit form, -25536, gives the same quint16.
    QCOMPARE(static_cast<quint16>(puerto), quint16(40000));

    // With both rows gone the handler still agrees to reconnect, but hands back an empty address
    // and -1.
    PonValor(QStringLiteral("servidor_winsock"), QString());
    PonValor(QStringLiteral("puerto_winsock"), QString());
    w.objCliente_ReConectar(seguir, host, puerto);
    QVERIFY(seguir);
    QCOMPARE(host, QString());
    QCOMPARE(puerto, -1);
    // Puts both rows back so that later tests find an address and a port.
    PonValor(QStringLiteral("servidor_winsock"), QStringLiteral("127.0.0.1"));
    PonValor(QStringLiteral("puerto_winsock"), QStringLiteral("17010"));
}

void tst_frmPrincipal_mensajes::destinoDeLaPantallaPrincipal_data() {
    QTest::addColumn<QString>("pantallaPrincipal");  // null: no row
    QTest::addColumn<QString>("destino");
    // In the demo data station 2 has a computer, CONTROL, so the message goes to that screen
    // alone. The other rows fall back to every screen.
    QTest::newRow("estación con ordenador") << "2"
                                            << "CONTROL.Lustrel";
    QTest::newRow("estación sin ordenador") << "7"
                                            << "*.Lustrel";
    QTest::newRow("sin pantalla principal") << QString() << "*.Lustrel";
}

void tst_frmPrincipal_mensajes::destinoDeLaPantallaPrincipal() {
    QFETCH(QString, pantallaPrincipal);
    QFETCH(QString, destino);
    frmPrincipal w;
    w.CreaObjetos();
    w.objDB->SetCon(cnPrincipal, QString());
    PonValor(QStringLiteral("pantalla_principal"), pantallaPrincipal);
    QCOMPARE(w.DestinoPantalla(), destino);
    // Leaves a main screen set for the tests that follow.
    PonValor(QStringLiteral("pantalla_principal"), QStringLiteral("2"));
}

// Esc from any control runs the exit routine; without a hub it is the 3-second pause alone, and a
// second request in the middle (Esc again, a power-off) changes nothing.
void tst_frmPrincipal_mensajes::escSaleSinHubEnTresSegundos() {
    const QString apagados =
        QDir(qEnvironmentVariable("VASTEL_TEST_RUN")).filePath(QStringLiteral("principal-apagado"));
    // A file left by an earlier run would look like a switch-off in this one.
    QFile::remove(apagados);
    const QString orden = apagados + QStringLiteral(".sh");
    QFile guion(orden);
    QVERIFY(guion.open(QIODevice::WriteOnly));
    guion.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(apagados).toUtf8());
    guion.close();
    guion.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set before the exit routine starts, so that even a mistaken switch-off runs the script and
    // not the real command.
    qputenv("VASTEL_APAGAR_CMD", orden.toUtf8());
    // With the row removed, the APAGADO found at the end can only have been written by this exit.
    QVERIFY(bd_->ejecutar(QStringLiteral("DELETE FROM valores_cajas WHERE caja_id=2 AND campo='apagar_pc'")));

    frmPrincipal w;
    w.CreaObjetos();
    w.objDB->SetCon(cnPrincipal, QString());
    w.show();
    QString rotulo;
    // Fires halfway through the 3-second pause, inside the key click below, which does not return
    // until the exit ends. It notes the caption and makes both second requests there.
    QTimer::singleShot(1500, &w, [&] {
        rotulo = w.cmdInicioParo->text();
        QTest::keyClick(w.txtCodBarras, Qt::Key_Escape);
        w.Terminar(true);
    });
    QElapsedTimer reloj;
    reloj.start();
    QTest::keyClick(w.txtCodBarras, Qt::Key_Escape);
    const qint64 ms = reloj.elapsed();

    QVERIFY(w.Terminado());
    // Allows 100 ms of timer slack under the 3 seconds.
    QVERIFY2(ms >= 2900, qPrintable(QString::number(ms)));
    QCOMPARE(rotulo, QStringLiteral("(cerrando...)"));
    QVERIFY(!w.objCliente && !w.objDB && !w.objLogin);
    QCOMPARE(
        bd_->valor(QStringLiteral("SELECT valor FROM valores_cajas WHERE caja_id=2 AND campo='apagar_pc'")),
        QStringLiteral("APAGADO"));
    // The Terminar(true) made during the pause asked for a power-off; as the exit was already
    // under way, it must not have led to one.
    QVERIFY(!QFile::exists(apagados));

    // The routine let the shared connection go.
    QVERIFY(!cnPrincipal);
    // Opened again as in initTestCase, so that cnPrincipal is usable for whatever runs next.
    cnPrincipal = std::make_shared<ConexionMySQL>();
    const ServidorPrueba& s = bd_->servidor();
    QVERIFY(cnPrincipal->Abrir(s.servidor(), s.usuario, s.clave, bd_->nombre()));
}

// Maximising gives the focus back to the pass box; another size change leaves it where it is.
void tst_frmPrincipal_mensajes::maximizarDevuelveElFoco() {
    frmPrincipal w;
    w.show();
    // Keyboard focus is only held by an active window, so the checks below mean nothing before
    // this.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.cmdVerde->setFocus();
    QTRY_VERIFY(w.cmdVerde->hasFocus());
    w.resize(700, 520);
    // Gives a wrong focus change time to happen before checking that it did not.
    QTest::qWait(100);
    QVERIFY(w.cmdVerde->hasFocus());
    w.showMaximized();
    QTRY_VERIFY(w.txtCodBarras->hasFocus());
}

// Supplies a main with a QApplication, which the widgets need, and runs the class's slots.
QTEST_MAIN(tst_frmPrincipal_mensajes)
#include "tst_frmPrincipal_mensajes.moc"
