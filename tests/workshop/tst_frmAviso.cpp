// The notice window against a schema of its own: what it shows of a notice, the code that marks it
// attended, and a mark the database refuses.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "ApoyoTaller.h"
#include "BaseDatosPrueba.h"
#include "common/db/ConexionMySQL.h"
#include "common/log/clsArchivo.h"
#include "common/ui/Controles.h"
#include "common/ui/TecladoCodigo.h"
#include "workshop/frmAviso.h"

namespace {

// Notice 1 has a type with an action and a transponder; 2 a type without action and no priority;
// 3 names a type that does not exist. Employee 5 (code 9753) is not active.
const char* const kFixture = R"SQL(
DELETE FROM avisos_vehiculos; DELETE FROM avisos; DELETE FROM acciones; DELETE FROM empleados;
INSERT INTO empleados (id, codigo, activo, admin, empleado) VALUES (4, 42, 1, 0, 'Begoña'), (5, 9753, 0, 0, 'Pedro');
INSERT INTO acciones (id, accion) VALUES (1, 'Comprobar las presiones');
INSERT INTO avisos (id, nota, accion_id) VALUES (1, 'Presión baja', 1), (2, 'Kart sucio', NULL);
INSERT INTO avisos_vehiculos (id, kart_id, transponder_id, aviso_id, prioridad) VALUES
  (1, 3, 31, 1, 5), (2, 4, NULL, 2, NULL), (3, 5, NULL, 77, 2);
)SQL";

// Clicks the on-screen keypad digit by digit. The keys are stored 1 to 9 and then 0, so a digit d
// sits at index d - 1 and zero at index 9: "0042" clicks indexes 9, 9, 3, 1. No accept key
// follows; the tests count on the window acting by itself once the fourth digit is in.
void Teclea(frmAviso& w, const QString& codigo) {
    for (const QChar c : codigo) {
        const int d = c.digitValue();
        QTest::mouseClick(w.fraCodigo->cmdNumero[d == 0 ? 9 : d - 1], Qt::LeftButton);
    }
}

}  // namespace

class tst_frmAviso : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void prioridad_data();
    void prioridad();
    void textosDelAviso_data();
    void textosDelAviso();
    void marcaAtendido_data();
    void marcaAtendido();
    void codigoIncorrecto();
    void escrituraRechazada_data();
    void escrituraRechazada();

private:
    // What one run of the window left behind. avisos counts the calls to SetAviso, so 0 means the
    // owner was told nothing, and an empty error means the error label was hidden.
    struct Visto {
        bool abierta = false;
        QString error;
        int avisos = 0;
        qint32 aviso = 0, transponder = 0;
    };
    // Opens the notice, types the code, and tells what happened.
    Visto Atiende(qint32 idAviso, const QString& codigo, const std::function<void()>& antes = {});
    // Reads through the test's own connection, not the window's, so it sees what another session
    // would see.
    QString Valor(const QString& sql) { return bd_->valor(sql); }

    // Outlives cnPrincipal: cleanupTestCase drops that connection first, and the schema object
    // goes with the test class.
    std::unique_ptr<BaseDatosPrueba> bd_;
};

void tst_frmAviso::initTestCase() {
    bd_ = std::make_unique<BaseDatosPrueba>(QStringLiteral("aviso"));
    QVERIFY2(bd_->crear(), qPrintable(bd_->error()));
    QVERIFY2(bd_->cargar(QStringLiteral("data/track.sql")), qPrintable(bd_->error()));
    QString error;
    QVERIFY2(AbreConexionPrueba(*bd_, error), qPrintable(error));
}

void tst_frmAviso::cleanupTestCase() {
    cnPrincipal.reset();
}

// Runs before each data row. The engine is put back because the MyISAM row of escrituraRechazada
// leaves the tables changed, and the fixture empties its tables before filling them, so marks and
// priorities from an earlier row do not carry over.
void tst_frmAviso::init() {
    QVERIFY2(PonMotorTaller(*bd_, u"InnoDB"_qs), qPrintable(bd_->error()));
    QVERIFY2(bd_->ejecutar(QString::fromUtf8(kFixture)), qPrintable(bd_->error()));
}

tst_frmAviso::Visto tst_frmAviso::Atiende(qint32 idAviso, const QString& codigo,
                                          const std::function<void()>& antes) {
    Visto r;
    frmAviso v;
    v.SetAviso = [&r](qint32& a, qint32& t) {
        ++r.avisos;
        r.aviso = a;
        r.transponder = t;
    };
    // Ejecutar runs this while the window is up. It captures locals by reference, which holds
    // because Ejecutar has returned before they go out of scope.
    frmAviso::ProximaRespuesta = [&](frmAviso& w) {
        // Runs once the notice is loaded and before the first digit, so a lock taken here hits the
        // save and not the reading of the notice.
        if (antes) antes();
        Teclea(w, codigo);
        r.abierta = w.isVisible();
        r.error = w.lblError->isVisible() ? w.lblError->text() : QString();
    };
    v.Ejecutar(idAviso);
    return r;
}

