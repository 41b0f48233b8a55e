/*
 * Checks the text frames the hub programs exchange: building one from a tMensaje, reading it back,
 * finding its end and cutting off what follows. A frame runs name, orig, dest, cmd, data and
 * closes with "<.>", and the checks use plain strings with no socket. The reading checks feed both
 * whole and broken text, because a receive buffer can hold half a frame or several. Together they
 * pin the loop a receiver relies on: test for an end, read the first frame, carry on with the
 * rest.
 */
#include <QTest>

#include "common/hub/modWinSock.h"

// Qt Test runs a slot once per row of the slot with the same name plus "_data", so a new case is
// usually just a new row.
class tst_modWinSock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void armaElMarcoExacto();
    void datosIdaYVuelta_data();
    void datosIdaYVuelta();
    void finYResto_data();
    void finYResto();
    void dosMarcosSeguidos();
    void codigo_data();
    void codigo();
    void campo_data();
    void campo();
};

// Empty fields still write their tags, so the order and number of tags never vary in these frames.
// The command goes out as signed decimal text, as -7 shows.
void tst_modWinSock::armaElMarcoExacto() {
    tMensaje latido{QString(), "PC01.Vastel", QString(), CMD_LATIDO, "OCULTO"};
    QCOMPARE(ArmarMensaje(latido), QString("<name><orig>PC01.Vastel<dest><cmd>99<data>OCULTO<.>"));
    tMensaje negativo{"PASE", "a", "*", -7, "x"};
    QCOMPARE(ArmarMensaje(negativo), QString("<name>PASE<orig>a<dest>*<cmd>-7<data>x<.>"));
}

// The columns hold the raw data, the same data after EscapaDatos, and what LeerMensaje hands back.
void tst_modWinSock::datosIdaYVuelta_data() {
    QTest::addColumn<QString>("datos");
    QTest::addColumn<QString>("enElMarco");
    QTest::addColumn<QString>("leidos");
    QTest::newRow("angulos") << "a<b>c"
                             << "a\\<b\\>c"
                             << "a<b>c";
    // A backslash already in the data is not doubled; just the bracket gets one. So \< travels as
    // \\< and reading takes one backslash off again, giving \<.
    QTest::newRow("barra y angulo") << "\\<"
                                    << "\\\\<"
                                    << "\\<";
    QTest::newRow("vacio") << ""
                           << ""
                           << "";
    // A trailing backslash escapes the terminator: the reader runs on to the end of the text.
    QTest::newRow("barra final") << "a\\"
                                 << "a\\"
                                 << "a<.>";
    QTest::newRow("1252") << QString::fromUtf8("€ñ 12,5") << QString::fromUtf8("€ñ 12,5")
                          << QString::fromUtf8("€ñ 12,5");
}

void tst_modWinSock::datosIdaYVuelta() {
    QFETCH(QString, datos);
    QFETCH(QString, enElMarco);
    QFETCH(QString, leidos);
    // ArmarMensaje does not escape: the caller passes the data through EscapaDatos first. Escaping
    // in both places would fail the endsWith check below.
    const QString marco = ArmarMensaje({"PASE", "PC01.Palvor", "*.Vastel", CMD_MENSAJE, EscapaDatos(datos)});
    QVERIFY(marco.endsWith(TAG_DATA + enElMarco + FIN_MENSAJE));
    const auto leido = LeerMensaje(marco);
    QVERIFY(leido);
    QCOMPARE(leido->data, leidos);
    QCOMPARE(leido->name, QString("PASE"));
    QCOMPARE(leido->orig, QString("PC01.Palvor"));
    QCOMPARE(leido->dest, QString("*.Vastel"));
    QCOMPARE(leido->cmd, CMD_MENSAJE);
}

// The rest is empty both when no end was found and when nothing follows the end, so HayFinMensaje
// is needed to tell the two apart.
void tst_modWinSock::finYResto_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("hayFin");
    QTest::addColumn<QString>("resto");
    QTest::newRow("vacio") << "" << false << "";
    QTest::newRow("a medias") << "<name>X<orig>a<dest>*<cmd>10<data>ab<." << false << "";
    QTest::newRow("justo al final") << "<name>X<cmd>1<data><.>" << true << "";
    QTest::newRow("con cola") << "<cmd>1<.><name>Y" << true << "<name>Y";
    // Escapes do not count for the end test: "\<.>" still ends the frame.
    QTest::newRow("escapado") << "<data>a\\<.>b" << true << "b";
}

