// The kart window's workshop work against a schema of its own: repair marks confirmed with an
// employee code, engine and transponder swaps, sensor flags, and confirmations the database refuses.
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "../common/db/ConexionPrueba.h"
#include "ApoyoTaller.h"
#include "BaseDatosPrueba.h"
#include "common/db/ConexionMySQL.h"
#include "common/db/clsDB.h"
#include "common/ini/clsINI.h"
#include "common/log/clsArchivo.h"
#include "common/ui/TecladoCodigo.h"
#include "common/util/Colores.h"
#include "console/principal/frmPrincipal.h"
#include "console/rejilla/RejillaKarts.h"
#include "workshop/vehiculo/frmVehiculo.h"

namespace {

// Employees: 4821 an administrator, 0042 not, 9753 an inactive administrator. Kart 1 (number 7,
// 270 cc) has engine 1 and transponder 1, and kart 4 shares its number; kart 2 has a model without
// displacement and nothing fitted; kart 3 a 270 cc model without engine; kart 5 a model whose
// displacement no engine has. Free engines: two of 270 cc, one of 390 cc; free transponders with a
// decoder: 2 and 4 (3 has no decoder). The pit-line sensor's letter is stored in lower case.
const char* const kFixture = R"SQL(
DELETE FROM karts; DELETE FROM motores; DELETE FROM transponders; DELETE FROM decoders;
DELETE FROM vehiculos; DELETE FROM empleados; DELETE FROM karts_averias; DELETE FROM motores_averias;
DELETE FROM motores_cambios; DELETE FROM transponders_cambios; DELETE FROM karts_sensores;
DELETE FROM avisos_vehiculos;
UPDATE sensores SET letra='p' WHERE letra IN ('P', 'p');
INSERT INTO empleados (id, codigo, activo, admin, empleado) VALUES
  (1, 4821, 1, 1, 'Javier'), (2, 42, 1, 0, 'Begoña'), (3, 9753, 0, 1, 'Pedro');
INSERT INTO vehiculos (id, vehiculo, nombre_corto, cilindrada, visible) VALUES
  (1, 'Kart 270 cc', '270', 270, 1), (2, 'Kart sin motor fijo', 'X', NULL, 1), (3, 'Kart 999', '999', 999, 1);
INSERT INTO motores (id, referencia, cilindrada) VALUES
  (1, 'GX270-001', 270), (2, 'GX270-002', 270), (3, 'GX390-003', 390), (4, 'GX270-000', 270);
INSERT INTO decoders (id, decoder) VALUES (1, 'Meta');
INSERT INTO transponders (id, transponder, decoder_id) VALUES (1, 4101, 1), (2, 4102, 1), (3, 4103, NULL), (4, 4104, 1);
INSERT INTO karts (id, numero, vehiculo_id, motor_id, transponder_id, estado_id, nota) VALUES
  (1, 7, 1, 1, 1, NULL, 'Frenos'), (2, 8, 2, NULL, NULL, NULL, NULL), (3, 9, 1, NULL, NULL, NULL, NULL),
  (4, 7, NULL, NULL, NULL, NULL, NULL), (5, 11, 3, NULL, NULL, NULL, NULL);
INSERT INTO karts_sensores (kart_id, sensor_id, estado)
  SELECT 1, id, CASE letra WHEN 'p' THEN 1 WHEN 'R' THEN 2 ELSE 0 END FROM sensores;
INSERT INTO karts_sensores (kart_id, sensor_id, estado) SELECT 1, id, 0 FROM sensores WHERE letra='C';
INSERT INTO avisos_vehiculos (id, kart_id, aviso_id, prioridad, empleado_id) VALUES (9, 1, 1, 5, NULL);
)SQL";

// A digit's key: "1" to "9" are keys 0 to 8, "0" is key 9.
void Teclea(frmVehiculo& w, const QString& codigo) {
    // The code must hold digits only, since digitValue gives -1 for anything else. "4821" presses
    // keys 3, 7, 1 and 0, and "0042" presses 9, 9, 3 and 1. The fourth digit completes the code
    // and triggers the confirmation with no further key, so whatever a test wants to see before
    // the save has to be read before this call.
    for (const QChar c : codigo) {
        const int d = c.digitValue();
        QTest::mouseClick(w.fraCodigo->cmdNumero[d == 0 ? 9 : d - 1], Qt::LeftButton);
    }
}

// A frame is touched in its corner, clear of the picture it holds.
void Toca(QWidget* w) {
    // A click without a position lands in the centre, where a frame's picture would take it; (2,
    // 2) reaches the frame itself.
    if (qobject_cast<KMarco*>(w))
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, 2));
    else
        QTest::mouseClick(w, Qt::LeftButton);
}

// Turns the names in the test data into the controls of one window. The data functions run before
// a window exists, so they cannot hold pointers.
QWidget* Control(frmVehiculo& w, const QString& nombre) {
    const QHash<QString, QWidget*> controles = {
        {u"cmdRuedaDINueva"_qs, w.cmdRuedaDINueva},
        {u"cmdRuedaDIUsada"_qs, w.cmdRuedaDIUsada},
        {u"cmdRuedaDDNueva"_qs, w.cmdRuedaDDNueva},
        {u"cmdRuedaDDUsada"_qs, w.cmdRuedaDDUsada},
        {u"cmdRuedaTINueva"_qs, w.cmdRuedaTINueva},
        {u"cmdRuedaTIUsada"_qs, w.cmdRuedaTIUsada},
        {u"cmdRuedaTDNueva"_qs, w.cmdRuedaTDNueva},
        {u"cmdRuedaTDUsada"_qs, w.cmdRuedaTDUsada},
        {u"fraFreno"_qs, w.fraFreno},
        {u"imgFreno"_qs, w.imgFreno},
        {u"imgBomba"_qs, w.imgBomba},
        {u"fraCadena"_qs, w.fraCadena},
        {u"imgCadena"_qs, w.imgCadena},
        {u"fraEmbrague"_qs, w.fraEmbrague},
        {u"imgEmbrague"_qs, w.imgEmbrague},
        {u"fraAceite"_qs, w.fraAceite},
        {u"imgAceite"_qs, w.imgAceite},
        {u"imgAceiteEmbrague"_qs, w.imgAceiteEmbrague},
    };
    // An unknown name gives a null pointer, which the caller checks so that a misspelt name in the
    // data fails with that name in the message.
    return controles.value(nombre);
}

}  // namespace

