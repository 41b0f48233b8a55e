// The pass summary against the real database and hub: the grid with and without turns, what it
// leaves out, its colours, the click on a model, new customers, the next turn's page for the main
// screen, and the calls the session messages make.
#include <QDate>
#include <QTableWidget>
#include <QTest>

#include "ClientePrueba.h"
#include "PistaPases.h"
#include "common/util/Colores.h"
#include "console/CeldaTabla.h"

namespace {

QColor Fondo(const frmPrincipal& w, int f, int c) {
    return w.lstPases->item(f, c)->background().color();
}

QColor Texto(const frmPrincipal& w, int f, int c) {
    return w.lstPases->item(f, c)->foreground().color();
}

}  // namespace

class tst_resumen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void rejilla_data();
    void rejilla();
    void anchosYColores();
    void clicAbreLaListaDelModelo_data();
    void clicAbreLaListaDelModelo();
    void nuevosClientesUnaVez();
    void paginaDelSiguienteTurno();
    void mensajesDeTandaYVenta();
    void recuentoNoBorraLaPresenciaPendiente();

private:
    void ConTurnos();
    QList<TramaVista> Paginas() const { return consola_->Dichas(QStringLiteral("PANTALLA_ACTIVA")); }

    PistaPases pista_;
    std::unique_ptr<Consola> consola_;
};

void tst_resumen::initTestCase() {
    QVERIFY2(pista_.IniciarPases(true), qPrintable(pista_.Error()));
    consola_ = pista_.NuevaConsola();
    QVERIFY(consola_);
}

void tst_resumen::cleanupTestCase() {
    consola_.reset();
    pista_.PararPases();
}

void tst_resumen::init() {
    consola_->Parada();
    consola_->w->lngPantallas.clear();
    QVERIFY(pista_.PonTurnos({}));
    QVERIFY(pista_.PonVenta({}));
    pista_.Dicho();
}

// Turns 01 and 02 open, 03 blocked; turn 01 still has waiting passes, so it is the current one.
void tst_resumen::ConTurnos() {
    QVERIFY(
        pista_.PonTurnos({QStringLiteral("01:0:4"), QStringLiteral("02:NULL:5"), QStringLiteral("03:1:6")}));
    QVERIFY(pista_.PonVenta({
        QStringLiteral("201,3,3,0,0,01"),
        QStringLiteral("202,3,3,0,0,01"),
        QStringLiteral("203,3,3,1,0,01"),
        QStringLiteral("204,3,3,0,0,02"),
        QStringLiteral("205,4,8,0,0,02"),
        QStringLiteral("206,3,3,0,0,03"),
        QStringLiteral("207,3,3,1,0,03"),
        QStringLiteral("208,4,8,2,0,01"),
        QStringLiteral("209,2,3,0,0,02"),
        QStringLiteral("210,3,7,1,0,01"),
    }));
}

void tst_resumen::rejilla_data() {
    QTest::addColumn<QStringList>("pases");
    QTest::addColumn<bool>("turnos");
    QTest::addColumn<QStringList>("filas");
    QTest::addColumn<QString>("tanda");
    QTest::addColumn<QStringList>("listaTurnos");  // turn:bloqueo:page; none with turns: ConTurnos

    QTest::newRow("nothing unused") << QStringList{QStringLiteral("1,3,3,2,1,")} << false
                                    << QStringList{"Estado", "Espera", "Boxes", "Pista", ""} << ""
                                    << QStringList{};
    // Waiting without a turn counts only when sold in the last 30 minutes: the old sale of model 7
    // gets no column; neither do a cancelled ticket's and a used pass.
    QTest::newRow("no turns") << QStringList{"101,3,3,0,0,", "102,3,3,0,0,", "103,3,3,1,0,", "104,3,3,2,0,",
                                             "105,1,7,0,0,", "106,2,3,0,0,", "107,3,3,1,1,", "108,4,8,2,0,"}
                              << false
                              << QStringList{"Estado|BIPLAZA|O'RAPIDO", "Espera|2|", "Boxes|1|", "Pista|1|1",
                                             "||"}
                              << "" << QStringList{};
    // The blocked turn 03 is never counted nor listed; cancelled passes of turn 02 neither.
    QTest::newRow("turns") << QStringList{} << true
                           << QStringList{"Estado|Tanda|BIPLAZA|NEGRO|O'RAPIDO",
                                          "Resto|02|1||1",
                                          "Espera|01|2||",
                                          "Boxes|01|1|1|",
                                          "Pista|01|||1",
                                          "||||"}
                           << "01" << QStringList{};
    // Turn 01 is blocked with passes waiting, in the pit and on the track: no column names it. No
    // pass of an open turn is in the pit, so the label shows the first waiting turn.
    QTest::newRow("blocked first turn, pit empty")
        << QStringList{"301,3,3,0,0,01", "302,3,3,1,0,01", "303,3,3,2,0,01", "304,3,3,0,0,02", "305,3,3,0,0,03"}
        << true << QStringList{"Estado|Tanda|BIPLAZA", "Resto|03|1", "Espera|02|1", "Boxes||", "Pista||", "||"}
        << "02" << QStringList{"01:1:4", "02:0:5", "03:NULL:6"};
}

