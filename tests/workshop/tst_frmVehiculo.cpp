// The kart window against a schema of its own: what it shows for karts with and without each kind
// of data, its histories, the state and the note it saves, and a save the database refuses.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "../common/db/ConexionPrueba.h"
#include "ApoyoTaller.h"
#include "BaseDatosPrueba.h"
#include "common/db/ConexionMySQL.h"
#include "common/db/clsDB.h"
#include "common/ini/clsINI.h"
#include "common/log/clsArchivo.h"
#include "common/ui/Avisos.h"
#include "common/ui/frmTexto.h"
#include "common/util/Regional.h"
#include "workshop/vehiculo/frmVehiculo.h"

namespace {

// Five karts: 1 has everything (model, engine, transponder with decoder and a member driver with a
// box, a state, a quoted note, an open notice, sessions, repairs, twelve state changes); 2 has
// nothing; 3 has a transponder without decoder, a driver without member number and a state that
// is not offered; 4 a transponder whose decoder is set and whose driver is not; 5 a member
// without a box.
const char* const kFixture = R"SQL(
INSERT INTO estados (id, estado, imagen, visible) VALUES
  (1, 'Averiado', 'averiado.gif', 1), (2, 'En taller', 'taller.gif', 1),
  (3, 'Baja', 'baja.gif', 0), (4, 'Limpieza', NULL, 1);
INSERT INTO decoders (id, decoder) VALUES (1, 'Meta');
INSERT INTO pilotos (id, nombre, socio_id) VALUES (1, 'Carlos', 1001), (2, 'Pablo', NULL), (3, 'Marta', 1004);
INSERT INTO boxes (socio_id, box) VALUES (1001, 3);
INSERT INTO transponders (id, transponder, decoder_id, piloto_id) VALUES
  (1, 4101, 1, 1), (2, 4102, NULL, 2), (3, 4103, 1, NULL), (4, 4104, NULL, 3);
INSERT INTO vehiculos (id, vehiculo, nombre_corto, color, visible) VALUES (1, 'Kart 270 cc', '270', 9, 1);
INSERT INTO motores (id, referencia, cilindrada) VALUES (1, 'GX270-001', 270);
INSERT INTO empleados (id, codigo, activo, admin, empleado) VALUES (1, 4821, 1, 1, 'Javier');
INSERT INTO karts (id, numero, vehiculo_id, motor_id, transponder_id, estado_id, nota) VALUES
  (1, 7, 1, 1, 1, 1, 'Revisar la ''cadena'''), (2, 8, NULL, NULL, NULL, NULL, NULL),
  (3, 9, 1, NULL, 2, 3, NULL), (4, 10, NULL, NULL, 3, NULL, NULL), (5, 11, NULL, NULL, 4, NULL, NULL);
INSERT INTO avisos_vehiculos (id, kart_id, aviso_id, prioridad, empleado_id) VALUES (4, 1, 1, 5, 1), (5, 1, 1, 5, NULL);
INSERT INTO tandas (id, `start`) VALUES (1, '2026-01-10 18:00:00'), (2, '2026-02-10 18:00:00');
INSERT INTO tandas_pilotos (tanda_id, numero, posicion, vueltas, media) VALUES
  (1, 7, 1, 9, 40.5), (2, 7, 2, 19, 41), (2, 1, 1, 30, 39);
INSERT INTO karts_averias (fechahora, kart_id, averia_id, empleado_id) VALUES
  ('2026-01-20 10:00:00', 1, 5, 1), ('2026-02-05 09:30:00', 1, 2, 99), ('2026-02-06 09:30:00', 2, 2, 1);
INSERT INTO motores_averias (fechahora, motor_id, averia_id, empleado_id) VALUES
  ('2026-01-15 12:00:00', 1, 1, 1), ('2026-02-15 12:00:00', 1, 4, NULL);
INSERT INTO karts_estados (fechahora, kart_id, estado_id, nota)
  SELECT '2026-03-01 08:00:00' + INTERVAL n DAY, 1,
         CASE WHEN n = 11 THEN 99 WHEN n MOD 2 = 0 THEN 2 ELSE NULL END,
         CASE WHEN n MOD 3 = 0 THEN CONCAT('nota ', n) ELSE NULL END
  FROM (SELECT 0 AS n UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4
        UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9
        UNION ALL SELECT 10 UNION ALL SELECT 11) AS d;
INSERT INTO karts_estados (fechahora, kart_id, estado_id, nota) VALUES ('2026-03-05 00:00:00', 2, NULL, NULL);
)SQL";

// Runs columns 1 and 2 of each top-level row together with no separator, so an expected entry such
// as "Distancia:36,00km" holds both the caption and the value. Columns 0 and 3 are left out; a
// test that needs the note in column 3 reads it directly.
QStringList Filas(const QTreeWidget* l) {
    QStringList r;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        r << l->topLevelItem(i)->text(1) + l->topLevelItem(i)->text(2);
    return r;
}

// Returns the caption of the first checked state option plus a word for its colour, so one
// comparison covers both the choice and its highlight: a checked option that is not 0x00FF00 reads
// "sin color" and fails against "Averiado verde".
QString Elegida(const frmVehiculo& v) {
    for (const KOpcion* o : v.optEstado)
        if (o->isChecked()) return o->text() + (o->BackColor() == 0x00FF00 ? u" verde"_qs : u" sin color"_qs);
    // With no option checked the result is empty, which matches none of the expectations, so a
    // window that selects nothing fails the test.
    return QString();
}

}  // namespace

