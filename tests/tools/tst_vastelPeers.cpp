/*
 * Drives a hub and the `vastel-peers` roles as real processes and checks what they put on the
 * wire, in their logs and in a real database. A hub is started for every test; a role is then
 * launched against its port, and test clients act as consoles that send it words and collect the
 * frames that come back. Timing tests recompute the expected results from the crossings a console
 * saw and compare them with the stored rows. One test puts a relay between the timing role and the
 * database to lose a single answer. Roles must have joined the hub before a console speaks to
 * them, so the start helper waits for that.
 */
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>

#include "BaseDatosPrueba.h"
#include "ClientePrueba.h"
#include "ProcesoPrueba.h"

namespace {
// A link to the database server that is cut once: after the first client packet holding `arma`,
// the first one holding `corta` goes to the server, whose answer then never reaches the client (the
// statement ran; its caller cannot know). Every later connection passes untouched.
class EnlaceCortado : public QObject {
public:
    // With `arma` equal to `corta`, the first packet holding the text both arms the link and is
    // the one whose answer is lost.
    EnlaceCortado(QString host, int puerto, QByteArray arma, QByteArray corta)
        : host_(std::move(host)), puerto_(puerto), arma_(std::move(arma)), corta_(std::move(corta)) {
        // The relay has no thread of its own: its handlers run on the test's event loop, so bytes
        // move only while something such as qWaitFor or qWait spins it.
        connect(&escucha_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* cliente = escucha_.nextPendingConnection()) Unir(cliente);
        });
    }
    // No port is given, so the system picks a free one; Puerto() is meaningful only after this has
    // succeeded.
    bool Escuchar() { return escucha_.listen(QHostAddress::LocalHost); }
    int Puerto() const { return escucha_.serverPort(); }
    // Turns true when the server's answer has arrived and been dropped, not when the statement is
    // sent.
    bool Cortado() const { return cortado_; }

private:
    void Unir(QTcpSocket* cliente) {
        // Child of the client socket, so deleting the client also closes and frees the server
        // side.
        auto* servidor = new QTcpSocket(cliente);
        auto pendiente = std::make_shared<bool>(false);  // this pair's answer is to be lost
        // The flag is shared by the two handlers of this pair and lives as long as they do.
        // Another connection has its own flag, so its answers are not dropped by mistake.
        connect(cliente, &QTcpSocket::readyRead, servidor, [this, cliente, servidor, pendiente] {
            const QByteArray datos = cliente->readAll();
            if (!cortado_ && !*pendiente) {
                // Updated before the test for `corta`, so one packet can satisfy both. With
                // "COMMIT" as `corta`, a COMMIT sent before any packet with `arma` passes
                // untouched.
                visto_ = visto_ || datos.contains(arma_);
                *pendiente = visto_ && datos.contains(corta_);
            }
            // The marked packet is forwarded too; the server has to run the statement for its
            // answer to be worth losing.
            servidor->write(datos);
        });
        connect(servidor, &QTcpSocket::readyRead, cliente, [this, cliente, servidor, pendiente] {
            const QByteArray datos = servidor->readAll();
            // The first bytes back after the marked packet are taken as its answer and thrown
            // away.
            if (*pendiente) {
                // Set before the sockets are aborted, so a connection opened in reply to the cut
                // already finds the link in plain relay mode.
                cortado_ = true;
                *pendiente = false;
                servidor->abort();
                cliente->abort();
                return;
            }
            cliente->write(datos);
        });
        // Deletion is deferred because `disconnected` can be emitted from abort() inside the
        // handler above, which is still using both sockets.
        connect(cliente, &QTcpSocket::disconnected, cliente, &QObject::deleteLater);
        // An ordinary close by the server lets the client's unsent bytes go out first, unlike the
        // abort used for the cut.
        connect(servidor, &QTcpSocket::disconnected, cliente, &QTcpSocket::disconnectFromHost);
        servidor->connectToHost(host_, static_cast<quint16>(puerto_));
    }

    QTcpServer escucha_;
    QString host_;
    int puerto_;
    QByteArray arma_, corta_;
    // Shared by all connections and never reset: arming on one connection holds for the next.
    bool visto_ = false;
    bool cortado_ = false;
};

