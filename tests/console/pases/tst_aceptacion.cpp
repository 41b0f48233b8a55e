// The pit gate as the staff use it: the real console on an X server against the demo track, the
// hub and the peers; a pass sold at the stand-in cash desk; other controls clicked; then the pass
// code typed as X key events, the way a barcode reader types, and Enter. The pass is in the pit and
// the summary grid has changed to show it.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "ClientePrueba.h"
#include "ConsolaEnX.h"

namespace {

// Waits for the console's next TICKET_BOXES.
bool Recuento(ClientePrueba& cliente) {
    QList<tMensaje> vistos;
    return QTest::qWaitFor(
        [&] {
            vistos += cliente.Tomar();
            return Contiene(vistos, QStringLiteral("TICKET_BOXES"), CMD_MENSAJE, QString());
        },
        10000);
}

}  // namespace

class tst_aceptacion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void paseLeidoEnLaPuertaDeBoxes();
    void cleanupTestCase();

private:
    // The summary grid's area of the screen: its design rectangle 442, 32, 194 x 78.
    QImage Resumen() { return x_.Pantalla().copy(x_.EnPantalla(QRect(442, 32, 194, 78))); }

    ConsolaEnX x_;
};

void tst_aceptacion::initTestCase() {
    QVERIFY2(x_.Iniciar(QStringLiteral("aceptacion")) && x_.Arrancar(), qPrintable(x_.Error()));
}

void tst_aceptacion::paseLeidoEnLaPuertaDeBoxes() {
    ClientePrueba otro;
    QVERIFY(otro.Conectar(x_.PuertoHub(), QStringLiteral("OTRO.Lustrel")));
    // A sale of the model "270", without a turn: it waits for the gate.
    QProcess caja;
    caja.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    caja.start(ProcesoPrueba::Ejecutable("VASTEL_PEERS", QStringLiteral("vastel-peers")),
               QStringList{QStringLiteral("caja"), QStringLiteral("--name"), QStringLiteral("CAJA1"),
                           QStringLiteral("--vender"), QStringLiteral("270")} +
                   x_.ArgumentosBase());
    QVERIFY(caja.waitForFinished(15000));
    QCOMPARE(caja.exitCode(), 0);
    const QString codigo = QString::fromUtf8(caja.readAllStandardOutput()).trimmed();
    QVERIFY2(QRegularExpression(QStringLiteral("^P\\d{8}$")).match(codigo).hasMatch(), qPrintable(codigo));
    const QString pase = QString::number(codigo.mid(1).toInt());
    // The console recounts on the sale.
    QVERIFY(Recuento(otro));
    QTest::qWait(500);
    const QImage antes = Resumen();
    QVERIFY(!antes.isNull());

    // Other controls first: the track layout button, the display-mode label, the summary grid.
    x_.Clic(317, 132);
    x_.Clic(400, 132);
    x_.Clic(460, 50);
    QTest::qWait(300);
    ConsolaEnX::Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), codigo});
    ConsolaEnX::Xdotool({QStringLiteral("key"), QStringLiteral("Return")});

    QTRY_COMPARE_WITH_TIMEOUT(x_.Base().valor(QStringLiteral("SELECT estado FROM pases WHERE id=") + pase),
                              QStringLiteral("1"), 10000);
    QVERIFY(Recuento(otro));
    QTest::qWait(500);
    const QImage despues = Resumen();
    despues.save(x_.Carpeta() + QStringLiteral("/resumen-despues.png"));
    antes.save(x_.Carpeta() + QStringLiteral("/resumen-antes.png"));
    QVERIFY2(antes != despues, "the summary did not change");
    QCOMPARE(x_.Corriendo(), true);
    QVERIFY(!QFile::exists(x_.Carpeta() + QStringLiteral("/avisos.txt")));
}

void tst_aceptacion::cleanupTestCase() {
    x_.Parar();
}

QTEST_GUILESS_MAIN(tst_aceptacion)
#include "tst_aceptacion.moc"
