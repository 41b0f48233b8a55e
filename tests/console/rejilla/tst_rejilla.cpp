// The kart grid: the layout of a page, what each cell paints from the database (colour, driver,
// flags, fuel, state picture and note), the wear colours, the blink and clock tick, the legend, the
// clicks by layer and the refresh on a kart's first crossing; against the real database.
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "BaseDatosPrueba.h"
#include "common/db/ConexionMySQL.h"
#include "common/db/clsDB.h"
#include "common/ini/clsINI.h"
#include "console/principal/celdas_estado.h"
#include "console/principal/frmPrincipal.h"
#include "console/rejilla/RejillaKarts.h"
#include "console/rejilla/VistaCelda.h"

Q_DECLARE_METATYPE(CapaCelda)

namespace {

constexpr ColorBGR kVerde = 0x00FF00;
constexpr ColorBGR kRojo = 0x0000FF;
constexpr ColorBGR kAmarillo = 0x00FFFF;
constexpr ColorBGR kNegro = 0x000000;

bool Dibujo(const QString& archivo, Qt::GlobalColor color) {
    QImage imagen(16, 16, QImage::Format_RGB32);
    imagen.fill(color);
    // The note icon keeps its fixed name; the picture reader goes by the content.
    return imagen.save(archivo, "PNG");
}

}  // namespace

class tst_rejilla : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void disposicionDeLasPaginas();
    void numerosAlPreparar();
    void pinturaDeLasCeldas_data();
    void pinturaDeLasCeldas();
    void celdaSinKartVuelveAlAspectoInicial_data();
    void celdaSinKartVuelveAlAspectoInicial();
    void lineaDelPiloto();
    void banderasDeSensores();
    void gasolina_data();
    void gasolina();
    void desgaste_data();
    void desgaste();
    void imagenDeEstadoYNota();
    void parpadeoYReloj();
    void leyenda();
    void clicPorCapa();
    void primerPaseRefrescaLaCelda();
    void salidaDuranteLaPreparacion();

private:
    std::unique_ptr<frmPrincipal> Ventana();
    bool Sql(const QString& sql) { return bd_->ejecutar(sql); }
    qint32 IdKart(int numero) {
        return bd_->valor(QStringLiteral("SELECT id FROM karts WHERE numero=%1").arg(numero)).toInt();
    }

    std::unique_ptr<BaseDatosPrueba> bd_;
    QTemporaryDir estados_;
};

void tst_rejilla::initTestCase() {
    qRegisterMetaType<CapaCelda>();
    QCoreApplication::setApplicationName(QStringLiteral("Vastel"));
    bd_ = std::make_unique<BaseDatosPrueba>(QStringLiteral("rejilla"));
    QVERIFY2(bd_->crear() && bd_->cargar(QStringLiteral("data/track.sql")), qPrintable(bd_->error()));
    cnPrincipal = std::make_shared<ConexionMySQL>();
    const ServidorPrueba& s = bd_->servidor();
    QVERIFY2(cnPrincipal->Abrir(s.servidor(), s.usuario, s.clave, bd_->nombre()),
             qPrintable(cnPrincipal->TextoError()));
    objConfig.INI_CAJA = QStringLiteral("2");
    QVERIFY(Dibujo(estados_.filePath(QStringLiteral("taller.png")), Qt::red));
    QVERIFY(Dibujo(estados_.filePath(QStringLiteral("nota.gif")), Qt::white));
    QVERIFY(Sql(QStringLiteral("INSERT INTO valores (campo, valor, caja) VALUES ('estados', '%1', 0)")
                    .arg(estados_.path())));
}

void tst_rejilla::cleanupTestCase() {
    cnPrincipal.reset();
    bd_.reset();
}

// Every test starts from an empty fleet and history, with one model (light red, 60-minute tank).
void tst_rejilla::init() {
    QVERIFY(Sql(QStringLiteral(
        "DELETE FROM karts; DELETE FROM vehiculos; DELETE FROM transponders; DELETE FROM pilotos; "
        "DELETE FROM karts_sensores; DELETE FROM karts_averias; DELETE FROM tandas; DELETE FROM "
        "tandas_pilotos; "
        "DELETE FROM estados; DELETE FROM sensores WHERE letra NOT IN ('P','R','C'); "
        "INSERT INTO vehiculos (id, vehiculo, nombre_corto, color, deposito, visible) VALUES "
        "(1, 'Kart 270', '270', 12, 60, 1)")));
}