// The database password in a file of its own, as the stand-in reads it.
bool EscribeClave(const QString& ruta, const QString& clave) {
    QFile f(ruta);
    // The file is closed, and so flushed, when `f` goes out of scope, so the role started
    // afterwards can read the whole line.
    return f.open(QIODevice::WriteOnly) && f.write(clave.toUtf8() + "\n") > 0;
}
}  // namespace

class tst_vastelPeers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void cronometrajeConBase();
    void cronometrajeConEnlaceCortado_data();
    void cronometrajeConEnlaceCortado();
    void cronometrajeSinBase();
    void pantallaMuestraYAvisaLaPagina();
    void vuelvenTrasReiniciarElHub();
    void opcionesMalas_data();
    void opcionesMalas();

private:
    // Starts a role and waits until the hub has registered it.
    bool IniciarRol(ProcesoPrueba& proceso, const QString& rol, const QString& ordenador,
                    const QString& titulo, const QStringList& mas = {});
    // Frames of the client up to and including the first one with that name (waits for it).
    QList<tMensaje> HastaQueLlegue(ClientePrueba& cliente, const QString& name, int ms = 5000);

    // Made anew by init() for every test and data row; the restart test replaces it halfway.
    std::unique_ptr<CentralPrueba> central_;
};

void tst_vastelPeers::init() {
    central_ = std::make_unique<CentralPrueba>();
    QVERIFY(central_->Iniciar());
}

void tst_vastelPeers::cleanup() {
    central_.reset();
}

// `titulo` must be the name the role registers under: "Palvor" for timing, "Lustrel" for screen.
// The wait is on the hub's output, not the role's, because a frame sent before the join would find
// nobody to receive it. The space after the title keeps a longer title from matching.
bool tst_vastelPeers::IniciarRol(ProcesoPrueba& proceso, const QString& rol, const QString& ordenador,
                                 const QString& titulo, const QStringList& mas) {
    const QStringList argumentos =
        QStringList{rol, "--hub", QStringLiteral("127.0.0.1:%1").arg(central_->Puerto()), "--name",
                    ordenador} +
        mas;
    if (!proceso.Iniciar(ProcesoPrueba::Ejecutable("VASTEL_PEERS", "vastel-peers"), argumentos)) return false;
    return !central_->Proceso().EsperarLinea("join " + ordenador + "." + titulo + " ").isEmpty();
}

// The result ends at the match: from PASE, INICIADO, PASE, a wait for INICIADO returns the first
// two. Frames that came in the same batch after the match are not returned.
QList<tMensaje> tst_vastelPeers::HastaQueLlegue(ClientePrueba& cliente, const QString& name, int ms) {
    QList<tMensaje> llegados;
    const bool llego = QTest::qWaitFor(
        [&] {
            llegados += cliente.Tomar();
            return std::any_of(llegados.begin(), llegados.end(),
                               [&](const tMensaje& m) { return m.name == name; });
        },
        ms);
    // On a timeout the list comes back without the match and may be empty, so callers check its
    // size or its last name.
    if (!llego) return llegados;
    for (qsizetype i = 0; i < llegados.size(); ++i) {
        if (llegados[i].name == name) return llegados.mid(0, i + 1);
    }
    return llegados;
}

