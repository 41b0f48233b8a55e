// Named actions, the search loop, nesting, the error check and the query log lines of clsDB,
// against the private server.
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

#include "ConexionPrueba.h"
#include "common/db/clsDB.h"
#include "common/log/clsArchivo.h"
#include "common/util/Regional.h"
#include "common/util/Texto1252.h"

namespace {
// Drives clsDB against a small schema rebuilt for each test, and compares what an action returns,
// which events it raises and which rows it leaves. An action runs its query, announces the
// statement through TiempoSQL, and brackets the work on the rows with InitActionDB and
// AfterActionDB; BeforeActionDB gets the current row and may change it or cancel. An Oyente
// records those events except BeforeActionDB, which a test sets itself when it needs to act on
// rows. Results are read back through a separate access to the database, so the layer is not
// judged by its own reads.
QString Fin(bool b) {
    return b ? u"true"_qs : u"false"_qs;
}

// What the events told, in order; TiempoSQL apart as "name|statement|table".
struct Oyente {
    QStringList eventos;
    QStringList tiempos;
    // The server's message is kept apart from `eventos` because its wording varies with the
    // server; the number and the statement can be compared exactly.
    QString ultimoTexto;
    // The handlers capture this object's address, so it has to stay in place while `db` can raise
    // events. Assigning a new Oyente to the member clears the lists without moving it.
    void Escuchar(clsDB& db) {
        db.InitActionDB = [this](const QString& n, qint32 a, bool& fin) {
            eventos << u"Init %1 %2 %3"_qs.arg(n).arg(a).arg(Fin(fin));
        };
        db.AfterActionDB = [this](const QString& n, qint32 a, bool error) {
            eventos << u"After %1 %2 %3"_qs.arg(n).arg(a).arg(Fin(error));
        };
        db.ErrorConexion = [this] { eventos << u"ErrorConexion"_qs; };
        db.ErrorDetectado = [this](qint16 num, const QString& texto, const QString& sql) {
            eventos << u"ErrorDetectado %1 %2"_qs.arg(num).arg(sql);
            ultimoTexto = texto;
        };
        // The two numbers are left out: the duration changes from run to run.
        db.TiempoSQL = [this](const QString& n, qint32, qint32, const QString& sql, const QString& tabla) {
            tiempos << n + u'|' + sql + u'|' + tabla;
        };
    }
};
}  // namespace

// Holds the fixture shared by the tests: the private database, the connection under test, the
// layer and its listener. A test that replaces a handler of `db` affects just itself, since `init`
// builds a new clsDB each time.
class tst_clsDB : public QObject {
    Q_OBJECT

    std::unique_ptr<BaseDatosPrueba> bd;
    // The test keeps its own hold on the connection given to `db`, so it can look at the error
    // number an action leaves behind.
    std::shared_ptr<ConexionMySQL> cn;
    std::unique_ptr<clsDB> db;
    Oyente oyente;

