// The screens' pages and the race modes of the main window, in-process against the real database
// and hub: a raw client of the test plays the main screen (and, where needed, the timing program).
#include <QFontMetrics>
#include <QTest>

#include "ClientePrueba.h"
#include "ConsolaTandas.h"
#include "common/hub/clsCliente.h"
#include "common/hub/modWinSock.h"

namespace {

const QString kPantalla = QStringLiteral("PC05.Lustrel");
constexpr std::uint32_t kRojo = 0x0000FF, kCian = 0xFFFF00, kVerde = 0x00FF00, kMagenta = 0xFF00FF;
constexpr std::uint32_t kAzul = 0xFF0000, kAmarillo = 0x00FFFF, kBlanco = 0xFFFFFF, kNegro = 0x000000;

// The data of the frames of that name in the list.
QStringList DatosDe(const QList<tMensaje>& lista, const QString& name) {
    QStringList datos;
    for (const tMensaje& m : lista)
        if (m.name == name) datos << m.data;
    return datos;
}

QStringList DatosDe(const QList<TramaVista>& lista) {
    QStringList datos;
    for (const TramaVista& t : lista) datos << t.m.data;
    return datos;
}

}  // namespace

class tst_pantallas : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void listaDePaginasYSiguiente();
    void nombreDeLaTanda_data();
    void nombreDeLaTanda();
    void modosDeCarrera_data();
    void modosDeCarrera();
    void modoDeLaTandaYSinTanda();
    void nombresLargosCabenTrasEscalar();
    void trazadoBlancoYNegro();
    void modoSegunElProgramaDeTiemposYElHub();
    void modoDeLasOtrasConsolas();

private:
    // Modes "id:activo:color:modo" replacing those on record, each named "Modo <id>".
    void PonModos(const QStringList& modos);
    // The latest session row's "nombre/modo_carrera_id".
    QString UltimaTanda();

    Pista pista_;
    std::unique_ptr<ClientePrueba> pantalla_;
};

void tst_pantallas::initTestCase() {
    QVERIFY2(pista_.Iniciar(), qPrintable(pista_.Error()));
    BaseDatosPrueba& bd = pista_.Base();
    // Station 5's screen program shows pages 4, 7 and 9 (page 7 without a column 1); page 5 belongs
    // to another station.
    QVERIFY(bd.ejecutar(QStringLiteral(
        "INSERT INTO pantallas (id, caja_id, nombre) VALUES (4, 5, 'Tiempos'), (7, 5, 'Próxima'),"
        " (9, 5, 'Llegada'), (5, 6, 'Tarifas');"
        "INSERT INTO pantallas_columnas (pantalla_id, columna, color_cabecera) VALUES (4, 1, 'Azul'),"
        " (4, 2, 'negro'), (7, 2, 'rojo'), (9, 1, 'ROJO'), (5, 1, 'verde');"
        "INSERT INTO valores_cajas (caja_id, campo, valor) VALUES (5, 'ordenador', 'PC05')")));
    QVERIFY(pista_.PonValor(QStringLiteral("pantalla_principal"), QStringLiteral("5")));
    pantalla_ = std::make_unique<ClientePrueba>();
    QVERIFY(pantalla_->Conectar(pista_.PuertoHub(), kPantalla));
}

void tst_pantallas::cleanupTestCase() {
    pantalla_.reset();
    pista_.Parar();
}

void tst_pantallas::init() {
    QVERIFY(pista_.ValoresIniciales());
    QVERIFY(pista_.Base().ejecutar(QStringLiteral("DELETE FROM tandas")));
    pantalla_->Tomar();
}

void tst_pantallas::PonModos(const QStringList& modos) {
    QVERIFY(pista_.Base().ejecutar(QStringLiteral("DELETE FROM modos_carrera")));
    for (const QString& m : modos) {
        const QStringList c = m.split(u':');
        QVERIFY(pista_.Base().ejecutar(
            QStringLiteral("INSERT INTO modos_carrera (id, nombre, color, modo, activo) "
                           "VALUES (%1, 'Modo %1', '%3', '%4', %2)")
                .arg(c[0], c[1], c[2], c[3])));
    }
}

QString tst_pantallas::UltimaTanda() {
    return pista_.Base().valor(QStringLiteral(
        "SELECT CONCAT(IFNULL(nombre, 'NULL'), '/', IFNULL(modo_carrera_id, 'NULL')) FROM tandas "
        "ORDER BY id DESC LIMIT 1"));
}