void tst_vastelPeers::cronometrajeConBase() {
    BaseDatosPrueba bd("peers");
    QVERIFY2(bd.crear(), qPrintable(bd.error()));
    QVERIFY2(bd.cargar("data/track.sql"), qPrintable(bd.error()));
    QTemporaryDir carpeta;
    const QString clave = carpeta.filePath("clave");
    QVERIFY(EscribeClave(clave, bd.servidor().clave));

    ProcesoPrueba cronometraje;
    QVERIFY(IniciarRol(cronometraje, "timing", "PC01", "Palvor",
                       {"--karts", "4,9,12", "--pace-ms", "40", "--db",
                        bd.servidor().servidor() + "," + bd.servidor().usuario + "," + bd.nombre(),
                        "--db-password-file", clave}));
    ClientePrueba consola, otra;
    QVERIFY(consola.Conectar(central_->Puerto(), "PC01.Vastel"));
    // The second console tells a reply to one address from a broadcast to `*.Vastel`.
    QVERIFY(otra.Conectar(central_->Puerto(), "PC02.Vastel"));

    // The state goes to the asker only.
    consola.Enviar("ESTADO", "*.Palvor", CMD_MENSAJE);
    QList<tMensaje> llegados = HastaQueLlegue(consola, "PARADO");
    QVERIFY(!llegados.isEmpty() && llegados.last().name == "PARADO");
    QCOMPARE(llegados.last().orig, QString("PC01.Palvor"));
    QCOMPARE(llegados.last().dest, QString("PC01.Vastel"));
    QVERIFY(otra.Sincronizar().isEmpty());

    // Two sessions in one process: the second must get its own id and count its laps from zero.
    for (int tanda = 0; tanda < 2; ++tanda) {
        // Both ends of the range come from the database's clock, so a difference with this
        // machine's clock does not matter. BETWEEN includes its ends, so a start within the same
        // second passes.
        const QString antes = bd.valor("SELECT NOW()");  // the session starts after this moment
        consola.Enviar("INICIOPARO", "*.Palvor", CMD_MENSAJE);
        llegados = HastaQueLlegue(otra, "INICIADO");
        // Exactly two frames: the session id is announced before the start, and no crossing comes
        // ahead of them.
        QCOMPARE(llegados.size(), 2);
        QCOMPARE(llegados[0].name, QString("INIC_TANDA"));
        QCOMPARE(llegados[0].dest, QString("*.Vastel"));
        QCOMPARE(llegados[1].data, QString("0"));
        const QString id = llegados[0].data;
        QCOMPARE(bd.valor("SELECT COUNT(*) FROM tandas WHERE id=" + QString::number(id.toInt()) +
                          " AND `start` BETWEEN '" + antes + "' AND NOW()"),
                 QString("1"));

        // Crossings in turn at the pace, then the state while running.
        QList<tMensaje> pases;
        // Every PASE of the session has to end up in `pases`, because the expected rows are
        // computed from it; the later waits add theirs for the same reason.
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const tMensaje& m : consola.Tomar())
                    if (m.name == "PASE") pases.append(m);
                return pases.size() >= 7;
            },
            5000));
        // Seven crossings of three karts make the turn wrap back to kart 4 twice.
        const QStringList orden{"4", "9", "12", "4", "9", "12", "4"};
        for (int i = 0; i < orden.size(); ++i) QCOMPARE(pases[i].data, orden[i]);
        consola.Enviar("ESTADO", "*.Palvor", CMD_MENSAJE);
        llegados = HastaQueLlegue(consola, "INICIADO");
        // The start carried "0"; asked again during the run, the figure must have grown.
        QVERIFY(llegados.last().data.toInt() > 0);
        for (const tMensaje& m : llegados)
            if (m.name == "PASE") pases.append(m);

        // The same word that started the session stops it, and it may come from a different
        // console.
        otra.Enviar("INICIOPARO", "*.Palvor", CMD_MENSAJE);
        for (const tMensaje& m : HastaQueLlegue(consola, "PARADO"))
            if (m.name == "PASE") pases.append(m);
        // This PARADO goes to all consoles, while the answer to ESTADO above went to the asker
        // alone.
        QCOMPARE(HastaQueLlegue(otra, "PARADO").last().dest, QString("*.Vastel"));
        // More than three times the 40 ms pace, so a crossing made after the stop would have shown
        // up by now.
        QTest::qWait(150);
        for (const tMensaje& m : consola.Sincronizar()) QVERIFY(m.name != "PASE");

        // The database holds what the crossings said: laps per kart, leader first.
        std::map<QString, int> vueltas, ultimo;
        // The index of a kart's last crossing stands for its time and settles ties in laps.
        for (int i = 0; i < pases.size(); ++i) {
            ++vueltas[pases[i].data];
            ultimo[pases[i].data] = i;
        }
        QStringList esperado;
        for (const auto& [kart, n] : vueltas) esperado.append(kart);
        // More laps first, then the earlier last crossing. For 4, 9, 12, 4, 9, 12, 4, kart 4 has 3
        // laps, while 9 and 12 have 2 with last indexes 4 and 5, so the order is 4, 9, 12. The map
        // alone would give the text order 12, 4, 9.
        std::sort(esperado.begin(), esperado.end(), [&](const QString& a, const QString& b) {
            return vueltas[a] != vueltas[b] ? vueltas[a] > vueltas[b] : ultimo[a] < ultimo[b];
        });
        // The mean depends on real timing, so only its being positive is compared. In the example
        // above the rows read "4:3:1:1", "9:2:2:1" and "12:2:3:1".
        QStringList filas = bd.consultar(
            "SELECT CONCAT(numero, ':', vueltas, ':', posicion, ':', media > 0) "
            "FROM tandas_pilotos WHERE tanda_id=" +
            id + " ORDER BY posicion");
        QCOMPARE(filas.size(), esperado.size());
        for (int i = 0; i < esperado.size(); ++i)
            QCOMPARE(filas[i],
                     QStringLiteral("%1:%2:%3:1").arg(esperado[i]).arg(vueltas[esperado[i]]).arg(i + 1));
    }
    QCOMPARE(bd.valor("SELECT COUNT(*) FROM tandas"), QString("2"));
    QCOMPARE(cronometraje.Parar(), 0);
}

