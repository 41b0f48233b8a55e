// The stand-in cash desk against a real database and hub: a sale as the suite writes it, told to
// the consoles; a cancel and a move; the periodic form with today's turns in every state.
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "BaseDatosPrueba.h"
#include "ClientePrueba.h"
#include "ProcesoPrueba.h"

namespace {
// Waits for a frame of that word from the cash desk.
bool Llega(ClientePrueba& cliente, const QString& palabra) {
    // Frames taken at each poll are gathered here, so the check covers everything taken since the
    // call and not just the last batch.
    QList<tMensaje> vistos;
    return QTest::qWaitFor(
        [&] {
            vistos += cliente.Tomar();
            return Contiene(vistos, palabra, CMD_MENSAJE, QString());
        },
        5000);
}
}  // namespace

// The slots run in the order declared, on the one database and hub set up by initTestCase, and
// rows left by one test are there for the next. ventaUnaVez has to stay first: it expects ticket
// number 1 of the day and reads its passes as the first three of the table.
class tst_RolCaja : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void ventaUnaVez();
    void anularYMover();
    void ventaCortadaNoDejaNada();
    void diaDeHoyYVentasPeriodicas();

private:
    // Runs the cash desk once to its end and returns the non-empty lines of its standard output,
    // which after a sale are the pass codes.
    QStringList Caja(const QStringList& argumentos, int& codigo);
    QString Hoy() const { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

    std::unique_ptr<BaseDatosPrueba> bd_;
    CentralPrueba hub_;
    QTemporaryDir carpeta_;
    // Path of the file that holds the database password; the cash desk gets this path, not the
    // password, on its command line.
    QString clave_;
    QString errores_;  // what the last one-shot run wrote on standard error
};

void tst_RolCaja::initTestCase() {
    bd_ = std::make_unique<BaseDatosPrueba>(QStringLiteral("caja"));
    QVERIFY2(bd_->crear() && bd_->cargar(QStringLiteral("data/track.sql")), qPrintable(bd_->error()));
    // Models 1 and 2 have an item to sell, model 6 has none and model 3 is hidden. The main screen
    // is 2, and the first page with caja_id 2 is id 4, the value ventaUnaVez expects in
    // pantalla_id; page 7 is inserted first but under caja_id 1.
    QVERIFY(bd_->ejecutar(
        QStringLiteral("INSERT INTO vehiculos (id, vehiculo, nombre_corto, color, visible) VALUES (1, 'Kart "
                       "270', '270', 9, 1), "
                       "  (2, 'Kart 390', '390', 12, 1), (3, 'Kart oculto', 'OCULTO', 1, 0), (6, 'Kart sin "
                       "venta', 'SIN', 2, 1); "
                       "INSERT INTO elementos (id, vehiculo_id) VALUES (1, 1), (2, 2), (3, NULL), (4, 3); "
                       "INSERT INTO pantallas (id, caja_id, nombre) VALUES (7, 1, 'Otra'), (4, 2, "
                       "'Próxima'), (5, 2, 'Tiempos'); "
                       "INSERT INTO valores (campo, valor, caja) VALUES ('pantalla_principal', '2', 0)")));
    QVERIFY(hub_.Iniciar());
    clave_ = carpeta_.filePath(QStringLiteral("clave"));
    // Closed, and so flushed to disk, when this function returns, before any test starts a cash
    // desk that reads it.
    QFile f(clave_);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bd_->servidor().clave.toUtf8() + "\n");
}

