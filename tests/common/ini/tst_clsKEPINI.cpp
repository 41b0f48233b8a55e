// The settings-file reader: grammar, lookup and the event protocol of AsignarValorCaja.
#include <QTemporaryDir>
#include <QtTest>

#include "common/ini/clsKEPINI.h"

namespace {

// Writes raw bytes (the file is Windows-1252) and returns the path.
QString Escribir(const QTemporaryDir& dir, const QByteArray& bytes,
                 const QString& nombre = QStringLiteral("T.INI")) {
    // An omitted name means T.INI, so repeated calls overwrite the same file; tests that need a
    // second file beside it pass their own name.
    const QString ruta = dir.filePath(nombre);
    QFile f(ruta);
    // Truncate matters because the name is reused: without it a shorter text would leave the tail
    // of the previous one behind. An empty path is returned when the file cannot be created.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    f.write(bytes);
    // The local QFile is destroyed on return, which flushes and closes it, so the caller can open
    // the path at once with the full contents on disk.
    return ruta;
}

}  // namespace

// Qt Test runs the private slots in declaration order on one object and pairs a slot with the one
// of the same name plus _data. Each test builds its own clsKEPINI, so only the temporary folder
// and the files in it carry over from one test to the next.
class tst_clsKEPINI : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lookup_data();
    void lookup();
    void rereadsEveryLookup();
    void badInputNeverBreaksLookup();
    void openAndErrorMessages();
    void getValorINIApp();
    void leerValoresGrupo();
    void protocol_data();
    void protocol();

private:
    // The folder and its files are removed when the test object is destroyed, after the last slot
    // has run.
    QTemporaryDir dir_;
};