class tst_frmVehiculo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void muestraLoQueSabeDelKart_data();
    void muestraLoQueSabeDelKart();
    void distanciaSoloConCuerdaNumerica_data();
    void distanciaSoloConCuerdaNumerica();
    void historialDeEstados();
    void reparacionesYVueltasDesdeUna();
    void guardaElEstadoElegido_data();
    void guardaElEstadoElegido();
    void notaDelTeclado();
    void escrituraRechazada_data();
    void escrituraRechazada();
    void guardadoEnParte();
    void notaBorradaRechazada_data();
    void notaBorradaRechazada();
    void kartInexistente();
    void cadaSentenciaEnElRegistro();

private:
    // Opens the window for the kart; `durante` runs while it is shown; the window closes after it.
    void Abre(frmVehiculo& v, qint32 idKart, std::function<void(frmVehiculo&)> durante);
    // Reads through the test's own connection and not the window's, so a change the window has not
    // committed does not count as saved.
    QString Valor(const QString& sql) { return bd_->valor(sql); }

    // Declared before cuenta_, which is built from it, so that the account is destroyed first if
    // cleanupTestCase does not get to release it.
    std::unique_ptr<BaseDatosPrueba> bd_;
    // The window's connection logs in with an account of the test's own, so that a lost session can
    // be kept from coming back (the shared user must never be locked).
    std::unique_ptr<CuentaPrueba> cuenta_;
    // Its path is stored in the schema as the picture folder, so it has to last as long as the
    // windows that load from it; the folder is deleted with the test object.
    QTemporaryDir imagenes_;
    // Records what the window tells its owner: how many times, and the last kart, state, note and
    // notice. Abre hands it over for each window, so several windows in one test add up in the
    // same counter.
    AvisoSetEstado aviso_;
};

// The steps depend on each other: schema, base data, fixture, pictures and their path, account,
// and last the connection that logs in with that account. A failed check leaves the function at
// once, and Qt Test then runs none of the tests.
void tst_frmVehiculo::initTestCase() {
    QCoreApplication::setApplicationName(QStringLiteral("Vastel"));
    // The expected texts use a decimal comma ("36,00km") and Spanish short dates, so the locale is
    // fixed here instead of being taken from the machine.
    FijarLocaleRegional(QLocale(QLocale::Spanish, QLocale::Spain));
    bd_ = std::make_unique<BaseDatosPrueba>(QStringLiteral("vehiculo"));
    QVERIFY2(bd_->crear(), qPrintable(bd_->error()));
    // Goes in before the fixture, which inserts into tables it does not create and refers to
    // repairs and notices by ids it does not insert; names such as "Freno" and "Embrague" come
    // from this base data.
    QVERIFY2(bd_->cargar(QStringLiteral("data/track.sql")), qPrintable(bd_->error()));
    QVERIFY2(bd_->ejecutar(QString::fromUtf8(kFixture)), qPrintable(bd_->error()));
    QImage dibujo(32, 24, QImage::Format_RGB32);
    dibujo.fill(Qt::red);
    // The format is given because Qt would otherwise take it from the suffix, and it reads GIF but
    // does not write it. On loading, the content decides, so PNG data under a .gif name still
    // works. taller.gif is left out on purpose of the list, which gives the tests a state whose
    // picture file is missing.
    for (const char* f : {"kart.gif", "lapiz.gif", "goma.gif", "averiado.gif"})
        QVERIFY(dibujo.save(imagenes_.filePath(QString::fromLatin1(f)), "PNG"));
    // A lap length of 1200 metres makes the distance easy to check by hand: 30 laps give 36,00km.
    QVERIFY(bd_->ejecutar(u"INSERT INTO valores (campo, valor, caja) VALUES ('estados', '"_qs +
                          imagenes_.path() + u"', 0), ('cuerda', '1200', 0)"_qs));
    cuenta_ = std::make_unique<CuentaPrueba>(*bd_);
    QVERIFY(cuenta_->creada());
    cnPrincipal = std::make_shared<ConexionMySQL>();
    // Set to zero so that, after escrituraRechazada cuts the session, the next touch is not held
    // up by a wait before reconnecting.
    cnPrincipal->FijarPausaReapertura(std::chrono::milliseconds(0));
    QVERIFY2(cuenta_->Abrir(*cnPrincipal), qPrintable(cnPrincipal->TextoError()));
    objConfig.INI_CAJA = QStringLiteral("1");
}

// The global connection goes before the account it is logged in with, and the account before the
// schema object it was made from.
void tst_frmVehiculo::cleanupTestCase() {
    cnPrincipal.reset();
    cuenta_.reset();
    QuitarLocaleRegional();
}

void tst_frmVehiculo::init() {
    aviso_ = AvisoSetEstado{};
    QVERIFY2(PonMotorTaller(*bd_, u"InnoDB"_qs), qPrintable(bd_->error()));
}

// Returns after `durante` has run, so the tests can let the lambda capture locals by reference and
// compare them afterwards. A QVERIFY inside such a lambda leaves only the lambda, not the test
// function; that is why most results are copied out and checked after this call.
void tst_frmVehiculo::Abre(frmVehiculo& v, qint32 idKart, std::function<void(frmVehiculo&)> durante) {
    AbreKartPrueba(v, idKart, aviso_, std::move(durante));
}

