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
    void listaDelModeloDesdeElResumen();
    void cleanupTestCase();

private:
    // The summary grid's area of the screen: its design rectangle 442, 32, 194 x 78.
    QImage Resumen() { return x_.Pantalla().copy(x_.EnPantalla(QRect(442, 32, 194, 78))); }
    // Sells passes of a model at the stand-in cash desk; their ids.
    QStringList Vende(const QString& modelo, int pases);

    ConsolaEnX x_;
};

void tst_aceptacion::initTestCase() {
    QVERIFY2(x_.Iniciar(QStringLiteral("aceptacion")) && x_.Arrancar(), qPrintable(x_.Error()));
}

QStringList tst_aceptacion::Vende(const QString& modelo, int pases) {
    QProcess caja;
    caja.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    caja.start(
        ProcesoPrueba::Ejecutable("VASTEL_PEERS", QStringLiteral("vastel-peers")),
        QStringList{QStringLiteral("caja"), QStringLiteral("--name"), QStringLiteral("CAJA1"),
                    QStringLiteral("--vender"), modelo, QStringLiteral("--pases"), QString::number(pases)} +
            x_.ArgumentosBase());
    if (!caja.waitForFinished(15000) || caja.exitCode() != 0) return {};
    QStringList ids;
    for (const QString& codigo :
         QString::fromUtf8(caja.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        if (!QRegularExpression(QStringLiteral("^P\\d{8}$")).match(codigo.trimmed()).hasMatch()) return {};
        ids.append(QString::number(codigo.trimmed().mid(1).toInt()));
    }
    return ids;
}

void tst_aceptacion::paseLeidoEnLaPuertaDeBoxes() {
    ClientePrueba otro;
    QVERIFY(otro.Conectar(x_.PuertoHub(), QStringLiteral("OTRO.Lustrel")));
    // A sale of the model "270", without a turn: it waits for the gate.
    const QStringList vendidos = Vende(QStringLiteral("270"), 1);
    QCOMPARE(vendidos.size(), 1);
    const QString pase = vendidos[0];
    const QString codigo = QStringLiteral("P") + pase.rightJustified(8, u'0');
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

// The day's passes of a model as the staff reach them: a touch on the model's column of the summary
// opens its list, a touch on the waiting row and on "a Boxes" puts them in the pit; the list
// closes and every program is told to recount.
void tst_aceptacion::listaDelModeloDesdeElResumen() {
    ClientePrueba otro;
    QVERIFY(otro.Conectar(x_.PuertoHub(), QStringLiteral("OTRO2.Lustrel")));
    QVERIFY(x_.Base().ejecutar(QStringLiteral("DELETE FROM pases")));
    const QStringList ids = Vende(QStringLiteral("270"), 3);
    QCOMPARE(ids.size(), 3);
    QVERIFY(Recuento(otro));
    QTest::qWait(300);
    // The only model with passes: the summary's right half is its column.
    x_.Clic(590, 70);
    const QString lista = ConsolaEnX::BuscaVentana(QStringLiteral("Pases"));
    QVERIFY(!lista.isEmpty());
    const QRect g = ConsolaEnX::Geometria(lista);
    QVERIFY(g.width() >= 800);
    QTest::qWait(300);
    // The first row under the header, then the button.
    ConsolaEnX::Clic(lista, g, 400, 156, 800, 600);
    QTest::qWait(200);
    x_.Pantalla(QStringLiteral("lista.png"));
    ConsolaEnX::Clic(lista, g, 137, 548, 800, 600);
    const QString cuenta =
        QStringLiteral("SELECT COUNT(*) FROM pases WHERE estado=1 AND id IN (%1)").arg(ids.join(u','));
    QTRY_COMPARE_WITH_TIMEOUT(x_.Base().valor(cuenta), QStringLiteral("3"), 10000);
    QVERIFY(Recuento(otro));
    QTRY_VERIFY_WITH_TIMEOUT(ConsolaEnX::BuscaVentana(QStringLiteral("Pases"), 100).isEmpty(), 5000);
    QCOMPARE(x_.Corriendo(), true);
}

void tst_aceptacion::cleanupTestCase() {
    x_.Parar();
}

QTEST_GUILESS_MAIN(tst_aceptacion)
#include "tst_aceptacion.moc"
