// Checks and defaults of the settings by group and key, and the conversions to the variables' types:
// the keys of the suite's other programs among them, which the console's own load never asks for.
#include <QtTest>

#include "common/ini/ReglasINI.h"
#include "common/ini/ValoresINI.h"

// ComprobarRegla and DefectoRegla both change the value they are given, so the tables list the
// value expected after the call as well as the direct result.
class tst_ReglasINI : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void check_data();
    void check();
    void defaults_data();
    void defaults();
    void conversions();
};

// enIni says whether the value came from the INI file or from the database, and some rules depend
// on it. correcto is the flag after the call, and resultado is the value the call leaves behind,
// whose type may have changed from text to bool or number.
void tst_ReglasINI::check_data() {
    QTest::addColumn<QString>("grupo");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<bool>("enIni");
    QTest::addColumn<bool>("correcto");
    QTest::addColumn<QVariant>("resultado");

    // Yes and no are accepted in either letter case and become a real bool.
    QTest::newRow("si in the file") << "General"
                                    << "Socios" << QVariant("si") << true << true << QVariant(true);
    QTest::newRow("No in the file") << "General"
                                    << "VerCursor" << QVariant("No") << true << true << QVariant(false);
    // The file must say yes or no in words; a rejected value is left as false, not as the text it
    // had.
    QTest::newRow("1 in the file rejected") << "General"
                                            << "Info" << QVariant("1") << true << false << QVariant(false);
    QTest::newRow("database text not checked")
        << "General"
        << "Palvor" << QVariant("SI") << false << true << QVariant("SI");
    QTest::newRow("yes/no only in General") << "Otro"
                                            << "Info" << QVariant("x") << true << true << QVariant("x");
    QTest::newRow("CodBarras") << "General"
                               << "CodBarras" << QVariant("SI") << true << true << QVariant(true);
    // An empty printer name is refused even for a value that is not from the file, unlike the
    // yes/no rule.
    QTest::newRow("Imprimir empty") << "General"
                                    << "Imprimir" << QVariant("") << false << false << QVariant("");
    // The number is checked but stays text; turning it into a number is left to the conversions
    // tested below.
    QTest::newRow("VentanaPago number") << "General"
                                        << "VentanaPago" << QVariant("0") << true << true << QVariant("0");
    QTest::newRow("VentanaPago text") << "General"
                                      << "VentanaPago" << QVariant("SI") << true << false << QVariant("SI");
    // Folder settings end in a slash so that a file name can be joined straight on. The next row
    // shows that one already there is not doubled.
    QTest::newRow("Videos slash") << "General"
                                  << "Videos" << QVariant("v") << true << true << QVariant("v/");
    QTest::newRow("Botones keeps slash") << "General"
                                         << "Botones" << QVariant("b/") << true << true << QVariant("b/");
    // The setting is written in seconds and kept in milliseconds: 300 * 1000 = 300000.
    QTest::newRow("TandaAut seconds to ms")
        << "General"
        << "TandaAut" << QVariant("300") << true << true << QVariant(300000);
    QTest::newRow("RefrescoRecords not a number")
        << "General"
        << "RefrescoRecords" << QVariant("x") << true << false << QVariant("x");
    // An empty port is accepted and becomes -1, the same value an unset COMBilletero gets by
    // default.
    QTest::newRow("COMDecoder empty") << "Decoder"
                                      << "COMDecoder" << QVariant("") << false << true << QVariant(-1);
    QTest::newRow("COMBloquear empty") << "Pulsador"
                                       << "COMBloquear" << QVariant("") << false << true << QVariant(-1);
    // The rule belongs to the pair of group and key: under Decoder this key has none, so the empty
    // text stays empty.
    QTest::newRow("COMPulsador in another group")
        << "Decoder"
        << "COMPulsador" << QVariant("") << false << true << QVariant("");
    QTest::newRow("other key accepted") << "General"
                                        << "Password" << QVariant("") << true << true << QVariant("");
}

void tst_ReglasINI::check() {
    QFETCH(QString, grupo);
    QFETCH(QString, clave);
    QFETCH(QVariant, valor);
    QFETCH(bool, enIni);
    QFETCH(bool, correcto);
    QFETCH(QVariant, resultado);

    // The flag starts true because a key without a rule leaves it alone and so counts as accepted.
    bool ok = true;
    ComprobarRegla(grupo, clave, valor, enIni, ok);
    QCOMPARE(ok, correcto);
    QCOMPARE(valor, resultado);
}