std::unique_ptr<frmPrincipal> tst_rejilla::Ventana() {
    auto w = std::make_unique<frmPrincipal>();
    w->CreaObjetos();
    w->objDB->SetCon(cnPrincipal, QString());
    w->CreaBotones();
    return w;
}

// Page 0 shows cells 0 to 89 ten to a row, cell 89 in row 8, column 9, one widget each; page 1 the
// cells 100 to 189 in the same places. The sensor flags sit on the bottom edge, "R" in the middle.
void tst_rejilla::disposicionDeLasPaginas() {
    auto w = Ventana();
    RejillaKarts& r = w->Rejilla();
    const double ancho = r.Area()->width() / 10.0, alto = r.Area()->height() / 9.0;
    for (const int pagina : {0, 1}) {
        if (pagina == 1) {
            w->lblVastel->Tag = QStringLiteral("1");
            w->ColocaBotones();
        }
        const int primera = pagina * 100;
        for (int i = 0; i < RejillaKarts::kCeldas; ++i) {
            const bool enPagina = i >= primera && i < primera + 90;
            QCOMPARE(r.Celda(i).lblKart.Visible, enPagina);
            QCOMPARE(r.Vista(i) != nullptr, enPagina);
            if (enPagina) QCOMPARE(r.Celda(i).lblKart.Caption, QString::number(i + 1));
        }
        QCOMPARE(r.NumVistas(), 90);
        const CeldaRejilla& ultima = r.Celda(primera + 89);
        QCOMPARE(ultima.lblKart.Rect, QRectF(9 * ancho, 8 * alto, ancho, alto));
        QCOMPARE(r.Vista(primera + 89)->geometry().topLeft(), QPoint(int(9 * ancho), int(8 * alto)));
        const QRectF& p = ultima.lblSensorPitLine.Rect;
        const QRectF& v = ultima.lblSensorVastel.Rect;
        const QRectF& c = ultima.lblSensorPalvor.Rect;
        QVERIFY(qAbs(v.center().x() - ultima.lblKart.Rect.center().x()) < 0.01);
        QVERIFY(p.right() < v.left() && v.right() < c.left());
        QVERIFY(qAbs(ultima.lblKart.Rect.bottom() - 0.03 * alto - v.bottom()) < 0.01);
        QVERIFY(qAbs(ultima.lblPiloto.Rect.height() - 0.7 * alto) < 0.01);
    }
}

void tst_rejilla::numerosAlPreparar() {
    auto w = Ventana();
    w->Rejilla()[3].lblKart.Caption = QStringLiteral("x");
    w->PreparaKarts(false);
    QCOMPARE(w->Rejilla().Celda(3).lblKart.Caption, QStringLiteral("x"));
    w->PreparaKarts(true);
    QCOMPARE(w->Rejilla().Celda(3).lblKart.Caption, QStringLiteral("4"));
}

void tst_rejilla::pinturaDeLasCeldas_data() {
    QTest::addColumn<QString>("color");  // of the kart's model; "-" = no model
    QTest::addColumn<int>("numero");
    QTest::addColumn<bool>("pintada");
    QTest::addColumn<uint>("fondo");
    QTest::addColumn<uint>("texto");
    QTest::newRow("yellow: blue number") << "14" << 6 << true << 0x00FFFFu << 0xFF0000u;
    QTest::newRow("no colour: light grey") << "NULL" << 7 << true << 0xC0C0C0u << 0x3F3F3Fu;
    QTest::newRow("black: white number") << "0" << 90 << true << 0x000000u << 0xFFFFFFu;
    QTest::newRow("no model") << "-" << 8 << false << 0u << 0x808080u;
    QTest::newRow("colour outside the palette") << "16" << 9 << false << 0u << 0x808080u;
    QTest::newRow("number 0") << "14" << 0 << false << 0u << 0u;
    QTest::newRow("number 91") << "14" << 91 << false << 0u << 0u;
}