// Both rows arm on the same INSERT and differ in which answer is lost: that of the INSERT itself,
// or that of the first COMMIT from then on.
void tst_vastelPeers::cronometrajeConEnlaceCortado_data() {
    QTest::addColumn<QByteArray>("corta");
    QTest::newRow("respuesta de un INSERT perdida") << QByteArray("INSERT INTO `tandas_pilotos`");
    QTest::newRow("respuesta de un COMMIT perdida") << QByteArray("COMMIT");
}

// The link to the database cut once as a kart's row is written, with the write done on the server
// and its answer lost: the session's results still hold one row per kart, with every lap counted.
void tst_vastelPeers::cronometrajeConEnlaceCortado() {
    QFETCH(QByteArray, corta);
    BaseDatosPrueba bd("peers");
    QVERIFY2(bd.crear(), qPrintable(bd.error()));
    QVERIFY2(bd.cargar("data/track.sql"), qPrintable(bd.error()));
    QTemporaryDir carpeta;
    const QString clave = carpeta.filePath("clave");
    QVERIFY(EscribeClave(clave, bd.servidor().clave));
    // It must be listening before the role starts, since its port goes into `--db`. `bd` keeps
    // talking to the server directly, so the checks do not pass through the cut link.
    EnlaceCortado enlace(bd.servidor().host, bd.servidor().puerto, "INSERT INTO `tandas_pilotos`", corta);
    QVERIFY(enlace.Escuchar());

    ProcesoPrueba cronometraje;
    QVERIFY(IniciarRol(
        cronometraje, "timing", "PC01", "Palvor",
        {"--karts", "1,2", "--pace-ms", "40", "--db",
         QStringLiteral("127.0.0.1:%1,%2,%3").arg(enlace.Puerto()).arg(bd.servidor().usuario, bd.nombre()),
         "--db-password-file", clave}));
    ClientePrueba consola;
    QVERIFY(consola.Conectar(central_->Puerto(), "PC01.Vastel"));
    consola.Enviar("INICIOPARO", "*.Palvor", CMD_MENSAJE);
    const QList<tMensaje> inicio = HastaQueLlegue(consola, "INICIADO");
    QVERIFY(!inicio.isEmpty() && inicio.first().name == "INIC_TANDA");
    const QString id = inicio.first().data;
    std::map<QString, int> vueltas;
    int cruces = 0;
    // Waits for both the cut and twelve crossings, so the run is not stopped before the answer has
    // been lost.
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const tMensaje& m : consola.Tomar())
                if (m.name == "PASE") ++vueltas[m.data], ++cruces;
            return enlace.Cortado() && cruces >= 12;
        },
        10000));
    consola.Enviar("INICIOPARO", "*.Palvor", CMD_MENSAJE);
    for (const tMensaje& m : HastaQueLlegue(consola, "PARADO"))
        if (m.name == "PASE") ++vueltas[m.data];
    // The event loop keeps turning here, so the relay can still carry the role's last writes
    // before the table is read.
    QTest::qWait(150);
    // "1:1:9" would mean kart 1, one row, 9 laps. A write repeated as a second row would show as a
    // count of 2, and a lost one as a lower lap number.
    QCOMPARE(bd.consultar("SELECT CONCAT(numero, ':', COUNT(*), ':', MAX(vueltas)) FROM tandas_pilotos "
                          "WHERE tanda_id=" +
                          id + " GROUP BY numero ORDER BY numero"),
             (QStringList{QStringLiteral("1:1:%1").arg(vueltas["1"]),
                          QStringLiteral("2:1:%1").arg(vueltas["2"])}));
    QCOMPARE(cronometraje.Parar(), 0);
}

