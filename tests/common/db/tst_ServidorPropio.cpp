// The database layer on a server of the test's own whose global mode is a current MySQL server's
// with more on top that would change what the layer's statements mean (a backslash read as a plain
// character, double quotes as names, || as concatenation), and which the test restarts under an
// open connection.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "ConexionPrueba.h"
#include "common/db/clsDB.h"
#include "common/log/clsArchivo.h"

namespace {
// The mode every session of the layer runs in, whatever the server's global one.
const QString kModoSesion =
    u"STRICT_TRANS_TABLES,NO_ZERO_IN_DATE,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION"_qs;
}  // namespace

class tst_ServidorPropio : public QObject {
    Q_OBJECT

    std::unique_ptr<BaseDatosPrueba> bd;
    std::shared_ptr<ConexionMySQL> cn;
    std::unique_ptr<clsDB> db;
    std::unique_ptr<QTemporaryDir> registro;

    // Stops the server and starts it again on its port with its options, as a crash and restart
    // of the database would look to the console.
    QString Reiniciar() {
        const QString dbserver = qEnvironmentVariable("VASTEL_SOURCE_DIR") + u"/scripts/dbserver"_qs;
        const QString dir = qEnvironmentVariable("VASTEL_PROPIO_DIR");
        QStringList inicio = {u"start"_qs, dir, qEnvironmentVariable("VASTEL_TEST_DB_PORT")};
        inicio += qEnvironmentVariable("VASTEL_PROPIO_OPCIONES").split(u' ', Qt::SkipEmptyParts);
        for (const QStringList& args : {QStringList{u"stop"_qs, dir}, inicio}) {
            QProcess p;
            p.start(u"bash"_qs, QStringList{dbserver} + args);
            if (!p.waitForFinished(60000) || p.exitCode() != 0)
                return args.first() + u": "_qs + QString::fromUtf8(p.readAllStandardError());
        }
        return bd->reconectar() ? QString() : u"test client: "_qs + bd->error();
    }
    QString Registro() const {
        QFile f(objArchivo->NombreArchivo());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    QString Sesion(const QString& variable) {
        const auto r = cn->Ejecutar(u"SELECT "_qs + variable + u" AS v"_qs);
        return r && !r->TrasUltima() ? r->Campo(u"v"_qs).toString() : u"?"_qs;
    }

private Q_SLOTS:
    void initTestCase() {
        BaseDatosPrueba servidor(u"modo"_qs);
        const QString global = servidor.valor(u"SELECT @@GLOBAL.sql_mode"_qs);
        for (const char* modo : {"NO_BACKSLASH_ESCAPES", "ONLY_FULL_GROUP_BY", "NO_ZERO_DATE", "ANSI_QUOTES"})
            QVERIFY2(global.split(u',').contains(QLatin1String(modo)),
                     qPrintable(u"the server does not run with "_qs + QLatin1String(modo) +
                                u" (run the test through ctest): "_qs + global));
    }
    void init() {
        const QString fallo = CrearEsquema(
            u"sp"_qs,
            u"CREATE TABLE notas (id INT PRIMARY KEY AUTO_INCREMENT, texto VARCHAR(100));"
            "CREATE TABLE valores (id INT PRIMARY KEY AUTO_INCREMENT, campo VARCHAR(60), valor VARCHAR(255),"
            " caja INT);"
            "CREATE TABLE valores_cajas (id INT PRIMARY KEY AUTO_INCREMENT, caja_id INT, campo VARCHAR(60),"
            " valor VARCHAR(255));"
            "INSERT INTO valores (campo, valor, caja) VALUES ('duracion_rojo', '10', 0)"_qs,
            bd, cn);
        QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
        db = std::make_unique<clsDB>();
        db->SetCon(cn);
        registro = std::make_unique<QTemporaryDir>();
        objArchivo = std::make_unique<clsArchivo>();
        objArchivo->Abrir(registro->path(), u"PC"_qs);
    }
    void cleanup() {
        objArchivo.reset();
        db.reset();
        cn.reset();
        bd.reset();
    }

    // Texts with quotes and backslashes are stored and found exactly as typed.
    void textosConBarras_data() {
        QTest::addColumn<QString>("texto");
        QTest::newRow("comilla") << u"it's"_qs;
        QTest::newRow("carpeta") << u"C:\\datos\\"_qs;
        QTest::newRow("barra y comilla") << u"a\\' OR '1'='1"_qs;
        QTest::newRow("dos barras") << u"\\\\"_qs;
        QTest::newRow("comillas y barras") << u"'\\''"_qs;
    }
    void textosConBarras() {
        QFETCH(QString, texto);
        db->BeforeActionDB = [&texto](const QString&, ResultadoMySQL& rst, qint32, bool&) {
            rst.FijarCampo(u"texto"_qs, texto);
        };
        QVERIFY(db->AddNewDB(u"notas"_qs, u"Nota"_qs));
        QCOMPARE(bd->valor(u"SELECT texto FROM notas"_qs), texto);
        // As a key and as a value of a setting.
        db->SetValorCaja(texto, texto, 3);
        QCOMPARE(bd->valor(u"SELECT CONCAT(campo, '|', valor) FROM valores_cajas"_qs), texto + u'|' + texto);
        QCOMPARE(db->GetValorDB(texto, nullptr, u"ERR"_qs, u"NUL"_qs, 3), QVariant(texto));
        QCOMPARE(Sesion(u"@@SESSION.sql_mode"_qs), kModoSesion);
    }

    // Statements of the console's kind run in the session as they do on a server of the default
    // mode, and what protects the data is kept.
    void modoDeLaSesion() {
        QCOMPARE(Sesion(u"@@SESSION.sql_mode"_qs), kModoSesion);
        const auto Ejecuta = [this](const QString& sql) {
            cn->LimpiarError();
            cn->Ejecutar(sql);
            return cn->NumeroError() == 0;
        };
        QVERIFY(Ejecuta(u"INSERT INTO notas (texto) VALUES ('a'), ('a'), ('b')"_qs));
        // A column shown beside a group it does not decide (the pass list and summary do so).
        auto r = cn->Ejecutar(u"SELECT id, texto, COUNT(*) AS n FROM notas GROUP BY texto ORDER BY texto"_qs);
        QVERIFY2(cn->NumeroError() == 0 && r && !r->TrasUltima(), qPrintable(cn->TextoError()));
        QCOMPARE(r->Campo(u"n"_qs).toInt(), 2);
        // Double quotes are texts and || is OR, as the statements are written.
        QCOMPARE(Sesion(u"CONCAT(\"x\", 'y')"_qs), u"xy"_qs);
        QCOMPARE(Sesion(u"0 || 1"_qs), u"1"_qs);
        // An unknown date is written as the zero date.
        QVERIFY2(Ejecuta(u"CREATE TABLE momentos (id INT PRIMARY KEY, f DATETIME NOT NULL)"_qs),
                 qPrintable(cn->TextoError()));
        QVERIFY2(Ejecuta(u"INSERT INTO momentos VALUES (1, '0000-00-00 00:00:00')"_qs), qPrintable(cn->TextoError()));
        // Refused: a text that would be cut short, a date with a zero month.
        QVERIFY(!Ejecuta(u"INSERT INTO notas (texto) VALUES (REPEAT('x', 101))"_qs));
        QVERIFY(!Ejecuta(u"INSERT INTO momentos VALUES (2, '2027-00-03 09:00:00')"_qs));
        QCOMPARE(bd->valor(u"SELECT COUNT(*) FROM notas WHERE LENGTH(texto) > 1"_qs), u"0"_qs);
        QCOMPARE(bd->valor(u"SELECT COUNT(*) FROM momentos"_qs), u"1"_qs);
    }

    // The server restarts under the open connection: the first statement after it is not lost,
    // the reopened session is as the first one was, and the run log says so. A write finds the
    // loss before it is sent, so it runs once, on the new session.
    void reinicioDelServidor() {
        QCOMPARE(db->GetValorDB(u"duracion_rojo"_qs, nullptr, u"ERR"_qs), QVariant(u"10"_qs));
        const QString antes = IdConexion(*cn);
        QString fallo = Reiniciar();
        QVERIFY2(fallo.isEmpty(), qPrintable(fallo));

        QCOMPARE(db->GetValorDB(u"duracion_rojo"_qs, nullptr, u"ERR"_qs), QVariant(u"10"_qs));
        QCOMPARE(cn->NumeroError(), 0u);
        QVERIFY(IdConexion(*cn) != antes || antes.isEmpty());
        QCOMPARE(Sesion(u"DATABASE()"_qs), bd->nombre());
        QCOMPARE(Sesion(u"@@character_set_client"_qs), u"latin1"_qs);
        QCOMPARE(Sesion(u"@@character_set_results"_qs), u"latin1"_qs);
        QCOMPARE(Sesion(u"@@SESSION.sql_mode"_qs), kModoSesion);
        QVERIFY2(Registro().contains(u"Conexión con la base de datos reabierta"_qs), qPrintable(Registro()));

        fallo = Reiniciar();
        QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
        const QString valor = u"C:\\karts\\ 'rojo'"_qs;
        db->SetValorCaja(u"apagar_pc"_qs, valor, 3);
        QCOMPARE(cn->NumeroError(), 0u);
        QCOMPARE(bd->consultar(u"SELECT CONCAT(caja_id, '|', valor) FROM valores_cajas"_qs),
                 QStringList{u"3|"_qs + valor});
    }
};

QTEST_GUILESS_MAIN(tst_ServidorPropio)
#include "tst_ServidorPropio.moc"