// A painted cell holds the kart id, the model colour with the number in its complement, bold and
// bordered; any other row leaves every cell as the reset left it.
void tst_rejilla::pinturaDeLasCeldas() {
    QFETCH(QString, color);
    QFETCH(int, numero);
    QFETCH(bool, pintada);
    QFETCH(uint, fondo);
    QFETCH(uint, texto);
    if (color != QLatin1String("-"))
        QVERIFY(Sql(
            QStringLiteral("INSERT INTO vehiculos (id, vehiculo, color) VALUES (2, 'M', %1)").arg(color)));
    QVERIFY(Sql(QStringLiteral("INSERT INTO karts (numero, vehiculo_id) VALUES (%1, %2)")
                    .arg(numero)
                    .arg(color == QLatin1String("-") ? QStringLiteral("NULL") : QStringLiteral("2"))));
    auto w = Ventana();
    w->PreparaKarts(true);
    const QString id = QString::number(IdKart(numero));
    int conElKart = 0;
    for (int i = 0; i < RejillaKarts::kCeldas; ++i) conElKart += w->Rejilla().Celda(i).lblKart.Tag == id;
    QCOMPARE(conElKart, pintada ? 1 : 0);
    if (numero < 1 || numero > 90) return;
    const CapaTexto& k = w->Rejilla().Celda(numero - 1).lblKart;
    QCOMPARE(k.BackColor, fondo);
    QCOMPARE(k.ForeColor, texto);
    QCOMPARE(k.FontBold, pintada);
    QCOMPARE(k.BorderStyle, pintada);
    if (pintada) QCOMPARE(w->Rejilla().Celda(numero - 1).lblCrono.BackColor, texto);
}

// A cell whose kart has left the database is drawn again with the reset look, when the whole grid
// is prepared and when that one cell is: black, its number in grey, neither bold nor bordered, the
// "Kart en Pista" label in the number's colour.
void tst_rejilla::celdaSinKartVuelveAlAspectoInicial_data() {
    QTest::addColumn<bool>("todas");
    QTest::newRow("whole grid") << true;
    QTest::newRow("one cell") << false;
}

void tst_rejilla::celdaSinKartVuelveAlAspectoInicial() {
    QFETCH(bool, todas);
    QVERIFY(Sql(QStringLiteral("INSERT INTO karts (numero, vehiculo_id) VALUES (3, 1)")));
    auto w = Ventana();
    w->PreparaKarts(true);
    const CeldaRejilla& c = w->Rejilla().Celda(2);
    QCOMPARE(c.lblKart.BackColor, 0x0000FFu);
    QVERIFY(c.lblKart.FontBold && c.lblKart.BorderStyle);
    w->Rejilla()[2].lblEnPista.ForeColor = 0x00FFFF;  // as a session may have left it
    QVERIFY(Sql(QStringLiteral("DELETE FROM karts")));
    if (todas)
        w->PreparaKarts(true);
    else
        w->PreparaKart(2);
    QCOMPARE(c.lblKart.BackColor, 0x000000u);
    QCOMPARE(c.lblKart.ForeColor, 0x808080u);
    QVERIFY(!c.lblKart.FontBold);
    QVERIFY(!c.lblKart.BorderStyle);
    QCOMPARE(c.lblEnPista.ForeColor, 0x808080u);
}

// The driver of the kart's transponder; a transponder without its driver row, or without its own
// row, shows an empty line; no transponder hides the line.
void tst_rejilla::lineaDelPiloto() {
    QVERIFY(Sql(QStringLiteral(
        "INSERT INTO pilotos (id, nombre) VALUES (1, 'Ana Ruiz'); "
        "INSERT INTO transponders (id, transponder, piloto_id) VALUES (1, 4101, 1), (2, 4102, 77), (3, 4103, "
        "NULL); "
        "INSERT INTO karts (numero, vehiculo_id, transponder_id) VALUES (1, 1, 1), (2, 1, 2), (3, 1, 3), "
        "(4, 1, 99), (5, 1, NULL)")));
    auto w = Ventana();
    w->PreparaKarts(true);
    const struct {
        int numero;
        bool visible;
        QString nombre;
    } filas[] = {
        {1, true, QStringLiteral("Ana Ruiz")}, {2, true, {}}, {3, true, {}}, {4, true, {}}, {5, false, {}}};
    for (const auto& f : filas) {
        const CapaTexto& p = w->Rejilla().Celda(f.numero - 1).lblPiloto;
        QCOMPARE(p.Visible, f.visible);
        QCOMPARE(p.Caption, f.nombre);
        QCOMPARE(p.ForeColor, 0xFFFF00u);
    }
}

