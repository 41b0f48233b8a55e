// The settings object against the private test server: layers (file, this station's rows, the
// shared settings, defaults), warnings, the station of this computer and its registration.
#include <QTemporaryDir>
#include <QtTest>

#include "BaseDatosPrueba.h"
#include "common/db/ConexionMySQL.h"
#include "common/ini/clsINI.h"
#include "common/util/modGeneral.h"

namespace {

// The name this computer goes by in the tests. It is pasted into SQL between quotes, so it must
// not contain a quote or a backslash.
const QString kPC = QStringLiteral("PC-PRUEBA");

// The variables the rows below look at, as text ("1"/"0" for yes/no).
QString Variable(const clsINI& c, const QString& nombre) {
    // The table holds functions, not values, so just the requested variable is read. They refer to
    // c and do not outlive this call.
    const QHash<QString, std::function<QString()>> v = {
        {QStringLiteral("INI_INFO"), [&] { return QString::number(c.INI_INFO); }},
        {QStringLiteral("INI_CAJA"), [&] { return c.INI_CAJA; }},
        {QStringLiteral("INI_ACTUALIZAR_VERSION"), [&] { return QString::number(c.INI_ACTUALIZAR_VERSION); }},
        {QStringLiteral("INI_ANCHO_TICKET"), [&] { return QString::number(c.INI_ANCHO_TICKET); }},
        {QStringLiteral("INI_BOXES"), [&] { return QString::number(c.INI_BOXES); }},
        {QStringLiteral("INI_RESERVAS"), [&] { return QString::number(c.INI_RESERVAS); }},
        {QStringLiteral("INI_CUERDA"), [&] { return QString::number(c.INI_CUERDA); }},
        {QStringLiteral("INI_FILAS_BOTONES"), [&] { return QString::number(c.INI_FILAS_BOTONES); }},
        {QStringLiteral("INI_IDIOMA"), [&] { return c.INI_IDIOMA; }},
        {QStringLiteral("INI_IDIOMA_TABLA"), [&] { return c.INI_IDIOMA_TABLA; }},
        {QStringLiteral("INI_LOGS"), [&] { return c.INI_LOGS; }},
        {QStringLiteral("INI_PASSWORD"), [&] { return c.INI_PASSWORD; }},
        {QStringLiteral("INI_PUERTO_WINSOCK"), [&] { return QString::number(c.INI_PUERTO_WINSOCK); }},
        {QStringLiteral("INI_SERVIDOR_SCHEMA"), [&] { return c.INI_SERVIDOR_SCHEMA; }},
        {QStringLiteral("INI_SERVIDOR_WINSOCK"), [&] { return c.INI_SERVIDOR_WINSOCK; }},
        {QStringLiteral("INI_SKINS"), [&] { return c.INI_SKINS; }},
        {QStringLiteral("INI_TECLADO"), [&] { return QString::number(c.INI_TECLADO); }},
        {QStringLiteral("INI_TIEMPO_MINIMO"), [&] { return QString::number(c.INI_TIEMPO_MINIMO); }},
        {QStringLiteral("INI_VENTANA_PAGO"), [&] { return QString::number(c.INI_VENTANA_PAGO); }},
        {QStringLiteral("INI_X1"), [&] { return QString::number(c.INI_X1); }},
    };
    // A misspelt variable name in a row gives a text that matches no expected value, so the row
    // fails. Calling the empty function a failed lookup returns would throw instead.
    return v.contains(nombre) ? v.value(nombre)() : QStringLiteral("<unknown variable>");
}

}  // namespace

// initTestCase runs once, and init and cleanup run around each row. The settings live in the
// global objConfig, which outlasts the rows, so whatever a row leaves there has to be reset or
// loaded again before the next one.
class tst_clsINI : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void setting_data();
    void setting();
    void station_data();
    void station();
    void warnings_data();
    void warnings();
    void unreadableDatabase();
    void getServidores();

private:
    void EscribirINI(const QByteArray& bytes);
    void Cargar();

    // Members are destroyed in reverse order, so the test's hold on the connection goes before the
    // database object it points into.
    std::unique_ptr<BaseDatosPrueba> bd_;
    std::shared_ptr<ConexionMySQL> cn_;
    QTemporaryDir carpeta_;
};