// No page list before the screen reports a page; the first report loads its station's pages, and
// each click moves to the next one, wrapping, from a page outside the list to the first.
void tst_pantallas::listaDePaginasYSiguiente() {
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    w.show();
    QTest::mouseClick(w.lblPantalla, Qt::LeftButton);
    QVERIFY(c->Sincronizar());
    // Coming up leaves the main screen's page alone: a session may run on it.
    QVERIFY(c->Dichas(QStringLiteral("PANTALLA_ACTIVA"), kPantalla).isEmpty());

    pantalla_->Enviar(QStringLiteral("PANTALLA_ACTIVA"), QStringLiteral("*.Vastel"), CMD_MENSAJE,
                      QStringLiteral("9"));
    QTRY_COMPARE(w.lblPantalla->Tag, QStringLiteral("9"));
    QCOMPARE(w.lblPantalla->text(), QStringLiteral("LLEGADA"));
    QCOMPARE(w.lblPantalla->BackColor(), kRojo);
    QCOMPARE(w.lblPantalla->ForeColor(), kCian);
    QCOMPARE(w.lngPantallas, QVector<qint32>({4, 7, 9}));
    QCOMPARE(w.NumPantallas(), 3);

    pantalla_->Tomar();
    QStringList tags;
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(w.lblPantalla, Qt::LeftButton);
        tags << w.lblPantalla->Tag;
    }
    w.lblPantalla->Tag = QStringLiteral("5");
    QTest::mouseClick(w.lblPantalla, Qt::LeftButton);
    tags << w.lblPantalla->Tag;
    QCOMPARE(tags, QStringList({"4", "7", "9", "4", "4"}));
    QVERIFY(c->Sincronizar());
    QCOMPARE(DatosDe(pantalla_->Sincronizar(), QStringLiteral("PANTALLA_ACTIVA")), tags);
    // The caption waits for the screen's report.
    QCOMPARE(w.lblPantalla->text(), QStringLiteral("LLEGADA"));

    // A page of another station is shown but the list stays; a page on record with no column 1,
    // or none at all, changes nothing.
    const QList<QPair<QString, QString>> reportes = {
        {"5", "TARIFAS"}, {"-1", "TARIFAS"}, {"7", "TARIFAS"}, {"4", "TIEMPOS"}};
    for (const auto& [pagina, caption] : reportes) {
        pantalla_->Enviar(QStringLiteral("PANTALLA_ACTIVA"), QStringLiteral("*.Vastel"), CMD_MENSAJE, pagina);
        QVERIFY(c->Sincronizar());
        // Reports that follow each other closely are searched once, the last at the burst's end.
        QTRY_COMPARE(w.lblPantalla->text(), caption);
    }
    QCOMPARE(w.lblPantalla->BackColor(), kAzul);
    QCOMPARE(w.lblPantalla->ForeColor(), kAmarillo);
    QCOMPARE(w.lngPantallas, QVector<qint32>({4, 7, 9}));
}

void tst_pantallas::nombreDeLaTanda_data() {
    QTest::addColumn<QString>("activa");
    QTest::addColumn<bool>("enMarcha");
    QTest::addColumn<QString>("nueva");
    QTest::addColumn<QString>("nombre");  // of the latest session row afterwards
    QTest::newRow("2 a 3 en marcha") << "2" << true << "3"
                                     << "CARRERA";
    QTest::newRow("1 a 2 en marcha") << "1" << true << "2"
                                     << "CLASIFICACION";
    QTest::newRow("3 a 1 en marcha") << "3" << true << "1"
                                     << "NULL";
    QTest::newRow("4 a 1 en marcha") << "4" << true << "1"
                                     << "NULL";
    QTest::newRow("2 a 3 parada") << "2" << false << "3"
                                  << "ANTES";
}

// While a session runs, the latest session row is named after the page that becomes active.
void tst_pantallas::nombreDeLaTanda() {
    QFETCH(QString, activa);
    QFETCH(bool, enMarcha);
    QFETCH(QString, nueva);
    QFETCH(QString, nombre);
    QVERIFY(pista_.Base().ejecutar(QStringLiteral(
        "INSERT INTO tandas (id, start, nombre) VALUES (1, NOW(), 'VIEJA'), (2, NOW(), 'ANTES')")));
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    w.lngPantallas = {1, 2, 3};
    w.lblPantalla->Tag = activa;
    w.cmdInicioParo->Tag = enMarcha ? QStringLiteral("1") : QStringLiteral("0");
    // A console presence answer still pending keeps its mark through the edit.
    w.RedimDatos(1);
    w.vntDatos[1] = QStringLiteral("1");
    w.lblPantalla_Click();
    QCOMPARE(w.vntDatos.value(1), QVariant(QStringLiteral("1")));
    QCOMPARE(w.lblPantalla->Tag, nueva);
    QCOMPARE(UltimaTanda(), nombre + QStringLiteral("/NULL"));
    QCOMPARE(pista_.Base().valor(QStringLiteral("SELECT nombre FROM tandas WHERE id=1")),
             QStringLiteral("VIEJA"));
}