// On: the sensor's colours and bold; off, or no row: the grey-text background and black text.
// The flags show only while the sensors are shown, painted either way; an unknown letter and a
// colour outside the palette change nothing.
void tst_rejilla::banderasDeSensores() {
    QVERIFY(Sql(QStringLiteral(
        "INSERT INTO sensores (id, letra, color_texto, color_fondo) VALUES (50, 'x', 1, 2), (51, 'c', 3, "
        "20); "
        "INSERT INTO karts (id, numero, vehiculo_id) VALUES (1, 1, 1); "
        "INSERT INTO karts_sensores (kart_id, sensor_id, estado) SELECT 1, id, 1 FROM sensores WHERE "
        "letra='P'; "
        "INSERT INTO karts_sensores (kart_id, sensor_id, estado) SELECT 1, id, 0 FROM sensores WHERE "
        "letra='R'; "
        "INSERT INTO karts_sensores (kart_id, sensor_id, estado) VALUES (1, 50, 1), (1, 51, 1)")));
    auto w = Ventana();
    for (const QString& ver : {QString(), QStringLiteral("SI"), QStringLiteral("NO")}) {
        w->imgVerSensores->Tag = ver;
        w->PreparaKarts(true);
        const CeldaRejilla& c = w->Rejilla().Celda(0);
        for (const CapaTexto* s : {&c.lblSensorPitLine, &c.lblSensorVastel, &c.lblSensorPalvor})
            QCOMPARE(s->Visible, ver == QLatin1String("SI"));
        QCOMPARE(c.lblSensorPitLine.BackColor, 0x0000FFu);
        QCOMPARE(c.lblSensorPitLine.ForeColor, 0xFFFFFFu);
        QVERIFY(c.lblSensorPitLine.FontBold);
        for (const CapaTexto* s : {&c.lblSensorVastel, &c.lblSensorPalvor}) {
            QCOMPARE(s->BackColor, kColorTextoGris);
            QCOMPARE(s->ForeColor, kNegro);
            QVERIFY(!s->FontBold);
        }
    }
}

void tst_rejilla::gasolina_data() {
    QTest::addColumn<int>("minutos");  // driven since the refill, of a 60-minute tank
    QTest::addColumn<double>("valor");
    QTest::addColumn<uint>("color");
    QTest::newRow("45 minutes") << 45 << 25.0 << kVerde;
    QTest::newRow("48 minutes: exactly 20") << 48 << 20.0 << kVerde;
    QTest::newRow("50 minutes") << 50 << 100.0 / 6 << kRojo;
    QTest::newRow("75 minutes: no more than the tank") << 75 << 0.0 << kRojo;
    QTest::newRow("nothing since") << 0 << 100.0 << kVerde;
}

