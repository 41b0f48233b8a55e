// All or nothing over one connection, on a table with transactions and on one without (MyISAM, as
// the schema synchronisation makes them): what stays after a confirmation, a refused step, a lock
// held by another connection and a session lost in the middle, and what the run log is told.
#include <QTest>

#include "ConexionPrueba.h"
#include "common/db/Transaccion.h"
#include "common/db/clsDB.h"

namespace {

// Three rows to start from: the writes below add one, change one and delete one.
const char* const kInicio = "DELETE FROM t; INSERT INTO t (id, v) VALUES (10, 5), (11, 7), (12, 9)";
const QString kAntes = u"10:5 11:7 12:9"_qs;

}  // namespace

class tst_Transaccion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void confirmadaOrechazada_data();
    void confirmadaOrechazada();
    void bloqueoDeOtraConexion_data();
    void bloqueoDeOtraConexion();
    void sesionPerdidaEnMedio_data();
    void sesionPerdidaEnMedio();
    void sinServidorParaDeshacer();

private:
    // The table in that engine, its starting rows, and a database object on the connection.
    void Prepara(const QString& motor);
    QString Filas() {
        return bd_->consultar(u"SELECT CONCAT(id, ':', v) FROM t ORDER BY id"_qs).join(u' ');
    }
    // The three writes, each a named action whose row handler sets v, as far as nothing failed.
    void Escribe(Transaccion& t, int nuevo);

    std::unique_ptr<BaseDatosPrueba> bd_;
    std::shared_ptr<ConexionMySQL> cn_;
    std::unique_ptr<clsDB> db_;
    QStringList registro_;  // every statement the object timed, "name: SQL"
    int valor_ = 0;
};

void tst_Transaccion::initTestCase() {
    const QString fallo = CrearEsquema(u"transaccion"_qs, u"SELECT 1"_qs, bd_, cn_);
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
    cn_->FijarPausaReapertura(std::chrono::milliseconds(0));
}

void tst_Transaccion::Prepara(const QString& motor) {
    QVERIFY2(bd_->ejecutar(u"DROP TABLE IF EXISTS t; CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, "
                          u"v INT, UNIQUE KEY (v)) ENGINE="_qs +
                          motor),
             qPrintable(bd_->error()));
    QVERIFY2(bd_->ejecutar(QString::fromUtf8(kInicio)), qPrintable(bd_->error()));
    db_ = std::make_unique<clsDB>();
    db_->SetCon(cn_);
    db_->BeforeActionDB = [this](const QString&, ResultadoMySQL& rst, qint32, bool&) {
        rst.FijarCampo(u"v"_qs, valor_);
    };
    registro_.clear();
    db_->TiempoSQL = [this](const QString& nombre, qint32, qint32, const QString& sql, const QString&) {
        registro_ << nombre + u": "_qs + sql;
    };
}

void tst_Transaccion::Escribe(Transaccion& t, int nuevo) {
    valor_ = nuevo;
    if (!t.Fallida()) t.Comprobar(db_->AddNewDB(u"t"_qs, u"Alta"_qs));
    valor_ = 6;
    if (!t.Fallida()) t.Comprobar(db_->EditDB(u"*"_qs, u"t"_qs, u"id=10"_qs, u"Cambio"_qs));
    if (!t.Fallida()) t.Comprobar(db_->DeleteDB(u"t"_qs, u"id=11"_qs, u"Baja"_qs));
}

void tst_Transaccion::confirmadaOrechazada_data() {
    QTest::addColumn<QString>("motor");
    QTest::addColumn<bool>("rechazo");  // a last insert that breaks the unique key
    QTest::addColumn<QString>("filas");
    for (const char* motor : {"InnoDB", "MyISAM"}) {
        QTest::addRow("%s: confirmada", motor) << motor << false << "10:6 12:9 13:1";
        QTest::addRow("%s: la última rechazada", motor) << motor << true << kAntes;
    }
}

// Also on MyISAM a refusal takes back the insert, the update and the delete that ran before it.
// Every statement, its own and the rows', is timed under the object, and the table is locked first.
void tst_Transaccion::confirmadaOrechazada() {
    QFETCH(QString, motor);
    QFETCH(bool, rechazo);
    QFETCH(QString, filas);
    Prepara(motor);
    if (QTest::currentTestFailed()) return;
    {
        Transaccion t(*db_, {u"t"_qs});
        QVERIFY(!t.Fallida());
        Escribe(t, 1);
        QVERIFY(!t.Fallida());
        if (rechazo) {
            valor_ = 9;
            t.Comprobar(db_->AddNewDB(u"t"_qs, u"Alta"_qs));
        }
        QCOMPARE(t.Confirmar(), !rechazo);
        QCOMPARE(t.NumeroError(), rechazo ? 1u : 0u);
        QVERIFY(!t.EnParte());
    }
    QCOMPARE(Filas(), filas);
    QCOMPARE(registro_.filter(u"EjecutarSQL: LOCK TABLES `t` WRITE"_qs).size(), 1);
    QCOMPARE(registro_.filter(QRegularExpression(u"^(Alta|Cambio|Baja): SELECT"_qs)).size(), rechazo ? 4 : 3);
    QCOMPARE(registro_.filter(u"EjecutarSQL: COMMIT"_qs).size(), rechazo ? 0 : 1);
    QCOMPARE(registro_.last(), u"EjecutarSQL: SET autocommit=1"_qs);
    const auto r = cn_->Ejecutar(u"SELECT @@autocommit AS a, @@in_transaction AS t"_qs);
    QCOMPARE(r->Campo(u"a"_qs).toInt() * 10 + r->Campo(u"t"_qs).toInt(), 10);
}