// The summary is compared whole, rows joined by "|", so an extra, missing or reordered row fails.
// Each data row uses another kart of the fixture, whose number is its id plus 6.
void tst_frmVehiculo::muestraLoQueSabeDelKart_data() {
    QTest::addColumn<int>("kart");
    QTest::addColumn<QString>("resumen");
    QTest::addColumn<QString>("elegida");
    QTest::addColumn<QString>("nota");
    QTest::addColumn<QString>("marcas");  // engine overlay, engine text, transponder overlay, number
    QTest::addColumn<int>("idAviso");
    // Kart 1 has number 7, with 9 and 19 laps in two sessions. One more is counted per session, 10
    // + 20 = 30 laps, and the time is 10 × 40.5 + 20 × 41 = 1225 seconds, shown as 0h 20m. The
    // fixture row for number 1 would get in if the kart's id were used in place of its number. Of
    // its two notices, 5 is the one with no employee yet.
    QTest::newRow("todo")
        << 1
        << "Kart nº:7|Piloto:Carlos|Socio nº:1001|BOX:3|Modelo:Kart 270 cc|Transponder nº:4101|"
           "Decoder:Meta|Vueltas:30|Distancia:36,00km|Tiempo:0h 20m|Ref. Motor:GX270-001|"
           "Horas motor:??h"
        << "Averiado verde"
        << "Revisar la 'cadena'"
        << "no GX270-001 no 4101" << 5;
    QTest::newRow("nada") << 2 << "Kart nº:8|Modelo:|Motor:???"
                          << "Operativo verde"
                          << ""
                          << "si Sin motor si -" << -1;
    // State 3 is not visible and so has no option of its own; the window falls back to
    // "Operativo". Without a decoder there are no rows for laps, distance or time, and a driver
    // without a member number brings neither a member row nor a box row.
    QTest::newRow("estado no ofrecido, transponder sin decoder")
        << 3 << "Kart nº:9|Piloto:Pablo|Modelo:Kart 270 cc|Transponder nº:4102|Motor:???"
        << "Operativo verde"
        << ""
        << "si Sin motor no 4102" << -1;
    // The decoder is what brings in the usage rows: no session has number 10, and they still
    // appear, with zeros.
    QTest::newRow("sin piloto, sin sesiones")
        << 4
        << "Kart nº:10|Modelo:|Transponder nº:4103|Decoder:Meta|Vueltas:0|Distancia:0,00km|Tiempo:0h "
           "00m|Motor:???"
        << "Operativo verde"
        << ""
        << "si Sin motor no 4103" << -1;
    // Member 1004 has no row in boxes, so the member number is shown and the box row is left out.
    QTest::newRow("socio sin box")
        << 5 << "Kart nº:11|Piloto:Marta|Socio nº:1004|Modelo:|Transponder nº:4104|Motor:???"
        << "Operativo verde"
        << ""
        << "si Sin motor no 4104" << -1;
}

// Loading shows and never saves: the state options come from the visible states only, in
// alphabetical order, each with its picture when the file is there.
void tst_frmVehiculo::muestraLoQueSabeDelKart() {
    QFETCH(int, kart);
    // Taken before the window opens and compared at the end: checking the stored state's option
    // while loading must not count as a touch, which would add a history row.
    const QString historial = Valor(QStringLiteral("SELECT COUNT(*) FROM karts_estados"));
    frmVehiculo v;
    QStringList opciones;
    QString resumen, elegida, marcas, titulo;
    bool imagenNota = false, cerrada = false;
    Abre(v, kart, [&](frmVehiculo& w) {
        // A "+" marks an option whose picture is shown. isVisibleTo asks whether the picture would
        // show inside the window, so the answer does not depend on the window itself being on
        // screen.
        for (int i = 0; i < static_cast<int>(w.optEstado.size()); ++i)
            opciones << w.optEstado[i]->text() + (w.imgEstado[i]->isVisibleTo(&w) ? u"+"_qs : QString());
        resumen = Filas(w.lstResumen).join(u'|');
        elegida = Elegida(w);
        // Four marks in one string: whether the no-engine picture shows, the engine text, whether
        // the no-transponder picture shows, and the number. An empty number becomes "-" so that
        // its place can still be seen, as in "si Sin motor si -".
        marcas = QStringList{w.imgSinMotor->isVisibleTo(&w) ? u"si"_qs : u"no"_qs, w.lblRefMotor->text(),
                             w.imgSinTransponder->isVisibleTo(&w) ? u"si"_qs : u"no"_qs,
                             w.lblTransponder->text().isEmpty() ? u"-"_qs : w.lblTransponder->text()}
                     .join(u' ');
        titulo = w.fraTaller->title();
        imagenNota = !w.imgNota->pixmap().isNull();
        // Escape is pressed inside the lambda because Abre closes the window afterwards anyway;
        // only here can the test tell that the key did it.
        QTest::keyClick(&w, Qt::Key_Escape);
        cerrada = !w.isVisible();
    });
    // "Operativo" comes first, outside the alphabetical order, and the invisible "Baja" is absent.
    // "En taller" names a file that was not written and "Limpieza" names none, so neither has a
    // "+".
    QCOMPARE(opciones, (QStringList{u"Operativo+"_qs, u"Averiado+"_qs, u"En taller"_qs, u"Limpieza"_qs}));
    QTEST(resumen, "resumen");
    QTEST(elegida, "elegida");
    // The window is only closed, not destroyed, so its labels and fields can still be read here.
    QTEST(v.lblNota->text(), "nota");
    QTEST(marcas, "marcas");
    QTEST(v.IdAviso, "idAviso");
    QVERIFY(imagenNota);
    QVERIFY(cerrada);
    QCOMPARE(titulo, u"Reparación del Kart nº "_qs + QString::number(kart + 6));
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM karts_estados")), historial);
    QCOMPARE(aviso_.veces, 0);
}