void tst_vastelPeers::cronometrajeSinBase() {
    ProcesoPrueba cronometraje;
    QVERIFY(IniciarRol(cronometraje, "timing", "PC07", "Palvor", {"--karts", "5", "--pace-ms", "30"}));
    ClientePrueba consola;
    QVERIFY(consola.Conectar(central_->Puerto(), "PC01.Vastel"));
    consola.Enviar("PALVOR_ON", "*.Palvor", CMD_MENSAJE);
    consola.Enviar("PALVOR_OFF", "*.Palvor", CMD_MENSAJE);
    QVERIFY(!cronometraje.EsperarLinea("automatic mode on").isEmpty());
    QVERIFY(!cronometraje.EsperarLinea("automatic mode off").isEmpty());
    // Without a database a session still runs; there is just no id to tell.
    consola.Enviar("INICIOPARO", "*.Palvor", CMD_MENSAJE);
    const QList<tMensaje> llegados = HastaQueLlegue(consola, "PASE");
    // INICIADO comes first, with no INIC_TANDA before it, and the next frame is already a
    // crossing.
    QCOMPARE(llegados.size(), 2);
    QCOMPARE(llegados[0].name, QString("INICIADO"));
    QCOMPARE(llegados[1].data, QString("5"));
    // No wait is needed: the crossing received above could only follow the handling of this word.
    // CMD_MENSAJE is logged as 10.
    QVERIFY(cronometraje.Errores().contains("got INICIOPARO from PC01.Vastel to *.Palvor cmd 10"));
}

// The screen keeps the page it is told and reports it to the consoles; a reset brings back its own
// first page; it says what it shows after each word it acts on and logs every frame.
void tst_vastelPeers::pantallaMuestraYAvisaLaPagina() {
    ProcesoPrueba pantalla;
    QVERIFY(IniciarRol(pantalla, "screen", "PC03", "Lustrel", {"--page", "4"}));
    ClientePrueba consola;
    QVERIFY(consola.Conectar(central_->Puerto(), "PC01.Vastel"));
    // Gives the pages reported since the last call. A report with the wrong sender, target or
    // command turns the whole result into "?", which matches no expected list.
    const auto avisos = [&consola] {
        QStringList paginas;
        for (const tMensaje& m : consola.Sincronizar()) {
            if (m.name != u"PANTALLA_ACTIVA") continue;
            if (m.orig != u"PC03.Lustrel" || m.dest != u"*.Vastel" || m.cmd != CMD_MENSAJE)
                return QStringList{"?"};
            paginas << m.data;
        }
        return paginas;
    };

    consola.Enviar("PANTALLA_ACTIVA", "PC03.Lustrel", CMD_MENSAJE, "7");
    QVERIFY(!pantalla.EsperarLinea("shows page 7, layout off, race mode none").isEmpty());
    QCOMPARE(avisos(), QStringList{"7"});
    // -1 is the reset: the page returns to the 4 given with `--page`, and that page is what gets
    // reported.
    consola.Enviar("PANTALLA_ACTIVA", "*.Lustrel", CMD_MENSAJE, "-1");
    QVERIFY(!pantalla.EsperarLinea("shows page 4,").isEmpty());
    QCOMPARE(avisos(), QStringList{"4"});
    consola.Enviar("PANTALLA_ACTIVA", "*.Lustrel", CMD_MENSAJE, "siete");
    QVERIFY(!pantalla.EsperarLinea("ignored a page that is no number").isEmpty());
    // A rejected page must cause no report at all, not a repeat of the current one.
    QCOMPARE(avisos(), QStringList{});

    // Four words in a row, sent to the full name, to the title and to everyone; the line awaited
    // below shows their combined effect, so none may undo another.
    consola.Enviar("TRAZADO", "PC03.Lustrel", CMD_MENSAJE, "1");
    consola.Enviar("SETMODOCARRERA", "*", CMD_MENSAJE, "2");
    consola.Enviar("CUENTA_TEXTO", "*.Lustrel", CMD_MENSAJE, "7");
    consola.Enviar("PANTALLA", "*.Lustrel", CMD_MENSAJE, "0");
    QVERIFY(!pantalla.EsperarLinea("shows page 4, layout on, race mode 2, count \"7\", off").isEmpty());
    // Text other than "1" switches the layout off here. The line break is logged as a backslash
    // and n, which keeps a frame on one log line.
    consola.Enviar("TRAZADO", "PC03.Lustrel", CMD_MENSAJE, "dos\nlineas");
    // Sent last on purpose: once its log line appears, the frames before it have been logged as
    // well and can be looked up without waiting.
    consola.Enviar("SEMAFORO_VERDE", "*", CMD_HABLAR);
    QVERIFY(!pantalla.EsperarLinea("got SEMAFORO_VERDE from PC01.Vastel to * cmd 11").isEmpty());
    QVERIFY(pantalla.Errores().contains("got SETMODOCARRERA from PC01.Vastel to * cmd 10 data \"2\"\n"));
    QVERIFY(pantalla.Errores().contains(
        "got TRAZADO from PC01.Vastel to PC03.Lustrel cmd 10 data \"dos\\nlineas\"\n"));
    QVERIFY(pantalla.Errores().contains("shows page 4, layout off, race mode 2"));
    // Layout, race mode, count and on/off changes are not reported to the consoles; page words
    // are.
    QCOMPARE(avisos(), QStringList{});
}