void tst_clsINI::initTestCase() {
    QCoreApplication::setApplicationName(QStringLiteral("Vastel"));
    // The rows expect the station to be looked up and registered under this name, whatever the
    // real machine is called. It must be set before the first load.
    qputenv("VASTEL_ORDENADOR", kPC.toUtf8());
    // The INI file is looked for in a temporary folder, so a real VASTEL.INI cannot affect the
    // results.
    FijarCarpetaPrograma(carpeta_.path());
    bd_ = std::make_unique<BaseDatosPrueba>(QStringLiteral("ini"));
    QVERIFY2(bd_->crear(), qPrintable(bd_->error()));
    // There are no foreign keys, and some rows need that: they give values to a station that has
    // no row in cajas. cajas.id has no AUTO_INCREMENT, so whoever registers a station must choose
    // its number.
    QVERIFY2(
        bd_->ejecutar(QStringLiteral(
            "CREATE TABLE valores (id INT AUTO_INCREMENT PRIMARY KEY, campo VARCHAR(64), valor TEXT NULL, "
            "caja INT NULL);"
            "CREATE TABLE valores_cajas (id INT AUTO_INCREMENT PRIMARY KEY, caja_id INT, campo VARCHAR(64), "
            "valor TEXT NULL);"
            "CREATE TABLE cajas (id INT PRIMARY KEY, caja VARCHAR(64));"
            "CREATE TABLE idiomas (id VARCHAR(8) PRIMARY KEY, tabla VARCHAR(64) NULL);")),
        qPrintable(bd_->error()));
    // The settings object gets a connection of its own; bd_ is used to prepare the tables and to
    // look at them afterwards.
    cn_ = std::make_shared<ConexionMySQL>();
    const ServidorPrueba& s = bd_->servidor();
    QVERIFY2(cn_->Abrir(s.servidor(), s.usuario, s.clave, bd_->nombre()), qPrintable(cn_->TextoError()));
}

// Each row starts from empty tables, no INI file and a settings object as the program starts it.
void tst_clsINI::init() {
    // Emptying the tables need not restart the AUTO_INCREMENT counters, so the checks look at
    // caja_id and cajas.id and not at the row ids of the two value tables.
    QVERIFY(bd_->ejecutar(QStringLiteral(
        "DELETE FROM valores; DELETE FROM valores_cajas; DELETE FROM cajas; DELETE FROM idiomas;")));
    // The result is ignored because most rows never wrote a file.
    QFile::remove(QDir(carpeta_.path()).filePath(QStringLiteral("VASTEL.INI")));
    // The station and the warning switch found by the previous row are cleared by hand. The other
    // variables keep their old values until the next load.
    objConfig.INI_CAJA.clear();
    objConfig.INI_INFO = false;
}

// The callbacks set by a test refer to its local variables, which are gone once it returns. Qt
// Test calls cleanup after a failed row too, so a later load cannot reach them.
void tst_clsINI::cleanup() {
    objConfig.Aviso = nullptr;
    objConfig.Progreso = nullptr;
}

