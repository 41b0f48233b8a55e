// Settings kept in the database (`valores`, `valores_cajas`): which row gives a setting's value
// for a station, how a station's value is stored, and LeerValorDB on the shared connection.
#include <QTest>

#include "ConexionPrueba.h"
#include "common/db/LeerValorDB.h"
#include "common/db/CajaDB.h"
#include "common/db/clsDB.h"

// Checks the precedence between a setting's row in `valores` and the station rows in
// `valores_cajas`, for reads and for writes. QTest runs `init` and `cleanup` around each test and
// each data row, so a case starts from empty tables. The layer asks the installed provider for the
// station, and the provider answers from `estacion`, which a test may change before calling the
// layer. Stored rows are read back through `bd`, apart from the clsDB under test, while `tiempos`
// keeps the statements that the layer announced.
class tst_ValoresDB : public QObject {
    Q_OBJECT

    std::unique_ptr<BaseDatosPrueba> bd;
    std::shared_ptr<ConexionMySQL> cn;
    std::unique_ptr<clsDB> db;
    QStringList tiempos;
    QString estacion;  // what the provider handed to the layer gives: a number, or "" for none

    // Gives the stored rows as "station=value" in insertion order. IFNULL matters because CONCAT
    // with a NULL argument is NULL as a whole, which would hide the station too. `campo` goes into
    // the SQL as it is, so pass names without quotes or backslashes.
    QStringList filasCaja(const QString& campo) {
        return bd->consultar(
            u"SELECT CONCAT(caja_id, '=', IFNULL(valor, 'NULL')) FROM valores_cajas WHERE campo='"_qs +
            campo + u"' ORDER BY id"_qs);
    }

private Q_SLOTS:
    // The layer learns the station from the provider alone (this test does not link the settings).
    void initTestCase() {
        // The lambda reads `estacion` at each call, so a test can change station without
        // installing it again. An empty text fails `toInt` and must become nullopt: the 0 that
        // `toInt` returns would name the shared row.
        FijarProveedorCaja([this]() -> std::optional<qint32> {
            bool ok = false;
            const int id = estacion.toInt(&ok);
            return ok ? std::optional<qint32>(id) : std::nullopt;
        });
    }
    void init() {
        const QString fallo = CrearEsquema(
            u"val"_qs,
            u"CREATE TABLE valores (id INT PRIMARY KEY AUTO_INCREMENT, campo VARCHAR(60), valor VARCHAR(255),"
            " caja INT);"
            "CREATE TABLE valores_cajas (id INT PRIMARY KEY AUTO_INCREMENT, caja_id INT, campo VARCHAR(60),"
            " valor VARCHAR(255));"_qs,
            bd, cn);
        QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
        db = std::make_unique<clsDB>();
        db->SetCon(cn);
        tiempos.clear();
        // Durations, action and table are dropped, which leaves text that can be compared exactly.
        db->TiempoSQL = [this](const QString& n, qint32, qint32, const QString& sql, const QString&) {
            tiempos << n + u'|' + sql;
        };
        estacion = u"3"_qs;
    }
    void cleanup() {
        // The shared connection goes too, because `leerValorDB` sets it and the next run must
        // start without one.
        cnPrincipal.reset();
        db.reset();
        cn.reset();
        bd.reset();
    }