    QStringList columna(const QString& sql) { return bd->consultar(sql); }
    QStringList nombres() { return columna(u"SELECT nombre FROM karts ORDER BY numero"_qs); }

private Q_SLOTS:
    void init() {
        // Five karts with `numero` 1 to 5 and `estado` 0; kart 1 has two repairs, kart 3 has one
        // and the rest none. The nested test depends on exactly this spread.
        const QString fallo = CrearEsquema(
            u"db"_qs,
            u"CREATE TABLE karts (id INT PRIMARY KEY AUTO_INCREMENT, numero INT, nombre VARCHAR(40),"
            " estado INT);"
            "INSERT INTO karts (numero, nombre, estado) VALUES (1,'uno',0),(2,'dos',0),(3,'tres',0),"
            " (4,'cuatro',0),(5,'cinco',0);"
            "CREATE TABLE vacia (id INT PRIMARY KEY AUTO_INCREMENT, nombre VARCHAR(10));"
            "CREATE TABLE reparaciones (id INT PRIMARY KEY AUTO_INCREMENT, kart INT, pieza VARCHAR(10));"
            "INSERT INTO reparaciones (kart, pieza) VALUES (1,'freno'),(1,'goma'),(3,'motor');"_qs,
            bd, cn);
        QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
        db = std::make_unique<clsDB>();
        db->SetCon(cn);
        oyente = Oyente();
        oyente.Escuchar(*db);
        // Log lines format their seconds with the regional locale, so it is fixed here and does
        // not depend on the machine.
        FijarLocaleRegional(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void cleanup() {
        // The log object and the regional locale are global. Dropping them here also covers a test
        // that stopped at a failed check before its own reset.
        objArchivo.reset();
        QuitarLocaleRegional();
        db.reset();
        cn.reset();
        bd.reset();
    }

    void splitSQL_data() {
        QTest::addColumn<QString>("grupo");
        QTest::addColumn<QString>("donde");
        QTest::addColumn<QString>("orden");
        QTest::addColumn<int>("limite");
        QTest::addColumn<QString>("sql");
        // A limit of -1 adds no LIMIT, while 0 is a real limit and is written. Empty clauses leave
        // no stray keyword or space behind.
        QTest::newRow("solo tabla") << u""_qs << u""_qs << u""_qs << -1 << u"SELECT * FROM karts"_qs;
        QTest::newRow("todo")
            << u"numero"_qs << u"id=3"_qs << u"numero"_qs << 10
            << u"SELECT * FROM karts WHERE id=3 GROUP BY numero ORDER BY numero LIMIT 10"_qs;
        QTest::newRow("limite 0") << u""_qs << u""_qs << u""_qs << 0 << u"SELECT * FROM karts LIMIT 0"_qs;
    }
    void splitSQL() {
        QFETCH(QString, grupo);
        QFETCH(QString, donde);
        QFETCH(QString, orden);
        QFETCH(int, limite);
        QFETCH(QString, sql);
        // The cast is needed because the data column is declared as int and QFETCH requires the
        // very same type.
        QCOMPARE(clsDB::SplitSQL(u"*"_qs, u"karts"_qs, grupo, donde, orden, static_cast<qint16>(limite)),
                 sql);
    }

    void lineaArchivo_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("duracion");
        QTest::addColumn<int>("accion");
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<QString>("linea");
        const QLocale en(QLocale::English, QLocale::UnitedStates), es(QLocale::Spanish, QLocale::Spain);
        // The duration comes in milliseconds and is shown as seconds with three decimals and the
        // locale's separators: 1234567 gives 1,234.567 in English and 1.234,567 in Spanish.
        // Without a table the parenthesis is dropped, even with action code 8.
        QTest::newRow("sin tabla") << en << 0 << 8 << u""_qs << u"0.000sg -> [N] : SELECT 1"_qs;
        QTest::newRow("miles en") << en << 1234567 << 8 << u""_qs << u"1,234.567sg -> [N] : SELECT 1"_qs;
        QTest::newRow("miles es") << es << 1234567 << 8 << u""_qs << u"1.234,567sg -> [N] : SELECT 1"_qs;
        QTest::newRow("buscar es") << es << 16 << 8 << u"estados"_qs
                                   << u"0,016sg -> [N] (BUSCAR en estados) : SELECT 1"_qs;
        QTest::newRow("nuevo") << en << 5 << 1 << u"t"_qs << u"0.005sg -> [N] (NUEVO en t) : SELECT 1"_qs;
        QTest::newRow("editar") << en << 5 << 2 << u"t"_qs << u"0.005sg -> [N] (EDITAR en t) : SELECT 1"_qs;
        QTest::newRow("borrar") << en << 5 << 4 << u"t"_qs << u"0.005sg -> [N] (BORRAR en t) : SELECT 1"_qs;
        // Codes are compared whole, not bit by bit: 3 is neither 1 nor 2, so the action's name
        // stays blank while the table is still shown.
        QTest::newRow("código 3") << en << 5 << 3 << u"t"_qs << u"0.005sg -> [N] ( en t) : SELECT 1"_qs;
    }
    void lineaArchivo() {
        QFETCH(QLocale, locale);
        QFETCH(int, duracion);
        QFETCH(int, accion);
        QFETCH(QString, tabla);
        QFETCH(QString, linea);
        FijarLocaleRegional(locale);
        QCOMPARE(clsDB::LineaArchivo(u"N"_qs, duracion, accion, u"SELECT 1"_qs, tabla), linea);
    }

    void addNewDB() {
        const QString texto = u"o'k\\"_qs;
        // This handler replaces none of the recorded ones, so it adds its own event to the same
        // list to show its place between Init and After. The quote and the backslash in `texto`
        // check that the INSERT escapes them.
        db->BeforeActionDB = [&](const QString& n, ResultadoMySQL& rst, qint32 a, bool&) {
            oyente.eventos << u"Before %1 %2"_qs.arg(n).arg(a);
            rst.FijarCampo(u"nombre"_qs, texto);
        };
        QVERIFY(db->AddNewDB(u"vacia"_qs, u"Alta"_qs));
        QCOMPARE(oyente.eventos,
                 (QStringList{u"Init Alta 1 true"_qs, u"Before Alta 1"_qs, u"After Alta 1 false"_qs}));
        // The condition 1=0 returns no rows but does return the columns, which gives the handler
        // an empty record to fill. That is also why Init sees `fin` as true.
        QCOMPARE(oyente.tiempos, QStringList{u"Alta|SELECT * FROM vacia WHERE 1=0|vacia"_qs});
        QCOMPARE(columna(u"SELECT nombre FROM vacia"_qs), QStringList{texto});
    }

    void editDB_data() {
        QTest::addColumn<QString>("donde");
        QTest::addColumn<bool>("cancelar");
        QTest::addColumn<bool>("resultado");
        QTest::addColumn<QStringList>("eventos");
        QTest::addColumn<QStringList>("despues");
        const QStringList inicial{u"uno"_qs, u"dos"_qs, u"tres"_qs, u"cuatro"_qs, u"cinco"_qs};
        QTest::newRow("una fila") << u"numero=2"_qs << false << true
                                  << QStringList{u"Init E 2 false"_qs, u"Before E 2"_qs,
                                                 u"After E 2 false"_qs}
                                  << QStringList{u"uno"_qs, u"X"_qs, u"tres"_qs, u"cuatro"_qs, u"cinco"_qs};
        // With no matching row the action ends after Init: neither Before nor After is raised, and
        // the result is false.
        QTest::newRow("ninguna") << u"numero=9"_qs << false << false << QStringList{u"Init E 2 true"_qs}
                                 << inicial;
        // Three rows match and just the first is offered and written, so an edit of several rows
        // needs a search instead.
        QTest::newRow("tres, solo la primera")
            << u"numero>=3"_qs << false << true
            << QStringList{u"Init E 2 false"_qs, u"Before E 3"_qs, u"After E 2 false"_qs}
            << QStringList{u"uno"_qs, u"dos"_qs, u"X"_qs, u"cuatro"_qs, u"cinco"_qs};
        // A cancelled edit skips After as well, and returns false just as a missing row does.
        QTest::newRow("cancelada") << u"numero=2"_qs << true << false
                                   << QStringList{u"Init E 2 false"_qs, u"Before E 2"_qs} << inicial;
    }
    void editDB() {
        QFETCH(QString, donde);
        QFETCH(bool, cancelar);
        QFETCH(bool, resultado);
        QFETCH(QStringList, eventos);
        QFETCH(QStringList, despues);
        db->BeforeActionDB = [&](const QString& n, ResultadoMySQL& rst, qint32, bool& blnCancel) {
            // The number recorded here is the row's `numero`, not the action code, so "Before E 3"
            // names the row that was offered.
            oyente.eventos << u"Before %1 %2"_qs.arg(n).arg(rst.Campo(u"numero"_qs).toInt());
            // The field is set before the cancellation so that the cancelled case proves the
            // pending change is dropped.
            rst.FijarCampo(u"nombre"_qs, u"X"_qs);
            blnCancel = cancelar;
        };
        QCOMPARE(db->EditDB(u"*"_qs, u"karts"_qs, donde, u"E"_qs), resultado);
        QCOMPARE(oyente.eventos, eventos);
        QCOMPARE(oyente.tiempos.size(), 1);  // the log line is written in every case
        QCOMPARE(nombres(), despues);
    }

    void deleteDB() {
        bool cancelar = true;
        // The flag is captured by reference, so the same handler first cancels and later lets the
        // deletion through.
        db->BeforeActionDB = [&](const QString&, ResultadoMySQL&, qint32, bool& blnCancel) {
            blnCancel = cancelar;
        };
        QVERIFY(!db->DeleteDB(u"karts"_qs, u"numero>3"_qs, u"B"_qs));
        QCOMPARE(nombres().size(), 5);
        cancelar = false;
        QVERIFY(db->DeleteDB(u"karts"_qs, u"numero>3"_qs, u"B"_qs));
        // Karts 4 and 5 match the condition but just 4 is gone: like an edit, a deletion acts on
        // the first row.
        QCOMPARE(nombres(), (QStringList{u"uno"_qs, u"dos"_qs, u"tres"_qs, u"cinco"_qs}));
    }

    void searchDB_data() {
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<bool>("reverse");
        // The id at which the handler cancels; 0 means never, because AUTO_INCREMENT ids start at
        // 1.
        QTest::addColumn<int>("cancelarEn");
        QTest::addColumn<bool>("finEnInit");
        QTest::addColumn<bool>("resultado");
        QTest::addColumn<QList<int>>("vistos");
        QTest::addColumn<bool>("finInicial");
        QTest::newRow("adelante") << u"karts"_qs << false << 0 << false << true << QList<int>{1, 2, 3, 4, 5}
                                  << false;
        QTest::newRow("reverse") << u"karts"_qs << true << 0 << false << true << QList<int>{5, 4, 3, 2, 1}
                                 << false;
        // Cancelling stops the loop after the current row but is no failure: the rows seen are 1
        // and 2 and the result is still true.
        QTest::newRow("cancel en la segunda")
            << u"karts"_qs << false << 2 << false << true << QList<int>{1, 2} << false;
        QTest::newRow("cancel en reverse")
            << u"karts"_qs << true << 4 << false << true << QList<int>{5, 4} << false;
        // Setting `fin` in Init skips all the rows, and the result stays true because the query
        // did find some. An empty table, in contrast, gives false.
        QTest::newRow("fin en init") << u"karts"_qs << false << 0 << true << true << QList<int>{} << false;
        QTest::newRow("tabla vacía") << u"vacia"_qs << false << 0 << false << false << QList<int>{} << true;
        QTest::newRow("tabla vacía reverse")
            << u"vacia"_qs << true << 0 << false << false << QList<int>{} << true;
    }
    void searchDB() {
        QFETCH(QString, tabla);
        QFETCH(bool, reverse);
        QFETCH(int, cancelarEn);
        QFETCH(bool, finEnInit);
        QFETCH(bool, resultado);
        QFETCH(QList<int>, vistos);
        QFETCH(bool, finInicial);
        QList<int> filas;
        db->InitActionDB = [&](const QString& n, qint32 a, bool& fin) {
            // The event is recorded before `fin` is changed, so the list shows the value the layer
            // passed in.
            oyente.eventos << u"Init %1 %2 %3"_qs.arg(n).arg(a).arg(Fin(fin));
            if (finEnInit) fin = true;
        };
        db->BeforeActionDB = [&](const QString&, ResultadoMySQL& rst, qint32, bool& blnCancel) {
            filas << rst.Campo(u"id"_qs).toInt();
            blnCancel = filas.last() == cancelarEn;
        };
        // `vacia` has no `numero` column, and ordering by it would turn the empty case into a
        // rejected statement.
        const QString orden = tabla == u"karts"_qs ? u"numero"_qs : u"id"_qs;
        QCOMPARE(db->SearchDB(u"*"_qs, tabla, QString(), QString(), orden, u"S"_qs, 8, -1, reverse),
                 resultado);
        QCOMPARE(filas, vistos);
        // After is raised in all these cases, also for an empty table or a cancelled loop, unlike
        // an edit that finds no row or is cancelled.
        QCOMPARE(oyente.eventos, (QStringList{u"Init S 8 "_qs + Fin(finInicial), u"After S 8 false"_qs}));
    }

    void searchModo2EscribeLaFilaCancelada() {
        db->BeforeActionDB = [&](const QString&, ResultadoMySQL& rst, qint32, bool& blnCancel) {
            const int n = rst.Campo(u"numero"_qs).toInt();
            rst.FijarCampo(u"estado"_qs, n * 10);
            // In mode 2 the loop writes back each row it offers, and cancelling stops the loop
            // without undoing the current row. Rows 1 and 2 become 10 and 20, and 3 to 5 keep 0.
            // EditDB does the opposite with a cancelled row.
            blnCancel = n == 2;
        };
        QVERIFY(db->SearchDB_SQL(u"SELECT * FROM karts ORDER BY numero"_qs, u"karts"_qs, u"S"_qs, 2));
        QCOMPARE(columna(u"SELECT estado FROM karts ORDER BY numero"_qs),
                 (QStringList{u"10"_qs, u"20"_qs, u"0"_qs, u"0"_qs, u"0"_qs}));
    }

    void anidadoTresNiveles() {
        QStringList traza;
        QList<bool> internos;
        // One handler serves all levels and tells them apart by the action's name: K walks the
        // karts, R their repairs, P looks the kart up again and E edits it. Each call starts
        // inside the handler of the one above on the same clsDB.
        db->BeforeActionDB = [&](const QString& n, ResultadoMySQL& rst, qint32, bool&) {
            if (n == u"K"_qs) {
                const int kart = rst.Campo(u"numero"_qs).toInt();
                traza << u"K%1"_qs.arg(kart);
                internos << db->SearchDB(u"*"_qs, u"reparaciones"_qs, QString(), u"kart=%1"_qs.arg(kart),
                                         u"id"_qs, u"R"_qs);
            } else if (n == u"R"_qs) {
                const int kart = rst.Campo(u"kart"_qs).toInt();
                traza << u"R%1%2"_qs.arg(kart).arg(rst.Campo(u"pieza"_qs).toString());
                // `rst` is read again after this call, so a nested action must leave the caller's
                // result and current row as they were.
                internos << db->SearchDB(u"*"_qs, u"karts"_qs, QString(), u"numero=%1"_qs.arg(kart),
                                         QString(), u"P"_qs);
                // An error of a nested call is reported there and not again by the callers.
                if (rst.Campo(u"pieza"_qs).toString() == u"goma"_qs)
                    internos << db->SearchDB_SQL(u"SELEC 1"_qs);
            } else if (n == u"P"_qs) {
                traza << u"P%1"_qs.arg(rst.Campo(u"numero"_qs).toInt());
                internos << db->EditDB(u"*"_qs, u"karts"_qs, u"id=%1"_qs.arg(rst.Campo(u"id"_qs).toInt()),
                                       u"E"_qs);
            } else if (n == u"E"_qs) {
                traza << u"E"_qs + rst.Campo(u"nombre"_qs).toString();
                rst.FijarCampo(u"estado"_qs, rst.Campo(u"estado"_qs).toInt() + 1);
            }
        };
        QVERIFY(db->SearchDB(u"*"_qs, u"karts"_qs, QString(), QString(), u"numero"_qs, u"K"_qs));
        QCOMPARE(traza, (QStringList{u"K1"_qs, u"R1freno"_qs, u"P1"_qs, u"Euno"_qs, u"R1goma"_qs, u"P1"_qs,
                                     u"Euno"_qs, u"K2"_qs, u"K3"_qs, u"R3motor"_qs, u"P3"_qs, u"Etres"_qs,
                                     u"K4"_qs, u"K5"_qs}));
        // A result is added when its call returns, so inner calls come first. Kart 1 gives E and P
        // true for "freno", E and P true and the bad statement false for "goma", then true for its
        // R search. Kart 2 has no repairs and gives false, kart 3 gives three times true, and
        // karts 4 and 5 give false.
        QCOMPARE(internos,
                 (QList<bool>{true, true, true, true, false, true, false, true, true, true, false, false}));
        QCOMPARE(oyente.eventos.filter(u"ErrorDetectado"_qs), QStringList{u"ErrorDetectado 1064 SELEC 1"_qs});
        // Kart 1 reaches 2 because it has two repairs and the second edit reads the 1 that the
        // first had already written.
        QCOMPARE(columna(u"SELECT estado FROM karts ORDER BY numero"_qs),
                 (QStringList{u"2"_qs, u"0"_qs, u"1"_qs, u"0"_qs, u"0"_qs}));
    }

    void errorDeSintaxis() {
        auto r = db->EjecutarSQL(u"SELEC 1"_qs);
        // A rejected statement still returns a result object, with no rows; a null result is what
        // a layer without a connection gives.
        QVERIFY(r);
        QCOMPARE(r->NumFilas(), 0);
        QVERIFY(oyente.eventos.isEmpty());
        QCOMPARE(oyente.tiempos, QStringList{u"EjecutarSQL|SELEC 1|"_qs});
        QCOMPARE(cn->NumeroError(), 1064u);  // left for the next named action to clear

        db->BeforeActionDB = [&](const QString&, ResultadoMySQL&, qint32, bool&) {
            oyente.eventos << u"Before"_qs;
        };
        QVERIFY(!db->SearchDB_SQL(u"SELEC 2"_qs, u"karts"_qs, u"Mal"_qs));
        // A rejected query in a named action raises ErrorDetectado alone, without Init, Before or
        // After. The error left by the earlier EjecutarSQL is not reported again.
        QCOMPARE(oyente.eventos, QStringList{u"ErrorDetectado 1064 SELEC 2"_qs});
        QVERIFY(oyente.ultimoTexto.contains(u"SQL syntax"_qs));
        QCOMPARE(oyente.tiempos.last(), u"Mal|SELEC 2|karts"_qs);
        oyente.eventos.clear();
        // The table text brings its own WHERE, so the built statement has two and the server
        // rejects it.
        QVERIFY(!db->EditDB(u"*"_qs, u"karts WHERE"_qs, u"id=1"_qs, u"Mal"_qs));
        QCOMPARE(oyente.eventos, QStringList{u"ErrorDetectado 1064 SELECT * FROM karts WHERE WHERE id=1"_qs});
        // A named action clears the error once reported, unlike EjecutarSQL, so the next action
        // starts clean.
        QCOMPARE(cn->NumeroError(), 0u);

        oyente.eventos.clear();
        QVERIFY(db->SearchDB(u"*"_qs, u"karts"_qs, QString(), u"numero=1"_qs, QString(), u"Bien"_qs));
        QCOMPARE(oyente.eventos,
                 (QStringList{u"Init Bien 8 false"_qs, u"Before"_qs, u"After Bien 8 false"_qs}));
    }

    void conexionPerdida() {
        // A server that takes longer than the read wait, also for the one repetition of a read,
        // counts as a lost connection.
        cn = ConexionPrueba(*bd, QString(), 1);
        QVERIFY(cn->Abierta());
        db->SetCon(cn);
        oyente.tiempos.clear();
        // The statement that meets the lost connection fails with ErrorConexion; the next one
        // reopens the same connection and works.
        const QString lenta = u"SELECT SLEEP(2) AS s FROM karts LIMIT 1"_qs;
        // The read wait is 1 second and the query sleeps for 2; LIMIT 1 keeps the sleep to one row
        // instead of five. A lost connection raises ErrorConexion in place of ErrorDetectado, and
        // no Init or After.
        QVERIFY(!db->SearchDB_SQL(lenta, u"karts"_qs, u"S"_qs));
        QCOMPARE(oyente.eventos, (QStringList{u"ErrorConexion"_qs}));
        QVERIFY(db->EditDB(u"*"_qs, u"karts"_qs, u"id=1"_qs, u"E"_qs));
        QCOMPARE(oyente.eventos.filter(u"Error"_qs), (QStringList{u"ErrorConexion"_qs}));
        // The failed statement is announced as well, so the log shows what was running when the
        // connection was lost.
        QCOMPARE(oyente.tiempos.mid(0, 2),
                 (QStringList{u"S|"_qs + lenta + u"|karts"_qs, u"E|SELECT * FROM karts WHERE id=1|karts"_qs}));
        QCOMPARE(db->GetCampoDB(u"id"_qs, u"SELECT 1 AS id"_qs, 0, nullptr, u"ERR"_qs).toInt(), 1);
    }

    void sinConexion() {
        // A connection that cannot run statements: False, nothing or RetError, no event, no line.
        clsDB suelto;
        oyente = Oyente();
        oyente.Escuchar(suelto);
        QVERIFY(!suelto.SearchDB_SQL(u"SELECT 1"_qs));
        QVERIFY(!suelto.AddNewDB(u"vacia"_qs));
        QVERIFY(!suelto.EjecutarSQL(u"SELECT 1"_qs, true));
        QCOMPARE(suelto.GetCampoDB(u"x"_qs, u"SELECT 1 AS x"_qs, 0, nullptr, u"E"_qs), QVariant(u"E"_qs));
        // A new key falls back to 1, the same answer as for an empty table, so the number does not
        // show that the connection was missing.
        QCOMPARE(suelto.NuevaClaveDB(u"id"_qs, u"karts"_qs), 1);
        QVERIFY(oyente.eventos.isEmpty());
        QVERIFY(oyente.tiempos.isEmpty());
    }

    void fallosDelManejador() {
        QList<int> vistos;
        // An exception thrown in a handler stays inside the layer: row 2 throws and row 4 asks for
        // a column that does not exist, yet the loop reaches row 5, the result is true and no
        // error event is raised.
        db->BeforeActionDB = [&](const QString& n, ResultadoMySQL& rst, qint32, bool&) {
            if (n == u"E"_qs) {
                // The field is set before the throw on purpose: Z is still written, so an
                // exception does not act as a cancellation.
                rst.FijarCampo(u"nombre"_qs, u"Z"_qs);
                throw std::runtime_error("fallo");
            }
            vistos << rst.Campo(u"numero"_qs).toInt();
            if (vistos.last() == 2) throw std::runtime_error("fallo");
            if (vistos.last() == 4) rst.Campo(u"no_existe"_qs);
        };
        QVERIFY(db->SearchDB(u"*"_qs, u"karts"_qs, QString(), QString(), u"numero"_qs, u"S"_qs));
        QCOMPARE(vistos, (QList<int>{1, 2, 3, 4, 5}));
        // The executor goes on with its next step, the write-back of what the handler had set.
        QVERIFY(db->EditDB(u"*"_qs, u"karts"_qs, u"numero=1"_qs, u"E"_qs));
        QCOMPARE(nombres().first(), u"Z"_qs);
        QVERIFY(oyente.eventos.filter(u"Error"_qs).isEmpty());
    }

    void escrituraRechazada_data() {
        QTest::addColumn<QString>("columnas");
        QTest::addColumn<QString>("desde");
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<int>("error");
        // Both 3251 cases lack what a write-back needs to find its row: a derived table is no
        // table to update, and the second column list omits the key `id`. In the third, 60
        // characters do not fit in VARCHAR(40), and 1406 is the server's own refusal.
        QTest::newRow("tabla derivada") << u"*"_qs << u"(SELECT * FROM karts) d"_qs << QVariant(u"X"_qs) << 3251;
        QTest::newRow("sin la clave de la tabla") << u"numero, nombre"_qs << u"karts"_qs << QVariant(u"X"_qs)
                                                  << 3251;
        QTest::newRow("dato demasiado largo") << u"*"_qs << u"karts"_qs << QVariant(QString(60, u'x')) << 1406;
    }
    void escrituraRechazada() {
        QFETCH(QString, columnas);
        QFETCH(QString, desde);
        QFETCH(QVariant, valor);
        QFETCH(int, error);
        db->BeforeActionDB = [&](const QString&, ResultadoMySQL& rst, qint32, bool&) {
            rst.FijarCampo(u"nombre"_qs, valor);
        };
        QVERIFY(!db->EditDB(columnas, desde, u"numero=1"_qs, u"E"_qs));
        // The query itself worked, so Init was raised before the write failed. The order is Init,
        // ErrorDetectado, After with its error flag set; a rejected query stops before Init.
        QCOMPARE(oyente.eventos.size(), 3);
        QVERIFY(oyente.eventos[1].startsWith(u"ErrorDetectado %1 "_qs.arg(error)));
        QCOMPARE(oyente.eventos[2], u"After E 2 true"_qs);
        QCOMPARE(nombres().first(), u"uno"_qs);
    }

    void getCampoDB_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QVariant>("esperado");
        QTest::addColumn<bool>("conLinea");
        const QString orden = u"SELECT nombre FROM karts ORDER BY numero"_qs;
        QTest::newRow("primera") << orden << u"nombre"_qs << 0 << QVariant(u"uno"_qs) << true;
        QTest::newRow("pos 1") << orden << u"nombre"_qs << 1 << QVariant(u"dos"_qs) << true;
        // Positions count from 0, so position 2 lies past the end of two rows. This case and the
        // absent column return the error default without announcing the statement, while an empty
        // result and a rejected statement do announce it.
        QTest::newRow("pos 2 de dos")
            << orden + u" LIMIT 2"_qs << u"nombre"_qs << 2 << QVariant(u"ERR"_qs) << false;
        QTest::newRow("nulo") << u"SELECT NULL AS v"_qs << u"v"_qs << 0 << QVariant(u"NUL"_qs) << true;
        QTest::newRow("sin filas") << orden + u" LIMIT 0"_qs << u"nombre"_qs << 0 << QVariant(u"ERR"_qs)
                                   << true;
        QTest::newRow("rechazada") << u"SELEC 1"_qs << u"nombre"_qs << 0 << QVariant(u"ERR"_qs) << true;
        QTest::newRow("columna ausente") << orden << u"nada"_qs << 0 << QVariant(u"ERR"_qs) << false;
    }
    void getCampoDB() {
        QFETCH(QString, sql);
        QFETCH(QString, campo);
        QFETCH(int, pos);
        QFETCH(QVariant, esperado);
        QFETCH(bool, conLinea);
        QCOMPARE(db->GetCampoDB(campo, sql, pos, nullptr, u"ERR"_qs, u"NUL"_qs), esperado);
        QCOMPARE(oyente.tiempos, conLinea ? QStringList{u"GetCampoDB|"_qs + sql + u'|'} : QStringList());
        // GetCampoDB raises no error event even for the rejected statement, so the caller learns
        // of a failure through the default it passed.
        QVERIFY(oyente.eventos.isEmpty());
    }

