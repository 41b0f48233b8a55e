// All or nothing over one connection: what stays after a confirmation, a refused step, and a
// session lost in the middle, which must not be reopened for the rest of the transaction.
#include <QTest>

#include "ConexionPrueba.h"
#include "common/db/Transaccion.h"

class tst_Transaccion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void confirmadaOrechazada_data();
    void confirmadaOrechazada();
    void sesionPerdidaEnMedio();

private:
    QString Filas() { return bd_->valor(u"SELECT COUNT(*) FROM t"_qs); }

    std::unique_ptr<BaseDatosPrueba> bd_;
    std::shared_ptr<ConexionMySQL> cn_;
};

void tst_Transaccion::initTestCase() {
    const QString fallo = CrearEsquema(
        u"transaccion"_qs, u"CREATE TABLE t (id INT PRIMARY KEY, v INT) ENGINE=InnoDB"_qs, bd_, cn_);
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
    cn_->FijarPausaReapertura(std::chrono::milliseconds(0));
}

void tst_Transaccion::init() {
    QVERIFY(bd_->ejecutar(u"DELETE FROM t"_qs));
}

void tst_Transaccion::confirmadaOrechazada_data() {
    QTest::addColumn<QString>("segundo");
    QTest::addColumn<bool>("confirmada");
    QTest::addColumn<QString>("filas");
    QTest::newRow("las dos") << "INSERT INTO t VALUES (2, 2)" << true << "2";
    QTest::newRow("la segunda rechazada") << "INSERT INTO t VALUES (1, 2)" << false << "0";
}

void tst_Transaccion::confirmadaOrechazada() {
    QFETCH(QString, segundo);
    QFETCH(bool, confirmada);
    QFETCH(QString, filas);
    {
        Transaccion t(cn_);
        QVERIFY(t.Ejecutar(u"INSERT INTO t VALUES (1, 1)"_qs));
        t.Ejecutar(segundo);
        QCOMPARE(t.Confirmar(), confirmada);
        QCOMPARE(t.Fallida(), !confirmada);
        QCOMPARE(t.NumeroError(), confirmada ? 0u : 1062u);
    }
    QCOMPARE(Filas(), filas);
}

// The first row went with the lost session; the second is not written on a new one. Once the
// transaction is over the connection comes back by itself.
void tst_Transaccion::sesionPerdidaEnMedio() {
    {
        Transaccion t(cn_);
        QVERIFY(t.Ejecutar(u"INSERT INTO t VALUES (1, 1)"_qs));
        const QString fallo = MatarSesion(*bd_, *cn_);
        QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
        QVERIFY(!t.Ejecutar(u"INSERT INTO t VALUES (2, 2)"_qs));
        QCOMPARE(t.NumeroError(), kErrorConexionPerdida);
        QVERIFY(!t.Confirmar());
    }
    QCOMPARE(Filas(), u"0"_qs);
    const auto r = cn_->Ejecutar(u"SELECT COUNT(*) AS n FROM t"_qs);
    QCOMPARE(cn_->NumeroError(), 0u);
    QCOMPARE(r->Campo(u"n"_qs).toInt(), 0);
}

QTEST_MAIN(tst_Transaccion)
#include "tst_Transaccion.moc"
