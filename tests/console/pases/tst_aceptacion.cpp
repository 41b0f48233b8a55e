// The pit gate as the staff use it: the real console on an X server against the demo track, the
// hub and the peers; a pass sold at the stand-in cash desk; other controls clicked; then the pass
// code typed as X key events, the way a barcode reader types, and Enter. The pass is in the pit and
// the summary grid has changed to show it.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <memory>

#include "BaseDatosPrueba.h"
#include "ClientePrueba.h"
#include "ConsolaProceso.h"
#include "ProcesoPrueba.h"

namespace {

// Runs a command to its end; its standard output.
QString Ejecutar(const QString& programa, const QStringList& argumentos, int ms = 20000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(programa, argumentos);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished(3000);
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString Xdotool(const QStringList& argumentos) {
    return Ejecutar(QStringLiteral("xdotool"), argumentos);
}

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
    bool Peer(ProcesoPrueba& peer, const QStringList& argumentos);
    QStringList ArgumentosBase() const;
    // The summary grid's area of the screen.
    QImage Resumen();
    // A point of the window given in the 640 x 480 design.
    void Clic(int x, int y);

    std::unique_ptr<BaseDatosPrueba> bd_;
    CentralPrueba hub_;
    ProcesoPrueba pantalla_, tiempos_;
    QProcess consola_;
    QString dir_, ventana_;
    QRect geometria_;
};

QStringList tst_aceptacion::ArgumentosBase() const {
    const ServidorPrueba& s = bd_->servidor();
    return {QStringLiteral("--hub"),
            QStringLiteral("127.0.0.1:%1").arg(hub_.Puerto()),
            QStringLiteral("--db"),
            QStringLiteral("%1,%2,%3").arg(s.servidor(), s.usuario, bd_->nombre()),
            QStringLiteral("--db-password-file"),
            dir_ + QStringLiteral("/clave")};
}

bool tst_aceptacion::Peer(ProcesoPrueba& peer, const QStringList& argumentos) {
    return peer.Iniciar(ProcesoPrueba::Ejecutable("VASTEL_PEERS", QStringLiteral("vastel-peers")),
                        argumentos) &&
           !peer.EsperarLinea(QStringLiteral("connected to the hub")).isEmpty();
}

void tst_aceptacion::initTestCase() {
    QVERIFY2(!qEnvironmentVariable("DISPLAY").isEmpty(), "needs an X server (run through xvfb.sh)");
    dir_ = QDir(qEnvironmentVariable("VASTEL_TEST_RUN")).filePath(QStringLiteral("aceptacion"));
    QDir(dir_).removeRecursively();
    QVERIFY(QDir().mkpath(dir_ + QStringLiteral("/programa/audio/modelos")));
    QVERIFY(EscribirArchivo(dir_ + QStringLiteral("/programa/VASTEL.INI"), "[General]\r\nCaja=2\r\n"));
    QVERIFY(EscribirArchivo(dir_ + QStringLiteral("/apagar.sh"), "#!/bin/sh\n"));

    QVERIFY(hub_.Iniciar());
    bd_ = std::make_unique<BaseDatosPrueba>(QStringLiteral("aceptacion"));
    QVERIFY2(bd_->crear(), qPrintable(bd_->error()));
    QVERIFY2(bd_->cargar(QStringLiteral("data/track.sql")) && bd_->cargar(QStringLiteral("data/demo.sql")),
             qPrintable(bd_->error()));
    QVERIFY(bd_->ejecutar(
        QStringLiteral("UPDATE valores SET valor='%1' WHERE campo='puerto_winsock'").arg(hub_.Puerto())));
    QVERIFY(bd_->ejecutar(QStringLiteral("UPDATE valores SET valor='%1/' WHERE campo='logs'").arg(dir_)));
    QVERIFY(EscribirArchivo(dir_ + QStringLiteral("/clave"), bd_->servidor().clave.toUtf8() + "\n"));

    QVERIFY(GuardarConexion(*bd_));

    QVERIFY(Peer(pantalla_, {QStringLiteral("screen"), QStringLiteral("--hub"),
                             QStringLiteral("127.0.0.1:%1").arg(hub_.Puerto()), QStringLiteral("--name"),
                             QStringLiteral("CONTROL")}));
    QVERIFY(Peer(tiempos_,
                 QStringList{QStringLiteral("timing"), QStringLiteral("--name"), QStringLiteral("CRONO")} +
                     ArgumentosBase()));

    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("VASTEL_ORDENADOR"), QStringLiteral("CONTROL"));
    e.insert(QStringLiteral("VASTEL_CARPETA"), dir_ + QStringLiteral("/programa"));
    e.insert(QStringLiteral("VASTEL_APAGAR_CMD"), dir_ + QStringLiteral("/apagar.sh"));
    e.insert(QStringLiteral("VASTEL_AVISOS_ARCHIVO"), dir_ + QStringLiteral("/avisos.txt"));
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    e.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    consola_.setProcessEnvironment(e);
    consola_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    consola_.start(ProcesoPrueba::Ejecutable("VASTEL_CONSOLA", QStringLiteral("Vastel")), {});
    QVERIFY(consola_.waitForStarted(5000));
    // Up once the timing program has answered it.
    QVERIFY(!tiempos_.EsperarLinea(QStringLiteral("got ESTADO from CONTROL.Vastel"), 30000).isEmpty());
    ventana_ = Xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--name"), QStringLiteral("^Centro de Control$")})
                   .section(u'\n', 0, 0);
    QVERIFY(!ventana_.isEmpty());
    const QString g = Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), ventana_});
    const auto valor = [&g](const char* clave) {
        return QRegularExpression(QStringLiteral("%1=(\\d+)").arg(QLatin1String(clave)))
            .match(g)
            .captured(1)
            .toInt();
    };
    geometria_ = QRect(valor("X"), valor("Y"), valor("WIDTH"), valor("HEIGHT"));
    QVERIFY2(geometria_.width() >= 640, qPrintable(g));
}