class tst_frmVehiculoTaller : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void marcasConfirmadas_data();
    void marcasConfirmadas();
    void marcarYDesmarcar();
    void codigoRechazado_data();
    void codigoRechazado();
    void soloAdministrador();
    void montaMotorLibre_data();
    void montaMotorLibre();
    void cambiosDeTransponder();
    void piezaTomadaPorOtraEstacion_data();
    void piezaTomadaPorOtraEstacion();
    void selectorVacioNoGuardaNada();
    void sensoresAlCargar();
    void sensoresConfirmados();
    void escrituraRechazada_data();
    void escrituraRechazada();
    void codigoFueraDelRegistro();
    void carreraPorUnTransponder_data();
    void carreraPorUnTransponder();
    void kartSinFila();
    void celdaRepintada();

private:
    void Abre(frmVehiculo& v, qint32 idKart, std::function<void(frmVehiculo&)> durante);
    // Both helpers read through the test's own connection, so they see what the window has
    // committed and not what it still holds in a transaction.
    QString Valor(const QString& sql) { return bd_->valor(sql); }
    QStringList Filas(const QString& sql) { return bd_->consultar(sql); }

    std::unique_ptr<BaseDatosPrueba> bd_;
    // Stays empty: the schema points to it as the picture folder, so these windows work without
    // any picture files.
    QTemporaryDir imagenes_;
    AvisoSetEstado aviso_;
};

// Loads only the schema and base data; the fixture waits for init. The connection comes last
// because it needs the schema.
void tst_frmVehiculoTaller::initTestCase() {
    QCoreApplication::setApplicationName(QStringLiteral("Vastel"));
    bd_ = std::make_unique<BaseDatosPrueba>(QStringLiteral("taller"));
    QVERIFY2(bd_->crear(), qPrintable(bd_->error()));
    QVERIFY2(bd_->cargar(QStringLiteral("data/track.sql")), qPrintable(bd_->error()));
    QVERIFY(bd_->ejecutar(u"INSERT INTO valores (campo, valor, caja) VALUES ('estados', '"_qs +
                          imagenes_.path() + u"', 0)"_qs));
    QString error;
    // Sets cnPrincipal, the global connection the windows save through, which the next line
    // already uses.
    QVERIFY2(AbreConexionPrueba(*bd_, error), qPrintable(error));
    cnPrincipal->FijarPausaReapertura(std::chrono::milliseconds(0));
    objConfig.INI_CAJA = QStringLiteral("1");
}

void tst_frmVehiculoTaller::cleanupTestCase() {
    // The connection is global and would otherwise outlive the schema object, which goes with the
    // test object.
    cnPrincipal.reset();
}

void tst_frmVehiculoTaller::init() {
    aviso_ = AvisoSetEstado{};
    QVERIFY2(PonMotorTaller(*bd_, u"InnoDB"_qs), qPrintable(bd_->error()));
    QVERIFY2(bd_->ejecutar(QString::fromUtf8(kFixture)), qPrintable(bd_->error()));
}

// What the lambda captures can be compared once this returns. A failed QVERIFY inside the lambda
// ends the lambda and not the test.
void tst_frmVehiculoTaller::Abre(frmVehiculo& v, qint32 idKart, std::function<void(frmVehiculo&)> durante) {
    AbreKartPrueba(v, idKart, aviso_, std::move(durante));
}

void tst_frmVehiculoTaller::marcasConfirmadas_data() {
    QTest::addColumn<int>("kart");
    QTest::addColumn<QStringList>("toques");  // object names of the controls touched, in order
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QStringList>("kartsAverias");    // kart:repair:employee, in the order written
    QTest::addColumn<QStringList>("motoresAverias");  // engine:repair:employee
    // The used wheel is touched first, yet repair 5 (new) is written before 9 (used): the order is
    // fixed and does not follow the touches. Karts 1 and 4 share number 7, so each gets both rows.
    QTest::newRow("nueva y usada en la misma rueda, a los dos karts del número")
        << 1 << QStringList{"cmdRuedaDIUsada", "cmdRuedaDINueva"} << "4821"
        << QStringList{"1:5:1", "1:9:1", "4:5:1", "4:9:1"} << QStringList{};
    // Repairs alone do not need an administrator, and "0042" has to find the employee stored as
    // 42. Parts of the kart go to karts_averias and clutch, oil and clutch oil to motores_averias;
    // kart 4 has no engine, so its engine rows carry NULL, shown as \N.
    QTest::newRow("todas las marcas, por imagen y por marco, sin ser administrador")
        << 1 << QStringList{"cmdRuedaTDUsada",   "cmdRuedaDDNueva", "cmdRuedaTINueva", "imgFreno",
                            "fraCadena",         "imgBomba",        "imgAceite",       "fraEmbrague",
                            "imgAceiteEmbrague", "cmdRuedaDDUsada", "cmdRuedaTIUsada", "cmdRuedaTDNueva"}
        << "0042"
        << QStringList{"1:6:2", "1:10:2", "1:7:2", "1:11:2", "1:8:2", "1:12:2", "1:2:2", "1:14:2", "1:3:2",
                       "4:6:2", "4:10:2", "4:7:2", "4:11:2", "4:8:2", "4:12:2", "4:2:2", "4:14:2", "4:3:2"}
        << QStringList{"1:4:2", "1:1:2", "1:13:2", "\\N:4:2", "\\N:1:2", "\\N:13:2"};
    // A missing engine does not drop the repair: it is written with an empty engine, while the
    // brake goes to the kart as usual.
    QTest::newRow("pieza de motor en un kart sin motor")
        << 2 << QStringList{"imgAceite", "fraFreno"} << "4821" << QStringList{"2:2:1"}
        << QStringList{"\\N:1:1"};
}