// The hallado column separates a key that is present but empty from a key that is absent, since
// both give an empty string in valor.
void tst_clsKEPINI::lookup_data() {
    QTest::addColumn<QByteArray>("archivo");
    QTest::addColumn<QString>("grupo");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<bool>("hallado");
    QTest::addColumn<QString>("valor");

    // The value ends at the semicolon and is then trimmed: "T1 ; puesto" gives "T1".
    QTest::newRow("comment after value") << QByteArray("[General]\r\nCaja = T1 ; puesto\r\n") << "General"
                                         << "Caja" << true << "T1";
    QTest::newRow("case matters") << QByteArray("[General]\ncaja=1\n") << "General"
                                  << "Caja" << false << "";
    QTest::newRow("group case matters") << QByteArray("[general]\nCaja=1\n") << "General"
                                        << "Caja" << false << "";
    QTest::newRow("other group") << QByteArray("[Decoder]\nLogs=L1\n") << "General"
                                 << "Logs" << false << "";
    QTest::newRow("before first header") << QByteArray("Info=SI\n[General]\n") << "General"
                                         << "Info" << false << "";
    // The header has no line end and no lines after it, so the group exists but holds nothing; A=1
    // belongs to General and must not be returned.
    QTest::newRow("header on last line") << QByteArray("[General]\nA=1\n[Decoder]") << "Decoder"
                                         << "A" << false << "";
    QTest::newRow("first wins") << QByteArray("[General]\nInfo=SI\nInfo=NO\n") << "General"
                                << "Info" << true << "SI";
    // The second header closes the group opened by the first and does not open it again, so
    // Info=SI counts as outside. The next row differs in having another group between the two
    // headers.
    QTest::newRow("header right after header") << QByteArray("[General]\n[General]\nInfo=SI\n") << "General"
                                               << "Info" << false << "";
    // The search goes on after a group ends without a match. Otro closes the first General, its
    // Info=NO is skipped, and the later General supplies SI.
    QTest::newRow("later group of same name")
        << QByteArray("[General]\nA=1\n[Otro]\nInfo=NO\n[General]\nInfo=SI\n") << "General"
        << "Info" << true << "SI";
    // A key with nothing after the equals sign is found: the variant is valid and its text is
    // empty.
    QTest::newRow("empty value") << QByteArray("[General]\nPassword=\n") << "General"
                                 << "Password" << true << "";
    // Tabs around a value are trimmed like spaces, but the next two rows show that a tab before a
    // key or inside a header stays part of the name and prevents the match.
    QTest::newRow("tab after =") << QByteArray("[General]\nLogs=\tL1\t;x\n") << "General"
                                 << "Logs" << true << "L1";
    QTest::newRow("tab before key") << QByteArray("[General]\n\tLogs=L1\n") << "General"
                                    << "Logs" << false << "";
    QTest::newRow("tab in header") << QByteArray("[\tGeneral]\nLogs=L1\n") << "General"
                                   << "Logs" << false << "";
    // Spaces are dropped around the header, the group name, the key and the value, while the one
    // inside "L 1" is kept.
    QTest::newRow("spaces trimmed") << QByteArray("  [ General ]  \n   Logs   =   L 1   \n") << "General"
                                    << "Logs" << true << "L 1";
    QTest::newRow("CR only") << QByteArray("[General]\rA=1\rB=2") << "General"
                             << "B" << true << "2";
    QTest::newRow("CR LF and blank lines") << QByteArray("[General]\r\n\r\n\r\nB=2\r\n") << "General"
                                           << "B" << true << "2";
    QTest::newRow("CR CR is two line ends") << QByteArray("[General]\r\rB=2") << "General"
                                            << "B" << true << "2";
    // The byte ED is í in Windows-1252. The hex escape stops at the n that follows, because n is
    // not a hex digit.
    QTest::newRow("windows-1252 key") << QByteArray("[Decoder]\nTiempoM\xEDnimo=5\n") << "Decoder"
                                      << QString::fromUtf8("TiempoMínimo") << true << "5";
    // Byte 80 is the euro sign in Windows-1252 but a control character in Latin-1, so this row
    // tells the two decodings apart.
    QTest::newRow("windows-1252 value") << QByteArray("[General]\nA=Se\xF1or \x80\n") << "General"
                                        << "A" << true << QString::fromUtf8("Señor €");
    // None of the three bracketed lines is a valid header, so General is still the current group
    // when A=1 is reached.
    QTest::newRow("malformed headers do not end group")
        << QByteArray("[General]\n[]\n[ ]\n[Otro[]\nA=1\n") << "General"
        << "A" << true << "1";
    QTest::newRow("empty header name is no group") << QByteArray("[ ]\nA=1\n") << ""
                                                   << "A" << false << "";
    QTest::newRow("comment holding a key") << QByteArray("[General]\n ;A=1\nA=2\n") << "General"
                                           << "A" << true << "2";
    QTest::newRow("line without =") << QByteArray("[General]\nA\nA=3\n") << "General"
                                    << "A" << true << "3";
    // Only the first equals sign separates key from value; later ones belong to the value.
    QTest::newRow("= inside value") << QByteArray("[General]\nA=b=c\n") << "General"
                                    << "A" << true << "b=c";
    QTest::newRow("empty key matches nothing") << QByteArray("[General]\n=v\n") << "General"
                                               << "" << false << "";
}

void tst_clsKEPINI::lookup() {
    QFETCH(QByteArray, archivo);
    QFETCH(QString, grupo);
    QFETCH(QString, clave);
    QFETCH(bool, hallado);
    QFETCH(QString, valor);

    clsKEPINI ini;
    QVERIFY(ini.AbreArchivoINI(Escribir(dir_, archivo)));
    const QVariant v = ini.GetValorINI(grupo, clave);
    // A missing key is reported as an invalid QVariant, whose toString is empty; that is why the
    // rows with hallado false put an empty string in valor.
    QCOMPARE(v.isValid(), hallado);
    QCOMPARE(v.toString(), valor);
}

void tst_clsKEPINI::rereadsEveryLookup() {
    const QString ruta = Escribir(dir_, "[General]\nA=1\n", QStringLiteral("R.INI"));
    clsKEPINI ini;
    QVERIFY(ini.AbreArchivoINI(ruta));
    QCOMPARE(ini.GetValorINI(QStringLiteral("General"), QStringLiteral("A")).toString(), QStringLiteral("1"));
    // The file is rewritten while the reader still has it open. Getting 2 next shows that the
    // value comes from disk at each lookup and is not kept from the opening.
    Escribir(dir_, "[General]\nA=2\n", QStringLiteral("R.INI"));
    QCOMPARE(ini.GetValorINI(QStringLiteral("General"), QStringLiteral("A")).toString(), QStringLiteral("2"));
    ini.CierraArchivoINI();
    QVERIFY(!ini.GetValorINI(QStringLiteral("General"), QStringLiteral("A")).isValid());
}