void tst_resumen::rejilla() {
    QFETCH(QStringList, pases);
    QFETCH(bool, turnos);
    QFETCH(QStringList, filas);
    QFETCH(QString, tanda);
    QFETCH(QStringList, listaTurnos);
    if (turnos && listaTurnos.isEmpty()) {
        ConTurnos();
    } else {
        QVERIFY(pista_.PonTurnos(listaTurnos));
        QVERIFY(pista_.PonVenta(pases));
    }
    frmPrincipal& w = *consola_->w;
    w.lblTanda->setText(QStringLiteral("xx"));
    w.ActualizaPases(false);
    QCOMPARE(Rejilla(w), filas);
    QCOMPARE(w.lblTanda->text(), tanda);
    QCOMPARE(w.lstPases->isColumnHidden(1), !turnos);
}

// The columns fill the grid's width, each wide enough for its captions whole; labels, turns and
// models in their colours (palette 15 in blue, 0 in white).
void tst_resumen::anchosYColores() {
    ConTurnos();
    frmPrincipal& w = *consola_->w;
    // At the 640 x 480 design size five columns need more than the grid's width at the floor's
    // letters: then the letters stay at the floor and the columns still fill the grid.
    const auto anchos = [&w](bool caben) {
        QTableWidget* t = w.lstPases;
        int suma = 0;
        for (int c = 0; c < t->columnCount(); ++c) {
            suma += t->columnWidth(c);
            for (int f = 0; f < t->rowCount(); ++f) {
                const QTableWidgetItem* celda = t->item(f, c);
                if (!celda || celda->text().isEmpty() || t->columnWidth(c) == 0) continue;
                if (celda->font().pointSizeF() < kPuntosMinimosTabla)
                    return QStringLiteral("below the floor");
                if (!caben) continue;
                const int ocupa =
                    QFontMetrics(celda->font()).horizontalAdvance(celda->text()) + 2 * kMargenCeldaTabla;
                if (ocupa > t->columnWidth(c))
                    return QStringLiteral("\"%1\" %2 in %3")
                        .arg(celda->text())
                        .arg(ocupa)
                        .arg(t->columnWidth(c));
            }
        }
        return suma == t->width() ? QString() : QStringLiteral("%1 of %2").arg(suma).arg(t->width());
    };
    w.ActualizaPases(false);
    QCOMPARE(w.lstPases->columnCount(), 5);
    QCOMPARE(anchos(false), QString());
    QCOMPARE(w.lstPases->rowHeight(0), w.lstPases->height() / 5);
    QCOMPARE(Texto(w, 0, 0), QColor(Qt::white));
    QCOMPARE(Fondo(w, 0, 0), QColor(Qt::black));
    QVERIFY(w.lstPases->item(0, 0)->font().bold());
    QCOMPARE(Texto(w, 1, 0), QColor(Qt::blue));
    QCOMPARE(Fondo(w, 1, 0), QColor(Qt::white));
    QCOMPARE(Texto(w, 0, 1), QColor(Qt::white));
    QCOMPARE(w.lstPases->item(2, 1)->textAlignment(), int(Qt::AlignCenter));
    QCOMPARE(Fondo(w, 3, 2), QColor(Qt::white));
    QCOMPARE(Texto(w, 3, 2), QColor(Qt::blue));
    QCOMPARE(Fondo(w, 0, 3), QColor(Qt::black));
    QCOMPARE(Texto(w, 0, 3), QColor(Qt::white));
    QCOMPARE(Fondo(w, 4, 4), QColorDe(*ColorPaleta(12)));
    QVERIFY(!w.lstPases->item(0, 4)->font().bold());

    QVERIFY(pista_.PonTurnos({}));
    QVERIFY(pista_.PonVenta({QStringLiteral("101,3,3,0,0,"), QStringLiteral("108,4,8,2,0,")}));
    w.ActualizaPases(false);
    QCOMPARE(w.lstPases->columnWidth(1), 0);
    QCOMPARE(w.lstPases->columnCount(), 4);
    QCOMPARE(anchos(true), QString());
    QCOMPARE(w.lstPases->rowHeight(0), w.lstPases->height() / 4);
}