// The rows stand at the edges where the caption changes: 3 is still ALTA, 4 and 6 are NORMAL, 7
// and 9 are BAJA. With 0 and 10 the label stays visible but carries no level word. The colour is
// hexadecimal without leading zeros, so 0x00ff00 reads "ff00".
void tst_frmAviso::prioridad_data() {
    QTest::addColumn<QString>("prioridad");
    QTest::addColumn<QString>("visto");  // caption and colour, or "oculta"
    QTest::newRow("3") << "3"
                       << "Prioridad ALTA ff";
    QTest::newRow("4") << "4"
                       << "Prioridad NORMAL ffffff";
    QTest::newRow("6") << "6"
                       << "Prioridad NORMAL ffffff";
    QTest::newRow("7") << "7"
                       << "Prioridad BAJA ff00";
    QTest::newRow("9") << "9"
                       << "Prioridad BAJA ff00";
    QTest::newRow("0") << "0"
                       << "Prioridad ff";
    QTest::newRow("10") << "10"
                        << "Prioridad ff";
    QTest::newRow("vacía") << "NULL"
                           << "oculta";
}

void tst_frmAviso::prioridad() {
    QFETCH(QString, prioridad);
    QFETCH(QString, visto);
    // The value is joined in without quotes so that the same statement takes a number or the
    // keyword NULL.
    QVERIFY(bd_->ejecutar(u"UPDATE avisos_vehiculos SET prioridad="_qs + prioridad + u" WHERE id=1"_qs));
    frmAviso v;
    QString r;
    frmAviso::ProximaRespuesta = [&](frmAviso& w) {
        r = w.lblPrioridad->isVisible()
                ? w.lblPrioridad->text() + u' ' + QString::number(w.lblPrioridad->ForeColor(), 16)
                : u"oculta"_qs;
    };
    v.Ejecutar(1);
    QCOMPARE(r, visto);
}

void tst_frmAviso::textosDelAviso_data() {
    QTest::addColumn<int>("aviso");
    QTest::addColumn<QString>("textos");
    QTest::newRow("con acción") << 1 << "Presión baja|Comprobar las presiones";
    QTest::newRow("sin acción") << 2 << "Kart sucio|Aviso";
    // Notice 3 exists but its type 77 does not; id 0 has no notice row at all. Both must end in
    // the same default texts.
    QTest::newRow("tipo que no existe") << 3 << "Nota del aviso...|Aviso";
    QTest::newRow("ningún aviso") << 0 << "Nota del aviso...|Aviso";
}

void tst_frmAviso::textosDelAviso() {
    QFETCH(int, aviso);
    QFETCH(QString, textos);
    frmAviso v;
    QString r;
    frmAviso::ProximaRespuesta = [&](frmAviso& w) { r = w.lblNota->text() + u'|' + w.lblAccion->text(); };
    v.Ejecutar(aviso);
    QCOMPARE(r, textos);
}

void tst_frmAviso::marcaAtendido_data() {
    QTest::addColumn<int>("aviso");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<int>("empleado");
    QTest::addColumn<int>("transponder");
    // The employee's code is stored as the number 42, so the leading zeros typed on the keypad
    // must not prevent the match.
    QTest::newRow("con transponder, 0042 es el 42") << 1 << "0042" << 4 << 31;
    // Notice 2 has a NULL transponder, which reaches the owner as -1.
    QTest::newRow("sin transponder, empleado inactivo") << 2 << "9753" << 5 << -1;
}

// The code of any employee, active or not, marks the notice with the employee and the time, tells
// the owner with the notice's transponder, and closes the window.
void tst_frmAviso::marcaAtendido() {
    QFETCH(int, aviso);
    QFETCH(QString, codigo);
    QFETCH(int, empleado);
    QFETCH(int, transponder);
    // Taken from the server's clock, like the NOW() that closes the range below, so a clock
    // difference with the test machine does not matter.
    const QString desde = Valor(u"SELECT NOW()"_qs);  // the attendance is written after this
    const Visto r = Atiende(aviso, codigo);
    QVERIFY(!r.abierta);
    QCOMPARE(r.avisos, 1);
    QCOMPARE(r.aviso, aviso);
    QCOMPARE(r.transponder, transponder);
    const QString id = QString::number(aviso);
    QCOMPARE(Valor(u"SELECT empleado_id FROM avisos_vehiculos WHERE id="_qs + id), QString::number(empleado));
    // BETWEEN includes both ends, so a mark written in the same second as desde passes; a
    // fechahora left NULL does not give "1".
    QCOMPARE(Valor(u"SELECT fechahora BETWEEN '%1' AND NOW() FROM avisos_vehiculos WHERE id="_qs.arg(desde) + id),
             u"1"_qs);
    // The fixture leaves every notice without an employee, so a count of 1 proves that the other
    // notices were not touched.
    QCOMPARE(Valor(u"SELECT COUNT(*) FROM avisos_vehiculos WHERE empleado_id IS NOT NULL"_qs), u"1"_qs);
}