// Opening for writing empties an existing file, so a second call replaces the first content. The
// bytes go out as given, which lets a row use Windows-1252 text. The file is closed on return,
// before the caller loads it.
void tst_clsINI::EscribirINI(const QByteArray& bytes) {
    QFile f(QDir(carpeta_.path()).filePath(QStringLiteral("VASTEL.INI")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Loads the settings as the program does at start. The file and the tables must be ready before
// this call.
void tst_clsINI::Cargar() {
    objConfig.GetValoresInicio(cn_);
}

// Station 5 is this computer's in every row, so its own rows ("caja5:") can be given.
void tst_clsINI::setting_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("esperado");

    // %1 is the field and %2 a complete SQL literal, quotes included, so that a row can also pass
    // NULL.
    const QString fila =
        QStringLiteral("INSERT INTO valores_cajas (caja_id, campo, valor) VALUES (5, '%1', %2);");
    // The same for the shared table, where %3 fills its caja column.
    const QString compartido =
        QStringLiteral("INSERT INTO valores (campo, valor, caja) VALUES ('%1', %2, %3);");
    QTest::newRow("Info=si from the file") << QByteArray("[General]\nInfo=si\n") << ""
                                           << "INI_INFO"
                                           << "1";
    // 1 is not a yes/no word, so the check turns it down and the setting ends as no.
    QTest::newRow("Info=1 in the file is rejected") << QByteArray("[General]\nInfo=1\n") << ""
                                                    << "INI_INFO"
                                                    << "0";
    // The same 1 does count as yes when it comes from the database, which stores yes/no settings
    // as digits in these rows.
    QTest::newRow("Info 1 from the database")
        << QByteArray() << compartido.arg("info", "'1'", "0") << "INI_INFO"
        << "1";
    QTest::newRow("station row 1 turns Teclado on")
        << QByteArray() << fila.arg("teclado", "'1'") << "INI_TECLADO"
        << "1";
    // The word stays as text, and text other than 1 converts to no, so SI in the database leaves
    // the setting off.
    QTest::newRow("station row SI is not put through the check")
        << QByteArray() << fila.arg("teclado", "'SI'") << "INI_TECLADO"
        << "0";
    // Boxes has no yes/no rule, so even in the file SI is never turned into a bool and converts to
    // no.
    QTest::newRow("Boxes=SI in the file has no check") << QByteArray("[General]\nBoxes=SI\n") << ""
                                                       << "INI_BOXES"
                                                       << "0";
    // A missing yes/no setting is not necessarily off: this one defaults to yes.
    QTest::newRow("ActualizarVersion missing") << QByteArray() << ""
                                               << "INI_ACTUALIZAR_VERSION"
                                               << "1";
    // The folder gets its closing slash during the load, and the next row shows that an existing
    // one is kept single.
    QTest::newRow("Logs=L1") << QByteArray("[General]\nLogs=L1\n") << ""
                             << "INI_LOGS"
                             << "L1/";
    QTest::newRow("Logs=L1/") << QByteArray("[General]\nLogs=L1/\n") << ""
                              << "INI_LOGS"
                              << "L1/";
    // Both layers have a value, and the station's MIO beats the shared SH; the slash is added
    // afterwards.
    QTest::newRow("station row wins over a shared setting")
        << QByteArray() << compartido.arg("logs", "'SH'", "0") + fila.arg("logs", "'MIO'") << "INI_LOGS"
        << "MIO/";
    // A NULL in the station's row counts as no value, so the search goes on to the shared table
    // instead of stopping with an empty text.
    QTest::newRow("empty station row falls to the shared setting")
        << QByteArray() << compartido.arg("logs", "'SH'", "0") + fila.arg("logs", "NULL") << "INI_LOGS"
        << "SH/";
    // The file comes first: F is used although this station has its own row.
    QTest::newRow("file wins over the database")
        << QByteArray("[General]\nSkins=F\n") << fila.arg("skins", "'DB'") << "INI_SKINS"
        << "F/";
    QTest::newRow("database value also gets the slash")
        << QByteArray() << compartido.arg("skins", "'DB'", "0") << "INI_SKINS"
        << "DB/";
    // With no value in any layer and no default, the setting ends as the text -1, so code that
    // reads it must expect that and not an empty string.
    QTest::newRow("Password missing") << QByteArray() << ""
                                      << "INI_PASSWORD"
                                      << "-1";
    // An empty value in the file does not block the lower layers. The database field has another
    // name than the key: Password is looked up as password_apagar. In SQL the doubled quote stands
    // for one, giving x'y.
    QTest::newRow("Password= counts as missing")
        << QByteArray("[General]\nPassword=\n") << fila.arg("password_apagar", "'x''y'") << "INI_PASSWORD"
        << "x'y";
    // Here the unset mark stays visible as the number -1, which differs from a margin of 0.
    QTest::newRow("MargenIzquierdo missing") << QByteArray() << ""
                                             << "INI_X1"
                                             << "-1";
    QTest::newRow("MargenIzquierdo from the database")
        << QByteArray() << fila.arg("margen_izquierdo", "'12'") << "INI_X1"
        << "12";
    QTest::newRow("Reservas missing") << QByteArray() << ""
                                      << "INI_RESERVAS"
                                      << "0";
    // The variable is unsigned, so an unset port becomes 0 and not 65535.
    QTest::newRow("puerto_winsock missing") << QByteArray() << ""
                                            << "INI_PUERTO_WINSOCK"
                                            << "0";
    // The port variable holds 16 unsigned bits, so 40000 survives; a signed type would not hold
    // it.
    QTest::newRow("puerto_winsock above 32767")
        << QByteArray() << compartido.arg("puerto_winsock", "'40000'", "0") << "INI_PUERTO_WINSOCK"
        << "40000";
    // Unlike Password, an unset server name ends as an empty text and not as -1.
    QTest::newRow("servidor_winsock missing") << QByteArray() << ""
                                              << "INI_SERVIDOR_WINSOCK"
                                              << "";
    // The shared row carries caja 1 and the station's own row gives h5, which wins.
    QTest::newRow("servidor_winsock per station")
        << QByteArray()
        << compartido.arg("servidor_winsock", "'h0'", "1") + fila.arg("servidor_winsock", "'h5'")
        << "INI_SERVIDOR_WINSOCK"
        << "h5";
    // The decimal part is kept, so this variable is not a whole number like most of its
    // neighbours.
    QTest::newRow("cuerda") << QByteArray() << compartido.arg("cuerda", "'412.5'", "0") << "INI_CUERDA"
                            << "412.5";
    QTest::newRow("cuerda missing") << QByteArray() << ""
                                    << "INI_CUERDA"
                                    << "0";
    QTest::newRow("FilasBotones missing") << QByteArray() << ""
                                          << "INI_FILAS_BOTONES"
                                          << "8";
    // Blanks around the equals sign and a trailing comment after the semicolon are dropped, so "
    // 12 ; filas" is read as 12.
    QTest::newRow("FilasBotones from the file") << QByteArray("[General]\nFilasBotones = 12 ; filas\n") << ""
                                                << "INI_FILAS_BOTONES"
                                                << "12";
    // The row exists but its text is empty. That is no number, so the default width of 42 takes
    // its place.
    QTest::newRow("empty AnchoTicket in the database is rejected")
        << QByteArray() << compartido.arg("ancho_ticket", "''", "0") << "INI_ANCHO_TICKET"
        << "42";
    QTest::newRow("VentanaPago=1") << QByteArray("[General]\nVentanaPago=1\n") << ""
                                   << "INI_VENTANA_PAGO"
                                   << "1";
    // This key takes a number even though it looks like a yes/no one: SI is refused and the
    // default 0 applies.
    QTest::newRow("VentanaPago=SI is not a number") << QByteArray("[General]\nVentanaPago=SI\n") << ""
                                                    << "INI_VENTANA_PAGO"
                                                    << "0";
    QTest::newRow("Idioma default") << QByteArray() << ""
                                    << "INI_IDIOMA"
                                    << "es";
    // The language chosen in the file selects the row of idiomas whose table name is loaded: en
    // gives textos_en, not the x of es.
    QTest::newRow("language table") << QByteArray("[General]\nIdioma=en\n")
                                    << QStringLiteral(
                                           "INSERT INTO idiomas VALUES ('en', 'textos_en'), ('es', 'x');")
                                    << "INI_IDIOMA_TABLA"
                                    << "textos_en";
    // A language without a table gives an empty name; the lookup uses the default es because the
    // file says nothing.
    QTest::newRow("language table null")
        << QByteArray() << QStringLiteral("INSERT INTO idiomas VALUES ('es', NULL);") << "INI_IDIOMA_TABLA"
        << "";
    // The key is looked up in its own group, so the 9 under General is ignored. \xED is the
    // accented i in Windows-1252, which the reader must decode to match the key. The escape ends
    // there because the n that follows is not a hex digit.
    QTest::newRow("TiempoMínimo in Decoder, Windows-1252")
        << QByteArray("[General]\nTiempoM\xEDnimo=9\n[Decoder]\nTiempoM\xEDnimo=25\n") << ""
        << "INI_TIEMPO_MINIMO"
        << "25";
    // The port stays part of the server text and is not split off.
    QTest::newRow("Servidor") << QByteArray("[General]\nServidor=maestro:3307\n") << ""
                              << "INI_SERVIDOR_SCHEMA"
                              << "maestro:3307";
    QTest::newRow("no file, no master server") << QByteArray() << ""
                                               << "INI_SERVIDOR_SCHEMA"
                                               << "";
}

// The station is registered before the row's own SQL runs, so that its values for station 5 belong
// to this computer.
void tst_clsINI::setting() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, sql);
    QFETCH(QString, variable);
    QFETCH(QString, esperado);

    if (!ini.isEmpty()) EscribirINI(ini);
    QVERIFY(bd_->ejecutar(
        QStringLiteral("INSERT INTO cajas VALUES (5, 'Caja 5');"
                       "INSERT INTO valores_cajas (caja_id, campo, valor) VALUES (5, 'ordenador', '") +
        kPC + QStringLiteral("');") + sql));
    Cargar();
    // If the station were not recognised, its rows would not be read and the next check would fail
    // for a misleading reason.
    QCOMPARE(objConfig.INI_CAJA, QStringLiteral("5"));
    QCOMPARE(Variable(objConfig, variable), esperado);
}

