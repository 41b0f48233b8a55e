// The day's pass list of a model against the real database and hub, opened by the main window:
// its rows and colours, the choice of a row, the two moves with the summary's recount, a move the
// database refuses, and the whole way from a click on the summary.
#include <QDir>
#include <QTableWidget>
#include <QTest>
#include <algorithm>

#include "PistaPases.h"
#include "common/db/ConexionMySQL.h"
#include "common/util/Colores.h"
#include "console/pases/frmPases.h"

namespace {

// A row's visible texts joined by "|".
QString Fila(const QTableWidget* t, int f) {
    QStringList celdas;
    for (int c = 0; c < t->columnCount(); ++c)
        if (!t->isColumnHidden(c)) celdas.append(t->item(f, c) ? t->item(f, c)->text() : QString());
    return celdas.join(u'|');
}

QStringList Filas(const frmPases& v) {
    QStringList filas;
    for (int f = 0; f < v.lstPases->rowCount(); ++f) filas.append(Fila(v.lstPases, f));
    return filas;
}

int FilaDe(const frmPases& v, const QString& texto) {
    for (int f = 1; f < v.lstPases->rowCount(); ++f)
        if (Fila(v.lstPases, f) == texto) return f;
    return -1;
}

void ClicFila(frmPases& v, int f) {
    const QRect r = v.lstPases->visualRect(v.lstPases->model()->index(f, 3));
    QTest::mouseClick(v.lstPases->viewport(), Qt::LeftButton, {}, r.center());
}

QColor Color(std::uint32_t bgr) {
    return QColorDe(bgr);
}

// The column of the summary grid whose header is this model's short name.
int ColumnaModelo(const frmPrincipal& w, const QString& nombre) {
    for (int c = 0; c < w.lstPases->columnCount(); ++c)
        if (w.lstPases->item(0, c) && w.lstPases->item(0, c)->text() == nombre) return c;
    return -1;
}

QString CuentaResumen(const frmPrincipal& w, const QString& fila, const QString& modelo) {
    const int c = ColumnaModelo(w, modelo);
    for (int f = 0; f < w.lstPases->rowCount() && c >= 0; ++f)
        if (w.lstPases->item(f, 0) && w.lstPases->item(f, 0)->text() == fila) return w.lstPases->item(f, c)->text();
    return QStringLiteral("?");
}

}  // namespace

class tst_frmPases : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void lista();
    void colores_data();
    void colores();
    void eleccion_data();
    void eleccion();
    void mover_data();
    void mover();
    void movimientoRechazado();
    void desdeElResumen();
    void leyenda_data();
    void leyenda();

private:
    // Opens the list of the model from the main window; `dentro` runs while it is shown.
    void Abre(qint32 modelo, const std::function<void(frmPases&)>& dentro);
    QString Estados(const QString& ids);

    PistaPases pista_;
    std::unique_ptr<Consola> consola_;
};

void tst_frmPases::initTestCase() {
    QVERIFY2(pista_.IniciarPases(true), qPrintable(pista_.Error()));
    consola_ = pista_.NuevaConsola();
    QVERIFY(consola_);
    QVERIFY(pista_.Base().ejecutar(QStringLiteral(
        "INSERT INTO vehiculos (id, vehiculo, nombre_corto, color, visible) VALUES "
        "  (9, 'Kart sin color', 'SINCOLOR', NULL, 1)")));
}

void tst_frmPases::cleanupTestCase() {
    consola_.reset();
    pista_.PararPases();
}