void tst_clsKEPINI::badInputNeverBreaksLookup() {
    QByteArray basura;
    // 131 is odd, so any 256 consecutive values of i produce each byte value once (7, 138, 13 and
    // so on). The 4096 bytes therefore include NULs, line ends, brackets and equals signs.
    for (int i = 0; i < 4096; ++i) basura.append(char((i * 131 + 7) % 256));
    // The leading line end puts the header on a line of its own after the garbage. The explicit
    // length 8 is needed because the literal contains NULs and would otherwise be cut at the first
    // one. A=ok comes last, so it is found only if neither the two-million-character key nor the
    // NUL line ends the group.
    QByteArray archivo = basura + "\n[General]\n" + QByteArray(2'000'000, 'x') + "=y\n" +
                         QByteArray("\0\0[\0]=\0\n", 8) + "A=ok\n";
    clsKEPINI ini;
    QVERIFY(ini.AbreArchivoINI(Escribir(dir_, archivo)));
    QCOMPARE(ini.GetValorINI(QStringLiteral("General"), QStringLiteral("A")).toString(),
             QStringLiteral("ok"));
    QVERIFY(!ini.GetValorINI(QStringLiteral("General"), QStringLiteral("B")).isValid());

    // An empty file opens successfully; it just has no keys to find.
    QVERIFY(ini.AbreArchivoINI(Escribir(dir_, QByteArray(), QStringLiteral("E.INI"))));
    QVERIFY(!ini.GetValorINI(QStringLiteral("General"), QStringLiteral("A")).isValid());
}

void tst_clsKEPINI::openAndErrorMessages() {
    QStringList mensajes;
    clsKEPINI ini;
    // Style and text are stored together, as in "16|text", so one list comparison checks content,
    // style and order.
    ini.MostrarMensaje = [&](const QString& t, qint32 estilo) {
        mensajes << QString::number(estilo) + u'|' + t;
    };

    QVERIFY(ini.AbreArchivoINI(Escribir(dir_, "[General]\nA=1\n")));
    const QString falta = dir_.filePath(QStringLiteral("NO.INI"));
    // Without the second argument a failed opening is silent, which the empty list below confirms;
    // passing true makes it report through MostrarMensaje.
    QVERIFY(!ini.AbreArchivoINI(falta));
    QVERIFY(!ini.HayArchivo());  // the open file was replaced, not kept
    QVERIFY(mensajes.isEmpty());
    QVERIFY(!ini.AbreArchivoINI(falta, true));
    QVERIFY(!ini.AbreArchivoINI(dir_.path(), true));  // a folder cannot be read as a file

    ini.ErrorINI(QStringLiteral("General"), QStringLiteral("Caja"), QStringLiteral("falta"));
    // The earlier call omits the style and is expected to report 16; this one passes 48. An empty
    // detail still leaves the closing line break in the text.
    ini.ErrorINI(QStringLiteral("G"), QStringLiteral("E"), QString(), 48);
    const QStringList esperados{
        QStringLiteral("16|No se puede abrir el Archivo ") + falta + QStringLiteral("..."),
        QStringLiteral("16|No se puede abrir el Archivo ") + dir_.path() + QStringLiteral("..."),
        QString::fromUtf8(
            "16|ERROR del Archivo INI: El Elemento [Caja] del Grupo [General] es erróneo o no está "
            "definido...\r\nfalta"),
        QString::fromUtf8("48|ERROR del Archivo INI: El Elemento [E] del Grupo [G] es erróneo o no está "
                          "definido...\r\n")};
    QCOMPARE(mensajes, esperados);
}