    void getValorDB_data() {
        QTest::addColumn<QString>("filas");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("iniCaja");
        QTest::addColumn<int>("queCaja");
        QTest::addColumn<QVariant>("esperado");
        // `caja` 0 marks a shared setting: the station row consulted is that of station 0,
        // whatever the provider says. In `verde`, `caja` 1 marks a setting with a value per
        // station.
        const QString logs = u"INSERT INTO valores (campo, valor, caja) VALUES ('logs', 'L1', 0);"_qs;
        const QString verde =
            u"INSERT INTO valores (campo, valor, caja) VALUES ('semaforo_verde', 'U1', 1);"
            "INSERT INTO valores_cajas (caja_id, campo, valor) VALUES (3, 'semaforo_verde', 'U3'),"
            " (4, 'semaforo_verde', 'U4'), (0, 'semaforo_verde', 'U0');"_qs;
        const QString apagar =
            u"INSERT INTO valores_cajas (caja_id, campo, valor) VALUES (3, 'apagar_pc', 'APAGADO');"_qs;
        QTest::newRow("compartida, estación 3") << logs << u"logs"_qs << u"3"_qs << -1 << QVariant(u"L1"_qs);
        QTest::newRow("compartida, estación 9") << logs << u"logs"_qs << u"9"_qs << -1 << QVariant(u"L1"_qs);
        // Station 3 has its own L3, yet L2 of station 0 wins because the setting is shared.
        QTest::newRow("compartida con el valor de la estación 0")
            << logs +
                   u"INSERT INTO valores_cajas (caja_id, campo, valor) VALUES (0, 'logs', 'L2'), (3, 'logs', 'L3');"_qs
            << u"logs"_qs << u"3"_qs << -1 << QVariant(u"L2"_qs);
        QTest::newRow("caja NULL es compartida")
            << u"INSERT INTO valores (campo, valor, caja) VALUES ('logs', 'L1', NULL);"
               "INSERT INTO valores_cajas (caja_id, campo, valor) VALUES (3, 'logs', 'L3');"_qs
            << u"logs"_qs << u"3"_qs << -1 << QVariant(u"L1"_qs);
        QTest::newRow("por estación, la suya")
            << verde << u"semaforo_verde"_qs << u"3"_qs << -1 << QVariant(u"U3"_qs);
        // Station 5 has no row, so the general U1 is used; U0 of station 0 is not a fallback for a
        // setting kept per station.
        QTest::newRow("por estación, sin fila propia")
            << verde << u"semaforo_verde"_qs << u"5"_qs << -1 << QVariant(u"U1"_qs);
        // A QueCaja other than -1 replaces the provider's station, and 0 is a real choice: U0
        // comes back although the provider says 3.
        QTest::newRow("QueCaja 0") << verde << u"semaforo_verde"_qs << u"3"_qs << 0 << QVariant(u"U0"_qs);
        QTest::newRow("QueCaja 4") << verde << u"semaforo_verde"_qs << u"3"_qs << 4 << QVariant(u"U4"_qs);
        QTest::newRow("estación aún sin id")
            << verde << u"semaforo_verde"_qs << u""_qs << -1 << QVariant(u"U1"_qs);
        // A station row is enough by itself. With no row in `valores` and none for the station, as
        // in the next case, the error default is returned.
        QTest::newRow("sin fila en valores")
            << apagar << u"apagar_pc"_qs << u"3"_qs << -1 << QVariant(u"APAGADO"_qs);
        QTest::newRow("sin fila en valores ni propia")
            << apagar << u"apagar_pc"_qs << u"4"_qs << -1 << QVariant(u"ERR"_qs);
        QTest::newRow("valor NULL") << u"INSERT INTO valores (campo, valor, caja) VALUES ('x', NULL, 0);"_qs
                                    << u"x"_qs << u"3"_qs << -1 << QVariant(u"NUL"_qs);
        // A station row that exists with NULL counts as found: the result is the NULL default, not
        // the V of `valores`.
        QTest::newRow("NULL de la estación pesa más")
            << u"INSERT INTO valores (campo, valor, caja) VALUES ('x', 'V', 0);"
               "INSERT INTO valores_cajas (caja_id, campo, valor) VALUES (0, 'x', NULL);"_qs
            << u"x"_qs << u"3"_qs << -1 << QVariant(u"NUL"_qs);
        QTest::newRow("la primera de dos")
            << u"INSERT INTO valores (campo, valor, caja) VALUES ('d', 'P', 0), ('d', 'S', 0);"_qs << u"d"_qs
            << u"3"_qs << -1 << QVariant(u"P"_qs);
        // After the C++ and SQL escapes the stored key is a\' OR '1'='1 and its value is b\'ien.
        // The second key below would, if pasted in unescaped, make the condition true for both
        // rows and return a value instead of ERR.
        const QString comillas =
            u"INSERT INTO valores (campo, valor, caja) VALUES ('a\\\\'' OR ''1''=''1', 'b\\\\''ien', 0),"
            " ('otra', 'mal', 0);"_qs;
        QTest::newRow("clave con comillas y barras")
            << comillas << u"a\\' OR '1'='1"_qs << u"3"_qs << -1 << QVariant(u"b\\'ien"_qs);
        QTest::newRow("inyección que no encuentra nada")
            << comillas << u"' OR '1'='1"_qs << u"3"_qs << -1 << QVariant(u"ERR"_qs);
    }
    void getValorDB() {
        QFETCH(QString, filas);
        QFETCH(QString, campo);
        QFETCH(QString, iniCaja);
        QFETCH(int, queCaja);
        QFETCH(QVariant, esperado);
        QVERIFY2(bd->ejecutar(filas), qPrintable(bd->error()));
        estacion = iniCaja;
        QCOMPARE(db->GetValorDB(campo, nullptr, u"ERR"_qs, u"NUL"_qs, queCaja), esperado);
    }

    void dosConsultasPorLectura() {
        QVERIFY(bd->ejecutar(u"INSERT INTO valores (campo, valor, caja) VALUES ('logs', 'L1', 0)"_qs));
        QCOMPARE(db->GetValorDB(u"logs"_qs), QVariant(u"L1"_qs));
        // The station lookup is nested in GetValorDB, so its line comes first. Its caja_id=0 comes
        // from the `caja` of the row in `valores`, not from station 3.
        QCOMPARE(
            tiempos,
            (QStringList{u"GetCampoDB|SELECT valor FROM valores_cajas WHERE caja_id=0 AND campo='logs'"_qs,
                         u"GetValorDB|SELECT * FROM valores WHERE campo='logs'"_qs}));
    }