// Each mark shows its colour; the code writes one row per mark in the fixed order, for every kart
// of the window's number, tells the owner and closes.
void tst_frmVehiculoTaller::marcasConfirmadas() {
    QFETCH(int, kart);
    QFETCH(QStringList, toques);
    QFETCH(QString, codigo);
    QFETCH(QStringList, kartsAverias);
    QFETCH(QStringList, motoresAverias);
    const QString desde = Valor(u"SELECT NOW()"_qs);  // every mark is written after this
    frmVehiculo v;
    bool teclado = false, oculto = false, coloresBien = true;
    Abre(v, kart, [&](frmVehiculo& w) {
        oculto = w.fraCodigo->isHidden();
        for (const QString& nombre : toques) {
            QWidget* control = Control(w, nombre);
            QVERIFY2(control, qPrintable(nombre));
            Toca(control);
            auto* marca =
                dynamic_cast<KControl*>(nombre.startsWith(u"img") ? control->parentWidget() : control);
            const std::uint32_t esperado = nombre.endsWith(u"Usada") ? 0x0000FF : 0x00FF00;
            coloresBien = coloresBien && marca->BackColor() == esperado;
        }
        teclado = w.fraCodigo->isVisible();
        Teclea(w, codigo);
    });
    QVERIFY(oculto);
    QVERIFY(teclado);
    QVERIFY(coloresBien);
    QVERIFY(!v.isVisible());
    QCOMPARE(
        Filas(u"SELECT CONCAT_WS(':', kart_id, averia_id, empleado_id) FROM karts_averias ORDER BY id"_qs),
        kartsAverias);
    QCOMPARE(Filas(u"SELECT CONCAT(IFNULL(motor_id, '\\\\N'), ':', averia_id, ':', empleado_id) FROM "
                   u"motores_averias ORDER BY id"_qs),
             motoresAverias);
    QCOMPARE(
        Valor(u"SELECT COUNT(*) FROM (SELECT fechahora FROM karts_averias UNION ALL SELECT fechahora FROM "
              u"motores_averias) AS f WHERE NOT fechahora BETWEEN '%1' AND NOW()"_qs.arg(desde)),
        u"0"_qs);
    QCOMPARE(aviso_.veces, 1);
    QCOMPARE(aviso_.kart, kart);
    QCOMPARE(aviso_.estado, -1);
    QCOMPARE(aviso_.nota, kart == 1 ? u"Frenos"_qs : QString());
    QCOMPARE(aviso_.aviso, kart == 1 ? 9 : -1);
}

// A second touch takes a mark back; with nothing pending the keypad hides but keeps what was typed.
void tst_frmVehiculoTaller::marcarYDesmarcar() {
    frmVehiculo v;
    QStringList pasos;
    Abre(v, 1, [&](frmVehiculo& w) {
        // One step is the wheel's colour in hexadecimal, "con" or "sin" for the keypad, and the
        // masked entry, so "0 sin **" means unmarked, keypad hidden and two digits kept.
        auto estado = [&] {
            pasos << QString::number(w.cmdRuedaTDNueva->BackColor(), 16) +
                         (w.fraCodigo->isVisible() ? u" con"_qs : u" sin"_qs) + u' ' +
                         w.fraCodigo->Text1->text();
        };
        Toca(w.cmdRuedaTDNueva);
        estado();
        // Two digits do not complete a code, so nothing is checked or cleared yet.
        Teclea(w, u"48"_qs);
        Toca(w.cmdRuedaTDNueva);
        estado();
        Toca(w.imgBomba);
        Toca(w.fraBomba);  // the pump's frame takes no touch of its own
        estado();
    });
    // The wheel turns ff00 and the keypad appears; the second touch brings 0 and hides it with
    // "**" still inside; the pump's mark shows it again with the same two digits. If the pump's
    // frame took the touch, it would undo the mark and the last step would read "sin".
    QCOMPARE(pasos, (QStringList{u"ff00 con "_qs, u"0 sin **"_qs, u"0 con **"_qs}));
    QCOMPARE(v.fraBomba->BackColor(), 0x00FF00u);
    // The window was closed with a mark pending and no complete code, and that must not write
    // anything.
    QCOMPARE(Valor(u"SELECT COUNT(*) FROM karts_averias"_qs), u"0"_qs);
}

// 9753 belongs to an administrator, so the second row shows that being inactive outweighs the
// rank.
void tst_frmVehiculoTaller::codigoRechazado_data() {
    QTest::addColumn<QString>("codigo");
    QTest::newRow("nadie tiene el código") << "1111";
    QTest::newRow("empleado inactivo") << "9753";
}

// Nothing written, nobody told, the marks kept; the next digit hides the error.
void tst_frmVehiculoTaller::codigoRechazado() {
    QFETCH(QString, codigo);
    frmVehiculo v;
    QString error, entrada;
    bool abierta = false, errorVisible = false, marcada = false, errorTrasDigito = true;
    Abre(v, 1, [&](frmVehiculo& w) {
        Toca(w.cmdRuedaDINueva);
        Teclea(w, codigo);
        abierta = w.isVisible();
        errorVisible = w.lblError->isVisible();
        error = w.lblError->text();
        // The entry is emptied after a refusal, so the next digit starts a new code instead of
        // being added to the wrong one.
        entrada = w.fraCodigo->Text1->text();
        marcada = w.cmdRuedaDINueva->BackColor() == 0x00FF00 && w.fraCodigo->isVisible();
        // A single digit is enough to hide the error, long before there is a code to check.
        Teclea(w, u"1"_qs);
        errorTrasDigito = w.lblError->isVisible();
    });
    QVERIFY(abierta);
    QVERIFY(errorVisible);
    QCOMPARE(error, u"¡Código incorrecto!"_qs);
    QCOMPARE(entrada, QString());
    QVERIFY(marcada);
    QVERIFY(!errorTrasDigito);
    QCOMPARE(aviso_.veces, 0);
    QCOMPARE(Valor(u"SELECT COUNT(*) FROM karts_averias"_qs), u"0"_qs);
}