void tst_modWinSock::finYResto() {
    QFETCH(QString, texto);
    QFETCH(bool, hayFin);
    QFETCH(QString, resto);
    QCOMPARE(HayFinMensaje(texto), hayFin);
    QCOMPARE(RestoMensaje(texto), resto);
}

// With two frames joined, LeerMensaje takes the first and RestoMensaje returns the second
// unchanged.
void tst_modWinSock::dosMarcosSeguidos() {
    const QString primero = ArmarMensaje({"ESTADO", "PC01.Vastel", "*.Palvor", CMD_MENSAJE, ""});
    const QString segundo = ArmarMensaje({"PARADO", "PC02.Palvor", "PC01.Vastel", CMD_HABLAR, "fin"});
    const QString texto = primero + segundo;
    const auto leido = LeerMensaje(texto);
    QVERIFY(leido);
    QCOMPARE(leido->name, QString("ESTADO"));
    QCOMPARE(leido->data, QString());
    QCOMPARE(RestoMensaje(texto), segundo);
    QVERIFY(HayFinMensaje(RestoMensaje(texto)));
    QCOMPARE(RestoMensaje(RestoMensaje(texto)), QString());
    // The length lost by taking the rest is exactly the first frame, so no character is dropped or
    // kept twice.
    QCOMPARE(texto.size() - RestoMensaje(texto).size(), primero.size());
}

// A command must be a whole number that fits 32 signed bits: 2147483647 is read and 2147483648 is
// refused. Blanks around it are ignored. In the refused rows the cmd column is a filler.
void tst_modWinSock::codigo_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("valido");
    QTest::addColumn<int>("cmd");
    QTest::newRow("negativo") << "<name><cmd>-1<data><.>" << true << -1;
    QTest::newRow("con blancos") << "<cmd> 42 <data>x<.>" << true << 42;
    QTest::newRow("maximo") << "<cmd>2147483647<.>" << true << 2147483647;
    QTest::newRow("letras") << "<name>X<cmd>abc<data><.>" << false << 0;
    QTest::newRow("vacio") << "<name>X<cmd><data><.>" << false << 0;
    QTest::newRow("sin etiqueta") << "<name>X<data>1<.>" << false << 0;
    QTest::newRow("fuera de rango") << "<cmd>2147483648<.>" << false << 0;
    QTest::newRow("decimal") << "<cmd>1.5<.>" << false << 0;
}

// A bad or absent command makes the whole read fail, so the result must be tested before cmd is
// used.
void tst_modWinSock::codigo() {
    QFETCH(QString, texto);
    QFETCH(bool, valido);
    QFETCH(int, cmd);
    const auto leido = LeerMensaje(texto);
    QCOMPARE(leido.has_value(), valido);
    if (valido) QCOMPARE(leido->cmd, cmd);
}

void tst_modWinSock::campo_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("valor");
    QTest::newRow("falta") << "<name>X<.>"
                           << "<dest>"
                           << "";
    // The search does not stop at "<.>": the first frame has no dest, so the value comes from the
    // second one.
    QTest::newRow("en el marco siguiente") << "<name>X<.><name>Y<dest>PC02.Lustrel<.>"
                                           << "<dest>"
                                           << "PC02.Lustrel";
    QTest::newRow("cierre sin candidato") << "<data>a>b<.>"
                                          << "<data>"
                                          << "a>b";
    // A lone bracket does not end the value; it runs on to "<orig>", giving a<b.
    QTest::newRow("candidato posterior") << "<name>a<b<orig>x<.>"
                                         << "<name>"
                                         << "a<b";
    // Without a closing tag the value runs to the end of the text.
    QTest::newRow("sin cierre") << "<data>abc"
                                << "<data>"
                                << "abc";
    // An empty field and an absent one both give an empty string, so CampoMensaje alone cannot
    // tell them apart.
    QTest::newRow("campo vacio") << "<data><.>"
                                 << "<data>"
                                 << "";
    QTest::newRow("primera aparicion") << "<data>1<data>2<.>"
                                       << "<data>"
                                       << "1";
}

void tst_modWinSock::campo() {
    QFETCH(QString, texto);
    QFETCH(QString, tag);
    QFETCH(QString, valor);
    QCOMPARE(CampoMensaje(texto, tag), valor);
}

QTEST_APPLESS_MAIN(tst_modWinSock)
#include "tst_modWinSock.moc"