void tst_clsKEPINI::getValorINIApp() {
    // The name on disk is in capitals while the calls pass "prueba", so on a case-sensitive file
    // system the file must still be found.
    Escribir(dir_, "[General]\nServidor=maestro\nVacio=\n", QStringLiteral("PRUEBA.INI"));
    const QString antes = QDir::currentPath();
    // GetValorINIApp receives a bare name without a folder, so the current directory has to be the
    // one holding PRUEBA.INI. It is put back at the end of the test.
    QVERIFY(QDir::setCurrent(dir_.path()));
    clsKEPINI ini;
    QVERIFY(ini.AbreArchivoINI(Escribir(dir_, "[General]\nA=1\n")));
    // Starting from a non-empty text shows that a successful call clears the error.
    QString error = QStringLiteral("x");
    QCOMPARE(ini.GetValorINIApp(QStringLiteral("prueba"), QStringLiteral("General"),
                                QStringLiteral("Servidor"), &error),
             QStringLiteral("maestro"));
    QCOMPARE(error, QString());
    // A key that is present but empty returns the same empty string as a missing key; only the
    // error text tells them apart.
    QCOMPARE(ini.GetValorINIApp(QStringLiteral("prueba"), QStringLiteral("General"), QStringLiteral("Vacio"),
                                &error),
             QString());
    QCOMPARE(error, QString());
    QCOMPARE(ini.GetValorINIApp(QStringLiteral("prueba"), QStringLiteral("General"), QStringLiteral("Otro"),
                                &error),
             QString());
    QCOMPARE(error,
             QStringLiteral("No se encuentra el elemento Otro del grupo General en el archivo prueba.INI"));
    ini.GetValorINIApp(QStringLiteral("nada"), QStringLiteral("General"), QStringLiteral("A"), &error);
    QCOMPARE(error, QStringLiteral("No se puede abrir el archivo nada.INI"));
    // T.INI is still the open file: reading from another file by name does not replace it.
    QCOMPARE(ini.GetValorINI(QStringLiteral("General"), QStringLiteral("A")).toString(), QStringLiteral("1"));
    QDir::setCurrent(antes);
}

void tst_clsKEPINI::leerValoresGrupo() {
    clsKEPINI ini;
    QVERIFY(ini.AbreArchivoINI(Escribir(
        dir_, "A=0\n[General]\nA=1\n;nota\n\nB = 2 ; x\n[Otro]\nC=3\n[General]\nD=4\n[General]\nE=5")));
    QStringList lineas;
    // Linea is called for each line of the matching groups, with empty element and value for lines
    // that hold no key.
    ini.Linea = [&](QString& g, QString& e, QString& v) { lineas << g + u'|' + e + u'|' + v; };
    ini.LeerValoresGrupo(QStringLiteral("General"));
    // A=0 precedes any header and C=3 belongs to Otro, so neither appears. The two empty entries
    // are the comment and the blank line. E=5 is missing because the General header after D=4 only
    // closes the group, as in the lookup rows.
    const QStringList esperadas{QStringLiteral("General|A|1"), QStringLiteral("General||"),
                                QStringLiteral("General||"), QStringLiteral("General|B|2"),
                                QStringLiteral("General|D|4")};
    QCOMPARE(lineas, esperadas);
}

