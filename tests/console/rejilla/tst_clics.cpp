// Clicks on the kart grid and on the heading labels, against the real database: the tank mode's
// refill and its undo with the refill time the database holds each time, a refusal of the database
// shown with the bar left as it was, the bars of the tank mode, the workshop mode's kart window and
// what the cell shows after it, the sensor switch, the rental label, the legend and the minimise.
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "BaseDatosPrueba.h"
#include "common/db/ConexionMySQL.h"
#include "common/db/clsDB.h"
#include "common/ini/clsINI.h"
#include "common/ui/Avisos.h"
#include "common/ui/modVentana.h"
#include "console/principal/frmPrincipal.h"
#include "console/rejilla/RejillaKarts.h"
#include "console/rejilla/VistaCelda.h"
#include "workshop/vehiculo/frmVehiculo.h"

namespace {

constexpr ColorBGR kVerde = 0x00FF00;
constexpr ColorBGR kRojo = 0x0000FF;
constexpr ColorBGR kAzul = 0xFF0000;
constexpr ColorBGR kNegro = 0x000000;

}  // namespace

class tst_clics : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void llenadoYDeshacer_data();
    void llenadoYDeshacer();
    void llenadoRechazado();
    void deshacerEnOtroPuesto();
    void barrasDelModoDepositos();
    void tallerAbreElKart();
    void celdaSinKart();
    void cadaCapaDelKart_data();
    void cadaCapaDelKart();
    void etiquetas();
    void leyenda();
    void minimiza();

private:
    std::unique_ptr<frmPrincipal> Ventana();
    bool Sql(const QString& sql) { return bd_->ejecutar(sql); }
    QString Valor(const QString& sql) { return bd_->valor(sql); }
    qint32 IdKart(int numero) {
        return Valor(QStringLiteral("SELECT id FROM karts WHERE numero=%1").arg(numero)).toInt();
    }
    // The kart's refill time: "NULL", "now" within a few seconds of the server's clock, or as held.
    QString Llenado(int numero);
    // A click on the kart number's part of the cell, as the operator makes it.
    static void ClicCelda(frmPrincipal& w, int celda, double x = 0.5, double y = 0.1);

    std::unique_ptr<BaseDatosPrueba> bd_;
    QTemporaryDir estados_;
    QStringList avisos_;
    QString desde_;  // the database's clock when the test began
};

void tst_clics::initTestCase() {
    QCoreApplication::setApplicationName(QStringLiteral("Vastel"));
    bd_ = std::make_unique<BaseDatosPrueba>(QStringLiteral("clics"));
    QVERIFY2(bd_->crear() && bd_->cargar(QStringLiteral("data/track.sql")), qPrintable(bd_->error()));
    cnPrincipal = std::make_shared<ConexionMySQL>();
    const ServidorPrueba& s = bd_->servidor();
    QVERIFY2(cnPrincipal->Abrir(s.servidor(), s.usuario, s.clave, bd_->nombre()),
             qPrintable(cnPrincipal->TextoError()));
    // A refused refill is told after a second, not after the server's usual wait for a lock.
    QVERIFY(cnPrincipal->Ejecutar(QStringLiteral("SET SESSION innodb_lock_wait_timeout=1")));
    objConfig.INI_CAJA = QStringLiteral("2");
    QImage imagen(16, 16, QImage::Format_RGB32);
    imagen.fill(Qt::red);
    QVERIFY(imagen.save(estados_.filePath(QStringLiteral("taller.png")), "PNG"));
    QVERIFY(Sql(QStringLiteral("INSERT INTO valores (campo, valor, caja) VALUES ('estados', '%1', 0)")
                    .arg(estados_.path())));
    FijarDestinoAvisos([this](const QString& texto, const QString&) { avisos_ << texto; });
}

void tst_clics::cleanupTestCase() {
    FijarDestinoAvisos(nullptr);
    cnPrincipal.reset();
    bd_.reset();
}

// Two models: one with a 60-minute tank, one without a tank size.
void tst_clics::init() {
    avisos_.clear();
    desde_ = Valor(QStringLiteral("SELECT NOW()"));
    QVERIFY(!desde_.isEmpty());
    QVERIFY(Sql(QStringLiteral(
        "DELETE FROM karts; DELETE FROM vehiculos; DELETE FROM karts_averias; DELETE FROM tandas; "
        "DELETE FROM tandas_pilotos; DELETE FROM estados; DELETE FROM karts_estados; "
        "INSERT INTO vehiculos (id, vehiculo, nombre_corto, color, deposito, visible) VALUES "
        "(1, 'Kart 270', '270', 12, 60, 1), (2, 'Biplaza', 'BIP', 14, NULL, 1)")));
}