    void getCampoDBErrYNuevaClave() {
        QCOMPARE(db->GetCampoDBErr(u"v"_qs, u"SELECT NULL AS v"_qs), QVariant(-1));
        QCOMPARE(db->GetCampoDBErr(u"v"_qs, u"SELECT 7 AS v"_qs), QVariant(7));
        QCOMPARE(db->NuevaClaveDB(u"id"_qs, u"vacia"_qs), 1);
        QVERIFY(bd->ejecutar(u"UPDATE karts SET id=41 WHERE numero=5"_qs));
        // The new key is the highest value plus one, 41 + 1, and not the number of rows plus one.
        // A query that fails, as on the missing table below, gives 1.
        QCOMPARE(db->NuevaClaveDB(u"id"_qs, u"karts"_qs), 42);
        QCOMPARE(db->NuevaClaveDB(u"id"_qs, u"no_existe"_qs), 1);
    }

    void numeros_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("haciaBase");
        QTest::addColumn<QVariant>("entrada");
        QTest::addColumn<QVariant>("salida");
        const QLocale en(QLocale::English, QLocale::UnitedStates), es(QLocale::Spanish, QLocale::Spain);
        // An empty text becomes the number 0 in both directions, while other values stay text and
        // change just their decimal separator.
        QTest::newRow("vacío es 0") << es << false << QVariant(u""_qs) << QVariant(0);
        QTest::newRow("1.5 con coma") << es << false << QVariant(u"1.5"_qs) << QVariant(u"1,5"_qs);
        QTest::newRow("1.5 con punto") << en << false << QVariant(u"1.5"_qs) << QVariant(u"1.5"_qs);
        QTest::newRow("vuelta 1,5") << es << true << QVariant(u"1,5"_qs) << QVariant(u"1.5"_qs);
        QTest::newRow("vuelta vacío") << es << true << QVariant(u""_qs) << QVariant(0);
    }
    void numeros() {
        QFETCH(QLocale, locale);
        QFETCH(bool, haciaBase);
        QFETCH(QVariant, entrada);
        QFETCH(QVariant, salida);
        FijarLocaleRegional(locale);
        QCOMPARE(haciaBase ? clsDB::Numero2DB(entrada) : clsDB::DB2Numero(entrada), salida);
    }

    void bloqueos() {
        auto otra = ConexionPrueba(*bd);
        // Without this the blocked UPDATE could wait for the server's much longer default; with it
        // the second session gives up after a second with error 1205.
        otra->Ejecutar(u"SET SESSION lock_wait_timeout=1"_qs);
        QVERIFY(db->BloquearTablaSQL(u"karts"_qs));
        otra->Ejecutar(u"UPDATE karts SET estado=1"_qs);
        QCOMPARE(otra->NumeroError(), 1205u);
        // The error stays on the connection until cleared, and this session is used again below.
        otra->LimpiarError();
        QVERIFY(db->DesBloquearTablasSQL());

        // An action with blnLock takes the lock for itself and releases it before it returns.
        db->BeforeActionDB = [&](const QString&, ResultadoMySQL& rst, qint32, bool&) {
            rst.FijarCampo(u"estado"_qs, 5);
        };
        QVERIFY(db->EditDB(u"*"_qs, u"karts"_qs, u"numero=1"_qs, u"E"_qs, true));
        // The second session can write at once, so the lock is gone, and it finds the 5 left by
        // the edit: 5 + 1 = 6.
        QCOMPARE(otra->Ejecutar(u"UPDATE karts SET estado=estado+1 WHERE numero=1"_qs)->FilasAfectadas(), 1u);
        QCOMPARE(columna(u"SELECT estado FROM karts WHERE numero=1"_qs), QStringList{u"6"_qs});

        // A failing lock is reported, tried once more, and the second failure left on the connection.
        QVERIFY(!db->BloquearTablaSQL(u"no_existe"_qs));
        QCOMPARE(oyente.eventos.filter(u"ErrorDetectado"_qs),
                 QStringList{u"ErrorDetectado 1146 BloquearTablaSQL() - no_existe"_qs});
        QCOMPARE(cn->NumeroError(), 1146u);
    }

    void bloqueoFallidoSinFila() {
        // The lock fails twice and the query finds no row: the last check still reports the error.
        QVERIFY(!db->EditDB(u"*"_qs, u"karts k"_qs, u"numero=9"_qs, u"E"_qs, true));
        // The lock takes "karts k" as one table name and gets 1146, while in the SELECT the k is
        // an alias and the query runs. The second lock error is still pending at the last check,
        // so it is reported with the text of a query that did not fail.
        QCOMPARE(oyente.eventos, (QStringList{u"Init E 2 true"_qs,
                                              u"ErrorDetectado 1146 BloquearTablaSQL() - karts k"_qs,
                                              u"ErrorDetectado 1146 SELECT * FROM karts k WHERE numero=9"_qs}));
        QCOMPARE(cn->NumeroError(), 0u);
    }

    void lineasDelRegistro() {
        QTemporaryDir carpeta;
        objArchivo = std::make_unique<clsArchivo>();
        objArchivo->Abrir(carpeta.path(), u"PC01"_qs);
        db->BeforeActionDB = [&](const QString&, ResultadoMySQL& rst, qint32 a, bool&) {
            // The handler also runs for the rows of the search, so it acts on code 1 alone, the
            // new record.
            if (a == 1) rst.FijarCampo(u"nombre"_qs, u"ñ"_qs);
        };
        QVERIFY(db->SearchDB(u"*"_qs, u"karts"_qs, QString(), QString(), u"numero"_qs, u"LoadEstados"_qs));
        QVERIFY(db->AddNewDB(u"vacia"_qs, u"Alta"_qs));
        QVERIFY(db->EjecutarSQL(u"UPDATE karts SET nombre='€' WHERE numero=1"_qs));
        QCOMPARE(db->GetCampoDB(u"nombre"_qs, u"SELECT nombre FROM karts WHERE numero=1"_qs),
                 QVariant(u"€"_qs));
        // The log is closed before the file is read, so that what was written is on disk.
        objArchivo.reset();
        QVERIFY(db->EjecutarSQL(u"SELECT 1"_qs));  // after the exit nothing more is written...
        QCOMPARE(oyente.tiempos.size(), 5);        // ...but the event is raised

        const QStringList archivos = QDir(carpeta.path()).entryList(QDir::Files);
        QCOMPARE(archivos.size(), 1);
        QFile f(carpeta.filePath(archivos.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.endsWith("\r\n"));
        // In Windows-1252 the euro sign is the single byte 0x80; in UTF-8 it would take three.
        QVERIFY(bytes.contains("nombre='\x80'"));  // Windows-1252 on disk
        const QStringList lineas = De1252(bytes).split(u"\r\n"_qs, Qt::SkipEmptyParts);
        const QStringList esperadas{
            u"Registro del programa Vastel v"_qs,
            u"sg -> [LoadEstados] (BUSCAR en karts) : SELECT * FROM karts ORDER BY numero"_qs,
            u"sg -> [Alta] (NUEVO en vacia) : SELECT * FROM vacia WHERE 1=0"_qs,
            u"sg -> [EjecutarSQL] : UPDATE karts SET nombre='€' WHERE numero=1"_qs,
            u"sg -> [GetCampoDB] : SELECT nombre FROM karts WHERE numero=1"_qs};
        QCOMPARE(lineas.size(), esperadas.size());
        // The start of the line and the duration vary, so the pattern checks just their shape and
        // captures from "sg" on. The point as decimal separator holds because `init` fixed the
        // English locale.
        static const QRegularExpression consulta(u"^\\S.* - \\d+\\.\\d{3}(sg -> .*)$"_qs);
        QVERIFY(lineas[0].contains(u" - Registro del programa Vastel v"_qs));
        for (int i = 1; i < lineas.size(); ++i) {
            const QRegularExpressionMatch m = consulta.match(lineas[i]);
            QVERIFY2(m.hasMatch(), qPrintable(lineas[i]));
            QCOMPARE(m.captured(1), esperadas[i]);
        }
    }
};

QTEST_GUILESS_MAIN(tst_clsDB)
#include "tst_clsDB.moc"