void tst_pantallas::modosDeCarrera_data() {
    QTest::addColumn<QStringList>("modos");
    QTest::addColumn<int>("actual");
    QTest::addColumn<int>("siguiente");
    QTest::addColumn<QString>("caption");  // "" = the label as it was
    QTest::addColumn<std::uint32_t>("fondo");
    QTest::addColumn<std::uint32_t>("texto");
    QTest::addColumn<QString>("modo");
    const QStringList dos = {"3:1:ROJO:V10", "4:0:azul:T60", "5:1:verde:t600"};
    QTest::newRow("vuelta al primero") << dos << 5 << 3 << "Modo 3" << kRojo << kCian << "V10";
    QTest::newRow("al siguiente activo") << dos << 3 << 5 << "Modo 5" << kVerde << kMagenta << "t600";
    QTest::newRow("desde ninguno") << dos << -1 << 3 << "Modo 3" << kRojo << kCian << "V10";
    QTest::newRow("color desconocido")
        << QStringList{"2:1:morado:T5", "3:1:verde:"} << 3 << 2 << "Modo 2" << kBlanco << kNegro << "T5";
    QTest::newRow("sin modo texto") << QStringList{"2:1:morado:T5", "3:1:verde:"} << 2 << 3 << "Modo 3"
                                    << kVerde << kMagenta << "";
    QTest::newRow("uno solo") << QStringList{"3:1:rojo:V10", "4:0:azul:T60"} << 3 << 3 << "" << kBlanco
                              << kNegro << "ANTES";
    QTest::newRow("ninguno activo") << QStringList{"4:0:azul:T60"} << -1 << -1 << "" << kBlanco << kNegro
                                    << "ANTES";
    QTest::newRow("el actual ya no esta activo")
        << QStringList{"4:0:azul:T60"} << 4 << 4 << "" << kBlanco << kNegro << "ANTES";
}

// A click moves to the next active mode, wrapping, paints it and tells everybody; with nothing to
// move to, the label, the id and the mode text stay and nothing is sent.
void tst_pantallas::modosDeCarrera() {
    QFETCH(QStringList, modos);
    QFETCH(int, actual);
    QFETCH(int, siguiente);
    QFETCH(QString, caption);
    QFETCH(std::uint32_t, fondo);
    QFETCH(std::uint32_t, texto);
    QFETCH(QString, modo);
    PonModos(modos);
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    w.show();
    w.lngIdModoCarrera = actual;
    w.strModo = QStringLiteral("ANTES");
    QTest::mouseClick(w.lblModoCarrera, Qt::LeftButton);
    QCOMPARE(w.lngIdModoCarrera, siguiente);
    QCOMPARE(w.lblModoCarrera->text(), caption.isEmpty() ? QStringLiteral("Carrera por Tiempo") : caption);
    QCOMPARE(w.lblModoCarrera->BackColor(), fondo);
    QCOMPARE(w.lblModoCarrera->ForeColor(), texto);
    QCOMPARE(w.strModo, modo);
    QVERIFY(c->Sincronizar());
    QCOMPARE(DatosDe(c->Dichas(QStringLiteral("SETMODOCARRERA"), QStringLiteral("*"))),
             caption.isEmpty() ? QStringList() : QStringList{QString::number(siguiente)});

    // Switched off: black and white, deaf to clicks; the mode stays.
    w.ApagaModoCarrera();
    QTest::mouseClick(w.lblModoCarrera, Qt::LeftButton);
    QCOMPARE(w.lngIdModoCarrera, siguiente);
    QCOMPARE(w.lblModoCarrera->BackColor(), kNegro);
    QCOMPARE(w.lblModoCarrera->ForeColor(), kBlanco);
    QCOMPARE(w.strModo, modo);
}