// The minutes of the sessions since the refill (a session before it does not count) against the
// tank; the bar shows in the tank mode only, and never for a model without a tank size.
void tst_rejilla::gasolina() {
    QFETCH(int, minutos);
    QFETCH(double, valor);
    QFETCH(uint, color);
    QVERIFY(Sql(QStringLiteral(
        "INSERT INTO vehiculos (id, vehiculo, color, deposito) VALUES (2, 'E', 1, NULL), (3, 'C', 1, 0); "
        "INSERT INTO karts (numero, vehiculo_id, llenado_deposito) VALUES (1, 1, '2026-05-01 10:00:00'), "
        "(2, 2, '2026-05-01 10:00:00'), (3, 3, '2026-05-01 10:00:00'), (4, 1, NULL); "
        "INSERT INTO tandas (id, start) VALUES (1, '2026-05-01 09:00:00'), (2, '2026-05-01 10:00:00'), "
        "(3, '2026-05-01 11:00:00'); "
        "INSERT INTO tandas_pilotos (tanda_id, numero, vueltas, media) VALUES (1, 1, 99, 60), (1, 4, 99, "
        "60)")));
    if (minutos > 0)
        QVERIFY(Sql(QStringLiteral("INSERT INTO tandas_pilotos (tanda_id, numero, vueltas, media) VALUES "
                                   "(2, 1, %1, 30), (3, 1, %1, 30)")
                        .arg(minutos - 1)));
    auto w = Ventana();
    w->lblModo->setText(QStringLiteral("Depósitos"));
    w->PreparaKarts(true);
    const RejillaKarts& r = w->Rejilla();
    QVERIFY2(qAbs(r.Celda(0).pbGasolina.Value - valor) < 1e-6,
             qPrintable(QString::number(r.Celda(0).pbGasolina.Value)));
    QCOMPARE(r.Celda(0).pbGasolina.BarColor, color);
    QCOMPARE(r.Celda(0).pbGasolina.BackColor, 0xFFFFFFu);
    QVERIFY(r.Celda(0).pbGasolina.Visible);
    QVERIFY(!r.Celda(1).pbGasolina.Visible);
    // A tank of 0 minutes, or no refill time, keeps the bar as it was: 0, red, shown.
    for (int c : {2, 3}) {
        QCOMPARE(r.Celda(c).pbGasolina.Value, 0.0);
        QCOMPARE(r.Celda(c).pbGasolina.BarColor, kRojo);
        QVERIFY(r.Celda(c).pbGasolina.Visible);
    }
    w->lblModo->setText(QStringLiteral("Taller"));
    w->ColoreaTransponders(-1);
    QVERIFY(!r.Celda(0).pbGasolina.Visible);
}

void tst_rejilla::desgaste_data() {
    QTest::addColumn<int>("desde");  // sessions since the last renewal; 10 between the last two
    QTest::addColumn<uint>("color");
    QTest::addColumn<QString>("marca");
    QTest::newRow("40 %") << 4 << kVerde << QString();
    QTest::newRow("50 %") << 5 << kAmarillo << QString();
    QTest::newRow("70 %") << 7 << kAmarillo << QString();
    QTest::newRow("80 %: the driver line's colour") << 8 << 0xFFFF00u << QStringLiteral("1");
    QTest::newRow("none since") << 0 << kVerde << QString();
}

// New front-left tyres on 1 May and 1 June: sessions at the renewals themselves and without laps
// count nowhere; the other parts, renewed once or never, and a cell never painted, are black.
void tst_rejilla::desgaste() {
    QFETCH(int, desde);
    QFETCH(uint, color);
    QFETCH(QString, marca);
    QVERIFY(Sql(QStringLiteral(
        "INSERT INTO karts (id, numero, vehiculo_id) VALUES (1, 1, 1), (2, 2, NULL); "
        "INSERT INTO karts_averias (fechahora, kart_id, averia_id) VALUES ('2026-05-01 00:00:00', 1, 5), "
        "('2026-06-01 00:00:00', 1, 5), ('2026-06-01 00:00:00', 1, 2), "
        "('2026-05-01 00:00:00', 2, 5), ('2026-06-01 00:00:00', 2, 5); "
        "INSERT INTO tandas (id, start) VALUES (1, '2026-05-01 00:00:00'), (2, '2026-06-01 00:00:00'), "
        "(3, '2026-05-20 12:00:00'), (4, '2026-06-10 12:00:00'); "
        "INSERT INTO tandas_pilotos (tanda_id, numero, vueltas) VALUES (1, 1, 5), (2, 1, 5), (3, 1, NULL), "
        "(4, 1, NULL), (3, 2, 5)")));
    for (int i = 0; i < 10; ++i)
        QVERIFY(Sql(QStringLiteral("INSERT INTO tandas (id, start) VALUES (%1, '2026-05-10 10:%2:00'); "
                                   "INSERT INTO tandas_pilotos (tanda_id, numero, vueltas) VALUES (%1, 1, 9)")
                        .arg(100 + i)
                        .arg(i, 2, 10, QLatin1Char('0'))));
    for (int i = 0; i < desde; ++i)
        QVERIFY(Sql(QStringLiteral("INSERT INTO tandas (id, start) VALUES (%1, '2026-06-05 10:%2:00'); "
                                   "INSERT INTO tandas_pilotos (tanda_id, numero, vueltas) VALUES (%1, 1, 9)")
                        .arg(200 + i)
                        .arg(i, 2, 10, QLatin1Char('0'))));
    auto w = Ventana();
    w->PreparaKarts(true);
    const CeldaRejilla& c = w->Rejilla().Celda(0);
    QCOMPARE(c.shaRuedaDI.BackColor, color);
    QCOMPARE(c.shaRuedaDI.Tag, marca);
    for (const CapaForma* f : {&c.shaRuedaDD, &c.shaRuedaTI, &c.shaRuedaTD, &c.shaFreno}) {
        QCOMPARE(f->BackColor, kNegro);
        QCOMPARE(f->Tag, QString());
    }
    for (CapaForma CeldaRejilla::*f : kFormasKart) QVERIFY((c.*f).Visible);
    QCOMPARE(w->Rejilla().Celda(1).shaRuedaDI.BackColor, kNegro);
    // The border is 1 per mille of the cell's width in twips, at least 1 pixel.
    QCOMPARE(c.shaChasis.BorderWidth,
             std::max(1, int(std::lround(qRound(c.lblKart.Rect.width()) * 15 / 1000.0))));
    CapaForma forma;
    frmPrincipal::ColocaForma(forma, 10, 20, 100, 50, 40, 60, 20, 20, 1, 0x123456);
    QCOMPARE(forma.Rect, QRectF(50, 50, 20, 10));
    QCOMPARE(forma.BorderWidth, 2);
    QCOMPARE(forma.BorderColor, 0x123456u);
}