void tst_clics::cleanup() {
    frmVehiculo::ProximaRespuesta = nullptr;
}

std::unique_ptr<frmPrincipal> tst_clics::Ventana() {
    auto w = std::make_unique<frmPrincipal>();
    w->CreaObjetos();
    w->objDB->SetCon(cnPrincipal, QString());
    w->CreaBotones();
    w->PreparaCodBarras();
    w->show();
    w->PreparaKarts(true);
    return w;
}

QString tst_clics::Llenado(int numero) {
    // 'now': written since the test began, by the database's clock (the console's and the server's
    // clocks are the machine's), however long the test took.
    return Valor(QStringLiteral("SELECT IF(llenado_deposito IS NULL, 'NULL', IF(llenado_deposito BETWEEN '%2' "
                                "AND NOW(), 'now', llenado_deposito)) FROM karts WHERE numero=%1")
                     .arg(numero)
                     .arg(desde_));
}

void tst_clics::ClicCelda(frmPrincipal& w, int celda, double x, double y) {
    VistaCelda* v = w.Rejilla().Vista(celda);
    QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(int(v->width() * x), int(v->height() * y)));
}

void tst_clics::llenadoYDeshacer_data() {
    QTest::addColumn<QString>("llenado");  // the kart's refill time before, as SQL
    QTest::addColumn<double>("fijado");    // the bar's value set before the clicks; -1: from the sessions
    QTest::addColumn<int>("antes");
    QTest::addColumn<uint>("color");
    // 10 laps of 226.8 s since the refill: 37.8 of the tank's 60 minutes.
    QTest::newRow("refilled before, 37 left") << "'2026-01-01 10:00:00'" << -1.0 << 37 << uint(kVerde);
    QTest::newRow("never refilled") << "NULL" << 37.0 << 37 << uint(kVerde);
    QTest::newRow("at 12") << "NULL" << 12.0 << 12 << uint(kRojo);
}

// Refill, undo, refill again: the bar and the database agree after every click, the undo bringing
// back the earlier value, its colour and the refill time the database held (none: NULL).
void tst_clics::llenadoYDeshacer() {
    QFETCH(QString, llenado);
    QFETCH(double, fijado);
    QFETCH(int, antes);
    QFETCH(uint, color);
    QVERIFY(Sql(QStringLiteral("INSERT INTO karts (numero, vehiculo_id, llenado_deposito) VALUES (1, 1, %1); "
                               "INSERT INTO tandas (id, start) VALUES (1, '2026-01-02 10:00:00'); "
                               "INSERT INTO tandas_pilotos (tanda_id, numero, vueltas, media) VALUES "
                               "(1, 1, 9, 226.8)")
                    .arg(llenado)));
    const QString anterior = Llenado(1);
    auto w = Ventana();
    w->lblModo_Click();
    QCOMPARE(w->lblModo->text(), QStringLiteral("Depósitos"));
    if (fijado >= 0) w->Rejilla()[0].pbGasolina.Value = fijado;
    const CapaBarra& barra = w->Rejilla().Celda(0).pbGasolina;
    QVERIFY(barra.Visible);
    QCOMPARE(qRound(barra.Value), antes);

    ClicCelda(*w, 0);
    QCOMPARE(barra.Value, 100.0);
    QCOMPARE(barra.BarColor, kVerde);
    QCOMPARE(Llenado(1), QStringLiteral("now"));
    QCOMPARE(barra.Tag.left(3), QString::number(antes).rightJustified(3, u'0'));

    ClicCelda(*w, 0);
    QCOMPARE(barra.Value, double(antes));
    QCOMPARE(barra.BarColor, color);
    QCOMPARE(barra.Tag, QString());
    QCOMPARE(Llenado(1), anterior);

    ClicCelda(*w, 0);
    QCOMPARE(barra.Value, 100.0);
    QCOMPARE(Llenado(1), QStringLiteral("now"));
    // The painting from the database agrees with the click: a full tank.
    w->ColoreaTransponders(-1);
    QCOMPARE(barra.Value, 100.0);
    QCOMPARE(avisos_, QStringList());
}