// The mode goes on the latest session row only while a session runs; the broadcast goes anyway,
// also without any session row.
void tst_pantallas::modoDeLaTandaYSinTanda() {
    PonModos({"3:1:ROJO:V10", "5:1:verde:T600"});
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    w.cmdInicioParo->Tag = QStringLiteral("1");
    w.lngIdModoCarrera = 3;
    w.PonModoCarreraActivo(true);
    QCOMPARE(pista_.Base().valor(QStringLiteral("SELECT COUNT(*) FROM tandas")), QStringLiteral("0"));

    QVERIFY(pista_.Base().ejecutar(
        QStringLiteral("INSERT INTO tandas (id, start) VALUES (1, NOW()), (8, NOW())")));
    w.PonModoCarreraActivo(false);
    QCOMPARE(UltimaTanda(), QStringLiteral("NULL/5"));
    w.cmdInicioParo->Tag = QStringLiteral("0");
    w.PonModoCarreraActivo(true);
    QCOMPARE(UltimaTanda(), QStringLiteral("NULL/5"));
    QCOMPARE(
        pista_.Base().valor(QStringLiteral("SELECT IFNULL(modo_carrera_id, 'NULL') FROM tandas WHERE id=1")),
        QStringLiteral("NULL"));
    QVERIFY(c->Sincronizar());
    QCOMPARE(DatosDe(c->Dichas(QStringLiteral("SETMODOCARRERA"))), QStringList({"5", "5", "3"}));
}

// A long name gets smaller letters; a short one comes back to the full size, also after the window
// (label and letters) was scaled in between, as the start-up does after picking the first mode.
void tst_pantallas::nombresLargosCabenTrasEscalar() {
    PonModos({"1:1:azul:V10", "2:1:verde:T600"});
    QVERIFY(pista_.Base().ejecutar(
        QStringLiteral("UPDATE modos_carrera SET nombre='Carrera a 10 vueltas por equipos' WHERE id=1")));
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    KLabel& l = *w.lblModoCarrera;
    const qreal lleno = l.font().pointSizeF();
    const auto cabe = [&l] { return QFontMetrics(l.font()).horizontalAdvance(l.text()) < l.width(); };
    w.PonModoCarreraActivo(true);
    QVERIFY(cabe());
    QVERIFY(l.font().pointSizeF() < lleno);
    const qreal reducido = l.font().pointSizeF();

    l.resize(l.width() * 2, l.height() * 2);
    QFont doble = l.font();
    doble.setPointSizeF(reducido * 2);
    l.setFont(doble);
    w.PonModoCarreraActivo(true);
    QCOMPARE(l.text(), QStringLiteral("Modo 2"));
    QCOMPARE(l.font().pointSizeF(), lleno * 2);
    w.PonModoCarreraActivo(true);
    QVERIFY(cabe());
    QVERIFY(l.font().pointSizeF() < lleno * 2);
}

// Black to white sends "1", white to black "0", to the main screen.
void tst_pantallas::trazadoBlancoYNegro() {
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    w.show();
    QCOMPARE(w.cmdTrazado->BackColor(), kNegro);
    QStringList fondos;
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(w.cmdTrazado, Qt::LeftButton);
        fondos << QString::number(w.cmdTrazado->BackColor(), 16);
    }
    QCOMPARE(fondos, QStringList({"ffffff", "0", "ffffff"}));
    QVERIFY(c->Sincronizar());
    QCOMPARE(DatosDe(pantalla_->Sincronizar(), QStringLiteral("TRAZADO")), QStringList({"1", "0", "1"}));
    QCOMPARE(c->Dichas(QStringLiteral("TRAZADO"), kPantalla).size(), 3);
}