// A state picture whose file is missing keeps the one shown before; no state hides it. A note shows
// the note icon; none hides it. The kart window's report paints its kart's cell, and only that.
void tst_rejilla::imagenDeEstadoYNota() {
    QVERIFY(Sql(QStringLiteral(
        "INSERT INTO estados (id, estado, imagen) VALUES (1, 'Taller', 'taller.png'), "
        "(2, 'Falta', 'falta.png'), (3, 'Sin', NULL); "
        "INSERT INTO karts (id, numero, vehiculo_id, estado_id, nota) VALUES (1, 1, 1, 1, 'Ruido')")));
    auto w = Ventana();
    w->PreparaKarts(true);
    const CeldaRejilla& c = w->Rejilla().Celda(0);
    QVERIFY(c.imgKart.Visible);
    QCOMPARE(c.imgKart.Picture.toImage().pixelColor(8, 8), QColor(Qt::red));
    QVERIFY(c.imgNota.Visible);
    const qint64 foto = c.imgKart.Picture.cacheKey();
    for (const int estado : {2, 3}) {
        QVERIFY(Sql(QStringLiteral("UPDATE karts SET estado_id=%1 WHERE id=1").arg(estado)));
        w->ColoreaTransponders(1);
        QVERIFY(c.imgKart.Visible);
        QCOMPARE(c.imgKart.Picture.cacheKey(), foto);
    }
    QVERIFY(Sql(QStringLiteral("UPDATE karts SET estado_id=NULL, nota='' WHERE id=1")));
    w->objVehiculo_SetEstado(1, -1, QString(), 0);
    QVERIFY(!c.imgKart.Visible);
    QVERIFY(!c.imgNota.Visible);
    QVERIFY(Sql(QStringLiteral("UPDATE karts SET estado_id=1, nota='x' WHERE id=1")));
    w->objVehiculo_SetEstado(77, 1, QStringLiteral("x"), 0);
    QVERIFY(!c.imgKart.Visible);
    w->objVehiculo_SetEstado(1, 1, QStringLiteral("x"), 0);
    QVERIFY(c.imgKart.Visible);
    QVERIFY(c.imgNota.Visible);
}