// Tickets of model 3 (BIPLAZA): 110 with two lines of waiting passes, one in the pit and a used
// one, and a pass of model 8 on the same ticket; 111 with two in the pit and one on the track; 112
// cancelled; 113 of yesterday; 114 with a pass in a state the console does not know.
void tst_frmPases::init() {
    consola_->Parada();
    QVERIFY(pista_.PonTurnos({}));
    // Today's and yesterday's sales as the console reads the day.
    QVERIFY(pista_.Base().ejecutar(QStringLiteral(
        "DELETE FROM tickets WHERE id>=10; DELETE FROM lineas WHERE id>=20; "
        "INSERT INTO tickets (id, numero, fecha, hora, anulado) VALUES "
        "  (10, 110, %1, '09:05:00', 0), (11, 111, %1, '10:30:00', 0), "
        "  (12, 112, %1, '11:00:00', 1), (13, 113, %2, '12:00:00', 0), "
        "  (14, 114, %1, '12:15:00', 0); "
        "INSERT INTO lineas (id, ticket_id, elemento_id) VALUES "
        "  (20, 10, 1), (21, 10, 1), (22, 10, 4), (23, 11, 1), (24, 12, 1), (25, 13, 1), (26, 14, 1)")
                                       .arg(FechaConsola(), FechaConsola(0, -1))));
    QVERIFY(pista_.PonVenta({
        QStringLiteral("301,20,3,0,0,"), QStringLiteral("302,20,3,0,0,"), QStringLiteral("303,20,3,0,0,"),
        QStringLiteral("304,21,3,0,0,"), QStringLiteral("305,21,3,0,0,"), QStringLiteral("306,21,3,1,0,"),
        QStringLiteral("307,22,8,0,0,"), QStringLiteral("308,20,3,0,1,"), QStringLiteral("311,23,3,1,0,"),
        QStringLiteral("312,23,3,1,0,"), QStringLiteral("313,23,3,2,0,"), QStringLiteral("321,24,3,0,0,"),
        QStringLiteral("331,25,3,0,0,"), QStringLiteral("342,26,3,7,0,"),
    }));
}

void tst_frmPases::Abre(qint32 modelo, const std::function<void(frmPases&)>& dentro) {
    bool visto = false;
    frmPases::ProximaRespuesta = [&](frmPases& v) {
        visto = true;
        QVERIFY(v.isVisible());
        QCOMPARE(consola_->w->objPases, &v);
        dentro(v);
    };
    consola_->w->AbreListaPases(modelo);
    frmPases::ProximaRespuesta = nullptr;
    QVERIFY(visto);
    QCOMPARE(consola_->w->objPases, nullptr);
}

QString tst_frmPases::Estados(const QString& ids) {
    return pista_.Base()
        .consultar(QStringLiteral("SELECT CONCAT(estado, '/', usado) FROM pases WHERE id IN (%1) ORDER BY id")
                       .arg(ids))
        .join(u' ');
}

// One row per ticket and state, newest ticket first; cancelled, yesterday's and used passes left
// out; the line and the state kept in hidden columns; the rows in white on black.
void tst_frmPases::lista() {
    QStringList filas, lineas, estados;
    int ancho = 0, anchoOculto = -1;
    QColor texto, fondo;
    bool negrita = true;
    Abre(3, [&](frmPases& v) {
        filas = Filas(v);
        // A list that comes up empty, or a row without its cells, fails the comparisons below.
        const auto celda = [&v](int f, int c) { return v.lstPases->item(f, c); };
        for (int f = 1; f < v.lstPases->rowCount(); ++f) {
            lineas.append(celda(f, 0) ? celda(f, 0)->text() : QStringLiteral("?"));
            estados.append(celda(f, 1) ? celda(f, 1)->text() : QStringLiteral("?"));
        }
        ancho = v.lstPases->columnWidth(2) + v.lstPases->columnWidth(3) + v.lstPases->columnWidth(4) +
                v.lstPases->columnWidth(5) + v.lstPases->columnWidth(6);
        anchoOculto = v.lstPases->columnWidth(0) + v.lstPases->columnWidth(1);
        if (const QTableWidgetItem* i = celda(1, 5)) {
            texto = i->foreground().color();
            fondo = i->background().color();
        }
        for (int f = 0; f < v.lstPases->rowCount(); ++f)
            for (int c = 0; c < frmPases::kColumnas; ++c) negrita = negrita && (!celda(f, c) || celda(f, c)->font().bold());
        v.grab().save(QDir(qEnvironmentVariable("VASTEL_TEST_RUN")).filePath(QStringLiteral("frmPases.png")));
    });
    QCOMPARE(filas.value(0), QStringLiteral("Nº Ticket|Hora|Pases|Vehiculo|Estado"));
    // Within a ticket the database picks the order of the states.
    QStringList datos = filas.mid(1);
    QStringList porTicket = datos;
    std::stable_sort(porTicket.begin(), porTicket.end(),
                     [](const QString& a, const QString& b) { return a.section(u'|', 0, 0) > b.section(u'|', 0, 0); });
    QCOMPARE(datos, porTicket);
    std::sort(datos.begin(), datos.end());
    QCOMPARE(datos, (QStringList{"110|09:05|1|Kart biplaza|en Boxes", "110|09:05|5|Kart biplaza|en Espera",
                                 "111|10:30|1|Kart biplaza|en Pista", "111|10:30|2|Kart biplaza|en Boxes",
                                 "114|12:15|1|Kart biplaza|Desconocido"}));
    std::sort(estados.begin(), estados.end());
    QCOMPARE(estados, (QStringList{"0", "1", "1", "2", "7"}));
    for (const QString& l : lineas) QVERIFY2(QStringList({"20", "21", "23", "26"}).contains(l), qPrintable(l));
    QCOMPARE(anchoOculto, 0);
    QVERIFY(ancho > 0);
    QCOMPARE(texto, QColor(Qt::white));
    QCOMPARE(fondo, QColor(Qt::black));
    QVERIFY(!negrita);
}