// A code nobody has: the error shows, the entry empties, nothing is written; the code stays out of
// the run log. A notice that does not exist is still reported and the window closes.
void tst_frmAviso::codigoIncorrecto() {
    QTemporaryDir carpeta;
    // The log is opened before the window so that the employee lookup is written to it.
    objArchivo = std::make_unique<clsArchivo>();
    objArchivo->Abrir(carpeta.path() + u'/', u"PRUEBA"_qs);
    frmAviso v;
    Visto r;
    QString entrada;
    frmAviso::ProximaRespuesta = [&](frmAviso& w) {
        Teclea(w, u"1234"_qs);
        r.abierta = w.isVisible();
        r.error = w.lblError->isVisible() ? w.lblError->text() : QString();
        entrada = w.fraCodigo->Text1->text();
    };
    v.Ejecutar(1);
    const Visto inexistente = Atiende(99, u"0042"_qs);
    // The name is taken before the log object is destroyed. The log goes before the first check
    // because a failed check returns at once and would leave it in place for the following tests.
    QFile f(objArchivo->NombreArchivo());
    objArchivo.reset();
    QVERIFY(r.abierta);
    QCOMPARE(r.error, u"¡Código de empleado incorrecto!"_qs);
    QCOMPARE(entrada, QString());
    QCOMPARE(Valor(u"SELECT COUNT(*) FROM avisos_vehiculos WHERE empleado_id IS NOT NULL"_qs), u"0"_qs);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString registro = QString::fromLatin1(f.readAll());
    QVERIFY(registro.contains(u"SELECT id FROM empleados WHERE codigo=****"_qs));
    QVERIFY(!registro.contains(u"1234"_qs));
    QVERIFY(!inexistente.abierta);
    QCOMPARE(inexistente.avisos, 1);
    QCOMPARE(inexistente.aviso, 99);
    QCOMPARE(inexistente.transponder, -1);
}

void tst_frmAviso::escrituraRechazada_data() {
    QTest::addColumn<QString>("motor");
    QTest::newRow("InnoDB") << "InnoDB";
    QTest::newRow("MyISAM") << "MyISAM";
}

// Refused: the notice stays open, the window says so and tells nobody; the same code then marks it.
void tst_frmAviso::escrituraRechazada() {
    QFETCH(QString, motor);
    QVERIFY2(PonMotorTaller(*bd_, motor), qPrintable(bd_->error()));
    // Limits the lock waits of the window's session to one second, so the blocked save fails
    // quickly under either engine.
    cnPrincipal->Ejecutar(QStringLiteral("SET SESSION lock_wait_timeout=1, innodb_lock_wait_timeout=1"));
    const Visto r =
        Atiende(1, u"0042"_qs, [&] { QVERIFY(bd_->ejecutar(u"LOCK TABLES avisos_vehiculos WRITE"_qs)); });
    // Released before the checks: a failed one returns early, and the lock would then block the
    // next row. The retry below needs the table free too.
    QVERIFY(bd_->ejecutar(u"UNLOCK TABLES"_qs));
    QVERIFY(r.abierta);
    QCOMPARE(r.error, u"No se ha podido guardar. Inténtelo de nuevo."_qs);
    QCOMPARE(r.avisos, 0);
    QCOMPARE(Valor(u"SELECT IFNULL(empleado_id, 'abierto') FROM avisos_vehiculos WHERE id=1"_qs),
             u"abierto"_qs);
    // A new window on the same notice, showing that the refused save left nothing that prevents a
    // later one.
    const Visto otra = Atiende(1, u"0042"_qs);
    QCOMPARE(otra.avisos, 1);
    QCOMPARE(Valor(u"SELECT empleado_id FROM avisos_vehiculos WHERE id=1"_qs), u"4"_qs);
}

// Supplies main with an application object, which the widgets need. The moc include has to follow
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(tst_frmAviso)
#include "tst_frmAviso.moc"