// A swap needs an administrator: a mechanic's code writes nothing (the owner still repaints), the
// administrator's code then writes the repairs once and the swap; the engine-part repair is booked
// to the engine that was fitted before.
void tst_frmVehiculoTaller::soloAdministrador() {
    frmVehiculo v;
    QString error;
    bool abierta = false, tachado = false;
    int avisosTrasMecanico = -1;
    QString filasTrasMecanico;
    Abre(v, 1, [&](frmVehiculo& w) {
        Toca(w.cmdRuedaTINueva);
        Toca(w.imgAceite);
        // Touching the fitted engine's picture marks it for removal. The reference is struck
        // through, the no-engine picture appears, and no picker is offered, since nothing is to be
        // mounted.
        Toca(w.imgMotor);
        tachado = w.lblRefMotor->font().strikeOut() && w.imgSinMotor->isVisible() && w.cmbMotores->isHidden();
        // The code is valid, but a swap is pending. The two repairs, which this employee could
        // confirm on their own, are held back with it.
        Teclea(w, u"0042"_qs);
        abierta = w.isVisible();
        error = w.lblError->isVisible() ? w.lblError->text() : QString();
        avisosTrasMecanico = aviso_.veces;
        // The three counts are added up, so a single row in any of the tables makes the sum differ
        // from 0.
        filasTrasMecanico = Valor(
            u"SELECT (SELECT COUNT(*) FROM karts_averias) + (SELECT COUNT(*) FROM "
            u"motores_averias) + (SELECT COUNT(*) FROM motores_cambios)"_qs);
        // Typed into the same window: the repairs and the swap are still pending after the first
        // refusal and are saved together now.
        Teclea(w, u"4821"_qs);
    });
    QVERIFY(tachado);
    QVERIFY(abierta);
    QCOMPARE(error, u"Solo Administrador"_qs);
    QCOMPARE(avisosTrasMecanico, 1);
    QCOMPARE(filasTrasMecanico, u"0"_qs);
    QVERIFY(!v.isVisible());
    // One call came after the mechanic's code, although nothing was written, and one after the
    // save. Code that listens to SetEstado must not take a call as proof of a change.
    QCOMPARE(aviso_.veces, 2);
    QCOMPARE(
        Filas(u"SELECT CONCAT_WS(':', kart_id, averia_id, empleado_id) FROM karts_averias ORDER BY id"_qs),
        (QStringList{u"1:7:1"_qs, u"4:7:1"_qs}));
    // The oil repair names engine 1 although the same confirmation takes that engine out, so the
    // engine has to be known before the swap empties the kart. The row for kart 4, which has no
    // engine, falls outside this filter.
    QCOMPARE(Filas(u"SELECT CONCAT_WS(':', motor_id, averia_id) FROM motores_averias WHERE motor_id=1"_qs),
             (QStringList{u"1:1"_qs}));
    QCOMPARE(Valor(u"SELECT IFNULL(motor_id, 'vacío') FROM karts WHERE id=1"_qs), u"vacío"_qs);
    // A removal is logged as the engine with an empty kart.
    QCOMPARE(Filas(u"SELECT CONCAT(motor_id, ':', IFNULL(kart_id, 'vacío')) FROM motores_cambios"_qs),
             (QStringList{u"1:vacío"_qs}));
}

// Engine 1 is fitted to kart 1 and so never listed. Kart 3's model asks for 270 cc, which leaves
// two engines; kart 2's model has no displacement, so the filter falls away and the 390 cc engine
// is offered too. Order is by reference: GX270-000 has id 4 but comes before GX270-002, id 2.
void tst_frmVehiculoTaller::montaMotorLibre_data() {
    QTest::addColumn<int>("kart");
    QTest::addColumn<QStringList>("lista");
    QTest::newRow("modelo con cilindrada") << 3 << QStringList{"GX270-000", "GX270-002"};
    QTest::newRow("modelo sin cilindrada") << 2 << QStringList{"GX270-000", "GX270-002", "GX390-003"};
}

// The picker lists the free engines of the model's displacement by reference; the one picked is
// mounted and logged with the kart; going back and forth leaves nothing pending.
void tst_frmVehiculoTaller::montaMotorLibre() {
    QFETCH(int, kart);
    QFETCH(QStringList, lista);
    frmVehiculo v;
    QStringList vistos;
    bool idaYVuelta = false;
    Abre(v, kart, [&](frmVehiculo& w) {
        // The first touch asks for a mounting and the second takes it back. With the frame's
        // colour at 0, the picker hidden and the keypad hidden, nothing is left to confirm.
        Toca(w.imgSinMotor);
        Toca(w.imgMotor);
        idaYVuelta = w.fraMotor->BackColor() == 0 && w.imgSinMotor->isVisible() && w.cmbMotores->isHidden() &&
                     w.fraCodigo->isHidden();
        Toca(w.imgSinMotor);
        for (int i = 0; i < w.cmbMotores->count(); ++i) vistos << w.cmbMotores->itemText(i);
        // Position 1 is GX270-002 in both lists, whose id is 2. The first entry has id 4, so
        // saving a position or the first item would not give the expected result.
        w.cmbMotores->setCurrentIndex(1);
        Teclea(w, u"4821"_qs);
    });
    QVERIFY(idaYVuelta);
    QCOMPARE(vistos, lista);
    QCOMPARE(Valor(u"SELECT motor_id FROM karts WHERE id="_qs + QString::number(kart)), u"2"_qs);
    QCOMPARE(Filas(u"SELECT CONCAT(motor_id, ':', kart_id) FROM motores_cambios"_qs),
             (QStringList{u"2:"_qs + QString::number(kart)}));
    // The window's own field follows the save as well, and not just the table.
    QCOMPARE(v.IdMotor, 2);
}