// The station is settled in three steps: the Caja key by station name, then the row naming this
// computer, then a new registration. The rows go through them in that order and also list what the
// tables must hold afterwards.
void tst_clsINI::station_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("caja");
    QTest::addColumn<bool>("boxes");             // the station's own row tpv_boxes = 1 was loaded
    QTest::addColumn<QStringList>("cajas");      // id|caja afterwards
    QTest::addColumn<QStringList>("ordenador");  // caja_id of the "ordenador" rows naming this PC afterwards

    const QString vc = QStringLiteral("INSERT INTO valores_cajas (caja_id, campo, valor) VALUES ");
    // The key holds the station's name and the result is its id: Taquilla 2 gives 7. The computer
    // is not registered when the name is found, hence the empty last list.
    QTest::newRow("Caja names a station")
        << QByteArray("[General]\nCaja=Taquilla 2\n")
        << QStringLiteral("INSERT INTO cajas VALUES (7, 'Taquilla 2'), (8, 'T3');") + vc +
               "(7, 'tpv_boxes', '1');"
        << "7" << true << QStringList{"7|Taquilla 2", "8|T3"} << QStringList{};
    // After both levels of escaping the name is O'Neil followed by one backslash, in the file and
    // in the table. It is found only if the lookup quotes both characters for SQL.
    QTest::newRow("station name with a quote and a backslash")
        << QByteArray("[General]\nCaja=O'Neil\\\n")
        << QStringLiteral("INSERT INTO cajas VALUES (3, 'O''Neil\\\\');") << "3" << false
        << QStringList{"3|O'Neil\\"} << QStringList{};
    // Station 4 is found by the computer's name. Its tpv_boxes is 1 and that of station 6 is 0, so
    // the flag shows whose rows were loaded. Nothing is added to cajas, although station 4 is not
    // there.
    QTest::newRow("no Caja key, computer known")
        << QByteArray()
        << vc + "(4, 'ordenador', '" + kPC +
               "'), (6, 'ordenador', 'OTRO'), (4, 'tpv_boxes', '1'), (6, 'tpv_boxes', '0');"
        << "4" << true << QStringList{} << QStringList{"4"};
    // A name that matches no station is not registered as a new one; the search falls back to the
    // computer's own row.
    QTest::newRow("unknown station name: the computer's own")
        << QByteArray("[General]\nCaja=Nadie\n")
        << QStringLiteral("INSERT INTO cajas VALUES (4, 'Caja 4');") + vc + "(4, 'ordenador', '" + kPC + "');"
        << "4" << false << QStringList{"4|Caja 4"} << QStringList{"4"};
    // The new number is one above the highest caja_id in use: 6 + 1 = 7. Registration writes both
    // a cajas row, named after the computer, and its ordenador row.
    QTest::newRow("new computer after valores_cajas ids up to 6")
        << QByteArray() << vc + "(2, 'tpv_boxes', '1'), (6, 'ordenador', 'OTRO');"
        << "7" << false << QStringList{"7|" + kPC} << QStringList{"7"};
    // The highest number counts across both tables: 9 in cajas beats 6 in valores_cajas, so the
    // new station is 10. The expected list has 10 before 9 because the query sorts as text.
    QTest::newRow("new computer never takes an id cajas holds")
        << QByteArray()
        << QStringLiteral("INSERT INTO cajas VALUES (9, 'Taquilla 9');") + vc + "(6, 'ordenador', 'OTRO');"
        << "10" << false << QStringList{"10|" + kPC, "9|Taquilla 9"} << QStringList{"10"};
    // With nothing to count from, numbering starts at 1.
    QTest::newRow("empty tables") << QByteArray() << ""
                                  << "1" << false << QStringList{"1|" + kPC} << QStringList{"1"};
}