// The title, the frame, the window and the header row in the model's colour and its contrast; a
// model without a colour in light grey; one without a row keeps the design title and yellow frame.
void tst_frmPases::colores_data() {
    QTest::addColumn<int>("modelo");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<uint>("fondo");
    QTest::addColumn<uint>("texto");
    QTest::addColumn<uint>("borde");
    QTest::newRow("white model") << 3 << "Pases del día - Kart biplaza" << 0xFFFFFFu << 0x000000u << 0x000000u;
    QTest::newRow("palette 12") << 8 << "Pases del día - Kart 'rápido'" << 0x0000FFu << 0xFFFF00u << 0xFFFF00u;
    QTest::newRow("no colour") << 9 << "Pases del día - Kart sin color" << 0xC0C0C0u << 0x3F3F3Fu << 0x3F3F3Fu;
    QTest::newRow("no such model") << 99 << "Pases del modelo..." << 0x000000u << 0xFFFFFFu << 0x00FFFFu;
}

void tst_frmPases::colores() {
    QFETCH(int, modelo);
    QFETCH(QString, titulo);
    QFETCH(uint, fondo);
    QFETCH(uint, texto);
    QFETCH(uint, borde);
    Abre(modelo, [&](frmPases& v) {
        QCOMPARE(v.lblTitulo->text(), titulo);
        QCOMPARE(v.lblTitulo->BackColor(), fondo);
        QCOMPARE(v.lblTitulo->ForeColor(), texto);
        QCOMPARE(v.Shape1->BorderColor(), borde);
        QCOMPARE(v.Shape1->geometry(), v.rect());
        if (modelo != 99) QCOMPARE(v.palette().color(QPalette::Window), Color(fondo));
        QVERIFY(v.lstPases->item(0, 2));
        QCOMPARE(v.lstPases->item(0, 2)->foreground().color(), Color(fondo));
        QCOMPARE(v.lstPases->item(0, 2)->background().color(), Color(texto));
    });
}

// Only a waiting row can go to the pit and only a row in the pit back to waiting; the header
// selects nothing.
void tst_frmPases::eleccion_data() {
    QTest::addColumn<QString>("fila");
    QTest::addColumn<bool>("boxes");
    QTest::addColumn<bool>("espera");
    QTest::newRow("waiting") << "110|09:05|5|Kart biplaza|en Espera" << true << false;
    QTest::newRow("in the pit") << "111|10:30|2|Kart biplaza|en Boxes" << false << true;
    QTest::newRow("on the track") << "111|10:30|1|Kart biplaza|en Pista" << false << false;
    QTest::newRow("unknown state") << "114|12:15|1|Kart biplaza|Desconocido" << false << false;
    QTest::newRow("header") << "" << false << false;
}