// Taking the transponder out of one kart and mounting a free one on another: the picker offers
// only transponders with a decoder.
void tst_frmVehiculoTaller::cambiosDeTransponder() {
    frmVehiculo quita;
    Abre(quita, 1, [&](frmVehiculo& w) {
        Toca(w.lblTransponder);  // the number counts as the picture
        QVERIFY(w.imgSinTransponder->isVisible());
        Teclea(w, u"4821"_qs);
    });
    QCOMPARE(Valor(u"SELECT IFNULL(transponder_id, 'vacío') FROM karts WHERE id=1"_qs), u"vacío"_qs);

    // Runs on what the first window saved: transponder 1 is free now, which is why 4101 heads this
    // list. 4103 is free too but has no decoder.
    frmVehiculo pone;
    QStringList vistos;
    Abre(pone, 2, [&](frmVehiculo& w) {
        Toca(w.imgSinTransponder);
        for (int i = 0; i < w.cmbTransponders->count(); ++i) vistos << w.cmbTransponders->itemText(i);
        // Position 2 is "4104 (Meta)", id 4; position, number and id all differ, so a mix-up
        // between them shows.
        w.cmbTransponders->setCurrentIndex(2);
        Teclea(w, u"4821"_qs);
    });
    QCOMPARE(vistos, (QStringList{u"4101 (Meta)"_qs, u"4102 (Meta)"_qs, u"4104 (Meta)"_qs}));
    QCOMPARE(Valor(u"SELECT transponder_id FROM karts WHERE id=2"_qs), u"4"_qs);
    // Taking out logs the transponder with an empty kart, and mounting logs it with the kart that
    // received it.
    QCOMPARE(Filas(u"SELECT CONCAT(transponder_id, ':', IFNULL(kart_id, 'vacío')) FROM transponders_cambios "
                   u"ORDER BY id"_qs),
             (QStringList{u"1:vacío"_qs, u"4:2"_qs}));
}

void tst_frmVehiculoTaller::piezaTomadaPorOtraEstacion_data() {
    QTest::addColumn<QString>("motor");
    QTest::addColumn<QString>("pieza");
    QTest::addColumn<QString>("otraEstacion");
    QTest::addColumn<QString>("error");  // "" when the mounting goes through
    for (const char* motor : {"InnoDB", "MyISAM"}) {
        QTest::addRow("%s: el transponder elegido", motor)
            << motor << "transponder" << "UPDATE karts SET transponder_id=4 WHERE id=3"
            << "El transponder 4104 (Meta) ya no está libre";
        QTest::addRow("%s: otro transponder: el elegido sigue por su id", motor)
            << motor << "transponder" << "UPDATE karts SET transponder_id=2 WHERE id=3" << "";
        QTest::addRow("%s: el motor elegido", motor)
            << motor << "motor" << "UPDATE karts SET motor_id=2 WHERE id=3" << "El motor GX270-002 ya no está libre";
    }
}

// Between showing the picker and saving, another station mounts a part: the picked one, if taken,
// is refused with nothing written and the marks kept; otherwise it is the one mounted.
void tst_frmVehiculoTaller::piezaTomadaPorOtraEstacion() {
    QFETCH(QString, motor);
    QVERIFY2(PonMotorTaller(*bd_, motor), qPrintable(bd_->error()));
    QFETCH(QString, pieza);
    QFETCH(QString, otraEstacion);
    QFETCH(QString, error);
    const bool transponder = pieza == u"transponder";
    frmVehiculo v;
    QString mostrado;
    bool sigueMarcada = false;
    Abre(v, 2, [&](frmVehiculo& w) {
        Toca(w.cmdRuedaDINueva);
        if (transponder) {
            Toca(w.imgSinTransponder);
            w.cmbTransponders->setCurrentIndex(w.cmbTransponders->findText(u"4104 (Meta)"_qs));
        } else {
            Toca(w.imgSinMotor);
            w.cmbMotores->setCurrentIndex(w.cmbMotores->findText(u"GX270-002"_qs));
        }
        QVERIFY(bd_->ejecutar(otraEstacion));
        Teclea(w, u"4821"_qs);
        if (!w.isVisible()) return;
        mostrado = w.lblError->isVisible() ? w.lblError->text() : QString();
        sigueMarcada = w.cmdRuedaDINueva->BackColor() == 0x00FF00 &&
                       (transponder ? w.fraTransponder : w.fraMotor)->BackColor() == 0x00FF00;
    });
    QCOMPARE(mostrado, error);
    const QString columna = transponder ? u"transponder_id"_qs : u"motor_id"_qs;
    const QString log = transponder ? u"transponders_cambios"_qs : u"motores_cambios"_qs;
    if (error.isEmpty()) {
        QCOMPARE(Valor(u"SELECT transponder_id FROM karts WHERE id=2"_qs), u"4"_qs);
        QCOMPARE(Valor(u"SELECT COUNT(*) FROM karts_averias"_qs), u"1"_qs);
        QCOMPARE(aviso_.veces, 1);
        return;
    }
    QVERIFY(sigueMarcada);
    QCOMPARE(Valor(u"SELECT IFNULL("_qs + columna + u", 'vacío') FROM karts WHERE id=2"_qs), u"vacío"_qs);
    QCOMPARE(Valor(u"SELECT COUNT(*) FROM "_qs + log), u"0"_qs);
    QCOMPARE(Valor(u"SELECT COUNT(*) FROM karts_averias"_qs), u"0"_qs);
    QCOMPARE(aviso_.veces, 0);
}

// No engine of the model's displacement is free: the mounting cannot be done, so the whole
// confirmation is refused and said; with the mounting unmarked the repairs are saved.
void tst_frmVehiculoTaller::selectorVacioNoGuardaNada() {
    frmVehiculo v;
    int elementos = -1;
    QString error;
    QString antesDeDesmarcar;
    Abre(v, 5, [&](frmVehiculo& w) {
        Toca(w.imgSinMotor);
        elementos = w.cmbMotores->count();
        Toca(w.cmdRuedaDDUsada);
        Teclea(w, u"4821"_qs);
        if (!w.isVisible()) return;
        error = w.lblError->isVisible() ? w.lblError->text() : QString();
        antesDeDesmarcar = Valor(u"SELECT COUNT(*) FROM karts_averias"_qs);
        Toca(w.imgSinMotor);
        Teclea(w, u"4821"_qs);
    });
    QCOMPARE(elementos, 0);
    QCOMPARE(error, u"Elija el motor que se monta"_qs);
    QCOMPARE(antesDeDesmarcar, u"0"_qs);
    QVERIFY(!v.isVisible());
    QCOMPARE(Valor(u"SELECT IFNULL(motor_id, 'vacío') FROM karts WHERE id=5"_qs), u"vacío"_qs);
    QCOMPARE(Valor(u"SELECT COUNT(*) FROM motores_cambios"_qs), u"0"_qs);
    QCOMPARE(Filas(u"SELECT CONCAT_WS(':', kart_id, averia_id) FROM karts_averias"_qs),
             (QStringList{u"5:10"_qs}));
}