// An empty or non-numeric lap length drops the distance row altogether. The stored number uses a
// decimal point whatever the locale: 30 × 1050.25 = 31507.5 metres, shown rounded and with a comma
// as 31,51km.
void tst_frmVehiculo::distanciaSoloConCuerdaNumerica_data() {
    QTest::addColumn<QString>("cuerda");
    QTest::addColumn<QString>("distancia");
    QTest::newRow("vacía") << ""
                           << "";
    QTest::newRow("texto") << "larga"
                           << "";
    QTest::newRow("con decimales") << "1050.25"
                                   << "Distancia:31,51km";
}

void tst_frmVehiculo::distanciaSoloConCuerdaNumerica() {
    QFETCH(QString, cuerda);
    // The new length has to be in the schema before the window opens, because the summary is read
    // as soon as it is shown.
    QVERIFY(bd_->ejecutar(u"UPDATE valores SET valor='"_qs + cuerda + u"' WHERE campo='cuerda'"_qs));
    frmVehiculo v;
    QStringList filas;
    bool cerrada = false;
    Abre(v, 1, [&](frmVehiculo& w) {
        filas = Filas(w.lstResumen);
        QTest::mouseClick(w.cmdCancelar, Qt::LeftButton);
        cerrada = !w.isVisible();
    });
    QVERIFY(cerrada);
    // Put back before the distance is compared, since a failing QTEST leaves the function at once
    // and would keep the changed length in the shared schema.
    QVERIFY(bd_->ejecutar(QStringLiteral("UPDATE valores SET valor='1200' WHERE campo='cuerda'")));
    // Joining an empty list gives an empty string, so a missing distance row matches the "" of the
    // first two data rows.
    const QStringList distancia = filas.filter(QStringLiteral("Distancia"));
    QTEST(distancia.join(QString()), "distancia");
    // The time comes from laps and averages, not from the lap length, so it has to survive an
    // unusable one.
    QVERIFY(filas.contains(u"Tiempo:0h 20m"_qs));
}

// The ten newest changes, newest first; a missing or empty state reads "Operativo"; the note of a
// touched row shows under the list, and a row without one clears it.
void tst_frmVehiculo::historialDeEstados() {
    frmVehiculo v;
    QStringList filas, notas, iconos;
    Abre(v, 1, [&](frmVehiculo& w) {
        filas = Filas(w.lstEstados);
        // Row i holds change n = 11 - i. Touching 0, 2, 1 goes from no note to "nota 9" and back
        // to a row without one (n = 10), so the last step shows that the label is cleared and does
        // not keep the previous note.
        for (int i : {0, 2, 1}) {
            QTreeWidgetItem* fila = w.lstEstados->topLevelItem(i);
            // visualItemRect gives viewport coordinates, so the click goes to the viewport and not
            // to the tree widget, whose header would shift it.
            const QRect r = w.lstEstados->visualItemRect(fila);
            QTest::mouseClick(w.lstEstados->viewport(), Qt::LeftButton, {}, r.center());
            notas << w.lblNotaLista->text();
            iconos << fila->toolTip(1);
        }
    });
    QStringList esperadas;
    // Twelve changes, n from 0 to 11, leave 11 down to 2 as the ten newest. State 99 of n = 11
    // does not exist and odd n have none, so both read "Operativo"; the other even n read "En
    // taller". The fixture's change of kart 2 on 5 March must not slip in.
    for (int n = 11; n >= 2; --n) {
        const QString fecha = TextoFechaGeneral(QDateTime(QDate(2026, 3, 1 + n), QTime(8, 0)));
        esperadas << fecha + u':' + (n == 11 || n % 2 ? u"Operativo"_qs : u"En taller"_qs);
    }
    QCOMPARE(filas, esperadas);
    // In the order of the touches, not of the rows: rows 0, 2 and 1.
    QCOMPARE(notas, (QStringList{QString(), u"nota 9"_qs, QString()}));
    QCOMPARE(iconos, (QStringList{QString(), u"nota"_qs, QString()}));
    QCOMPARE(v.lstEstados->topLevelItem(2)->text(3), u"nota 9"_qs);
}