// While another connection holds the kart's row, neither the refill nor its undo can be saved:
// the operator is told, the bar and its undo record stay as they were, and the database too.
void tst_clics::llenadoRechazado() {
    QVERIFY(Sql(QStringLiteral(
        "INSERT INTO karts (numero, vehiculo_id, llenado_deposito) VALUES (4, 1, '2026-03-01 08:00:00')")));
    auto w = Ventana();
    w->lblModo_Click();
    w->Rejilla()[3].pbGasolina.Value = 50;
    const CapaBarra& barra = w->Rejilla().Celda(3).pbGasolina;
    const QString bloqueo = QStringLiteral("START TRANSACTION; UPDATE karts SET nota=nota WHERE numero=4");

    QVERIFY(Sql(bloqueo));
    ClicCelda(*w, 3);
    QVERIFY(Sql(QStringLiteral("ROLLBACK")));
    QCOMPARE(avisos_.size(), 1);
    QVERIFY2(avisos_[0].contains(QStringLiteral("kart 4")), qPrintable(avisos_[0]));
    QCOMPARE(barra.Value, 50.0);
    QCOMPARE(barra.Tag, QString());
    QCOMPARE(Llenado(4), QStringLiteral("2026-03-01 08:00:00"));

    ClicCelda(*w, 3);
    QCOMPARE(barra.Value, 100.0);
    QCOMPARE(Llenado(4), QStringLiteral("now"));

    QVERIFY(Sql(bloqueo));
    ClicCelda(*w, 3);
    QVERIFY(Sql(QStringLiteral("ROLLBACK")));
    QCOMPARE(avisos_.size(), 2);
    QCOMPARE(barra.Value, 100.0);
    QCOMPARE(barra.Tag.left(3), QStringLiteral("050"));
    QVERIFY2(barra.Tag.endsWith(QStringLiteral("2026-03-01 08:00:00")), qPrintable(barra.Tag));
    QCOMPARE(Llenado(4), QStringLiteral("now"));

    ClicCelda(*w, 3);
    QCOMPARE(barra.Value, 50.0);
    QCOMPARE(Llenado(4), QStringLiteral("2026-03-01 08:00:00"));
    QCOMPARE(avisos_.size(), 2);
}

// The tank mode shows the bars of the karts whose model has a tank size, and only those; a touch
// on the bar itself is a touch on its kart and records the refill. Back in the workshop mode all
// bars are hidden.
void tst_clics::barrasDelModoDepositos() {
    QVERIFY(Sql(QStringLiteral("INSERT INTO karts (numero, vehiculo_id) VALUES (1, 1), (2, 2), (3, 1)")));
    auto w = Ventana();
    const RejillaKarts& r = w->Rejilla();
    const auto visibles = [&r] {
        QList<int> celdas;
        for (int i = 0; i < RejillaKarts::kCeldas; ++i)
            if (r.Celda(i).pbGasolina.Visible) celdas << i;
        return celdas;
    };
    QCOMPARE(visibles(), QList<int>());
    w->lblModo_Click();
    QCOMPARE(visibles(), (QList<int>{0, 2}));
    ClicCelda(*w, 0, 0.09, 0.5);  // the bar
    QCOMPARE(r.Celda(0).pbGasolina.Tag.left(3), QStringLiteral("000"));
    QCOMPARE(Llenado(1), QStringLiteral("now"));
    QTest::mouseClick(w->lblModo, Qt::LeftButton);
    QCOMPARE(w->lblModo->text(), QStringLiteral("Taller"));
    QCOMPARE(visibles(), QList<int>());
}