// Colours from the sensors (the lower-case letter included), on only for state 1; a touch switches
// the flag and stars the caption, a second touch undoes both.
void tst_frmVehiculoTaller::sensoresAlCargar() {
    frmVehiculo v;
    QStringList vistos;
    Abre(v, 1, [&](frmVehiculo& w) {
        // For each label: caption, background and text colour in hexadecimal, and its Tag. The
        // last word says whether the keypad shows, so a snapshot also tells if a change is
        // pending.
        auto foto = [&] {
            QString s;
            for (const KLabel* l : {w.lblPitLine, w.lblVastel, w.lblPalvor})
                s += l->text() + u'/' + QString::number(l->BackColor(), 16) + u'/' +
                     QString::number(l->ForeColor(), 16) + u'/' + l->Tag + u' ';
            vistos << s + (w.fraCodigo->isVisible() ? u"con"_qs : u"sin"_qs);
        };
        foto();
        Toca(w.lblVastel);
        foto();
        Toca(w.lblVastel);
        foto();
    });
    // PitLine has state 1 and is lit, though its letter is stored as "p". Vastel has state 2 and
    // Palvor 0, and both are grey. The touch lights Vastel, stars it and brings up the keypad; the
    // third snapshot equals the first.
    QCOMPARE(vistos, (QStringList{
                         u"PitLine/ff/ffffff/12 Vastel/80000011/0/14 Palvor/80000011/0/10 sin"_qs,
                         u"PitLine/ff/ffffff/12 *Vastel/ffff/0/14 Palvor/80000011/0/10 con"_qs,
                         u"PitLine/ff/ffffff/12 Vastel/80000011/0/14 Palvor/80000011/0/10 sin"_qs,
                     }));

    // A kart without any sensor rows reads as all off.
    frmVehiculo sinFilas;
    QString grises;
    Abre(sinFilas, 2, [&](frmVehiculo& w) {
        for (const KLabel* l : {w.lblPitLine, w.lblVastel, w.lblPalvor})
            grises += QString::number(l->BackColor(), 16) + u' ';
    });
    QCOMPARE(grises, u"80000011 80000011 80000011 "_qs);
}

// An administrator saves the changed flags: a kart's row is updated (the first of two), a missing
// one added, an untouched or twice-touched flag not written.
void tst_frmVehiculoTaller::sensoresConfirmados() {
    // Kart 1 already has a row for each touched sensor, so its save must leave the total
    // unchanged.
    const QString antes = Valor(u"SELECT COUNT(*) FROM karts_sensores"_qs);
    frmVehiculo uno;
    Abre(uno, 1, [&](frmVehiculo& w) {
        Toca(w.lblPitLine);  // on -> off
        Toca(w.lblPalvor);   // off -> on
        Toca(w.lblVastel);
        Toca(w.lblVastel);
        Teclea(w, u"4821"_qs);
    });
    QCOMPARE(Valor(u"SELECT COUNT(*) FROM karts_sensores"_qs), antes);
    // Vastel keeps its 2: had the twice-touched flag been written back as on or off, the 2 would
    // be lost. Of the two rows for letter C, the one with the lower id changes and the other stays
    // 0.
    QCOMPARE(Filas(u"SELECT CONCAT(s.letra, ':', k.estado) FROM karts_sensores k JOIN sensores s ON "
                   u"s.id=k.sensor_id WHERE k.kart_id=1 ORDER BY k.id"_qs),
             (QStringList{u"p:0"_qs, u"R:2"_qs, u"C:1"_qs, u"C:0"_qs}));

    // The first pass finds no row and adds one with 1. The second window loads that row as on, and
    // its touch turns it off. The list has one entry both times, so the second save updated the
    // row and did not add another.
    for (const int estado : {1, 0}) {
        frmVehiculo otro;
        Abre(otro, 2, [&](frmVehiculo& w) {
            Toca(w.lblPitLine);
            Teclea(w, u"4821"_qs);
        });
        QCOMPARE(Filas(u"SELECT CONCAT(s.letra, ':', k.estado) FROM karts_sensores k JOIN sensores s ON "
                       u"s.id=k.sensor_id WHERE k.kart_id=2"_qs),
                 (QStringList{u"p:"_qs + QString::number(estado)}));
    }
}

void tst_frmVehiculoTaller::escrituraRechazada_data() {
    QTest::addColumn<QString>("motor");
    QTest::addColumn<QString>("toma");
    QTest::addColumn<QString>("suelta");
    for (const char* motor : {"InnoDB", "MyISAM"}) {
        QTest::addRow("%s: registro de motores bloqueado por otra conexión", motor)
            << motor << "LOCK TABLES motores_cambios WRITE" << "UNLOCK TABLES";
        QTest::addRow("%s: conexión cortada tras la primera reparación", motor) << motor << "" << "";
    }
    // The refused update must not fall through to adding a second row for the sensor. MyISAM
    // holds no row, only the whole table.
    QTest::newRow("InnoDB: fila del sensor retenida por otra conexión")
        << "InnoDB"
        << "START TRANSACTION; SELECT * FROM karts_sensores WHERE kart_id=1 AND sensor_id=(SELECT id FROM "
           "sensores WHERE letra='C') ORDER BY id LIMIT 1 FOR UPDATE"
        << "ROLLBACK";
    QTest::newRow("MyISAM: sensores retenidos por otra conexión")
        << "MyISAM" << "LOCK TABLES karts_sensores READ" << "UNLOCK TABLES";
}