// Every repair of the kart and of its engine, newest first, a missing employee left empty; a touched
// repair puts the info button over its row, and the button counts the laps of the sessions that
// started since then, over the kart's number.
void tst_frmVehiculo::reparacionesYVueltasDesdeUna() {
    frmVehiculo v;
    QStringList kart, motor, mensajes;
    bool infoOculto = false;
    QString tag;
    QRect sitioInfo, sitioFila;
    // Message boxes go to this lambda instead of the screen. It holds mensajes by reference, so it
    // must be taken off again before the function returns.
    FijarDestinoAvisos(
        [&](const QString& texto, const QString& titulo) { mensajes << titulo + u'|' + texto; });
    Abre(v, 1, [&](frmVehiculo& w) {
        kart = Filas(w.lstRepKart);
        motor = Filas(w.lstRepMotor);
        infoOculto = !w.cmdInfo->isVisibleTo(&w);
        // Row 1 is the older repair, of 20 January, which leaves exactly one of the two sessions
        // after it.
        QTreeWidgetItem* fila = w.lstRepKart->topLevelItem(1);
        QTest::mouseClick(w.lstRepKart->viewport(), Qt::LeftButton, {},
                          w.lstRepKart->visualItemRect(fila).center());
        tag = w.cmdInfo->Tag;
        // The button and the list row have different parents, so both are mapped to window
        // coordinates before they are compared.
        sitioInfo = QRect(w.cmdInfo->mapTo(&w, QPoint(0, 0)), w.cmdInfo->size());
        sitioFila = QRect(w.lstRepKart->viewport()->mapTo(&w, w.lstRepKart->visualItemRect(fila).topLeft()),
                          w.lstRepKart->visualItemRect(fila).size());
        QTest::mouseClick(w.cmdInfo, Qt::LeftButton);
    });
    FijarDestinoAvisos(nullptr);
    const QLocale l = LocaleRegional();
    auto fecha = [&](int mes, int dia) { return l.toString(QDate(2026, mes, dia), QLocale::ShortFormat); };
    // Employee 99 does not exist, so the repair of 5 February keeps empty brackets instead of
    // disappearing from the list. The repair of kart 2 must not show.
    QCOMPARE(kart, (QStringList{fecha(2, 5) + u":[] Freno"_qs,
                                fecha(1, 20) + u":[Javier] Rueda nueva delantera izquierda"_qs}));
    QCOMPARE(motor,
             (QStringList{fecha(2, 15) + u":[] Embrague"_qs, fecha(1, 15) + u":[Javier] Aceite motor"_qs}));
    QVERIFY(infoOculto);
    // The button's Tag carries the repair's moment as regional text. It has to keep the time of
    // day, 10:00, and not just the date the list shows, because sessions are compared with it.
    QCOMPARE(LeerFechaRegional(tag), QDateTime(QDate(2026, 1, 20), QTime(10, 0)));
    QCOMPARE(sitioInfo.top(), sitioFila.top());
    QCOMPARE(sitioInfo.height(), sitioFila.height());
    QCOMPARE(sitioInfo.left(), v.lstRepKart->mapTo(&v, QPoint(0, 0)).x());
    // Only the session of 10 February started after the repair: 19 laps plus one gives 20. Number
    // 1 ran 30 laps in that same session and must not be added.
    QCOMPARE(mensajes, QStringList{u"Vueltas|Vueltas desde la reparación = 20"_qs});

    frmVehiculo sinMotor;
    int filasMotor = -1;
    // The starting value of -1 tells an empty list apart from a lambda that never ran.
    Abre(sinMotor, 2, [&](frmVehiculo& w) { filasMotor = w.lstRepMotor->topLevelItemCount(); });
    QCOMPARE(filasMotor, 0);
}

// `opcion` is a position in optEstado, where 0 is "Operativo", and not a state id. In `guardado`,
// \N stands for NULL. Touching the state the kart already has is still a save and adds a history
// row.
void tst_frmVehiculo::guardaElEstadoElegido_data() {
    QTest::addColumn<int>("kart");
    QTest::addColumn<int>("opcion");
    QTest::addColumn<QString>("guardado");  // karts.estado_id, karts.nota
    QTest::newRow("otro estado") << 1 << 2 << "2|Revisar la 'cadena'";
    QTest::newRow("el mismo otra vez") << 1 << 1 << "1|Revisar la 'cadena'";
    QTest::newRow("operativo, sin nota") << 2 << 0 << "\\N|\\N";
}

// A touched option saves at once, with its history row, tells the owner and closes the window.
void tst_frmVehiculo::guardaElEstadoElegido() {
    QFETCH(int, kart);
    QFETCH(int, opcion);
    QFETCH(QString, guardado);
    const QString k = QString::number(kart);
    const QString antes = Valor(u"SELECT COUNT(*) FROM karts_estados WHERE kart_id="_qs + k);
    frmVehiculo v;
    bool abierta = true;
    Abre(v, kart, [&](frmVehiculo& w) {
        QTest::mouseClick(w.optEstado[opcion], Qt::LeftButton);
        abierta = w.isVisible();
    });
    QVERIFY(!abierta);
    // CONCAT_WS skips NULL arguments, which would hide an empty column, so IFNULL turns them into
    // \N. Four backslashes in the source become two in the SQL and one in the value.
    QCOMPARE(
        bd_->consultar(
            u"SELECT CONCAT_WS('|', IFNULL(estado_id, '\\\\N'), IFNULL(nota, '\\\\N')) FROM karts WHERE id="_qs +
            k),
        QStringList{guardado});
    // The newest history row must carry the same state and note as the kart, including a note that
    // this save did not change.
    QCOMPARE(
        bd_->consultar(
            u"SELECT CONCAT_WS('|', IFNULL(estado_id, '\\\\N'), IFNULL(nota, '\\\\N')) FROM karts_estados"
            u" WHERE kart_id="_qs +
            k + u" ORDER BY id DESC LIMIT 1"_qs),
        QStringList{guardado});
    QCOMPARE(Valor(u"SELECT COUNT(*) FROM karts_estados WHERE kart_id="_qs + k).toInt(), antes.toInt() + 1);
    QCOMPARE(aviso_.veces, 1);
    QCOMPARE(aviso_.kart, kart);
    // The owner is told -1 when the kart is left without a state, where the table holds NULL.
    QCOMPARE(aviso_.estado,
             guardado.section(u'|', 0, 0) == u"\\N" ? -1 : guardado.section(u'|', 0, 0).toInt());
    QCOMPARE(aviso_.aviso, kart == 1 ? 5 : -1);
    // Later rows and escrituraRechazada expect kart 1 to be in state 1.
    QVERIFY(bd_->ejecutar(QStringLiteral("UPDATE karts SET estado_id=1 WHERE id=1")));
}