// The mode is read again when the timing program links up, switched off when it leaves and when
// the hub goes, and at each session start, which also records the session's name and mode.
void tst_pantallas::modoSegunElProgramaDeTiemposYElHub() {
    PonModos({"3:1:ROJO:V10", "5:1:verde:T600"});
    QVERIFY(pista_.Base().ejecutar(QStringLiteral("INSERT INTO tandas (id, start) VALUES (12, NOW())")));
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    w.lngIdModoCarrera = 5;
    w.lblPantalla->Tag = QStringLiteral("2");
    w.ApagaModoCarrera();

    auto tiempos = std::make_unique<ClientePrueba>();
    QVERIFY(tiempos->Conectar(pista_.PuertoHub(), QStringLiteral("PISTA.Palvor")));
    QTRY_VERIFY_WITH_TIMEOUT(w.blnPalvorConectado, 3000);
    QCOMPARE(w.lblModoCarrera->text(), QStringLiteral("Modo 5"));
    QCOMPARE(w.lblModoCarrera->BackColor(), kVerde);
    QCOMPARE(w.strModo, QStringLiteral("T600"));
    QVERIFY(!w.lblModoCarrera->isEnabled());  // enabled again by the timing program's PARADO

    tiempos->Enviar(QStringLiteral("INICIADO"), QStringLiteral("PISTA.Vastel"), CMD_MENSAJE,
                    QStringLiteral("0"));
    QTRY_COMPARE(w.cmdInicioParo->Tag, QStringLiteral("1"));
    QVERIFY(c->Sincronizar());
    QCOMPARE(UltimaTanda(), QStringLiteral("CLASIFICACION/5"));
    // The session is timed by the mode's own seconds (told twice: the lights were off).
    QCOMPARE(DatosDe(c->Dichas(QStringLiteral("CUENTA_ATRAS"))), QStringList({"600", "600"}));
    QCOMPARE(w.lblModoCarrera->BackColor(), kNegro);
    QCOMPARE(w.lblModoCarrera->ForeColor(), kBlanco);
    QVERIFY(!w.lblModoCarrera->isEnabled());
    QCOMPARE(w.lblModoCarrera->text(), QStringLiteral("Modo 5"));
    QCOMPARE(DatosDe(c->Dichas(QStringLiteral("SETMODOCARRERA"), QStringLiteral("*"))),
             QStringList({"5", "5"}));

    tiempos->Enviar(QStringLiteral("PARADO"), QStringLiteral("PISTA.Vastel"), CMD_MENSAJE);
    QTRY_VERIFY(w.lblModoCarrera->isEnabled());
    tiempos.reset();
    QTRY_VERIFY(!w.blnPalvorConectado);
    QVERIFY(!w.lblModoCarrera->isEnabled());
    QCOMPARE(w.lblModoCarrera->BackColor(), kNegro);

    w.lblModoCarrera->setEnabled(true);
    c->proxy.Cortar(true);
    QTRY_VERIFY(!w.lblModoCarrera->isEnabled());
    QCOMPARE(w.lblModoCarrera->BackColor(), kNegro);
    QCOMPARE(w.strModo, QStringLiteral("T600"));
}

// A console joining while another runs asks for its mode and takes the answer without telling the
// screens a mode of its own; its label follows another console's broadcast, and it answers the
// question of a console joining later. Only consoles are followed.
void tst_pantallas::modoDeLasOtrasConsolas() {
    PonModos({"3:1:ROJO:V10", "5:1:verde:T600"});
    ClientePrueba otra;
    QVERIFY(otra.Conectar(pista_.PuertoHub(), QStringLiteral("OTRA.Vastel")));
    auto c = pista_.NuevaConsola();
    QVERIFY(c);
    frmPrincipal& w = *c->w;
    const QString consola = Pista::kOrdenador + QStringLiteral(".Vastel");
    QVERIFY(Contiene(otra.Sincronizar(), QStringLiteral("MODOCARRERA"), CMD_MENSAJE, QString()));
    otra.Enviar(QStringLiteral("SETMODOCARRERA"), consola, CMD_MENSAJE, QStringLiteral("5"));
    QTRY_COMPARE(w.lngIdModoCarrera, 5);
    QCOMPARE(w.lblModoCarrera->text(), QStringLiteral("Modo 5"));
    QCOMPARE(w.strModo, QStringLiteral("T600"));
    // Past the time a joining console waits for an answer.
    QTest::qWait(1700);
    QVERIFY(c->Sincronizar());
    QCOMPARE(DatosDe(c->Dichas(QStringLiteral("SETMODOCARRERA"), QStringLiteral("*"))), QStringList());

    otra.Enviar(QStringLiteral("SETMODOCARRERA"), QStringLiteral("*"), CMD_MENSAJE, QStringLiteral("3"));
    QTRY_COMPARE(w.lngIdModoCarrera, 3);
    QCOMPARE(w.lblModoCarrera->text(), QStringLiteral("Modo 3"));
    pantalla_->Enviar(QStringLiteral("SETMODOCARRERA"), QStringLiteral("*"), CMD_MENSAJE, QStringLiteral("5"));
    QVERIFY(c->Sincronizar());
    QCOMPARE(w.lngIdModoCarrera, 3);
    QCOMPARE(DatosDe(c->Dichas(QStringLiteral("SETMODOCARRERA"), QStringLiteral("*"))), QStringList());

    otra.Sincronizar();
    otra.Enviar(QStringLiteral("MODOCARRERA"), QStringLiteral("*.Vastel"), CMD_MENSAJE);
    QVERIFY(c->Sincronizar());
    QCOMPARE(DatosDe(c->Dichas(QStringLiteral("SETMODOCARRERA"), QStringLiteral("OTRA.Vastel"))),
             QStringList({"3"}));
}

QTEST_MAIN(tst_pantallas)
#include "tst_pantallas.moc"
