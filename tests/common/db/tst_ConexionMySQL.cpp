// The MySQL access under the database layer, against the private server: connection, errors,
// lost connections, cursor, field values, write-back, locks and literals.
#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>
#include <chrono>
#include <thread>

#include "ConexionPrueba.h"
#include "common/db/ConexionMySQL.h"
#include "common/db/ResultadoMySQL.h"
#include "common/db/TextoSQL.h"

// Drives the connection layer against a real server, with a fresh schema for each test and each
// data row. cn is the connection under test; bd is a separate path to the same schema, used to
// prepare data, kill sessions and check what the server really holds. Errors on a connection stay
// until LimpiarError, so a test that expects one clears it before the next check. Table t has a
// key and five rows; sinclave has no key and two identical rows.
class tst_ConexionMySQL : public QObject {
    Q_OBJECT

    std::unique_ptr<BaseDatosPrueba> bd;
    std::shared_ptr<ConexionMySQL> cn;

    // Reads through bd, not through the connection under test, so a wrong value cannot be hidden
    // by what the layer keeps in memory.
    QString uno(const QString& sql) { return bd->valor(sql); }

    static QString idConexion(ConexionMySQL& c) { return IdConexion(c); }
    // The KILL goes through bd, so c is not told and meets the loss at its next statement.
    QString perder(ConexionMySQL& c) { return MatarSesion(*bd, c); }
    // The statement runs on a working connection again.
    static bool Responde(ConexionMySQL& c) {
        // Needs the five rows of init still in place and any earlier error cleared, since a
        // leftover error fails it too.
        const auto r = c.Ejecutar(u"SELECT * FROM t"_qs);
        return r && r->NumFilas() == 5 && c.NumeroError() == 0;
    }

private Q_SLOTS:
    void init() {
        // The ids come out as 1 to 5 with n equal to the id, which the expected values below rely
        // on; the next id the server gives is 6.
        const QString fallo = CrearEsquema(
            u"cx"_qs,
            u"CREATE TABLE t (id INT PRIMARY KEY AUTO_INCREMENT, nombre VARCHAR(40), n INT NULL);"
            "INSERT INTO t (nombre, n) VALUES ('a', 1), ('b', 2), ('c', 3), ('d', 4), ('e', 5);"
            "CREATE TABLE sinclave (nombre VARCHAR(10), n INT);"
            "INSERT INTO sinclave VALUES ('x', 1), ('x', 1), ('y', 2);"_qs,
            bd, cn);
        QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
    }
    void cleanup() {
        // The connection goes before the schema it works in.
        cn.reset();
        bd.reset();
    }

    void abrir_data() {
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("abierta");
        QTest::addColumn<unsigned>("error");
        // Qt runs a data function before init, so bd does not exist yet and the server's details
        // are read here. The name of the test's schema is unknown too: a null base stands for it,
        // and abrir() fills it in.
        const ServidorPrueba s = LeerServidorPrueba();
        QTest::newRow("host:puerto y esquema") << s.servidor() << s.clave << QString() << true << 0u;
        QTest::newRow("sin esquema") << s.servidor() << s.clave << u""_qs << true << 0u;
        // 1045 is the server's refusal of the account, 1049 its answer for an unknown schema; both
        // must reach the caller unchanged.
        QTest::newRow("clave errónea") << s.servidor() << u"no"_qs << QString() << false << 1045u;
        QTest::newRow("esquema desconocido")
            << s.servidor() << s.clave << u"no_existe_x"_qs << false << 1049u;
    }
    void abrir() {
        QFETCH(QString, servidor);
        QFETCH(QString, clave);
        QFETCH(QString, base);
        QFETCH(bool, abierta);
        QFETCH(unsigned, error);
        ConexionMySQL c;
        QCOMPARE(c.Abrir(servidor, bd->servidor().usuario, clave, base.isNull() ? bd->nombre() : base),
                 abierta);
        QCOMPARE(c.Abierta(), abierta);
        QCOMPARE(c.NumeroError(), error);
        // Also runs for the rows whose opening failed, so closing a connection that never opened
        // has to be harmless.
        c.Cerrar();
        QVERIFY(!c.Abierta());
        // A closed connection cannot run statements at all, and says so by giving nothing.
        QVERIFY(!c.Ejecutar(u"SELECT 1"_qs));
    }