// The keyboard edits the note: closed without accepting nothing is saved and the window stays;
// accepted, the note is saved trimmed with its quotes and backslashes; the eraser clears it.
void tst_frmVehiculo::notaDelTeclado() {
    // Spaces at both ends, quotes and a last backslash: put unescaped into SQL, that backslash
    // would swallow the closing quote of the text.
    const QString escrita = QStringLiteral("  O'Brien dijo \\'no\\' \\ ");
    {
        frmVehiculo v;
        bool abiertaTrasCerrarTeclado = false;
        QString titulo, textoInicial;
        bool abierta = true;
        Abre(v, 4, [&](frmVehiculo& w) {
            // Has to be set before the click, since the click returns only once the keyboard has
            // closed. This one reads the title and does not accept, which stands for closing the
            // keyboard.
            frmTexto::ProximaRespuesta = [&](frmTexto& t) { titulo = t.windowTitle(); };
            QTest::mouseClick(w.lblNota, Qt::LeftButton);
            abiertaTrasCerrarTeclado = w.isVisible();
            frmTexto::ProximaRespuesta = [&](frmTexto& t) {
                // The keyboard opens with the current text selected, so the selection shows what
                // it started with; here that is nothing, because kart 4 has no note yet.
                textoInicial = t.Text1->selectedText();
                t.Text1->setText(escrita);
                QTest::mouseClick(t.cmdAceptar, Qt::LeftButton);
            };
            QTest::mouseClick(w.imgNota, Qt::LeftButton);  // the pencil: no note yet
            abierta = w.isVisible();
        });
        QCOMPARE(titulo, u"Nota del Kart"_qs);
        QVERIFY(abiertaTrasCerrarTeclado);
        QCOMPARE(textoInicial, QString());
        QVERIFY(!abierta);
        QCOMPARE(aviso_.veces, 1);
        QCOMPARE(aviso_.nota, escrita.trimmed());
        QCOMPARE(Valor(QStringLiteral("SELECT nota FROM karts WHERE id=4")), escrita.trimmed());
        QCOMPARE(
            Valor(QStringLiteral("SELECT nota FROM karts_estados WHERE kart_id=4 ORDER BY id DESC LIMIT 1")),
            escrita.trimmed());
    }
    {
        // A second window on the same kart now loads the saved note, so the picture beside it acts
        // as the eraser and clears the note without opening the keyboard.
        frmVehiculo v;
        QString seleccionada;
        Abre(v, 4, [&](frmVehiculo& w) {
            frmTexto::ProximaRespuesta = [&](frmTexto& t) { seleccionada = t.Text1->selectedText(); };
            QTest::mouseClick(w.lblNota, Qt::LeftButton);
            QTest::mouseClick(w.imgNota, Qt::LeftButton);  // the eraser
        });
        QCOMPARE(seleccionada, escrita.trimmed());
        // aviso_ is reset per test and not per window, so this is the first save plus the
        // clearing; the keyboard closed without accepting adds nothing.
        QCOMPARE(aviso_.veces, 2);
        QCOMPARE(aviso_.nota, QString());
        // IFNULL tells a cleared note, stored as NULL, apart from an empty text.
        QCOMPARE(bd_->consultar(QStringLiteral("SELECT IFNULL(nota, 'NULL') FROM karts WHERE id=4")),
                 QStringList{u"NULL"_qs});
        QCOMPARE(
            bd_->consultar(QStringLiteral(
                "SELECT IFNULL(nota, 'NULL') FROM karts_estados WHERE kart_id=4 ORDER BY id DESC LIMIT 1")),
            QStringList{u"NULL"_qs});
    }
}

void tst_frmVehiculo::escrituraRechazada_data() {
    QTest::addColumn<QString>("motor");
    QTest::addColumn<QString>("causa");
    for (const char* motor : {"InnoDB", "MyISAM"}) {
        QTest::addRow("%s: historial bloqueado por otra conexión", motor) << motor << "bloqueo";
        QTest::addRow("%s: conexión cortada por el servidor", motor) << motor << "cortada";
        QTest::addRow("%s: conexión cortada tras escribir el kart", motor) << motor << "enMedio";
    }
}