    void getValorDBn() {
        QVERIFY(bd->ejecutar(
            u"INSERT INTO valores (campo, valor, caja) VALUES ('n', NULL, 0), ('m', '7', 0)"_qs));
        // The numeric variant gives -1 both for a NULL value and for a missing setting, so a
        // caller cannot tell them apart by the result.
        QCOMPARE(db->GetValorDBn(u"n"_qs), QVariant(-1));
        QCOMPARE(db->GetValorDBn(u"falta"_qs), QVariant(-1));
        QCOMPARE(db->GetValorDBn(u"m"_qs).toInt(), 7);
        QCOMPARE(db->GetValorDB(u"n"_qs), QVariant(u""_qs));  // the text defaults
    }

    void setValorCaja() {
        db->SetValorCaja(u"apagar_pc"_qs, u""_qs);
        // An empty text is stored as NULL.
        QCOMPARE(filasCaja(u"apagar_pc"_qs), QStringList{u"3=NULL"_qs});
        QCOMPARE(tiempos.size(), 2);  // the UPDATE matched nothing, so the INSERT followed
        tiempos.clear();
        db->SetValorCaja(u"apagar_pc"_qs, u"APAGADO"_qs);
        QCOMPARE(filasCaja(u"apagar_pc"_qs), QStringList{u"3=APAGADO"_qs});
        QCOMPARE(tiempos.size(), 1);
        // The same value again still matches its row: no second row.
        db->SetValorCaja(u"apagar_pc"_qs, u"APAGADO"_qs);
        // MySQL by default counts changed rows, not matched ones, so rewriting an equal value can
        // report 0. An INSERT decided on that count alone would add a second row, which this exact
        // list would show.
        QCOMPARE(filasCaja(u"apagar_pc"_qs), QStringList{u"3=APAGADO"_qs});
        QCOMPARE(db->GetValorDB(u"apagar_pc"_qs), QVariant(u"APAGADO"_qs));

        // An explicit 0 writes the shared row although the provider says 3.
        db->SetValorCaja(u"marca"_qs, u"2026-06-01"_qs, 0);
        QCOMPARE(filasCaja(u"marca"_qs), QStringList{u"0=2026-06-01"_qs});
    }

    void setValorCajaTextoExacto() {
        // The key ends in a backslash, which unescaped would swallow the closing quote. Writing
        // twice also checks the key in the UPDATE condition: if it did not match exactly, the
        // count would be 2.
        const QString clave = u"k'ey\\"_qs, valor = u"C:\\x\\' OR 1=1 -- ñ€"_qs;
        db->SetValorCaja(clave, valor);
        db->SetValorCaja(clave, valor);
        QCOMPARE(bd->valor(u"SELECT COUNT(*) FROM valores_cajas"_qs), u"1"_qs);
        QCOMPARE(db->GetValorDB(clave, nullptr, u"ERR"_qs), QVariant(valor));
    }

    void setValorCajaSinEstacion() {
        // Without an id the station cannot be told apart from the shared row 0: nothing is written.
        estacion = u""_qs;
        db->SetValorCaja(u"apagar_pc"_qs, u"APAGADO"_qs);
        QCOMPARE(bd->valor(u"SELECT COUNT(*) FROM valores_cajas"_qs), u"0"_qs);
        // No statement was announced, so the write is refused before it reaches the server.
        QVERIFY(tiempos.isEmpty());
    }

    // A connection lost for good (its account is shut out): reads give RetError, a write leaves the
    // lost connection's error.
    void conexionPerdida() {
        QVERIFY(bd->ejecutar(u"INSERT INTO valores (campo, valor, caja) VALUES ('logs', 'L1', 0)"_qs));
        CuentaPrueba cuenta(*bd);
        QVERIFY2(cuenta.creada(), qPrintable(bd->error()));
        auto perdida = std::make_shared<ConexionMySQL>();
        QVERIFY(cuenta.Abrir(*perdida));
        db->SetCon(perdida);
        QCOMPARE(db->GetValorDB(u"logs"_qs, nullptr, u"ERR"_qs), QVariant(u"L1"_qs));
        // The account is shut before its session is killed; in the other order the connection
        // could be reopened in between. `bd` has its own access and can still count rows at the
        // end.
        QVERIFY(cuenta.Bloquear(true));
        const QString fallo = MatarSesion(*bd, *perdida);
        QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
        QCOMPARE(db->GetValorDB(u"logs"_qs, nullptr, u"ERR"_qs), QVariant(u"ERR"_qs));
        db->SetValorCaja(u"logs"_qs, u"x"_qs);
        QCOMPARE(perdida->NumeroError(), kErrorConexionPerdida);
        QCOMPARE(bd->valor(u"SELECT COUNT(*) FROM valores_cajas"_qs), u"0"_qs);
    }

    void leerValorDB() {
        QVERIFY(
            bd->ejecutar(u"INSERT INTO valores (campo, valor, caja) VALUES ('version', 'http://v', 0)"_qs));
        QCOMPARE(LeerValorDB(u"version"_qs), QVariant(u""_qs));  // no shared connection yet
        cnPrincipal = cn;
        QCOMPARE(LeerValorDB(u"version"_qs), QVariant(u"http://v"_qs));
        QCOMPARE(LeerValorDB(u"falta"_qs, u"E"_qs), QVariant(u"E"_qs));
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_ValoresDB)
#include "tst_ValoresDB.moc"