void tst_clsINI::station() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, sql);
    QFETCH(QString, caja);
    QFETCH(bool, boxes);
    QFETCH(QStringList, cajas);
    QFETCH(QStringList, ordenador);

    if (!ini.isEmpty()) EscribirINI(ini);
    // A row without SQL leaves the tables as init emptied them.
    QVERIFY(sql.isEmpty() || bd_->ejecutar(sql));
    Cargar();
    QCOMPARE(objConfig.INI_CAJA, caja);
    QCOMPARE(objConfig.INI_BOXES, boxes);
    // The tables are read after the load, since the load itself may add the station.
    QCOMPARE(bd_->consultar(QStringLiteral("SELECT CONCAT(id, '|', caja) FROM cajas ORDER BY 1")), cajas);
    QCOMPARE(bd_->consultar(
                 QStringLiteral("SELECT caja_id FROM valores_cajas WHERE campo='ordenador' AND valor='") +
                 kPC + QStringLiteral("' ORDER BY 1")),
             ordenador);

    // Loading again finds the station registered the first time.
    Cargar();
    QCOMPARE(objConfig.INI_CAJA, caja);
    // The count must not grow, or each start of the program would add one more station for the
    // same computer.
    QCOMPARE(bd_->valor(QStringLiteral("SELECT COUNT(*) FROM cajas")), QString::number(cajas.size()));
}