// Refused, nothing of the save is left, the window stays open with the choice and says so, and the
// owner hears nothing; once the database takes it again, the same touch saves, once.
void tst_frmVehiculo::escrituraRechazada() {
    QFETCH(QString, motor);
    QFETCH(QString, causa);
    QVERIFY2(PonMotorTaller(*bd_, motor), qPrintable(bd_->error()));
    const QString antes = Valor(QStringLiteral("SELECT COUNT(*) FROM karts_estados"));
    cnPrincipal->Ejecutar(QStringLiteral("SET SESSION lock_wait_timeout=1, innodb_lock_wait_timeout=1"));
    frmVehiculo v;
    bool abierta = false, errorVisible = false, intacto = false;
    QString error, elegida;
    int avisosAntes = -1;
    Abre(v, 1, [&](frmVehiculo& w) {
        bool cortada = false;
        if (causa == u"bloqueo") {
            QVERIFY(bd_->ejecutar(QStringLiteral("LOCK TABLES karts_estados WRITE")));
        } else if (causa == u"cortada") {
            // A lost session heals itself when it can log in again: keep it out while it saves.
            QVERIFY(cuenta_->Bloquear(true));
            const QString fallo = MatarSesion(*bd_, *cnPrincipal);
            QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
        } else {
            // The kart's row is written (and stays, on MyISAM) before the session goes.
            w.objDB->TiempoSQL = [&](const QString& nombre, qint32, qint32, const QString&, const QString&) {
                if (nombre != u"GuardarEstado" || cortada) return;
                cortada = true;
                const QString fallo = MatarSesion(*bd_, *w.objDB->Conexion());
                QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
            };
        }
        QTest::mouseClick(w.optEstado[3], Qt::LeftButton);
        w.objDB->TiempoSQL = nullptr;
        if (causa == u"bloqueo") QVERIFY(bd_->ejecutar(QStringLiteral("UNLOCK TABLES")));
        if (causa == u"cortada") QVERIFY(cuenta_->Bloquear(false));
        // Seen from the window's own connection too: no transaction left open with half of it.
        const auto propia = cnPrincipal->Ejecutar(QStringLiteral(
            "SELECT @@in_transaction AS abierta, (SELECT estado_id FROM karts WHERE id=1) AS estado"));
        intacto = Valor(QStringLiteral("SELECT COUNT(*) FROM karts_estados")) == antes &&
                  Valor(QStringLiteral("SELECT estado_id FROM karts WHERE id=1")) == u"1"_qs &&
                  propia->Campo(u"abierta"_qs).toInt() == 0 && propia->Campo(u"estado"_qs).toInt() == 1;
        abierta = w.isVisible();
        errorVisible = w.lblErrorGuardar->isVisibleTo(&w);
        error = w.lblErrorGuardar->text();
        elegida = Elegida(w);
        avisosAntes = aviso_.veces;
        QTest::mouseClick(w.optEstado[3], Qt::LeftButton);
    });
    QVERIFY(intacto);
    QVERIFY(abierta);
    QVERIFY(errorVisible);
    QCOMPARE(error, u"No se ha podido guardar. Inténtelo de nuevo."_qs);
    QCOMPARE(elegida, u"Limpieza verde"_qs);
    QCOMPARE(avisosAntes, 0);
    // The retry went through: one history row, not two.
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM karts_estados")).toInt(), antes.toInt() + 1);
    QCOMPARE(Valor(QStringLiteral("SELECT estado_id FROM karts WHERE id=1")), u"4"_qs);
    QCOMPARE(aviso_.veces, 1);
    QVERIFY(bd_->ejecutar(QStringLiteral("UPDATE karts SET estado_id=1 WHERE id=1")));
}

// The session goes halfway through a save on MyISAM and no new one can be had to take the kart's
// row back: the window says it stayed in part, the cell is repainted, and the window closes, so
// the same save cannot be made over it.
void tst_frmVehiculo::guardadoEnParte() {
    QVERIFY2(PonMotorTaller(*bd_, u"MyISAM"_qs), qPrintable(bd_->error()));
    const QString antes = Valor(QStringLiteral("SELECT COUNT(*) FROM karts_estados"));
    QStringList avisos;
    FijarDestinoAvisos([&avisos](const QString& texto, const QString&) { avisos << texto; });
    frmVehiculo v;
    Abre(v, 1, [&](frmVehiculo& w) {
        bool cortada = false;
        w.objDB->TiempoSQL = [&](const QString& nombre, qint32, qint32, const QString&, const QString&) {
            if (nombre != u"GuardarEstado" || cortada) return;
            cortada = true;
            QVERIFY(cuenta_->Bloquear(true));
            const QString fallo = MatarSesion(*bd_, *w.objDB->Conexion());
            QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
        };
        QTest::mouseClick(w.optEstado[3], Qt::LeftButton);
    });
    FijarDestinoAvisos(nullptr);
    QVERIFY(cuenta_->Bloquear(false));
    QCOMPARE(avisos, QStringList{u"Guardado solo en parte: revise el kart antes de repetirlo."_qs});
    QVERIFY(!v.isVisible());
    QCOMPARE(aviso_.veces, 1);
    QCOMPARE(Valor(QStringLiteral("SELECT estado_id FROM karts WHERE id=1")), u"4"_qs);
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM karts_estados")), antes);
    QVERIFY(bd_->ejecutar(QStringLiteral("UPDATE karts SET estado_id=1 WHERE id=1")));
}

void tst_frmVehiculo::notaBorradaRechazada_data() {
    QTest::addColumn<QString>("motor");
    QTest::newRow("InnoDB") << "InnoDB";
    QTest::newRow("MyISAM") << "MyISAM";
}

// A refused erase shows the note as the table still keeps it; the next touch of the eraser clears it.
void tst_frmVehiculo::notaBorradaRechazada() {
    QFETCH(QString, motor);
    QVERIFY2(PonMotorTaller(*bd_, motor), qPrintable(bd_->error()));
    cnPrincipal->Ejecutar(QStringLiteral("SET SESSION lock_wait_timeout=1, innodb_lock_wait_timeout=1"));
    const QString nota = Valor(QStringLiteral("SELECT nota FROM karts WHERE id=1"));
    frmVehiculo v;
    QString mostrada, guardada;
    bool abierta = false;
    Abre(v, 1, [&](frmVehiculo& w) {
        QVERIFY(bd_->ejecutar(QStringLiteral("LOCK TABLES karts_estados WRITE")));
        QTest::mouseClick(w.imgNota, Qt::LeftButton);
        QVERIFY(bd_->ejecutar(QStringLiteral("UNLOCK TABLES")));
        mostrada = w.lblNota->text();
        guardada = Valor(QStringLiteral("SELECT nota FROM karts WHERE id=1"));
        abierta = w.isVisible();
        QTest::mouseClick(w.imgNota, Qt::LeftButton);
    });
    QVERIFY(abierta);
    QVERIFY(!nota.isEmpty());
    QCOMPARE(mostrada, nota);
    QCOMPARE(guardada, nota);
    QCOMPARE(bd_->consultar(QStringLiteral("SELECT IFNULL(nota, 'NULL') FROM karts WHERE id=1")),
             QStringList{u"NULL"_qs});
    QCOMPARE(aviso_.veces, 1);
    QVERIFY(bd_->ejecutar(QStringLiteral("UPDATE karts SET nota='Revisar la ''cadena''' WHERE id=1")));
}