    void puertoRechazado() {
        ConexionMySQL c;
        // Relies on nothing listening on port 1. Which error comes back is left open; it only must
        // not be 0.
        QVERIFY(!c.Abrir(u"127.0.0.1:1"_qs, u"u"_qs, u"p"_qs, QString()));
        QVERIFY(c.NumeroError() != 0);
        // A connection that never opened gives no result object, unlike a refused statement, which
        // gives an empty one.
        QVERIFY(!c.Ejecutar(u"SELECT 1"_qs));
    }

    void listaBasesDeDatos() {
        auto r = cn->ListaBasesDeDatos();
        QVERIFY(r);
        QStringList nombres;
        for (; !r->TrasUltima(); r->MoverSiguiente()) nombres << r->Campo(u"Database"_qs).toString();
        // The server may hold other schemas, so only the presence of the test's own is checked.
        QVERIFY(nombres.contains(bd->nombre()));
    }

    void sentenciaRechazada() {
        auto r = cn->Ejecutar(u"SELEC nada"_qs);
        // A statement the server refuses still gives a result, so callers can walk it without a
        // null check: no rows, and before the first and past the last at once.
        QVERIFY(r);
        QCOMPARE(r->NumFilas(), 0);
        QVERIFY(r->TrasUltima() && r->AntesPrimera());
        // 1064 is the server's syntax error; its text quotes the offending word.
        QCOMPARE(cn->NumeroError(), 1064u);
        QVERIFY(cn->TextoError().contains(u"SELEC"_qs));
        // The error stays until cleared, through statements that succeed.
        QVERIFY(cn->Ejecutar(u"SELECT 1"_qs));
        QCOMPARE(cn->NumeroError(), 1064u);
        cn->LimpiarError();
        QCOMPARE(cn->NumeroError(), 0u);
    }

    // A session the server ended is found before the next statement is sent: every kind of
    // statement reopens the same object, alike, and runs at once.
    void reapertura_data() {
        // Each name selects a branch in reapertura(). A name without a branch of its own would
        // fall into the last one, which tests Guardar.
        QTest::addColumn<QString>("sentencia");
        QTest::newRow("Ejecutar") << u"Ejecutar"_qs;
        QTest::newRow("escritura") << u"escritura"_qs;
        QTest::newRow("ListaBasesDeDatos") << u"ListaBasesDeDatos"_qs;
        QTest::newRow("BloquearTabla") << u"BloquearTabla"_qs;
        QTest::newRow("DesbloquearTablas") << u"DesbloquearTablas"_qs;
        QTest::newRow("Guardar") << u"Guardar"_qs;
    }
    void reapertura() {
        QFETCH(QString, sentencia);
        // Only the Guardar case uses this result: it has to write through a session other than the
        // one that read it.
        auto leida = cn->Ejecutar(u"SELECT * FROM t WHERE id=2"_qs);  // read before the loss
        const QString antes = idConexion(*cn);
        const QString fallo = perder(*cn);
        QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
        // Nothing has been sent since the kill, and a lost session does not count as closed.
        QVERIFY(cn->Abierta());

        if (sentencia == u"Ejecutar"_qs) {
            QVERIFY(Responde(*cn));
        } else if (sentencia == u"escritura"_qs) {
            // The row had n = 3: one run gives 13, a repeated one would give 23.
            QCOMPARE(cn->Ejecutar(u"UPDATE t SET n=n+10 WHERE id=3"_qs)->FilasAfectadas(), 1u);
            QCOMPARE(uno(u"SELECT n FROM t WHERE id=3"_qs), u"13"_qs);  // once
        } else if (sentencia == u"ListaBasesDeDatos"_qs) {
            auto r = cn->ListaBasesDeDatos();
            QVERIFY(r);
            QStringList nombres;
            for (; !r->TrasUltima(); r->MoverSiguiente()) nombres << r->Campo(u"Database"_qs).toString();
            QVERIFY(nombres.contains(bd->nombre()));
        } else if (sentencia == u"BloquearTabla"_qs) {
            QVERIFY(cn->BloquearTabla(u"t"_qs));
            QVERIFY(cn->DesbloquearTablas());
        } else if (sentencia == u"DesbloquearTablas"_qs) {
            // The lock, if there had been one, died with the session; unlocking must still succeed
            // on the new one.
            QVERIFY(cn->DesbloquearTablas());
        } else {
            leida->FijarCampo(u"nombre"_qs, u"después"_qs);
            QVERIFY(leida->Guardar());
            QCOMPARE(uno(u"SELECT nombre FROM t WHERE id=2"_qs), u"después"_qs);
        }
        // The loss was repaired, so it must leave no error behind for the caller.
        QCOMPARE(cn->NumeroError(), 0u);
        // A different session id proves that the connection was reopened and did not merely
        // survive.
        const QString despues = idConexion(*cn);
        QVERIFY(!despues.isEmpty() && despues != antes);
        // Opened as Abrir opened it: same schema, same character set.
        auto r = cn->Ejecutar(
            u"SELECT DATABASE() AS b, @@character_set_client AS c, @@character_set_results AS s"_qs);
        QCOMPARE(r->Campo(u"b"_qs).toString(), bd->nombre());
        // A session opened without the character set would garble accented text from here on, with
        // no error to show it.
        QCOMPARE(r->Campo(u"c"_qs).toString(), u"latin1"_qs);
        QCOMPARE(r->Campo(u"s"_qs).toString(), u"latin1"_qs);
    }