void tst_clsINI::warnings_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("avisos");

    const QString lf = QStringLiteral("\n");
    // The warnings are listed in the order they appear while loading, and the lists are compared
    // in that order. A row below picks the Teclado text by its position, 6, so adding an entry
    // before it means changing that index.
    const QStringList todos{
        QString::fromUtf8("En Ancho del Ticket TIENE que ser numérico. Ancho por defecto: 42"),
        QString::fromUtf8(
            "El número de columnas de botones en pantalla en VASTEL.INI NO está especificado o NO es "
            "correcto.\nUsando el número de columnas de botones por Defecto: 8"),
        QString::fromUtf8(
            "El número de filas de botones en pantalla en VASTEL.INI NO está especificado o NO es "
            "correcto.\nUsando el número de filas de botones por Defecto: 8"),
        QString::fromUtf8(
            "El Valor de Impresora Termica es incorrecto en VASTEL.INI\nPor defecto se trata de una "
            "Impresora Térmica Vastel"),
        QString::fromUtf8("Puerto de la impresora desconocido, no se puede utilizar impresora"),
        QString::fromUtf8("No se ha definido el tamaño de la fuente de las pestañas. Tamaño por defecto: 14"),
        QString::fromUtf8(
            "El Valor de Teclado es incorrecto en VASTEL.INI\nNO se activará el modo Teclado Vastel"),
        QString::fromUtf8(
            "El Valor de Ventana de Pago es incorrecto en VASTEL.INI\nNO saldrá la Ventana de Pago "
            "Vastel"),
    };
    QTest::newRow("Info=SI: every defaulted key with a warning")
        << QByteArray("[General]\nInfo=SI\n") << todos;
    // The file gives a valid value to all eight keys that warn, so none of them falls to its
    // default.
    QTest::newRow("keys found give no warning")
        << QByteArray(
               "[General]\nInfo=SI\nAnchoTicket=40\nColumnasBotones=6\nFilasBotones=6\nImpresoraTermica=1\n"
               "Imprimir=LPT1\nTabSize=10\nTeclado=NO\nVentanaPago=0\n")
        << QStringList{};
    // quizas is neither yes nor no. The key then takes its default with the same text as when it
    // is missing, and the other seven stay quiet.
    QTest::newRow("a rejected value warns too")
        << QByteArray(
               "[General]\nInfo=SI\nAnchoTicket=40\nColumnasBotones=6\nFilasBotones=6\nImpresoraTermica=1\n"
               "Imprimir=LPT1\nTabSize=10\nTeclado=quizas\nVentanaPago=0\n")
        << QStringList{todos.at(6)};
    QTest::newRow("Info=NO: silent") << QByteArray("[General]\nInfo=NO\n") << QStringList{};
    // Without a file Info is not set, which silences the warnings just as NO does, though the same
    // defaults apply.
    QTest::newRow("no file: silent") << QByteArray() << QStringList{};
}