// A kart id with no row, or a kart that cannot be read: said, and no window to take marks that
// would be saved nowhere. A kart
// whose row went while its window was open: the save says so and writes no history row.
void tst_frmVehiculo::kartInexistente() {
    QStringList avisos;
    FijarDestinoAvisos([&avisos](const QString& texto, const QString&) { avisos << texto; });
    bool mostrada = false;
    frmVehiculo v;
    Abre(v, 999, [&](frmVehiculo&) { mostrada = true; });
    FijarDestinoAvisos(nullptr);
    QCOMPARE(avisos, QStringList{u"No existe el kart 999."_qs});
    QVERIFY(!mostrada);
    QVERIFY(!frmVehiculo::ProximaRespuesta);

    // Nor when the kart cannot be read: said as such.
    avisos.clear();
    FijarDestinoAvisos([&avisos](const QString& texto, const QString&) { avisos << texto; });
    QVERIFY(cuenta_->Bloquear(true));
    const QString fallo = MatarSesion(*bd_, *cnPrincipal);
    frmVehiculo sinLeer;
    Abre(sinLeer, 1, [&](frmVehiculo&) { mostrada = true; });
    QVERIFY(cuenta_->Bloquear(false));
    FijarDestinoAvisos(nullptr);
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
    QCOMPARE(avisos, QStringList{u"No se ha podido leer el kart 1."_qs});
    QVERIFY(!mostrada);

    const QString antes = Valor(QStringLiteral("SELECT COUNT(*) FROM karts_estados"));
    frmVehiculo otra;
    QString error;
    bool abierta = false;
    Abre(otra, 2, [&](frmVehiculo& w) {
        QVERIFY(bd_->ejecutar(QStringLiteral("DELETE FROM karts WHERE id=2")));
        QTest::mouseClick(w.optEstado[1], Qt::LeftButton);
        abierta = w.isVisible();
        error = w.lblErrorGuardar->isVisibleTo(&w) ? w.lblErrorGuardar->text() : QString();
    });
    QVERIFY(bd_->ejecutar(QStringLiteral(
        "INSERT INTO karts (id, numero, vehiculo_id, motor_id, transponder_id, estado_id, nota) VALUES "
        "(2, 8, NULL, NULL, NULL, NULL, NULL)")));
    QVERIFY(abierta);
    QCOMPARE(error, u"El kart nº 8 ya no existe"_qs);
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM karts_estados")), antes);
    QCOMPARE(aviso_.veces, 0);
}

// Every statement of a save has its run-log line and its TiempoSQL, the transaction's own among them.
void tst_frmVehiculo::cadaSentenciaEnElRegistro() {
    QTemporaryDir carpeta;
    objArchivo = std::make_unique<clsArchivo>();
    objArchivo->Abrir(carpeta.path() + u'/', u"PRUEBA"_qs);
    frmVehiculo v;
    QStringList tiempos;
    Abre(v, 2, [&](frmVehiculo& w) {
        w.objDB->TiempoSQL = [&](const QString& nombre, qint32, qint32, const QString& sql, const QString&) {
            tiempos << u'[' + nombre + u"] "_qs + sql;
        };
        QTest::mouseClick(w.optEstado[2], Qt::LeftButton);
    });
    QFile f(objArchivo->NombreArchivo());
    objArchivo.reset();
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString registro = QString::fromLatin1(f.readAll());
    const QStringList esperadas = {
        u"[EjecutarSQL] : SET autocommit=0"_qs,
        u"[EjecutarSQL] : LOCK TABLES `karts` WRITE, `karts_estados` WRITE"_qs,
        u"[GuardarEstado] (EDITAR en karts) : SELECT * FROM karts WHERE id=2"_qs,
        u"[HistorialEstado] (NUEVO en karts_estados) : SELECT * FROM karts_estados WHERE 1=0"_qs,
        u"[EjecutarSQL] : COMMIT"_qs,
        u"[EjecutarSQL] : UNLOCK TABLES"_qs,
        u"[EjecutarSQL] : SET autocommit=1"_qs,
    };
    for (const QString& linea : esperadas) QVERIFY2(registro.contains(linea), qPrintable(linea));
    QVERIFY(tiempos.contains(u"[EjecutarSQL] COMMIT"_qs));
    QVERIFY(tiempos.contains(u"[GuardarEstado] SELECT * FROM karts WHERE id=2"_qs));
    QCOMPARE(aviso_.veces, 1);
    QVERIFY(bd_->ejecutar(QStringLiteral("UPDATE karts SET estado_id=NULL WHERE id=2")));
}

// Widgets need the QApplication this macro creates. The .moc include after it is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_frmVehiculo)
#include "tst_frmVehiculo.moc"