// Refused halfway: no row of the confirmation stays, the window stays open with every mark and
// says so, the owner hears nothing; once the database takes it again, the same code saves it all.
void tst_frmVehiculoTaller::escrituraRechazada() {
    QFETCH(QString, motor);
    QVERIFY2(PonMotorTaller(*bd_, motor), qPrintable(bd_->error()));
    QFETCH(QString, toma);
    QFETCH(QString, suelta);
    cnPrincipal->Ejecutar(QStringLiteral("SET SESSION lock_wait_timeout=1, innodb_lock_wait_timeout=1"));
    frmVehiculo v;
    bool abierta = false, intacto = false, marcas = false;
    QString error;
    int avisosAntes = -1;
    Abre(v, 1, [&](frmVehiculo& w) {
        Toca(w.cmdRuedaDINueva);
        Toca(w.imgFreno);
        Toca(w.imgAceite);
        Toca(w.lblPalvor);
        Toca(w.imgMotor);
        bool cortada = false;
        if (!toma.isEmpty()) {
            QVERIFY2(bd_->ejecutar(toma), qPrintable(bd_->error()));
        } else {
            w.objDB->TiempoSQL = [&](const QString& nombre, qint32, qint32, const QString&, const QString&) {
                if (nombre != u"Reparacion" || cortada) return;
                cortada = true;
                const QString fallo = MatarSesion(*bd_, *w.objDB->Conexion());
                QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
            };
        }
        Teclea(w, u"4821"_qs);
        if (!suelta.isEmpty()) QVERIFY(bd_->ejecutar(suelta));
        if (!w.isVisible()) QFAIL("the confirmation went through");
        w.objDB->TiempoSQL = nullptr;
        const auto propia = cnPrincipal->Ejecutar(QStringLiteral("SELECT @@in_transaction AS abierta"));
        intacto =
            Valor(u"SELECT COUNT(*) FROM karts_sensores"_qs) == u"4"_qs &&
            Valor(
                u"SELECT (SELECT COUNT(*) FROM karts_averias) + (SELECT COUNT(*) FROM motores_averias) + "
                u"(SELECT COUNT(*) FROM motores_cambios) + (SELECT SUM(estado) FROM karts_sensores WHERE "
                u"kart_id=1) + (SELECT motor_id FROM karts WHERE id=1)"_qs) == u"4"_qs &&
            propia && propia->Campo(u"abierta"_qs).toInt() == 0;
        abierta = w.isVisible();
        error = w.lblError->isVisible() ? w.lblError->text() : QString();
        marcas = w.cmdRuedaDINueva->BackColor() == 0x00FF00 && w.fraFreno->BackColor() == 0x00FF00 &&
                 w.fraAceite->BackColor() == 0x00FF00 && w.fraMotor->BackColor() == 0x00FF00 &&
                 w.lblPalvor->text() == u"*Palvor" && w.fraCodigo->isVisible() && w.fraCodigo->Digitos() == 0;
        avisosAntes = aviso_.veces;
        Teclea(w, u"4821"_qs);
    });
    QVERIFY(intacto);
    QVERIFY(abierta);
    QCOMPARE(error, u"No se ha podido guardar. Inténtelo de nuevo."_qs);
    QVERIFY(marcas);
    QCOMPARE(avisosAntes, 0);
    QVERIFY(!v.isVisible());
    QCOMPARE(aviso_.veces, 1);
    QCOMPARE(Filas(u"SELECT CONCAT_WS(':', kart_id, averia_id) FROM karts_averias ORDER BY id"_qs),
             (QStringList{u"1:5"_qs, u"1:2"_qs, u"4:5"_qs, u"4:2"_qs}));
    QCOMPARE(
        Filas(u"SELECT CONCAT(IFNULL(motor_id, '-'), ':', averia_id) FROM motores_averias ORDER BY id"_qs),
        (QStringList{u"1:1"_qs, u"-:1"_qs}));
    QCOMPARE(Valor(u"SELECT COUNT(*) FROM motores_cambios WHERE motor_id=1 AND kart_id IS NULL"_qs), u"1"_qs);
    QCOMPARE(Valor(u"SELECT IFNULL(motor_id, 'vacío') FROM karts WHERE id=1"_qs), u"vacío"_qs);
    QCOMPARE(
        Valor(u"SELECT estado FROM karts_sensores k JOIN sensores s ON s.id=k.sensor_id WHERE kart_id=1 AND "
              u"letra='C' ORDER BY k.id LIMIT 1"_qs),
        u"1"_qs);
}

// The run log has the employee look-up, but never the code typed.
void tst_frmVehiculoTaller::codigoFueraDelRegistro() {
    QTemporaryDir carpeta;
    objArchivo = std::make_unique<clsArchivo>();
    objArchivo->Abrir(carpeta.path() + u'/', u"PRUEBA"_qs);
    frmVehiculo v;
    Abre(v, 1, [&](frmVehiculo& w) {
        Toca(w.cmdRuedaDINueva);
        Teclea(w, u"4822"_qs);
        Teclea(w, u"4821"_qs);
    });
    QFile f(objArchivo->NombreArchivo());
    objArchivo.reset();
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString registro = QString::fromLatin1(f.readAll());
    QVERIFY(registro.contains(u"FROM empleados WHERE activo=1 AND codigo=****"_qs));
    QVERIFY(!registro.contains(u"4821"_qs));
    QVERIFY(!registro.contains(u"4822"_qs));
    // The confirmation's own statements and its rows' actions are logged like any other.
    for (const QString& linea :
         {u"[EjecutarSQL] : LOCK TABLES `karts_averias` WRITE, `motores_averias` WRITE, `karts` READ"_qs,
          u"[RepararKart] (BUSCAR en karts) : SELECT * FROM karts WHERE numero=7"_qs,
          u"[Reparacion] (NUEVO en karts_averias) : SELECT * FROM karts_averias WHERE 1=0"_qs,
          u"[EjecutarSQL] : COMMIT"_qs, u"[EjecutarSQL] : UNLOCK TABLES"_qs})
        QVERIFY2(registro.contains(linea), qPrintable(linea));
    QCOMPARE(Valor(u"SELECT COUNT(*) FROM karts_averias"_qs), u"2"_qs);
}