void tst_vastelPeers::vuelvenTrasReiniciarElHub() {
    // Borrows a free port from the system and releases it for the hub. The port has to be fixed
    // because the roles keep the address they were started with, and the second hub must answer
    // there.
    QTcpServer libre;
    QVERIFY(libre.listen(QHostAddress::LocalHost));
    const QString puerto = QString::number(libre.serverPort());
    libre.close();
    central_ = std::make_unique<CentralPrueba>();
    QVERIFY(central_->Iniciar({"--port", puerto}));
    ProcesoPrueba cronometraje, pantalla;
    QVERIFY(IniciarRol(cronometraje, "timing", "PC01", "Palvor"));
    QVERIFY(IniciarRol(pantalla, "screen", "PC01", "Lustrel"));

    // The first hub has to be gone before the second one can listen on the same port.
    QCOMPARE(central_->Proceso().Parar(), 0);
    central_ = std::make_unique<CentralPrueba>();
    QVERIFY(central_->Iniciar({"--port", puerto}));
    // Neither role is started again, so a join seen by the new hub proves that it reconnected by
    // itself.
    QVERIFY(!central_->Proceso().EsperarLinea("join PC01.Palvor ").isEmpty());
    QVERIFY(!central_->Proceso().EsperarLinea("join PC01.Lustrel ").isEmpty());
    ClientePrueba consola;
    QVERIFY(consola.Conectar(central_->Puerto(), "PC01.Vastel"));
    consola.Enviar("ConectarPalvor", "*.Palvor", CMD_PRESENCIA, "OCULTO");
    QVERIFY(Contiene(consola.Sincronizar(), "ConectarPalvor", CMD_PRESENCIA, "1"));
}

// A missing or unknown role exits with 2 and lists the roles; a known role with a bad option exits
// with 1 and names the problem.
void tst_vastelPeers::opcionesMalas_data() {
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("sin rol") << QStringList{} << 2 << "roles:";
    QTest::newRow("rol desconocido") << QStringList{"lights-x"} << 2 << "roles:";
    QTest::newRow("kart no numerico") << QStringList{"timing", "--karts", "1,x"} << 1 << "bad kart number";
    QTest::newRow("base sin esquema")
        << QStringList{"timing", "--db", "127.0.0.1:1,u"} << 1 << "host:port,user,schema";
    QTest::newRow("pagina no valida") << QStringList{"screen", "--page", "0"} << 1 << "bad --page";
    QTest::newRow("hub sin puerto") << QStringList{"screen", "--hub", "localhost"} << 1 << "bad hub address";
}

void tst_vastelPeers::opcionesMalas() {
    QFETCH(QStringList, argumentos);
    QFETCH(int, codigo);
    QFETCH(QString, motivo);
    ProcesoPrueba peers;
    QVERIFY(peers.Iniciar(ProcesoPrueba::Ejecutable("VASTEL_PEERS", "vastel-peers"), argumentos));
    // The process must end by itself: a bad option is fatal, not something to carry on without.
    QCOMPARE(peers.Esperar(), codigo);
    QVERIFY2(peers.Errores().contains(motivo), qPrintable(peers.Errores()));
}

// Builds a main without a GUI application, so no display is needed, yet with the event loop the
// sockets rely on. The include after it brings in the meta-object code for a Q_OBJECT class
// defined in a .cpp.
QTEST_GUILESS_MAIN(tst_vastelPeers)
#include "tst_vastelPeers.moc"