void tst_resumen::clicAbreLaListaDelModelo_data() {
    QTest::addColumn<int>("fila");
    QTest::addColumn<int>("columna");
    QTest::addColumn<int>("modelo");
    QTest::newRow("a count of the first model") << 3 << 2 << 3;
    QTest::newRow("a name with a quote") << 0 << 4 << 8;
    QTest::newRow("label column") << 2 << 0 << -1;
    QTest::newRow("turn column") << 1 << 1 << -1;
}

void tst_resumen::clicAbreLaListaDelModelo() {
    QFETCH(int, fila);
    QFETCH(int, columna);
    QFETCH(int, modelo);
    ConTurnos();
    frmPrincipal& w = *consola_->w;
    w.ActualizaPases(false);
    int abierto = -1;
    w.AbrePasesModelo = [&abierto](qint32 id) { abierto = id; };
    emit w.lstPases->cellClicked(fila, columna);
    w.AbrePasesModelo = nullptr;
    QCOMPARE(abierto, modelo);
}

// A sale with a vehicle line above the last known ticket is announced once; a sale without one, or
// the same sale again, is not.
void tst_resumen::nuevosClientesUnaVez() {
    frmPrincipal& w = *consola_->w;
    w.lngUltimoTicket = w.UltimoTicket();
    QCOMPARE(w.lngUltimoTicket, 3);
    ClientePrueba caja;
    QVERIFY(caja.Conectar(pista_.PuertoHub(), QStringLiteral("CAJA.Caja")));
    const auto venta = [&](const QString& sql) {
        if (!sql.isEmpty()) QVERIFY(pista_.Base().ejecutar(sql));
        caja.Enviar(QStringLiteral("TICKET"), QStringLiteral("*.Vastel"), CMD_MENSAJE);
        QVERIFY(consola_->Sincronizar());
    };
    venta(
        QStringLiteral("INSERT INTO tickets (id, numero, fecha, hora) VALUES (4, 4, CURDATE(), CURTIME()); "
                       "INSERT INTO lineas (id, ticket_id, elemento_id) VALUES (5, 4, 3)"));
    QCOMPARE(pista_.Dicho(), QStringList());
    venta(
        QStringLiteral("INSERT INTO tickets (id, numero, fecha, hora) VALUES (5, 5, CURDATE(), CURTIME()); "
                       "INSERT INTO lineas (id, ticket_id, elemento_id) VALUES (6, 5, 1)"));
    QCOMPARE(pista_.Dicho(), QStringList{QStringLiteral("Nuevos clientes en caja")});
    QCOMPARE(w.lngUltimoTicket, 5);
    venta(QString());
    QCOMPARE(pista_.Dicho(), QStringList());
    QVERIFY(pista_.Base().ejecutar(
        QStringLiteral("DELETE FROM tickets WHERE id > 3; DELETE FROM lineas WHERE id > 4")));
}