// A result of -1 can mean that the key has no default, since that is the value each row starts
// with. aviso is the warning text, empty when the default applies silently.
void tst_ReglasINI::defaults_data() {
    QTest::addColumn<QString>("grupo");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QVariant>("resultado");
    QTest::addColumn<QString>("aviso");

    QTest::newRow("no default keeps the value") << "General"
                                                << "Password" << QVariant(-1) << "";
    QTest::newRow("Socios") << "General"
                            << "Socios" << QVariant(true) << "";
    // The default is already in milliseconds and does not go through the seconds conversion.
    QTest::newRow("TandaAut") << "General"
                              << "TandaAut" << QVariant(300000) << "";
    QTest::newRow("COMBilletero") << "General"
                                  << "COMBilletero" << QVariant(-1) << "";
    QTest::newRow("Maestro") << "General"
                             << "Maestro" << QVariant(true) << "";
    QTest::newRow("WebCam Archivo") << "WebCam"
                                    << "Archivo" << QVariant("WebCam.JPG") << "";
    QTest::newRow("Archivo elsewhere has none") << "General"
                                                << "Archivo" << QVariant(-1) << "";
    // The file name and the last argument are woven into the text: F.INI and T here are the ones
    // passed in by defaults().
    QTest::newRow("CodBarras") << "General"
                               << "CodBarras" << QVariant(false)
                               << QString::fromUtf8(
                                      "El Valor de Códigos de Barras es incorrecto en F.INI\nNO se "
                                      "activará el modo de Códigos de Barras T");
}

void tst_ReglasINI::defaults() {
    QFETCH(QString, grupo);
    QFETCH(QString, clave);
    QFETCH(QVariant, resultado);
    QFETCH(QString, aviso);

    QVariant valor = -1;
    // This call fills valor, so it has to come before the comparison of the value.
    QCOMPARE(DefectoRegla(grupo, clave, valor, QStringLiteral("F.INI"), QStringLiteral("T")), aviso);
    QCOMPARE(valor, resultado);
}

// What a number setting gets from a value that is no number, or too big for it.
void tst_ReglasINI::conversions() {
    QCOMPARE(ValorAEntero<qint16>(QVariant("12")), qint16(12));
    // Blanks are ignored and the fraction is lost.
    QCOMPARE(ValorAEntero<qint16>(QVariant(" 2.5 ")), qint16(2));
    QCOMPARE(ValorAEntero<qint16>(QVariant("abc")), qint16(0));
    // 40000 is above the 32767 limit of qint16 and gives 0, not a wrapped negative number.
    QCOMPARE(ValorAEntero<qint16>(QVariant("40000")), qint16(0));
    QCOMPARE(ValorAEntero<qint16>(QVariant()), qint16(0));
    // A negative value for an unsigned setting also gives 0 instead of wrapping to 65535.
    QCOMPARE(ValorAEntero<quint16>(QVariant("-1")), quint16(0));
    QCOMPARE(ValorAEntero<qint32>(QVariant(-1)), -1);

    // Yes is true or the number 1, as a number or as text. -1 is not yes, so the mark of an unset
    // value does not switch anything on. The word SI is not yes either: it has to be turned into a
    // bool by ComprobarRegla first.
    QVERIFY(ValorASiNo(QVariant(true)));
    QVERIFY(ValorASiNo(QVariant(1)));
    QVERIFY(ValorASiNo(QVariant("1")));
    QVERIFY(!ValorASiNo(QVariant(-1)));
    QVERIFY(!ValorASiNo(QVariant("SI")));
    QVERIFY(!ValorASiNo(QVariant()));

    // -1 is recognised as a number and as text, while an empty or invalid value does not count as
    // -1.
    QVERIFY(EsMenosUno(QVariant(-1)));
    QVERIFY(EsMenosUno(QVariant("-1")));
    QVERIFY(!EsMenosUno(QVariant("")));
    QVERIFY(!EsMenosUno(QVariant()));
}

QTEST_GUILESS_MAIN(tst_ReglasINI)
#include "tst_ReglasINI.moc"