// In the workshop mode a click opens the kart window for the cell's kart; the state chosen there
// shows on the cell once it has closed, and the wear colours are read again then (a renewal
// recorded meanwhile turns the wheel green).
void tst_clics::tallerAbreElKart() {
    QVERIFY(Sql(QStringLiteral(
        "INSERT INTO estados (id, estado, imagen, visible) VALUES (1, 'Taller', 'taller.png', 1); "
        "INSERT INTO karts (numero, vehiculo_id) VALUES (5, 1)")));
    const qint32 id = IdKart(5);
    auto w = Ventana();
    const CeldaRejilla& c = w->Rejilla().Celda(4);
    QVERIFY(!c.imgKart.Visible);
    QCOMPARE(c.shaRuedaDI.BackColor, kNegro);
    qint32 abierto = -1;
    bool principalEnPrimerPlano = true;
    frmVehiculo::ProximaRespuesta = [&](frmVehiculo& v) {
        abierto = v.IdKart;
        principalEnPrimerPlano = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        QVERIFY(Sql(QStringLiteral("INSERT INTO karts_averias (fechahora, kart_id, averia_id) VALUES "
                                   "('2026-05-01 00:00:00', %1, 5), ('2026-06-01 00:00:00', %1, 5); "
                                   "INSERT INTO tandas (id, start) VALUES (1, '2026-05-10 10:00:00'); "
                                   "INSERT INTO tandas_pilotos (tanda_id, numero, vueltas) VALUES (1, 5, 9)")
                        .arg(id)));
        for (KOpcion* o : v.optEstado)
            if (o->text() == QLatin1String("Taller")) QTest::mouseClick(o, Qt::LeftButton);
    };
    FormEncima(w.get(), true);
    ClicCelda(*w, 4);
    QCOMPARE(abierto, id);
    QVERIFY(!principalEnPrimerPlano);
    QCOMPARE(w->objVehiculo, nullptr);
    QCOMPARE(Valor(QStringLiteral("SELECT estado_id FROM karts WHERE id=%1").arg(id)), QStringLiteral("1"));
    QVERIFY(c.imgKart.Visible);
    QVERIFY(!c.imgKart.Picture.isNull());
    QCOMPARE(c.shaRuedaDI.BackColor, kVerde);
    QCOMPARE(w->focusWidget(), w->txtCodBarras);
}

// A cell without a kart does nothing in either mode: no window, no refill.
void tst_clics::celdaSinKart() {
    auto w = Ventana();
    bool abierta = false;
    frmVehiculo::ProximaRespuesta = [&](frmVehiculo&) { abierta = true; };
    ClicCelda(*w, 7);
    QVERIFY(!abierta);
    w->lblModo_Click();
    ClicCelda(*w, 7);
    QCOMPARE(w->Rejilla().Celda(7).pbGasolina.Tag, QString());
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM karts")), QStringLiteral("0"));
}

// In the tank mode a touch anywhere on the kart acts on it: on its number, its state picture, its
// note icon, its clock, its "Kart en Pista" label or its driver line.
void tst_clics::cadaCapaDelKart_data() {
    QTest::addColumn<CapaCelda>("capa");
    QTest::addColumn<bool>("actua");
    QTest::newRow("number") << CapaCelda::lblKart << true;
    QTest::newRow("state picture") << CapaCelda::imgKart << true;
    QTest::newRow("note icon") << CapaCelda::imgNota << true;
    QTest::newRow("clock") << CapaCelda::lblCrono << true;
    QTest::newRow("Kart en Pista") << CapaCelda::lblEnPista << true;
    QTest::newRow("driver") << CapaCelda::lblPiloto << true;
}

void tst_clics::cadaCapaDelKart() {
    QFETCH(CapaCelda, capa);
    QFETCH(bool, actua);
    QVERIFY(Sql(QStringLiteral("INSERT INTO karts (numero, vehiculo_id, llenado_deposito) VALUES (1, 1, NULL)")));
    auto w = Ventana();
    w->lblModo_Click();
    QCOMPARE(w->lblModo->text(), QStringLiteral("Depósitos"));
    Q_EMIT w->Rejilla().Click(0, capa);
    QCOMPARE(Llenado(1), actua ? QStringLiteral("now") : QStringLiteral("NULL"));
    QCOMPARE(w->Rejilla().Celda(0).pbGasolina.Value == 100.0, actua);
}