// Through the main window's handler of SetEstado, a confirmed change repaints that kart's cell.
void tst_frmVehiculoTaller::celdaRepintada() {
    // Declared before the kart window, whose SetEstado refers to it, so it is destroyed after that
    // window.
    frmPrincipal principal;
    // The objects come first, as objDB is used on the next line; then the connection, the grid's
    // cells and their first colouring, which supplies the colour to compare with.
    principal.CreaObjetos();
    principal.objDB->SetCon(cnPrincipal, QString());
    principal.CreaBotones();
    principal.ColoreaTransponders(1);
    // Cells count from 0, so number 7 is cell 6. It is a reference, so it shows the repainted
    // colour after the save, while `antes` is a copy of the old one.
    const CeldaRejilla& celda = principal.Rejilla().Celda(6);  // kart 1 has the number 7
    const std::uint32_t antes = celda.lblSensorVastel.BackColor;
    frmVehiculo v;
    // Passes the window's call on to the main window. This test runs the window itself instead of
    // using Abre, which would send the call to aviso_.
    v.SetEstado = [&principal](qint32& k, qint32& e, QString& n, qint32& a) {
        principal.objVehiculo_SetEstado(k, e, n, a);
    };
    // Set before Ejecutar, which shows the window and comes back when it has closed; this runs in
    // between and plays the user.
    frmVehiculo::ProximaRespuesta = [](frmVehiculo& w) {
        Toca(w.lblVastel);
        Teclea(w, u"4821"_qs);
    };
    v.Ejecutar(1);
    // Vastel has state 2 in the fixture, which does not count as on, so the cell starts grey.
    QCOMPARE(antes, kColorTextoGris);
    // 14 is the number the window keeps in the Vastel label's Tag, looked up here in the palette.
    QCOMPARE(celda.lblSensorVastel.BackColor, *ColorPaleta(14));
}

void tst_frmVehiculoTaller::carreraPorUnTransponder_data() {
    QTest::addColumn<QString>("motor");
    QTest::newRow("InnoDB") << "InnoDB";
    QTest::newRow("MyISAM") << "MyISAM";
}

// Two stations, two processes, one free transponder: the other station confirms its mounting
// while this one is between its "still free" check and its write. It waits for this one to end,
// then finds the transponder taken: one winner, one clear message, one mount row.
void tst_frmVehiculoTaller::carreraPorUnTransponder() {
    QFETCH(QString, motor);
    QVERIFY2(PonMotorTaller(*bd_, motor), qPrintable(bd_->error()));
    QProcess otra;
    otra.setProgram(qEnvironmentVariable("VASTEL_BINARY_DIR") + u"/tests/bin/estacion_taller"_qs);
    otra.setArguments({bd_->nombre(), u"3"_qs, u"4104 (Meta)"_qs, u"4821"_qs});
    otra.start();
    QVERIFY2(otra.waitForStarted(30000), qPrintable(otra.errorString()));
    QString lista;
    for (int i = 0; i < 300 && !otra.canReadLine() && otra.state() == QProcess::Running; ++i)
        otra.waitForReadyRead(100);
    lista = QString::fromUtf8(otra.readLine()).trimmed();
    QCOMPARE(lista, u"listo"_qs);

    const QString esperando =
        u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB='"_qs + bd_->nombre() +
        u"' AND STATE LIKE 'Waiting for table%'"_qs;
    bool otraEspera = false;
    QString mostrado;
    frmVehiculo v;
    Abre(v, 2, [&](frmVehiculo& w) {
        Toca(w.imgSinTransponder);
        w.cmbTransponders->setCurrentIndex(w.cmbTransponders->findText(u"4104 (Meta)"_qs));
        bool hecho = false;
        w.objDB->TiempoSQL = [&](const QString& nombre, qint32, qint32, const QString&, const QString&) {
            if (nombre != u"GetPosCampo" || hecho) return;
            hecho = true;
            otra.write("sigue\n");
            otra.waitForBytesWritten(5000);
            // Until the other station waits for this one, or (were the check and the write apart)
            // has saved already.
            for (int i = 0; i < 3000 && !otraEspera && otra.state() == QProcess::Running; ++i) {
                otraEspera = bd_->valor(esperando) != u"0";
                if (!otraEspera) otra.waitForFinished(10);
            }
        };
        Teclea(w, u"4821"_qs);
        mostrado = !w.isVisible() ? u"guardado"_qs : w.lblError->text();
    });
    if (otra.state() != QProcess::NotRunning) QVERIFY(otra.waitForFinished(60000));
    const QString dijoLaOtra = QString::fromUtf8(otra.readAllStandardOutput()).trimmed();
    QVERIFY(otraEspera);
    QCOMPARE(mostrado, u"guardado"_qs);
    QCOMPARE(dijoLaOtra, u"El transponder 4104 (Meta) ya no está libre"_qs);
    QCOMPARE(Filas(u"SELECT id FROM karts WHERE transponder_id=4"_qs), QStringList{u"2"_qs});
    QCOMPARE(Filas(u"SELECT CONCAT(transponder_id, ':', kart_id) FROM transponders_cambios"_qs),
             QStringList{u"4:2"_qs});
}

// The kart's row went (by its number) while its window was open: the confirmation says so and
// keeps the marks; nothing is written.
void tst_frmVehiculoTaller::kartSinFila() {
    frmVehiculo v;
    QString error;
    bool marcada = false;
    Abre(v, 2, [&](frmVehiculo& w) {
        Toca(w.cmdRuedaDINueva);
        QVERIFY(bd_->ejecutar(u"DELETE FROM karts WHERE numero=8"_qs));
        Teclea(w, u"0042"_qs);
        if (!w.isVisible()) return;
        error = w.lblError->isVisible() ? w.lblError->text() : QString();
        marcada = w.cmdRuedaDINueva->BackColor() == 0x00FF00 && w.fraCodigo->isVisible();
    });
    QCOMPARE(error, u"El kart nº 8 ya no existe"_qs);
    QVERIFY(marcada);
    QCOMPARE(Valor(u"SELECT COUNT(*) FROM karts_averias"_qs), u"0"_qs);
    QCOMPARE(aviso_.veces, 0);
}

QTEST_MAIN(tst_frmVehiculoTaller)
#include "tst_frmVehiculoTaller.moc"