QStringList tst_RolCaja::Caja(const QStringList& argumentos, int& codigo) {
    QProcess p;
    const ServidorPrueba& s = bd_->servidor();
    p.start(ProcesoPrueba::Ejecutable("VASTEL_PEERS", QStringLiteral("vastel-peers")),
            QStringList{QStringLiteral("caja"), QStringLiteral("--hub"),
                        QStringLiteral("127.0.0.1:%1").arg(hub_.Puerto()), QStringLiteral("--name"),
                        QStringLiteral("CAJA1"), QStringLiteral("--db"),
                        QStringLiteral("%1,%2,%3").arg(s.servidor(), s.usuario, bd_->nombre()),
                        QStringLiteral("--db-password-file"), clave_} +
                argumentos);
    // A run that fails to end within 15 seconds gives -1, which matches neither the 0 nor the 1
    // that the tests expect; p kills it on going out of scope.
    codigo = p.waitForFinished(15000) ? p.exitCode() : -1;
    errores_ = QString::fromUtf8(p.readAllStandardError());
    std::fputs(qPrintable(errores_), stderr);
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Three seats of model 390 for today's turn 4: one ticket, one line of the model's item, three waiting
// passes of the turn, whose row gets the main screen's first page; the codes printed; TICKET told.
// Its line names the ticket by the day's number the consoles show, and by its id.
void tst_RolCaja::ventaUnaVez() {
    // A ticket of yesterday with number 7 and id 40 sets the two counts apart: today's first sale
    // must get number 1, as numbers restart each day, but id 41.
    QVERIFY(
        bd_->ejecutar(QStringLiteral("INSERT INTO tickets (id, numero, fecha, hora, anulado) "
                                     "VALUES (40, 7, CURDATE() - INTERVAL 1 DAY, CURTIME(), 0)")));
    ClientePrueba consola;
    QVERIFY(consola.Conectar(hub_.Puerto(), QStringLiteral("CONTROL.Vastel")));
    int codigo = -1;
    const QStringList codigos =
        Caja({QStringLiteral("--vender"), QStringLiteral("390"), QStringLiteral("--pases"),
              QStringLiteral("3"), QStringLiteral("--turno"), QStringLiteral("4")},
             codigo);
    QCOMPARE(codigo, 0);
    QCOMPARE(codigos.size(), 3);
    QVERIFY2(errores_.contains(QStringLiteral("sold ticket 1 (id 41): ") + codigos.join(u' ')),
             qPrintable(errores_));
    // A code is P and the pass id padded with zeros to eight digits, so id 12 prints as P00000012.
    // Ordering by id pairs the codes with the rows in the order they were written.
    const QStringList ids = bd_->consultar(QStringLiteral("SELECT id FROM pases ORDER BY id"));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(codigos[i], QStringLiteral("P%1").arg(ids[i].toInt(), 8, 10, QChar(u'0')));
    // One row per pass: waiting, unused, model 2, today's turn 04, item 2, ticket number 1, dated
    // today, not cancelled. CONCAT_WS skips NULL, so a missing value would shorten the row and
    // fail the comparison.
    QCOMPARE(bd_->consultar(
                 QStringLiteral("SELECT CONCAT_WS('/', p.estado, p.usado, p.vehiculo_id, p.turno, "
                                "l.elemento_id, t.numero, t.fecha = CURDATE(), t.anulado) FROM pases p "
                                "JOIN lineas l ON l.id = p.linea_id JOIN tickets t ON t.id = l.ticket_id")),
             QStringList(3, QStringLiteral("0/0/2/%1/2/1/1/0").arg(Hoy() + QStringLiteral("04"))));
    QCOMPARE(bd_->consultar(
                 QStringLiteral("SELECT CONCAT_WS('/', turno, bloqueo, pantalla_id) FROM pases_turnos")),
             QStringList{Hoy() + QStringLiteral("04/0/4")});
    QVERIFY(Llega(consola, QStringLiteral("TICKET")));

    // A model without an item to sell, and an unknown one, sell nothing.
    Caja({QStringLiteral("--vender"), QStringLiteral("SIN")}, codigo);
    QCOMPARE(codigo, 1);
    // Pasted into a query unescaped, this text would match every model and sell one; it has to be
    // looked up as a plain name.
    Caja({QStringLiteral("--vender"), QStringLiteral("x' OR '1'='1")}, codigo);
    QCOMPARE(codigo, 1);
    // Model 1 can be sold, so the turn is the only ground for refusal: 1e2 must not pass as the
    // number 100.
    Caja({QStringLiteral("--vender"), QStringLiteral("1"), QStringLiteral("--turno"), QStringLiteral("1e2")},
         codigo);
    QCOMPARE(codigo, 1);
    QCOMPARE(bd_->valor(QStringLiteral("SELECT COUNT(*) FROM tickets WHERE fecha=CURDATE()")),
             QStringLiteral("1"));
}

void tst_RolCaja::anularYMover() {
    ClientePrueba consola;
    QVERIFY(consola.Conectar(hub_.Puerto(), QStringLiteral("CONTROL.Vastel")));
    int codigo = -1;
    const QStringList codigos = Caja({QStringLiteral("--vender"), QStringLiteral("1")}, codigo);
    QCOMPARE(codigos.size(), 1);
    // Drops the P and the padding, so P00000004 becomes 4, the form the queries and --mover take.
    const QString pase =
        codigos[0].mid(1).toInt() > 0 ? QString::number(codigos[0].mid(1).toInt()) : QString();
    const QString ticket = bd_->valor(
        QStringLiteral("SELECT l.ticket_id FROM pases p JOIN lineas l ON l.id = p.linea_id WHERE p.id=") +
        pase);
    // What the sale itself announced is thrown away, so that the waits below look only at later
    // frames.
    consola.Tomar();
    Caja({QStringLiteral("--mover"), pase, QStringLiteral("--estado"), QStringLiteral("1")}, codigo);
    QCOMPARE(codigo, 0);
    QCOMPARE(bd_->valor(QStringLiteral("SELECT estado FROM pases WHERE id=") + pase), QStringLiteral("1"));
    QVERIFY(Llega(consola, QStringLiteral("PASE_MODIFICADO")));
    Caja({QStringLiteral("--anular"), ticket}, codigo);
    QCOMPARE(codigo, 0);
    QCOMPARE(bd_->valor(QStringLiteral("SELECT anulado FROM tickets WHERE id=") + ticket),
             QStringLiteral("1"));
    QVERIFY(Llega(consola, QStringLiteral("PASE_MODIFICADO")));
    Caja({QStringLiteral("--mover"), QStringLiteral("999999"), QStringLiteral("--estado"),
          QStringLiteral("1")},
         codigo);
    QCOMPARE(codigo, 1);
}

// The sale's session killed by the server while it waits to write its passes (the table held by
// another client): neither its ticket, nor its line, nor any pass stays, also once the table is free.
void tst_RolCaja::ventaCortadaNoDejaNada() {
    // The three row counts in one string, so a single comparison shows whether a ticket, a line or
    // a pass was left behind.
    const auto cuenta = [this] {
        return bd_->valor(
            QStringLiteral("SELECT CONCAT_WS('/', (SELECT COUNT(*) FROM tickets), (SELECT COUNT(*) "
                           "FROM lineas), (SELECT COUNT(*) FROM pases))"));
    };
    const QString antes = cuenta();
    const ServidorPrueba& s = bd_->servidor();
    QProcess cerrojo;
    cerrojo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A table lock lasts as long as its session, so the SLEEP is there to keep this client
    // connected, and pases locked, while the sale runs into it.
    cerrojo.start(
        QStringLiteral("mariadb"),
        {QStringLiteral("--no-defaults"), QStringLiteral("-h") + s.host, QStringLiteral("-P%1").arg(s.puerto),
         QStringLiteral("-u") + s.usuario, QStringLiteral("-p") + s.clave, bd_->nombre(),
         QStringLiteral("-e"), QStringLiteral("LOCK TABLES pases WRITE; SELECT SLEEP(60) AS cerrojo_caja")});
    // Finds a session by the statement it is running. The query's own text contains the pattern it
    // looks for, hence the exclusion of CONNECTION_ID().
    const auto sesion = [this](const QString& como) {
        return bd_->valor(
            QStringLiteral("SELECT id FROM information_schema.processlist WHERE db='%1' AND info "
                           "LIKE '%2%' AND id <> CONNECTION_ID()")
                .arg(bd_->nombre(), como));
    };
    // The SLEEP is sent only after LOCK TABLES has been granted, so seeing it in the process list
    // proves that the lock is held.
    QTRY_VERIFY_WITH_TIMEOUT(!sesion(QStringLiteral("SELECT SLEEP(60) AS cerrojo_caja")).isEmpty(), 10000);

    QProcess caja;
    caja.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Started without waiting, unlike in Caja, because the test has to act while the sale is
    // blocked.
    caja.start(
        ProcesoPrueba::Ejecutable("VASTEL_PEERS", QStringLiteral("vastel-peers")),
        {QStringLiteral("caja"), QStringLiteral("--hub"), QStringLiteral("127.0.0.1:%1").arg(hub_.Puerto()),
         QStringLiteral("--db"), QStringLiteral("%1,%2,%3").arg(s.servidor(), s.usuario, bd_->nombre()),
         QStringLiteral("--db-password-file"), clave_, QStringLiteral("--vender"), QStringLiteral("1"),
         QStringLiteral("--pases"), QStringLiteral("3")});
    QString venta;
    // The insert stays in the process list for as long as the lock blocks it; its session id is
    // kept for the KILL.
    QTRY_VERIFY_WITH_TIMEOUT(!(venta = sesion(QStringLiteral("INSERT INTO pases"))).isEmpty(), 10000);
    QVERIFY(bd_->ejecutar(QStringLiteral("KILL ") + venta));
    // The lock goes only after the sale's session has been killed, so the insert never gets its
    // turn. It must go before the final count, which reads pases and would wait for it.
    const QString cerrojoId = sesion(QStringLiteral("SELECT SLEEP(60) AS cerrojo_caja"));
    QVERIFY(bd_->ejecutar(QStringLiteral("KILL ") + cerrojoId));
    QVERIFY(cerrojo.waitForFinished(10000));

    QVERIFY(caja.waitForFinished(15000));
    QCOMPARE(caja.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(caja.readAllStandardOutput()), QString());
    QCOMPARE(cuenta(), antes);
}

// Started on a day without turns, it writes today's turns with passes waiting, in the pit, on the
// track and used, a cancelled ticket and a blocked turn; then it sells on its own.
void tst_RolCaja::diaDeHoyYVentasPeriodicas() {
    QVERIFY(
        bd_->ejecutar(QStringLiteral("DELETE FROM pases; DELETE FROM pases_turnos; DELETE FROM tickets")));
    ClientePrueba consola;
    QVERIFY(consola.Conectar(hub_.Puerto(), QStringLiteral("CONTROL.Vastel")));
    ProcesoPrueba caja;
    const ServidorPrueba& s = bd_->servidor();
    QVERIFY(caja.Iniciar(
        ProcesoPrueba::Ejecutable("VASTEL_PEERS", QStringLiteral("vastel-peers")),
        {QStringLiteral("caja"), QStringLiteral("--hub"), QStringLiteral("127.0.0.1:%1").arg(hub_.Puerto()),
         QStringLiteral("--db"), QStringLiteral("%1,%2,%3").arg(s.servidor(), s.usuario, bd_->nombre()),
         QStringLiteral("--db-password-file"), clave_, QStringLiteral("--cada"), QStringLiteral("1")}));
    // The rows are read only after this line is logged; earlier, the day could be half written.
    QVERIFY(!caja.EsperarLinea(QStringLiteral("today's turns written")).isEmpty());
    const QString hoy = Hoy();
    // Each string is turn, state, used, cancelled, blocked: 01/2/1/0/0 is a used pass of turn 01
    // and 03/0/0/0/1 one of the blocked turn. The short 0/0/0 is a pass without a turn, whose NULL
    // turn and NULL block CONCAT_WS leaves out.
    QCOMPARE(
        bd_->consultar(QStringLiteral("SELECT DISTINCT CONCAT_WS('/', RIGHT(p.turno, 2), p.estado, p.usado, "
                                      "t.anulado, pt.bloqueo) AS x FROM pases p JOIN lineas l ON "
                                      "l.id = p.linea_id JOIN tickets t ON t.id = l.ticket_id LEFT JOIN "
                                      "pases_turnos pt ON pt.turno = p.turno ORDER BY x")),
        (QStringList{"0/0/0", "01/0/0/0/0", "01/1/0/0/0", "01/2/0/0/0", "01/2/1/0/0", "02/0/0/0/0",
                     "02/0/0/1/0", "03/0/0/0/1"}));
    QCOMPARE(bd_->valor(QStringLiteral("SELECT COUNT(*) FROM pases_turnos WHERE turno LIKE '%1%'").arg(hoy)),
             QStringLiteral("3"));
    // Counted before waiting for TICKET, so the growth checked below comes from a sale made while
    // the cash desk runs on its own.
    const QString tickets = bd_->valor(QStringLiteral("SELECT COUNT(*) FROM tickets"));
    QVERIFY(Llega(consola, QStringLiteral("TICKET")));
    QVERIFY(bd_->valor(QStringLiteral("SELECT COUNT(*) FROM tickets")).toInt() > tickets.toInt());
    QCOMPARE(caja.Parar(), 0);
}

QTEST_MAIN(tst_RolCaja)
#include "tst_RolCaja.moc"