// The rental label is switched from itself and from the program's name; the sensor switch shows
// the flags, then hides them. The pass box has the focus after each click.
void tst_clics::etiquetas() {
    QVERIFY(Sql(QStringLiteral("INSERT INTO karts (numero, vehiculo_id) VALUES (1, 1)")));
    auto w = Ventana();
    const CeldaRejilla& c = w->Rejilla().Celda(0);
    struct Paso {
        KLabel* etiqueta;
        QString alquiler;
        ColorBGR fondo;
        QString sensores;
    };
    const QList<Paso> pasos = {
        {w->lblAlquiler, QStringLiteral("Pista"), kAzul, QString()},
        {w->lblVastel, QStringLiteral("Alquiler"), kRojo, QString()},
        {w->lblVastel, QStringLiteral("Pista"), kAzul, QString()},
        {w->imgVerSensores, QStringLiteral("Pista"), kAzul, QStringLiteral("SI")},
        {w->imgVerSensores, QStringLiteral("Pista"), kAzul, QStringLiteral("NO")},
        {w->lblAlquiler, QStringLiteral("Alquiler"), kRojo, QStringLiteral("NO")},
    };
    QVERIFY(!c.lblSensorVastel.Visible);
    for (const Paso& p : pasos) {
        w->cmdVerde->setFocus();
        QTest::mouseClick(p.etiqueta, Qt::LeftButton);
        QCOMPARE(w->lblAlquiler->text(), p.alquiler);
        QCOMPARE(w->lblAlquiler->BackColor(), p.fondo);
        QCOMPARE(w->lblAlquiler->Tag,
                 p.alquiler == QLatin1String("Pista") ? QStringLiteral("NO") : QString());
        QCOMPARE(w->imgVerSensores->Tag, p.sensores);
        const bool ver = p.sensores == QLatin1String("SI");
        QCOMPARE(c.lblSensorPitLine.Visible, ver);
        QCOMPARE(c.lblSensorVastel.Visible, ver);
        QCOMPARE(c.lblSensorPalvor.Visible, ver);
        QCOMPARE(w->focusWidget(), w->txtCodBarras);
    }
}

// A legend label opens the pass list of the model its Tag names; a Tag that is no number opens
// nothing.
void tst_clics::leyenda() {
    auto w = Ventana();
    QCOMPARE(w->lblLeyenda.size(), std::size_t(2));
    QList<qint32> abiertos;
    w->AbrePasesModelo = [&](qint32 modelo) { abiertos << modelo; };
    QTest::mouseClick(w->lblLeyenda[1], Qt::LeftButton);
    w->lblLeyenda[0]->Tag = QStringLiteral("x");
    QTest::mouseClick(w->lblLeyenda[0], Qt::LeftButton);
    QCOMPARE(abiertos, QList<qint32>{2});
}

void tst_clics::minimiza() {
    auto w = Ventana();
    QTest::mouseClick(w->lblBrenquil, Qt::LeftButton);
    QVERIFY(w->isMinimized());
}

// Two stations' cells of kart 4: CONTROL refills, CAJA1 refills a second later, CONTROL's undo is
// refused with a message and wipes nothing, CAJA1's undo puts CONTROL's refill back, and CONTROL's
// next click is a refill of its own again.
void tst_clics::deshacerEnOtroPuesto() {
    QVERIFY(Sql(QStringLiteral(
        "INSERT INTO karts (numero, vehiculo_id, llenado_deposito) VALUES (4, 1, '2026-03-01 08:00:00')")));
    const QString llenado = QStringLiteral("SELECT IFNULL(llenado_deposito, 'NULL') FROM karts WHERE numero=4");
    auto control = Ventana();
    auto caja = Ventana();
    for (frmPrincipal* w : {control.get(), caja.get()}) w->lblModo_Click();

    ClicCelda(*control, 3);
    const QString deControl = Valor(llenado);
    QVERIFY(deControl != u"2026-03-01 08:00:00");
    // The column keeps whole seconds: the second refill is a later one.
    QTest::qWait(1100);
    ClicCelda(*caja, 3);
    const QString deCaja = Valor(llenado);
    QVERIFY(deCaja != deControl);

    ClicCelda(*control, 3);
    QCOMPARE(avisos_.size(), 1);
    QVERIFY2(avisos_[0].contains(QStringLiteral("kart 4")) && avisos_[0].contains(QStringLiteral("otro puesto")),
             qPrintable(avisos_[0]));
    QCOMPARE(Valor(llenado), deCaja);
    QCOMPARE(control->Rejilla().Celda(3).pbGasolina.Tag, QString());

    ClicCelda(*caja, 3);
    QCOMPARE(Valor(llenado), deControl);
    QCOMPARE(caja->Rejilla().Celda(3).pbGasolina.Tag, QString());
    QCOMPARE(avisos_.size(), 1);

    QTest::qWait(1100);
    ClicCelda(*control, 3);
    QVERIFY(Valor(llenado) != deControl);
    QCOMPARE(control->Rejilla().Celda(3).pbGasolina.Value, 100.0);
    QCOMPARE(avisos_.size(), 1);
}

QTEST_MAIN(tst_clics)
#include "tst_clics.moc"