void tst_frmPases::eleccion() {
    QFETCH(QString, fila);
    QFETCH(bool, boxes);
    QFETCH(bool, espera);
    Abre(3, [&](frmPases& v) {
        QVERIFY(!v.cmdBoxes->isEnabled());
        QVERIFY(!v.cmdEspera->isEnabled());
        // A row chosen first, so that the header's click has something to undo.
        ClicFila(v, 1);
        const int f = fila.isEmpty() ? 0 : FilaDe(v, fila);
        QVERIFY(f >= 0);
        ClicFila(v, f);
        QCOMPARE(v.cmdBoxes->isEnabled(), boxes);
        QCOMPARE(v.cmdEspera->isEnabled(), espera);
        if (f == 0)
            QVERIFY(v.lstPases->selectionModel()->selectedIndexes().isEmpty());
        else
            QVERIFY(v.lstPases->selectionModel()->isRowSelected(f, {}));
    });
}

// Every pass the row counts moves, over all the ticket's lines; other models' passes of the ticket,
// used passes and other tickets stay; the owner hears of the line and recounts the summary.
void tst_frmPases::mover_data() {
    QTest::addColumn<QString>("fila");
    QTest::addColumn<bool>("aBoxes");
    QTest::addColumn<QString>("ids");
    QTest::addColumn<QString>("despues");
    QTest::addColumn<QString>("enBoxes");
    QTest::addColumn<QStringList>("lineas");
    const QString ids = QStringLiteral("301,302,303,304,305,306,307,308,311,312,313");
    QTest::newRow("a Boxes") << "110|09:05|5|Kart biplaza|en Espera" << true << ids
                             << "1/0 1/0 1/0 1/0 1/0 1/0 0/0 0/1 1/0 1/0 2/0" << "8"
                             << QStringList{"20", "21"};
    QTest::newRow("en Espera") << "111|10:30|2|Kart biplaza|en Boxes" << false << ids
                               << "0/0 0/0 0/0 0/0 0/0 1/0 0/0 0/1 0/0 0/0 2/0" << "1"
                               << QStringList{"23"};
}

void tst_frmPases::mover() {
    QFETCH(QString, fila);
    QFETCH(bool, aBoxes);
    QFETCH(QString, ids);
    QFETCH(QString, despues);
    QFETCH(QString, enBoxes);
    QFETCH(QStringList, lineas);
    frmPrincipal& w = *consola_->w;
    w.ActualizaPases(false);
    QCOMPARE(CuentaResumen(w, QStringLiteral("Boxes"), QStringLiteral("BIPLAZA")), QStringLiteral("3"));
    QVERIFY(consola_->Sincronizar());
    const qsizetype recuentos = consola_->Dichas(QStringLiteral("TICKET_BOXES")).size();
    bool cerrada = false;
    QString linea;
    Abre(3, [&](frmPases& v) {
        // The line the event carries is the row's own.
        const int f = FilaDe(v, fila);
        QVERIFY(f > 0 && v.lstPases->item(f, 0));
        ClicFila(v, f);
        linea = v.lstPases->item(f, 0)->text();
        QTest::mouseClick(aBoxes ? v.cmdBoxes : v.cmdEspera, Qt::LeftButton);
        cerrada = !v.isVisible();
    });
    QVERIFY(cerrada);
    QVERIFY2(lineas.contains(linea), qPrintable(linea));
    QCOMPARE(Estados(ids), despues);
    QCOMPARE(CuentaResumen(w, QStringLiteral("Boxes"), QStringLiteral("BIPLAZA")), enBoxes);
    QVERIFY(consola_->Sincronizar());
    QCOMPARE(consola_->Dichas(QStringLiteral("TICKET_BOXES")).size(), recuentos + 1);
}