// Each row: what the file holds for the key, the fallback name, what the fallback handler answers,
// whether the check accepts, and the events and result expected.
void tst_clsKEPINI::protocol_data() {
    QTest::addColumn<QByteArray>("archivo");  // empty: no file open
    QTest::addColumn<QString>("campoDB");
    QTest::addColumn<bool>("campoEncuentra");
    QTest::addColumn<bool>("correcto");
    QTest::addColumn<QString>("mensaje");
    // Events are written in call order, separated by spaces, with the arguments each handler saw.
    // In Comprobar the second number is 1 when the value came from the file and 0 when it came
    // from the fallback.
    QTest::addColumn<QString>("eventos");
    QTest::addColumn<QString>("resultado");

    const QByteArray conValor("[General]\nK=f\n");
    const QByteArray sinValor("[General]\nK=\n");
    // The check handler appends an exclamation mark, so the result "f!" proves that a change made
    // by the handler is what gets returned.
    QTest::newRow("file value accepted") << conValor << "k" << true << true << ""
                                         << "Comprobar(f,1)"
                                         << "f!";
    // After a rejection the default handler still sees the altered "f!", replaces it with "def"
    // and supplies a text, which is then shown with style 48.
    QTest::newRow("file value rejected, warning") << conValor << "k" << true << false << "aviso"
                                                  << "Comprobar(f,1) Defecto(f!) Mensaje(aviso,48)"
                                                  << "def";
    // An empty value in the file counts as no value: it is not checked, and the fallback is asked
    // instead.
    QTest::newRow("empty file value goes to fallback") << sinValor << "k" << true << true << ""
                                                       << "Campo(k) Comprobar(db,0)"
                                                       << "db!";
    // When the fallback reports not found, the check is skipped, yet the "db" it wrote still
    // reaches the default handler.
    QTest::newRow("fallback not found") << sinValor << "k" << false << true << ""
                                        << "Campo(k) Defecto(db)"
                                        << "def";
    QTest::newRow("fallback rejected") << sinValor << "k" << true << false << ""
                                       << "Campo(k) Comprobar(db,0) Defecto(db!)"
                                       << "def";
    // With an empty fallback name Campo is not called, and the default handler receives an empty
    // value.
    QTest::newRow("no fallback name") << sinValor << "" << true << true << ""
                                      << "Defecto()"
                                      << "def";
    QTest::newRow("no file") << QByteArray() << "" << true << true << ""
                             << "Defecto()"
                             << "def";
}

void tst_clsKEPINI::protocol() {
    QFETCH(QByteArray, archivo);
    QFETCH(QString, campoDB);
    QFETCH(bool, campoEncuentra);
    QFETCH(bool, correcto);
    QFETCH(QString, mensaje);
    QFETCH(QString, eventos);
    QFETCH(QString, resultado);

    clsKEPINI ini;
    if (!archivo.isEmpty()) QVERIFY(ini.AbreArchivoINI(Escribir(dir_, archivo)));
    QStringList vistos;
    // The handlers answer through their reference parameters. A failed check macro inside a lambda
    // leaves only that lambda, so the event is then not recorded and the final comparison fails
    // too.
    ini.Campo = [&](QString& g, QString& e, QString& c, QVariant& v, bool& encontrado) {
        QCOMPARE(g + e, QStringLiteral("GeneralK"));
        // The flag arrives as true, so a handler that leaves it alone reports success; it must set
        // false to say not found. The ok flag of ComprobarValor works the same way.
        QVERIFY(encontrado);
        vistos << QStringLiteral("Campo(%1)").arg(c);
        v = QStringLiteral("db");
        encontrado = campoEncuentra;
    };
    ini.ComprobarValor = [&](QString&, QString&, QVariant& v, bool& enIni, bool& ok) {
        QVERIFY(ok);
        vistos << QStringLiteral("Comprobar(%1,%2)").arg(v.toString()).arg(int(enIni));
        v = v.toString() + u'!';
        ok = correcto;
    };
    ini.ValorPorDefecto = [&](QString&, QString&, QVariant& v, QString& m) {
        // The message arrives empty, and leaving it empty means no MostrarMensaje call, as the
        // rows without a mensaje expect.
        QVERIFY(m.isEmpty());
        vistos << QStringLiteral("Defecto(%1)").arg(v.toString());
        v = QStringLiteral("def");
        m = mensaje;
    };
    ini.MostrarMensaje = [&](const QString& t, qint32 estilo) {
        vistos << QStringLiteral("Mensaje(%1,%2)").arg(t).arg(estilo);
    };

    QCOMPARE(ini.AsignarValorCaja(QStringLiteral("General"), QStringLiteral("K"), campoDB).toString(),
             resultado);
    // The joined list checks order as well as content, and an extra or missing handler call also
    // fails here.
    QCOMPARE(vistos.join(u' '), eventos);
}

// The GUI-less main creates a QCoreApplication, so no display is needed. The moc include must
// follow because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_clsKEPINI)
#include "tst_clsKEPINI.moc"