    // A read whose session ends while the server works on it runs once more on a reopened one.
    void lecturaPerdidaTrasEnviarSeRepite() {
        const QString antes = idConexion(*cn);
        // The kill has to land while the main thread is blocked in the SLEEP below: 300 ms into
        // one second. The thread opens its own server access instead of sharing bd, and takes the
        // id by copy.
        std::thread matar([id = antes] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            BaseDatosPrueba otro(u"matar"_qs);
            otro.ejecutar(u"KILL "_qs + id);
        });
        auto r = cn->Ejecutar(u"SELECT SLEEP(1) AS s, 5 AS v"_qs);
        // Joined before any check: a failing QCOMPARE returns at once, and destroying a thread
        // that is still joinable ends the whole program.
        matar.join();
        QCOMPARE(cn->NumeroError(), 0u);
        QCOMPARE(r->NumFilas(), 1);
        // v is a constant that shows the answer is whole, whatever SLEEP returned.
        QCOMPARE(r->Campo(u"v"_qs).toInt(), 5);
        // The new id shows that the session really was killed.
        QVERIFY(idConexion(*cn) != antes);
    }

    // A change whose answer never came may have been made: it is reported, never sent again.
    void escrituraPerdidaTrasEnviarNoSeRepite() {
        // Answers may take one second here and the statement takes two, so the connection gives up
        // while the server is still working.
        const auto cnLenta = ConexionPrueba(*bd, QString(), 1);
        ConexionMySQL& c = *cnLenta;
        QVERIFY(c.Abierta());
        // SLEEP gives 0 when it runs to its end, so the condition holds and n goes from 1 to 2.
        auto r = c.Ejecutar(u"UPDATE t SET n=n+1 WHERE id=1 AND SLEEP(2)=0"_qs);
        QVERIFY(r);
        QCOMPARE(c.NumeroError(), kErrorConexionPerdida);
        c.LimpiarError();
        // The server finishes the change on its own; a second one would show as 3.
        QTRY_COMPARE_WITH_TIMEOUT(uno(u"SELECT n FROM t WHERE id=1"_qs), u"2"_qs, 5000);
        // Longer than the two seconds a second sending would need, so a late repeat would be seen.
        QTest::qWait(2500);
        QCOMPARE(uno(u"SELECT n FROM t WHERE id=1"_qs), u"2"_qs);
        // The timeout does not spoil the connection: the next statement works again.
        QVERIFY(Responde(c));
    }

    // After a reopen the server refused, statements fail at once for the pause, then reopen.
    void pausaTrasReaperturaFallida() {
        // An account of its own, because the test locks it.
        CuentaPrueba cuenta(*bd);
        QVERIFY2(cuenta.creada(), qPrintable(bd->error()));
        // Far longer than the few statements below take, however busy the machine.
        constexpr qint64 pausaMs = 120000;
        ConexionMySQL c;
        c.FijarPausaReapertura(std::chrono::milliseconds(pausaMs));
        QVERIFY2(cuenta.Abrir(c), qPrintable(c.TextoError()));
        // Locked before the kill: the open session is unaffected by the lock, but the reopening
        // that follows the kill is refused.
        QVERIFY(cuenta.Bloquear(true));
        const QString fallo = perder(c);
        QVERIFY2(fallo.isEmpty(), qPrintable(fallo));

        auto r = c.Ejecutar(u"SELECT * FROM t"_qs);
        // A failed reopening looks like a refused statement: an empty result and an error, not a
        // null.
        QVERIFY(r);
        QCOMPARE(r->NumFilas(), 0);
        QCOMPARE(c.NumeroError(), kErrorConexionPerdida);
        QVERIFY2(c.TextoError().contains(u"locked"_qs), qPrintable(c.TextoError()));  // the server's reason
        // The text is meant for messages, so it must not carry the password.
        QVERIFY(!c.TextoError().contains(CuentaPrueba::clave()));
        // No session exists now, yet the connection counts as open; that is what allows a later
        // statement to try again.
        QVERIFY(c.Abierta());
        c.LimpiarError();
        // Measures that the statements below fall within the pause, without which their failure
        // would prove nothing.
        QElapsedTimer desde;
        desde.start();

        QVERIFY(cuenta.Bloquear(false));
        // The server would accept now: failing anyway shows no reopen was tried within the pause.
        r = c.Ejecutar(u"SELECT * FROM t"_qs);
        QCOMPARE(r->NumFilas(), 0);
        QCOMPARE(c.NumeroError(), kErrorConexionPerdida);
        c.LimpiarError();
        // Locking a table obeys the same pause as running a statement.
        QVERIFY(!c.BloquearTabla(u"t"_qs));
        QCOMPARE(c.NumeroError(), kErrorConexionPerdida);
        c.LimpiarError();
        QVERIFY2(desde.elapsed() < pausaMs, "the statements came too late to fall within the pause");

        // The pause over (cut short here rather than waited out): the next statement reopens.
        c.FijarPausaReapertura(std::chrono::milliseconds(0));
        QVERIFY(Responde(c));
    }

    void cerradaNoReabre() {
        // The session is lost first and closed afterwards: the explicit close must win over the
        // automatic reopening.
        const QString fallo = perder(*cn);
        QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
        cn->Cerrar();
        QVERIFY(!cn->Abierta());
        // Closed gives null where a result is expected and false for a lock; none of the three
        // calls may open the connection again.
        QVERIFY(!cn->Ejecutar(u"SELECT * FROM t"_qs));
        QVERIFY(!cn->ListaBasesDeDatos());
        QVERIFY(!cn->BloquearTabla(u"t"_qs));
        QCOMPARE(cn->NumeroError(), kErrorConexionPerdida);
        QVERIFY(!cn->Abierta());
    }

    void esperaDeLectura() {
        // A server that does not answer gives up after the read wait instead of freezing the caller.
        const auto cnLenta = ConexionPrueba(*bd, QString(), 1);
        ConexionMySQL& c = *cnLenta;
        QVERIFY(c.Abierta());
        // The server needs four seconds and the wait is one, so the answer cannot arrive in time.
        auto r = c.Ejecutar(u"SELECT SLEEP(4) AS s"_qs);
        QVERIFY(r);
        QCOMPARE(r->NumFilas(), 0);
        QCOMPARE(c.NumeroError(), kErrorConexionPerdida);
    }

    void movimientos() {
        auto r = cn->Ejecutar(u"SELECT * FROM t ORDER BY id"_qs);
        QCOMPARE(r->NumFilas(), 5);
        // Rows count from 1; 0 is the place before the first.
        QCOMPARE(r->Posicion(), 1);
        QVERIFY(!r->AntesPrimera() && !r->TrasUltima());
        r->MoverAnterior();
        QVERIFY(r->AntesPrimera());
        QCOMPARE(r->Posicion(), 0);
        // The position stays at 0 instead of going to -1, which the next step proves: three on
        // from 0 is row 3, "c"; from -1 it would be "b".
        r->MoverAnterior();  // no failure before the first row
        r->Mover(3);
        QCOMPARE(r->Campo(u"nombre"_qs).toString(), u"c"_qs);
        r->MoverUltima();
        QCOMPARE(r->Posicion(), r->NumFilas());
        r->MoverSiguiente();
        QVERIFY(r->TrasUltima());
        // Moving beyond the end stops just past the last row, so one step back below lands on row
        // 5, "e".
        r->Mover(7);
        QVERIFY(r->TrasUltima());
        // Past the end there is no row to read, and that is an exception, not an empty value.
        QVERIFY_THROWS_EXCEPTION(ErrorCampo, r->Campo(u"nombre"_qs));
        r->MoverAnterior();
        QCOMPARE(r->Campo(u"nombre"_qs).toString(), u"e"_qs);
        // The same limit at the front: ten back from row 5 stops before the first.
        r->Mover(-10);
        QVERIFY(r->AntesPrimera());
        r->MoverPrimera();
        QCOMPARE(r->Campo(u"nombre"_qs).toString(), u"a"_qs);

        auto vacio = cn->Ejecutar(u"SELECT * FROM t WHERE 1=0"_qs);
        QVERIFY(vacio->TrasUltima() && vacio->AntesPrimera());
        // Moving to the last row of an empty result leaves it at both ends and does not invent a
        // row.
        vacio->MoverUltima();
        QVERIFY(vacio->TrasUltima() && vacio->AntesPrimera());
    }

    void tipos_data() {
        QTest::addColumn<QString>("columna");
        QTest::addColumn<QVariant>("esperado");
        QTest::newRow("INT") << u"i"_qs << QVariant(-7);
        // 4000000000 does not fit a signed 32-bit int, so unsigned columns come as 64-bit values.
        QTest::newRow("INT UNSIGNED") << u"iu"_qs << QVariant(qlonglong(4000000000));
        // Above the largest signed 64-bit value, about 9.22e18, so this type must be unsigned.
        QTest::newRow("BIGINT UNSIGNED") << u"bu"_qs << QVariant(qulonglong(18000000000000000000ull));
        QTest::newRow("DECIMAL") << u"d"_qs << QVariant(12.5);
        QTest::newRow("DATETIME") << u"dt"_qs << QVariant(QDateTime(QDate(2026, 6, 1), QTime(15, 30, 5)));
        QTest::newRow("DATE") << u"f"_qs << QVariant(QDate(2026, 6, 1));
        QTest::newRow("TIME") << u"h"_qs << QVariant(QTime(7, 8, 9));
        // QTime ends before 24 hours; a longer TIME is delivered as its text instead of being cut
        // or lost.
        QTest::newRow("TIME más de un día") << u"h2"_qs << QVariant(u"30:00:00"_qs);
        // The euro sign exists in code page 1252 but not in ISO 8859-1, so it tells the two apart.
        QTest::newRow("VARCHAR 1252") << u"v"_qs << QVariant(u"€ ñ ü"_qs);
        QTest::newRow("TEXT") << u"tx"_qs << QVariant(u"línea"_qs);
        // The length is given because the first byte is zero and would otherwise end the string.
        QTest::newRow("BLOB") << u"b"_qs << QVariant(QByteArray("\x00\xff", 2));
        // NULL is expected as an invalid QVariant, distinct from 0 and from empty text.
        QTest::newRow("NULL") << u"nulo"_qs << QVariant();
    }
    void tipos() {
        QFETCH(QString, columna);
        QFETCH(QVariant, esperado);
        QVERIFY(bd->ejecutar(
            u"CREATE TABLE tipos (i INT, iu INT UNSIGNED, bu BIGINT UNSIGNED, d DECIMAL(8,2), dt DATETIME, f "
            u"DATE,"
            " h TIME, h2 TIME, v VARCHAR(20), tx TEXT, b BLOB, nulo INT NULL);"
            "INSERT INTO tipos VALUES (-7, 4000000000, 18000000000000000000, 12.50, '2026-06-01 15:30:05',"
            " '2026-06-01', '07:08:09', '30:00:00', '€ ñ ü', 'línea', X'00FF', NULL)"_qs));
        auto r = cn->Ejecutar(u"SELECT * FROM tipos"_qs);
        const QVariant v = r->Campo(columna);
        QCOMPARE(v.isValid(), esperado.isValid());
        // QVariant treats equal numbers of different types as equal, so the type is compared
        // separately. An invalid value has no type to compare.
        if (esperado.isValid()) QCOMPARE(v.metaType(), esperado.metaType());
        QCOMPARE(v, esperado);
    }

    void nombresDeCampo() {
        // Two columns are called nombre. The first row joins id 1 with an "x" row, so "a" and "x"
        // show which of them was read.
        auto r = cn->Ejecutar(
            u"SELECT t.id, t.nombre, s.nombre FROM t JOIN sinclave s ON s.n = t.n ORDER BY t.id"_qs);
        QCOMPARE(r->Campo(u"NOMBRE"_qs).toString(), u"a"_qs);  // first of the name, any case
        QCOMPARE(r->Campo(u"s.nombre"_qs).toString(), u"x"_qs);
        QVERIFY(r->Contiene(u"t.id"_qs));
        QVERIFY(!r->Contiene(u"nada"_qs));
        QVERIFY_THROWS_EXCEPTION(ErrorCampo, r->Campo(u"nada"_qs));
        // Writing to an unknown column throws just as reading it does, before anything reaches the
        // server.
        QVERIFY_THROWS_EXCEPTION(ErrorCampo, r->FijarCampo(u"nada"_qs, 1));
    }

    void guardarPorClave() {
        auto r = cn->Ejecutar(u"SELECT * FROM t WHERE id=2"_qs);
        const QString texto = u"o'k \\ \\' fin\\"_qs;
        r->FijarCampo(u"nombre"_qs, texto);
        // An empty QVariant is written as NULL.
        r->FijarCampo(u"n"_qs, QVariant());
        // The new value can be read from the row before it is saved.
        QCOMPARE(r->Campo(u"nombre"_qs).toString(), texto);
        QVERIFY2(r->Guardar(), qPrintable(cn->TextoError()));
        QCOMPARE(uno(u"SELECT nombre FROM t WHERE id=2"_qs), texto);
        // \N is how the checking side prints NULL, so this is not confused with empty text.
        QCOMPARE(uno(u"SELECT n FROM t WHERE id=2"_qs), u"\\N"_qs);
        // The other four rows still have their names, so the write hit only id 2.
        QCOMPARE(uno(u"SELECT COUNT(*) FROM t WHERE nombre IN ('a','c','d','e')"_qs), u"4"_qs);
        // The row's key still finds it after the first write.
        r->FijarCampo(u"n"_qs, 9);
        QVERIFY(r->Guardar());
        QCOMPARE(uno(u"SELECT n FROM t WHERE id=2"_qs), u"9"_qs);
    }

    void filasCoincidentes() {
        // Matched, not changed: an UPDATE that leaves the row as it was still counts it.
        QCOMPARE(cn->Ejecutar(u"UPDATE t SET n=1 WHERE id=1"_qs)->FilasAfectadas(), 1u);
        // No match gives 0, which tells a missing row from one that already held the value.
        QCOMPARE(cn->Ejecutar(u"UPDATE t SET n=1 WHERE id=99"_qs)->FilasAfectadas(), 0u);
        QCOMPARE(cn->Ejecutar(u"UPDATE t SET n=0"_qs)->FilasAfectadas(), 5u);
    }

    void guardarSinClave() {
        auto r = cn->Ejecutar(u"SELECT * FROM sinclave WHERE nombre='x'"_qs);
        r->FijarCampo(u"n"_qs, 7);
        // Both rows are ('x', 1) and there is no key to tell them apart; exactly one may change,
        // which leaves 1, 2 and 7.
        QVERIFY(r->Guardar());
        QCOMPARE(bd->consultar(u"SELECT n FROM sinclave ORDER BY n"_qs),
                 (QStringList{u"1"_qs, u"2"_qs, u"7"_qs}));
        // The row now holds 7, and that is the one to go; its former twin with 1 stays.
        r->Borrar();
        QCOMPARE(bd->consultar(u"SELECT n FROM sinclave ORDER BY n"_qs), (QStringList{u"1"_qs, u"2"_qs}));
    }

    void nuevaFila() {
        auto r = cn->Ejecutar(u"SELECT * FROM t WHERE 1=0"_qs);
        // Works on an empty result: the new row is added to it and becomes the current one.
        QVERIFY(r->Nueva());
        QCOMPARE(r->NumFilas(), 1);
        QCOMPARE(r->Posicion(), 1);
        // The key is unset until the save, when the server assigns it.
        QVERIFY(!r->Campo(u"id"_qs).isValid());
        r->FijarCampo(u"nombre"_qs, u"nuevo"_qs);
        QVERIFY(r->Guardar());
        QCOMPARE(r->Campo(u"id"_qs).toInt(), 6);  // the key the server gave it
        r->FijarCampo(u"n"_qs, 60);
        QVERIFY(r->Guardar());  // an update of the same row now
        // A single row with 60 shows that the second save updated and did not insert again.
        QCOMPARE(bd->consultar(u"SELECT CONCAT(id, nombre, n) FROM t WHERE id > 5"_qs),
                 QStringList{u"6nuevo60"_qs});
    }

    void borrar() {
        auto r = cn->Ejecutar(u"SELECT * FROM t WHERE n >= 4 ORDER BY id"_qs);
        // The result holds "d" and "e", but only the current row, "d", is deleted.
        QVERIFY(r->Borrar());
        QCOMPARE(bd->consultar(u"SELECT nombre FROM t ORDER BY id"_qs),
                 (QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"e"_qs}));
    }

    void escrituraRechazada_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("campo");
        // True when the whole row belongs to no single table, so deleting must be refused as well.
        // With an expression column the row does belong to t, only the field cannot be written, so
        // Borrar is not tried.
        QTest::addColumn<bool>("filaSinTabla");
        QTest::newRow("tabla derivada")
            << u"SELECT * FROM (SELECT * FROM t) d WHERE id=1"_qs << u"nombre"_qs << true;
        // The derived table carries the name of a real one. Going by the name alone, the write
        // would reach the real t.
        QTest::newRow("derivada con el nombre de una tabla")
            << u"SELECT * FROM (SELECT * FROM sinclave) t"_qs << u"n"_qs << true;
        QTest::newRow("columna de expresión")
            << u"SELECT id, n + 1 AS m FROM t WHERE id=1"_qs << u"m"_qs << false;
        QTest::newRow("dos tablas") << u"SELECT t.id, s.n FROM t JOIN sinclave s WHERE t.id=1"_qs << u"s.n"_qs
                                    << true;
    }
    void escrituraRechazada() {
        QFETCH(QString, sql);
        QFETCH(QString, campo);
        QFETCH(bool, filaSinTabla);
        // Both tables are recorded as text, since a misdirected write could land in either.
        const QString antes = bd->consultar(u"SELECT CONCAT_WS(',', id, nombre, n) FROM t"_qs).join(u';') +
                              bd->consultar(u"SELECT CONCAT_WS(',', nombre, n) FROM sinclave"_qs).join(u';');
        auto r = cn->Ejecutar(sql);
        QCOMPARE(cn->NumeroError(), 0u);
        // Setting the field is accepted; the refusal comes when saving.
        r->FijarCampo(campo, 77);
        QVERIFY(!r->Guardar());
        QCOMPARE(cn->NumeroError(), kErrorSinTablaBase);
        cn->LimpiarError();
        if (filaSinTabla) {
            QVERIFY(!r->Borrar());
            QCOMPARE(cn->NumeroError(), kErrorSinTablaBase);
        }
        const QString despues =
            bd->consultar(u"SELECT CONCAT_WS(',', id, nombre, n) FROM t"_qs).join(u';') +
            bd->consultar(u"SELECT CONCAT_WS(',', nombre, n) FROM sinclave"_qs).join(u';');
        QCOMPARE(despues, antes);
    }

    // A result without its table's whole key cannot tell its row from another with the same
    // values: neither is written nor deleted.
    void claveAusente_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("tabla");
        // Row 6, added by the test, has the same nombre and n as row 1: a write that went by
        // values could hit either.
        QTest::newRow("sin la clave") << u"SELECT nombre, n FROM t WHERE id=6"_qs << u"t"_qs;
        // The key is (a, b) and only a is read; a = 1 with v = 0 fits both rows of doble.
        QTest::newRow("con media clave") << u"SELECT a, v FROM doble WHERE b=2"_qs << u"doble"_qs;
    }
    void claveAusente() {
        QFETCH(QString, sql);
        QFETCH(QString, tabla);
        QVERIFY(bd->ejecutar(u"INSERT INTO t (nombre, n) VALUES ('a', 1);"
                             "CREATE TABLE doble (a INT, b INT, v INT, PRIMARY KEY (a, b));"
                             "INSERT INTO doble VALUES (1, 1, 0), (1, 2, 0)"_qs));
        // Sorted, so the two lists can be compared whole, and with the key columns, so it would
        // show which row changed.
        const QString filas = u"SELECT CONCAT_WS(',', "_qs + (tabla == u"t" ? u"id, nombre, n"_qs : u"a, b, v"_qs) +
                              u") FROM "_qs + tabla + u" ORDER BY 1"_qs;
        const QStringList antes = bd->consultar(filas);
        auto r = cn->Ejecutar(sql);
        // The result itself has just one row: the refusal must come from the absent key, not from
        // the number of rows.
        QCOMPARE(r->NumFilas(), 1);
        r->FijarCampo(tabla == u"t" ? u"n"_qs : u"v"_qs, 99);
        QVERIFY(!r->Guardar());
        QCOMPARE(cn->NumeroError(), kErrorSinTablaBase);
        cn->LimpiarError();
        QVERIFY(!r->Borrar());
        QCOMPARE(cn->NumeroError(), kErrorSinTablaBase);
        QCOMPARE(bd->consultar(filas), antes);
    }

    void filaDesaparecida() {
        auto r = cn->Ejecutar(u"SELECT * FROM t WHERE id=3"_qs);
        // The row vanishes between the read and the save, as when someone else deletes it.
        QVERIFY(bd->ejecutar(u"DELETE FROM t WHERE id=3"_qs));
        r->FijarCampo(u"n"_qs, 1);
        // Saving must report the loss; it may neither pass as done nor insert the row again.
        QVERIFY(!r->Guardar());
        QCOMPARE(cn->NumeroError(), kErrorFilaNoEncontrada);
    }

    void bloqueo() {
        auto otra = ConexionPrueba(*bd);
        // Makes the second connection give up after a second instead of the server's far longer
        // default wait.
        QVERIFY(otra->Ejecutar(u"SET SESSION lock_wait_timeout=1"_qs));
        QVERIFY(cn->BloquearTabla(u"t"_qs));
        otra->Ejecutar(u"UPDATE t SET n=0 WHERE id=1"_qs);
        QCOMPARE(otra->NumeroError(), 1205u);  // lock wait timeout: the lock holds against others
        otra->LimpiarError();
        QVERIFY(cn->DesbloquearTablas());
        // The same update goes through once the lock is gone, so the lock was what held it back.
        QCOMPARE(otra->Ejecutar(u"UPDATE t SET n=0 WHERE id=1"_qs)->FilasAfectadas(), 1u);
        QCOMPARE(otra->NumeroError(), 0u);
        QVERIFY(!cn->BloquearTabla(u"no_existe"_qs));
        // 1146 is the server's error for a table that does not exist.
        QCOMPARE(cn->NumeroError(), 1146u);
    }

    void literales_data() {
        QTest::addColumn<QVariant>("valor");
        // Doubled quotes in the value are part of it and must not shrink to single ones.
        QTest::newRow("comillas") << QVariant(u"it's ''x''"_qs);
        QTest::newRow("barra final") << QVariant(u"C:\\datos\\"_qs);
        QTest::newRow("inyección") << QVariant(u"a\\' OR '1'='1"_qs);
        QTest::newRow("1252") << QVariant(u"€ñ"_qs);
        QTest::newRow("vacío") << QVariant(u""_qs);
        QTest::newRow("entero") << QVariant(-42);
        // 0.1 has no exact binary form, so the literal needs enough digits to give back the same
        // double.
        QTest::newRow("real") << QVariant(0.1);
        QTest::newRow("fecha y hora") << QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
        // Three bytes: zero, quote and backslash; the length is explicit because of the zero.
        QTest::newRow("bytes") << QVariant(QByteArray("\x00'\\", 3));
    }
    void literales() {
        // Each literal must come back from the server as the very value it was made from.
        QFETCH(QVariant, valor);
        // otra stands behind the literal: had the literal ended too early or run on, the statement
        // would fail or this column would not be 1.
        auto r = cn->Ejecutar(u"SELECT "_qs + LiteralSQL(valor) + u" AS v, 1 AS otra"_qs);
        QCOMPARE(cn->NumeroError(), 0u);
        QCOMPARE(r->NumFilas(), 1);
        QCOMPARE(r->Campo(u"otra"_qs).toInt(), 1);
        // The server chooses the type of a bare literal, so each kind is brought back to its own
        // type before comparing.
        const QVariant leido = r->Campo(u"v"_qs);
        if (valor.metaType().id() == QMetaType::QDateTime)
            QCOMPARE(QDateTime::fromString(leido.toString(), Qt::ISODate), valor.toDateTime());
        else if (valor.metaType().id() == QMetaType::Double)
            QCOMPARE(leido.toDouble(), valor.toDouble());
        else if (valor.metaType().id() == QMetaType::QByteArray)
            QCOMPARE(leido.toByteArray(), valor.toByteArray());
        else
            QCOMPARE(leido.toString(), valor.toString());
        QCOMPARE(LiteralSQL(QVariant()), u"NULL"_qs);
    }

    void identificadores() {
        // The backtick inside would end a quoted name; the rest would then run as a statement and
        // drop t.
        const QString nombre = u"raro`; DROP TABLE t; `"_qs;
        QVERIFY(cn->Ejecutar(u"CREATE TABLE "_qs + IdentificadorSQL(nombre) + u" (c INT)"_qs));
        QCOMPARE(cn->NumeroError(), 0u);
        // The table exists under exactly that name, so the backticks came through as part of it.
        QVERIFY(bd->consultar(u"SHOW TABLES"_qs).contains(nombre));
        // The five rows are still there, so nothing in the name was executed.
        QCOMPARE(uno(u"SELECT COUNT(*) FROM t"_qs), u"5"_qs);
    }
};

// No window is needed, but qWait and the timed checks do need the event loop of an application
// object.
QTEST_GUILESS_MAIN(tst_ConexionMySQL)
#include "tst_ConexionMySQL.moc"