// Another program holds the passes table: the move fails, the window says so and stays open with
// the row, nothing moved and nobody told; once the table is free the same button moves them.
void tst_frmPases::movimientoRechazado() {
    cnPrincipal->Ejecutar(QStringLiteral("SET SESSION lock_wait_timeout=1, innodb_lock_wait_timeout=1"));
    int avisos = 0;
    bool abierta = false, error = false, intacto = false;
    QString mensaje;
    const QString antes = Estados(QStringLiteral("307"));
    frmPases lista;
    lista.aBoxes = [&avisos](qint32) { ++avisos; };
    frmPases::ProximaRespuesta = [&](frmPases& v) {
        ClicFila(v, FilaDe(v, QStringLiteral("110|09:05|1|Kart 'rápido'|en Espera")));
        QVERIFY(pista_.Base().ejecutar(QStringLiteral("LOCK TABLES pases WRITE")));
        QTest::mouseClick(v.cmdBoxes, Qt::LeftButton);
        QVERIFY(pista_.Base().ejecutar(QStringLiteral("UNLOCK TABLES")));
        abierta = v.isVisible();
        error = v.lblError->isVisibleTo(&v);
        mensaje = v.lblError->text();
        intacto = Estados(QStringLiteral("307")) == antes && avisos == 0 && v.cmdBoxes->isEnabled();
        v.grab().save(QDir(qEnvironmentVariable("VASTEL_TEST_RUN")).filePath(QStringLiteral("frmPases-rechazo.png")));
        QTest::mouseClick(v.cmdBoxes, Qt::LeftButton);
    };
    lista.Ejecutar(8);
    frmPases::ProximaRespuesta = nullptr;
    cnPrincipal->Ejecutar(QStringLiteral("SET SESSION lock_wait_timeout=DEFAULT, innodb_lock_wait_timeout=DEFAULT"));
    QVERIFY(abierta);
    QVERIFY(error);
    QCOMPARE(mensaje, frmPases::kMovimientoRechazado);
    QVERIFY(intacto);
    QCOMPARE(avisos, 1);
    QCOMPARE(Estados(QStringLiteral("307")), QStringLiteral("1/0"));
    QVERIFY(!lista.isVisible());
}

// A click on a count of a model's column in the main window opens that model's list; "a Boxes"
// there moves the passes, and the summary shows them in the pit.
void tst_frmPases::desdeElResumen() {
    frmPrincipal& w = *consola_->w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.ActualizaPases(false);
    const int columna = ColumnaModelo(w, QStringLiteral("BIPLAZA"));
    QVERIFY(columna > 0);
    QString titulo;
    frmPases::ProximaRespuesta = [&](frmPases& v) {
        titulo = v.lblTitulo->text();
        ClicFila(v, FilaDe(v, QStringLiteral("110|09:05|5|Kart biplaza|en Espera")));
        QTest::mouseClick(v.cmdBoxes, Qt::LeftButton);
    };
    const QRect celda = w.lstPases->visualRect(w.lstPases->model()->index(2, columna));
    QTest::mouseClick(w.lstPases->viewport(), Qt::LeftButton, {}, celda.center());
    const bool abierta = !frmPases::ProximaRespuesta;
    frmPases::ProximaRespuesta = nullptr;
    w.hide();
    QVERIFY(abierta);
    QCOMPARE(titulo, QStringLiteral("Pases del día - Kart biplaza"));
    QCOMPARE(Estados(QStringLiteral("301,302,303,304,305")), QStringLiteral("1/0 1/0 1/0 1/0 1/0"));
    QCOMPARE(CuentaResumen(w, QStringLiteral("Boxes"), QStringLiteral("BIPLAZA")), QStringLiteral("8"));
}

// A legend label opens the list of the model its Tag names; one whose Tag is no number opens none.
void tst_frmPases::leyenda_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("model 8") << "8" << "Pases del día - Kart 'rápido'";
    QTest::newRow("no number") << "x" << "";
}

void tst_frmPases::leyenda() {
    QFETCH(QString, tag);
    QFETCH(QString, titulo);
    frmPrincipal& w = *consola_->w;
    if (w.lblLeyenda.size() == 1) w.CreaBotones();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    KLabel* etiqueta = nullptr;
    for (KLabel* l : w.lblLeyenda)
        if (l->Tag == u"8") etiqueta = l;
    QVERIFY(etiqueta);
    etiqueta->Tag = tag;
    QString visto;
    frmPases::ProximaRespuesta = [&](frmPases& v) { visto = v.lblTitulo->text(); };
    QTest::mouseClick(etiqueta, Qt::LeftButton);
    frmPases::ProximaRespuesta = nullptr;
    etiqueta->Tag = QStringLiteral("8");
    w.hide();
    QCOMPARE(visto, titulo);
    QCOMPARE(w.objPases, nullptr);
}

QTEST_MAIN(tst_frmPases)
#include "tst_frmPases.moc"