void tst_Transaccion::bloqueoDeOtraConexion_data() {
    QTest::addColumn<QString>("motor");
    QTest::newRow("InnoDB") << "InnoDB";
    QTest::newRow("MyISAM") << "MyISAM";
}

// Another station holds the table: the transaction is refused before anything is written.
void tst_Transaccion::bloqueoDeOtraConexion() {
    QFETCH(QString, motor);
    Prepara(motor);
    if (QTest::currentTestFailed()) return;
    cn_->Ejecutar(u"SET SESSION lock_wait_timeout=1, innodb_lock_wait_timeout=1"_qs);
    QVERIFY(bd_->ejecutar(u"LOCK TABLES t READ"_qs));
    {
        Transaccion t(*db_, {u"t"_qs});
        QVERIFY(t.Fallida());
        QCOMPARE(t.NumeroError(), 1205u);
        Escribe(t, 1);
        QVERIFY(!t.Confirmar());
    }
    QVERIFY(bd_->ejecutar(u"UNLOCK TABLES"_qs));
    QCOMPARE(Filas(), kAntes);
    QVERIFY(registro_.filter(QRegularExpression(u"^(Alta|Cambio|Baja):"_qs)).isEmpty());
}

void tst_Transaccion::sesionPerdidaEnMedio_data() {
    bloqueoDeOtraConexion_data();
}

// The first writes went with the lost session on InnoDB; on MyISAM they are taken back on a new
// one. Nothing further is written, and once the transaction is over the connection comes back.
void tst_Transaccion::sesionPerdidaEnMedio() {
    QFETCH(QString, motor);
    Prepara(motor);
    if (QTest::currentTestFailed()) return;
    {
        Transaccion t(*db_, {u"t"_qs});
        valor_ = 1;
        QVERIFY(t.Comprobar(db_->AddNewDB(u"t"_qs, u"Alta"_qs)));
        valor_ = 6;
        QVERIFY(t.Comprobar(db_->EditDB(u"*"_qs, u"t"_qs, u"id=10"_qs, u"Cambio"_qs)));
        const QString fallo = MatarSesion(*bd_, *cn_);
        QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
        QVERIFY(!t.Comprobar(db_->DeleteDB(u"t"_qs, u"id=11"_qs, u"Baja"_qs), u"perdida"_qs,
                             kErrorConexionPerdida));
        QVERIFY(!t.Confirmar());
        QVERIFY(!t.EnParte());
    }
    QCOMPARE(Filas(), kAntes);
    const auto r = cn_->Ejecutar(u"SELECT COUNT(*) AS n FROM t"_qs);
    QCOMPARE(cn_->NumeroError(), 0u);
    QCOMPARE(r->Campo(u"n"_qs).toInt(), 3);
}

// No new session can be had to take the MyISAM rows back: the transaction says it stayed in part,
// and the log names what could not be undone.
void tst_Transaccion::sinServidorParaDeshacer() {
    Prepara(u"MyISAM"_qs);
    if (QTest::currentTestFailed()) return;
    CuentaPrueba cuenta(*bd_);
    QVERIFY(cuenta.creada());
    auto propia = std::make_shared<ConexionMySQL>();
    QVERIFY2(cuenta.Abrir(*propia), qPrintable(propia->TextoError()));
    propia->FijarPausaReapertura(std::chrono::milliseconds(0));
    db_->SetCon(propia);
    {
        Transaccion t(*db_, {u"t"_qs});
        valor_ = 1;
        QVERIFY(t.Comprobar(db_->AddNewDB(u"t"_qs, u"Alta"_qs)));
        QVERIFY(cuenta.Bloquear(true));
        const QString fallo = MatarSesion(*bd_, *propia);
        QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
        QVERIFY(!t.Comprobar(false, u"perdida"_qs, kErrorConexionPerdida));
        QVERIFY(t.EnParte());
    }
    QVERIFY(cuenta.Bloquear(false));
    QCOMPARE(Filas(), u"10:5 11:7 12:9 13:1"_qs);
}

QTEST_MAIN(tst_Transaccion)
#include "tst_Transaccion.moc"