// Each tick toggles every marked part of every cell, and no other; the clock alternates its forms.
void tst_rejilla::parpadeoYReloj() {
    QCOMPARE(frmPrincipal::TextoHora(QTime(9, 5), true), QStringLiteral("9:05"));
    QCOMPARE(frmPrincipal::TextoHora(QTime(9, 5), false), QStringLiteral("9 05"));
    QCOMPARE(frmPrincipal::TextoHora(QTime(17, 40), true), QStringLiteral("17:40"));
    auto w = Ventana();
    RejillaKarts& r = w->Rejilla();
    for (int i : {4, 500, 999}) {
        r[i].shaFreno.Tag = QStringLiteral("1");
        r[i].shaFreno.Visible = true;
        r[i].shaRuedaDI.Visible = true;
    }
    static const QRegularExpression conDosPuntos(QStringLiteral("^\\d{1,2}:\\d\\d$"));
    static const QRegularExpression sinDosPuntos(QStringLiteral("^\\d{1,2} \\d\\d$"));
    for (const bool visible : {false, true}) {
        const bool primero = !visible;
        w->tmrReloj_Timer();
        QCOMPARE(w->lblHora->Tag, primero ? QStringLiteral(":") : QString());
        QVERIFY2((primero ? conDosPuntos : sinDosPuntos).match(w->lblHora->text()).hasMatch(),
                 qPrintable(w->lblHora->text()));
        for (int i : {4, 500, 999}) {
            QCOMPARE(r.Celda(i).shaFreno.Visible, visible);
            QVERIFY(r.Celda(i).shaRuedaDI.Visible);
        }
        QVERIFY(!r.Celda(5).shaFreno.Visible);
    }
}

// One label per visible model in id order: short name, the model's colour and its complement, the
// model id in its Tag; without visible models only the designed label stays.
void tst_rejilla::leyenda() {
    QVERIFY(
        Sql(QStringLiteral("INSERT INTO vehiculos (id, vehiculo, nombre_corto, color, visible) VALUES "
                           "(2, 'b', '390', 14, 1), (3, 'c', 'OCULTO', 2, 0), (4, 'd', 'BIPLAZA', NULL, 1), "
                           "(5, 'e', 'INF', 0, 1), (6, 'f', 'E', 15, 1)")));
    {
        auto w = Ventana();
        QCOMPARE(w->fraLeyenda->Tag, QStringLiteral("5"));
        QCOMPARE(w->lblLeyenda.size(), std::size_t(5));
        const struct {
            QString caption, tag;
            uint fondo, texto;
        } filas[] = {{"270", "1", 0x0000FF, 0xFFFF00},
                     {"390", "2", 0x00FFFF, 0xFF0000},
                     {"BIPLAZA", "4", 0xC0C0C0, 0x3F3F3F},
                     {"INF", "5", 0, 0xFFFFFF},
                     {"E", "6", 0xFFFFFF, 0}};
        int y = -1;
        for (std::size_t i = 0; i < 5; ++i) {
            const KLabel* l = w->lblLeyenda[i];
            QCOMPARE(l->text(), filas[i].caption);
            QCOMPARE(l->Tag, filas[i].tag);
            QCOMPARE(l->BackColor(), filas[i].fondo);
            QCOMPARE(l->ForeColor(), filas[i].texto);
            QVERIFY(l->geometry().top() > y);
            QVERIFY(l->geometry().bottom() < w->fraLeyenda->height());
            y = l->geometry().bottom();
        }
    }
    QVERIFY(Sql(QStringLiteral("UPDATE vehiculos SET visible=0")));
    auto w = Ventana();
    QCOMPARE(w->fraLeyenda->Tag, QStringLiteral("0"));
    QCOMPARE(w->lblLeyenda.size(), std::size_t(1));
}