void tst_clsINI::warnings() {
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, avisos);

    if (!ini.isEmpty()) EscribirINI(ini);
    QStringList vistos;
    QStringList captions;
    // The callbacks are set before the load because warnings are raised during it. They refer to
    // the local lists, and cleanup removes them.
    objConfig.Aviso = [&](const QString& t, qint32 estilo) {
        QCOMPARE(estilo, 48);
        vistos << t;
    };
    objConfig.Progreso = [&](const QString& t) { captions << t; };
    Cargar();
    // Comparing whole lists also catches a repeated warning or one in the wrong place.
    QCOMPARE(vistos, avisos);
    // Every key loaded from the file or the database shows its progress on the splash.
    QVERIFY(captions.contains(QStringLiteral("Estableciendo valor por defecto de Caja...")));
    // Which caption appears depends on whether the key had a value, so either one is accepted.
    QVERIFY(captions.contains(QString::fromUtf8("Estableciendo valor por defecto de TiempoMínimo...")) ||
            captions.contains(QString::fromUtf8("Comprobando valor: TiempoMínimo...")));
    // Info has to be handled first, because its value decides whether the keys after it may warn.
    if (!ini.isEmpty()) QCOMPARE(captions.first(), QStringLiteral("Comprobando valor: Info..."));
}

// A connection that cannot run statements: every fallback finds nothing and the defaults apply.
void tst_clsINI::unreadableDatabase() {
    // Info is on so that the warnings can be counted; the station name is there to force a lookup
    // that cannot succeed.
    EscribirINI("[General]\nInfo=SI\nCaja=Taquilla 2\nServidor=m\n");
    int avisos = 0;
    objConfig.Aviso = [&](const QString&, qint32) { ++avisos; };
    // This connection was never opened, so the values below can come just from the file or the
    // defaults.
    objConfig.GetValoresInicio(std::make_shared<ConexionMySQL>());
    // The name cannot be looked up and no numbers can be read, so the result is 1, as with empty
    // tables.
    QCOMPARE(objConfig.INI_CAJA, QStringLiteral("1"));
    QVERIFY(objConfig.INI_INFO);
    // The file sets none of the eight keys that warn, so the full set appears, as in the first row
    // of warnings_data.
    QCOMPARE(avisos, 8);
    QCOMPARE(objConfig.INI_FILAS_BOTONES, qint16(8));
    QCOMPARE(objConfig.INI_PASSWORD, QStringLiteral("-1"));
    QCOMPARE(objConfig.INI_X1, -1);
    QVERIFY(objConfig.INI_ACTUALIZAR_VERSION);
    QCOMPARE(objConfig.INI_PUERTO_WINSOCK, quint16(0));
    // A value from the file does not depend on the database at all.
    QCOMPARE(objConfig.INI_SERVIDOR_SCHEMA, QStringLiteral("m"));
    // Read over the working connection of bd_: station 1 exists in memory and was not stored.
    QCOMPARE(bd_->valor(QStringLiteral("SELECT COUNT(*) FROM cajas")), QStringLiteral("0"));
}

// GetServidores reads the master server on its own, with no connection needed. The mark in
// INI_LOGS shows that it leaves the other settings alone, even one the file does give.
void tst_clsINI::getServidores() {
    objConfig.INI_LOGS = QStringLiteral("sin tocar");
    EscribirINI("[General]\nServidor = maestro ; master\nLogs=otro\n");
    objConfig.GetServidores();
    // The comment after the semicolon and the blank before it are cut off.
    QCOMPARE(objConfig.INI_SERVIDOR_SCHEMA, QStringLiteral("maestro"));
    QCOMPARE(objConfig.INI_LOGS, QStringLiteral("sin tocar"));
    QFile::remove(QDir(carpeta_.path()).filePath(QStringLiteral("VASTEL.INI")));
    objConfig.GetServidores();
    // Without a file the server is cleared; the maestro read earlier must not linger.
    QCOMPARE(objConfig.INI_SERVIDOR_SCHEMA, QString());
}

QTEST_GUILESS_MAIN(tst_clsINI)
#include "tst_clsINI.moc"