void tst_aceptacion::Clic(int x, int y) {
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), ventana_,
             QString::number(x * geometria_.width() / 640), QString::number(y * geometria_.height() / 480),
             QStringLiteral("click"), QStringLiteral("1")});
}

QImage tst_aceptacion::Resumen() {
    const QString archivo = dir_ + QStringLiteral("/pantalla.png");
    QFile::remove(archivo);
    Ejecutar(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), archivo});
    const QImage pantalla(archivo);
    // The grid's design rectangle: 442, 32, 194 x 78.
    const double ex = geometria_.width() / 640.0, ey = geometria_.height() / 480.0;
    return pantalla.copy(
        QRect(geometria_.x() + int(442 * ex), geometria_.y() + int(32 * ey), int(194 * ex), int(78 * ey)));
}

void tst_aceptacion::paseLeidoEnLaPuertaDeBoxes() {
    ClientePrueba otro;
    QVERIFY(otro.Conectar(hub_.Puerto(), QStringLiteral("OTRO.Lustrel")));
    // A sale of the model "270", without a turn: it waits for the gate.
    QProcess caja;
    caja.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    caja.start(ProcesoPrueba::Ejecutable("VASTEL_PEERS", QStringLiteral("vastel-peers")),
               QStringList{QStringLiteral("caja"), QStringLiteral("--name"), QStringLiteral("CAJA1"),
                           QStringLiteral("--vender"), QStringLiteral("270")} +
                   ArgumentosBase());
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
    Clic(317, 132);
    Clic(400, 132);
    Clic(460, 50);
    QTest::qWait(300);
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), codigo});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});

    QTRY_COMPARE_WITH_TIMEOUT(bd_->valor(QStringLiteral("SELECT estado FROM pases WHERE id=") + pase),
                              QStringLiteral("1"), 10000);
    QVERIFY(Recuento(otro));
    QTest::qWait(500);
    const QImage despues = Resumen();
    despues.save(dir_ + QStringLiteral("/resumen-despues.png"));
    antes.save(dir_ + QStringLiteral("/resumen-antes.png"));
    QVERIFY2(antes != despues, "the summary did not change");
    QCOMPARE(consola_.state(), QProcess::Running);
    QVERIFY(!QFile::exists(dir_ + QStringLiteral("/avisos.txt")));
}

void tst_aceptacion::cleanupTestCase() {
    if (consola_.state() != QProcess::NotRunning) {
        Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        if (!consola_.waitForFinished(8000)) consola_.kill();
        consola_.waitForFinished(3000);
    }
}

QTEST_GUILESS_MAIN(tst_aceptacion)
#include "tst_aceptacion.moc"