// A click reports the topmost shown layer under it, in the order the layers come to the front; the
// wear diagram lets it through.
void tst_rejilla::clicPorCapa() {
    QVERIFY(
        Sql(QStringLiteral("INSERT INTO pilotos (id, nombre) VALUES (1, 'Ana'); "
                           "INSERT INTO transponders (id, piloto_id) VALUES (1, 1); "
                           "INSERT INTO estados (id, estado, imagen) VALUES (1, 'Taller', 'taller.png'); "
                           "INSERT INTO karts (numero, vehiculo_id, transponder_id, estado_id, nota) VALUES "
                           "(12, 1, 1, 1, 'x'), (13, 1, NULL, NULL, NULL)")));
    auto w = Ventana();
    w->show();
    w->PreparaKarts(true);
    // In no display mode a click acts on nothing: only the layer it lands on is looked at here.
    w->lblModo->setText(QString());
    QSignalSpy clics(&w->Rejilla(), &RejillaKarts::Click);
    auto clic = [&](int celda, double x, double y) {
        VistaCelda* v = w->Rejilla().Vista(celda);
        QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(int(v->width() * x), int(v->height() * y)));
        return clics.isEmpty() ? CapaCelda::Ninguna : clics.takeLast().at(1).value<CapaCelda>();
    };
    QCOMPARE(clic(11, 0.5, 0.1), CapaCelda::lblKart);
    QCOMPARE(clic(11, 0.5, 0.5), CapaCelda::imgKart);
    QCOMPARE(clic(11, 0.9, 0.9), CapaCelda::imgNota);
    QCOMPARE(clic(11, 0.1, 0.95), CapaCelda::lblPiloto);
    QCOMPARE(clic(12, 0.35, 0.4), CapaCelda::lblKart);
    // With the flags shown: the driver's line lies over them, and a kart without one has its flag
    // take the touch.
    w->imgVerSensores->Tag = QStringLiteral("SI");
    w->ColoreaTransponders(-1);
    QCOMPARE(clic(11, 0.4, 0.95), CapaCelda::lblPiloto);
    QCOMPARE(clic(12, 0.6, 0.95), CapaCelda::lblSensorPalvor);
    QCOMPARE(clics.size(), 0);
    // The state picture lies in front of the wear diagram: red over the front-left wheel.
    const QImage celda = w->Rejilla().Vista(11)->grab().toImage();
    QCOMPARE(celda.pixelColor(int(celda.width() * 0.35), int(celda.height() * 0.4)), QColor(Qt::red));
    QTest::mouseClick(w->Rejilla().Vista(12), Qt::LeftButton);
    QCOMPARE(clics.takeLast().at(0).toInt(), 12);
}

// A kart's first crossing in a session makes its number bold and paints its cell again from the
// database; the session's clock shows in the cell.
void tst_rejilla::primerPaseRefrescaLaCelda() {
    QVERIFY(Sql(QStringLiteral("INSERT INTO karts (numero, vehiculo_id) VALUES (3, 1)")));
    auto w = Ventana();
    w->PreparaKarts(true);
    QCOMPARE(w->Rejilla().Celda(2).lblKart.BackColor, 0x0000FFu);
    QVERIFY(Sql(QStringLiteral("UPDATE vehiculos SET color=10")));
    // A console presence answer still pending keeps its mark through the cell's searches.
    w->RedimDatos(1);
    w->vntDatos[1] = QStringLiteral("0");
    w->PaseKart(QStringLiteral("3"));
    QCOMPARE(w->vntDatos.value(1), QVariant(QStringLiteral("0")));
    const CeldaRejilla& c = w->Rejilla().Celda(2);
    QCOMPARE(c.lblKart.BackColor, 0x00FF00u);
    QVERIFY(c.lblKart.FontBold);
    QTRY_VERIFY(c.lblCrono.Visible);
    QCOMPARE(c.lblCrono.Caption, w->Celdas()[2].crono);
    w->LimpiaTiempos();
    QVERIFY(!c.lblCrono.Visible);
}

// The program ending inside one of the preparation's waits (a power-off from the hub, say) ends the
// preparation there, with no further query on the released objects.
void tst_rejilla::salidaDuranteLaPreparacion() {
    QVERIFY(Sql(QStringLiteral("INSERT INTO karts (numero, vehiculo_id) VALUES (50, 1)")));
    auto w = Ventana();
    QTimer::singleShot(0, w.get(), [&w] { w->Terminar(false); });
    w->PreparaKarts(true);
    QVERIFY(w->Terminado());
    QVERIFY(!w->objDB);
    QCOMPARE(w->Rejilla().Celda(49).lblKart.Tag, QString::number(IdKart(50)));
    QCOMPARE(w->Rejilla().Celda(89).shaChasis.Visible, false);
}

QTEST_MAIN(tst_rejilla)
#include "tst_rejilla.moc"