// The current turn's page goes to the main screen while no session runs, and becomes the active
// page when the console has it loaded.
void tst_resumen::paginaDelSiguienteTurno() {
    ConTurnos();
    frmPrincipal& w = *consola_->w;
    const auto enviadas = [this] {
        consola_->Sincronizar();
        return Paginas().size();
    };
    qsizetype antes = enviadas();
    w.ActivaPantallaTurno(QString());
    QCOMPARE(enviadas(), antes);  // no page loaded

    w.lngPantallas = {5, 4};
    w.lblPantalla->Tag = QStringLiteral("5");
    w.ActivaPantallaTurno(QString());
    QCOMPARE(enviadas(), antes + 1);
    QCOMPARE(Paginas().last().m.data, QStringLiteral("4"));
    QCOMPARE(Paginas().last().m.dest, QStringLiteral("*.Lustrel"));
    QCOMPARE(w.lblPantalla->Tag, QStringLiteral("4"));

    // A page this console does not show: the active one is sent again.
    w.lngPantallas = {4};
    w.ActivaPantallaTurno(QStringLiteral("%1").arg(QDate::currentDate().toString("yyyyMMdd") + "02"));
    QCOMPARE(enviadas(), antes + 2);
    QCOMPARE(Paginas().last().m.data, QStringLiteral("4"));

    // While a session runs nothing is sent.
    w.cmdInicioParo->Tag = QStringLiteral("1");
    w.ActualizaPases(false);
    w.ActivaPantallaTurno(QString());
    QCOMPARE(enviadas(), antes + 2);
}

// The stop asked here is announced and recounts, with the next turn's page; a start asked here is
// announced; a changed pass recounts.
void tst_resumen::mensajesDeTandaYVenta() {
    ConTurnos();
    frmPrincipal& w = *consola_->w;
    w.lngPantallas = {4};
    ClientePrueba crono;
    QVERIFY(crono.Conectar(pista_.PuertoHub(), QStringLiteral("CRONO.Palvor")));
    const auto llega = [&](const QString& palabra, const QString& datos = QString()) {
        crono.Enviar(palabra, QStringLiteral("*.Vastel"), CMD_MENSAJE, datos);
        QVERIFY(consola_->Sincronizar());
    };
    w.cmdInicioParo->Tag = QStringLiteral("1");
    w.blnPedidoAqui = true;
    auto paginas = Paginas().size();
    auto recuentos = consola_->Dichas(QStringLiteral("TICKET_BOXES")).size();
    llega(QStringLiteral("PARADO"));
    QCOMPARE(pista_.Dicho(), QStringList{QStringLiteral("Fin de la tanda")});
    QTRY_VERIFY(Paginas().size() >= paginas + 2);
    QCOMPARE(Paginas().last().m.data, QStringLiteral("4"));
    QTRY_COMPARE(consola_->Dichas(QStringLiteral("TICKET_BOXES")).size(), recuentos + 1);

    w.blnPedidoAqui = true;
    llega(QStringLiteral("INICIADO"), QStringLiteral("0"));
    // The start waits for the lights: its recount may come after the mark.
    QTRY_COMPARE(consola_->Dichas(QStringLiteral("TICKET_BOXES")).size(), recuentos + 2);
    // (then the empty text of the lights' own spoken broadcast)
    QCOMPARE(pista_.Dicho().value(0), QStringLiteral("Comienza la tanda"));
    QCOMPARE(pista_.Pase(203), QStringLiteral("2/0"));
    paginas = Paginas().size();
    llega(QStringLiteral("PASE_MODIFICADO"));
    QTRY_COMPARE(consola_->Dichas(QStringLiteral("TICKET_BOXES")).size(), recuentos + 3);
    QCOMPARE(Paginas().size(), paginas);  // a session runs
    QVERIFY(!pista_.Dicho().contains(QStringLiteral("Nuevos clientes en caja")));
}

// A recount between the presence query and its answer leaves the pending mark alone.
void tst_resumen::recuentoNoBorraLaPresenciaPendiente() {
    frmPrincipal& w = *consola_->w;
    const auto pantallas = consola_->Dichas(QStringLiteral("PANTALLA")).size();
    w.PonVastel(true);
    w.ActualizaPases(false);
    w.LeerPase(QStringLiteral("P00000001"));
    QVERIFY(consola_->Sincronizar());
    QTRY_COMPARE(consola_->Dichas(QStringLiteral("PANTALLA")).size(), pantallas + 1);
    QCOMPARE(consola_->Dichas(QStringLiteral("PANTALLA")).last().m.data, QStringLiteral("1"));
}

QTEST_MAIN(tst_resumen)
#include "tst_resumen.moc"
