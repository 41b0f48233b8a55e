// Speech against the real stand-in service (vastel-peers speech), played through the test run's
// PulseAudio null sink, with the service's address read from a test database.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "BaseDatosPrueba.h"
#include "common/db/ConexionMySQL.h"
#include "common/media/modSpeak.h"

namespace {

// One stand-in service in its own process, with the file where it logs what it was asked.
class ServicioHabla {
public:
    ServicioHabla(const QString& carpeta, const QString& nombre, const QStringList& modo)
        : registro_(carpeta + u'/' + nombre + ".log") {
        // Port 0 lets the system choose a free port, so several services can run side by side; the
        // number chosen is only known from what the process prints.
        proceso_.start(qEnvironmentVariable("VASTEL_BINARY_DIR") + "/bin/vastel-peers",
                       QStringList{"speech", "--port", "0", "--log", registro_} + modo);
        static const QRegularExpression escucha("listening on 127\\.0\\.0\\.1:(\\d+)");
        QByteArray salida;
        QElapsedTimer reloj;
        reloj.start();
        // Gives up after 30 s, or sooner if the process ends. The address then stays empty, which
        // is how initTestCase learns that a service did not start.
        while (reloj.elapsed() < 30000 && proceso_.state() != QProcess::NotRunning) {
            // This waits on standard output, QProcess's default read channel, while the text
            // looked for comes on standard error. The result is therefore ignored, and the 100 ms
            // only set the pace of the loop.
            proceso_.waitForReadyRead(100);
            salida += proceso_.readAllStandardError();
            if (const auto m = escucha.match(QString::fromUtf8(salida)); m.hasMatch()) {
                url_ = "http://127.0.0.1:" + m.captured(1) + "/translate_tts";
                return;
            }
        }
    }
    ~ServicioHabla() {
        // Asks first and kills only after 3 s. The last wait lets the process end before its
        // QProcess is destroyed.
        proceso_.terminate();
        if (!proceso_.waitForFinished(3000)) proceso_.kill();
        proceso_.waitForFinished(3000);
    }
    const QString& Url() const { return url_; }
    // Each request as "tl<TAB>client<TAB>q".
    QStringList Pedidos() const {
        // Read afresh on each call, so the list grows as requests arrive. A log that cannot be
        // opened counts as no requests.
        QFile f(registro_);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QString registro_;
    QString url_;
    QProcess proceso_;
};

// The log line expected for a Spanish text: Pedido("Hola") gives "es", "tw-ob" and "Hola" with
// tabs between them.
QString Pedido(const QString& texto) {
    return "es\ttw-ob\t" + texto;
}

}  // namespace

// The database, the connection and the three services live for the whole run; only the speak_url
// row changes from test to test. Each test, and each data row, starts on the normal service and
// must leave the temporary folder empty.
class tst_habla : public QObject {
    Q_OBJECT

    QTemporaryDir temporal_;
    // The logs have a folder of their own because cleanup() accepts no file at all in temporal_.
    QTemporaryDir registros_;
    std::unique_ptr<BaseDatosPrueba> bd_;
    std::unique_ptr<ServicioHabla> normal_, silencioso_, atascado_;

    // A failed QVERIFY here returns from this helper only: the test is marked as failed, but its
    // caller goes on.
    void UsarServicio(const QString& url) {
        QVERIFY(bd_->ejecutar("UPDATE valores SET valor = '" + url + "' WHERE campo = 'speak_url'"));
    }
    // The speech files in the temporary folder, planted links included.
    QStringList Temporales() const {
        // QDir::System also lists links whose target is missing, and QDir::Hidden the names that
        // start with a dot.
        return QDir(temporal_.path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(temporal_.isValid() && registros_.isValid());
        // The speech file's folder: the system's temporary folder, here one of the test's own.
        qputenv("TMPDIR", temporal_.path().toLocal8Bit());

        bd_ = std::make_unique<BaseDatosPrueba>("habla");
        QVERIFY2(bd_->crear(), qPrintable(bd_->error()));
        // The speak_url row has to exist from the start, even as NULL, because UsarServicio only
        // updates it and would change nothing in an empty table.
        QVERIFY(
            bd_->ejecutar("CREATE TABLE valores (campo VARCHAR(50), valor TEXT, caja INT);"
                          "CREATE TABLE valores_cajas (caja_id INT, campo VARCHAR(50), valor TEXT);"
                          "INSERT INTO valores VALUES ('speak_url', NULL, 0)"));
        cnPrincipal = std::make_shared<ConexionMySQL>();
        const ServidorPrueba& s = bd_->servidor();
        QVERIFY2(cnPrincipal->Abrir(s.servidor(), s.usuario, s.clave, bd_->nombre()),
                 qPrintable(cnPrincipal->TextoError()));

        normal_ = std::make_unique<ServicioHabla>(registros_.path(), "normal", QStringList{});
        silencioso_ =
            std::make_unique<ServicioHabla>(registros_.path(), "silencioso", QStringList{"--silent"});
        atascado_ = std::make_unique<ServicioHabla>(registros_.path(), "atascado", QStringList{"--stall"});
        QVERIFY(!normal_->Url().isEmpty() && !silencioso_->Url().isEmpty() && !atascado_->Url().isEmpty());
    }
    void cleanupTestCase() {
        normal_.reset();
        silencioso_.reset();
        atascado_.reset();
        // The connection is let go before the test database it is open on.
        cnPrincipal.reset();
        bd_.reset();
    }
    // Needed before every row, since some tests leave the address at NULL or on a service that
    // gives no sound.
    void init() { UsarServicio(normal_->Url()); }
    void cleanup() { QCOMPARE(Temporales(), QStringList()); }

    void elTextoLlegaIntactoYSeOye_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<bool>("ceder");
        // 7 times 15 characters make 105, cut to 100: the longest text accepted. The 101 of
        // sinPedirNadaDaFalso is the first one refused.
        const QString cien = QString("Pase correcto. ").repeated(7).left(100);
        QTest::newRow("100 caracteres") << cien << cien << true;
        QTest::newRow("dos líneas") << "Tanda\r\nterminada"
                                    << "Tanda terminada" << true;
        // 50 + 2 + 49 are 101 characters as written, but 100 once CR LF becomes one space, so the
        // text must pass. With 51 in front, as in the refused case, it comes to 101.
        const QString partido = QString(50, u'a') + "\r\n" + QString(49, u'b');
        QTest::newRow("salto contado como un carácter")
            << partido << QString(50, u'a') + ' ' + QString(49, u'b') << true;
        QTest::newRow("salto de este sistema") << "Kart 7\nen boxes"
                                               << "Kart 7 en boxes" << true;
        QTest::newRow("signos y acentos") << "Tú & yo? #1 ñandú, café: 50% + €"
                                          << "Tú & yo? #1 ñandú, café: 50% + €" << true;
        QTest::newRow("sin ceder") << "Pase en pista"
                                   << "Pase en pista" << false;
    }
    void elTextoLlegaIntactoYSeOye() {
        QFETCH(QString, texto);
        QFETCH(QString, pedido);
        QFETCH(bool, ceder);
        // The log is shared by all the tests, so only the lines added after this count belong to
        // this call. Comparing them with a list of one also proves that the text was asked for
        // once.
        const int antes = normal_->Pedidos().size();
        QVERIFY(HablarTexto(texto, "es", ceder));
        QCOMPARE(normal_->Pedidos().mid(antes), QStringList{Pedido(pedido)});
    }

    void sinPedirNadaDaFalso_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("conServicio");
        QTest::newRow("101 caracteres") << QString(101, u'x') << true;
        QTest::newRow("101 con el salto") << QString(51, u'a') + "\r\n" + QString(49, u'b') << true;
        QTest::newRow("sin dirección del servicio") << "Hola" << false;
    }
    void sinPedirNadaDaFalso() {
        QFETCH(QString, texto);
        QFETCH(bool, conServicio);
        if (!conServicio) QVERIFY(bd_->ejecutar("UPDATE valores SET valor = NULL WHERE campo = 'speak_url'"));
        const int antes = normal_->Pedidos().size();
        QVERIFY(!Hablar(texto, "es"));
        QCOMPARE(normal_->Pedidos().size(), antes);
    }

    void unServicioQueNoDaAudioDaFalsoDentroDelLimite_data() {
        QTest::addColumn<int>("servicio");
        // The least time the call must take: 9000 ms shows that the stalled service was really
        // waited for, while 0 accepts an answer at any moment.
        QTest::addColumn<int>("minimoMs");
        QTest::newRow("silencioso") << 0 << 0;
        QTest::newRow("atascado") << 1 << 9000;
        QTest::newRow("cerrado") << 2 << 0;
    }
    void unServicioQueNoDaAudioDaFalsoDentroDelLimite() {
        QFETCH(int, servicio);
        QFETCH(int, minimoMs);
        // Listening for a moment obtains a free port number; once closed, nobody answers there and
        // the connection is refused.
        QTcpServer cerrado;
        QVERIFY(cerrado.listen(QHostAddress::LocalHost));
        const QString urlCerrado = "http://127.0.0.1:" + QString::number(cerrado.serverPort()) + "/";
        cerrado.close();
        UsarServicio(servicio == 0 ? silencioso_->Url() : servicio == 1 ? atascado_->Url() : urlCerrado);

        QElapsedTimer reloj;
        reloj.start();
        QVERIFY(!Hablar("Pase caducado", "es"));
        // A hang past the limit ends in the test's own timeout.
        QVERIFY2(reloj.elapsed() >= minimoMs, qPrintable(QString::number(reloj.elapsed())));
        // The request in the log shows that the call failed after asking the service, not before.
        if (servicio == 0) QCOMPARE(silencioso_->Pedidos().last(), Pedido("Pase caducado"));
        if (servicio == 1) QCOMPARE(atascado_->Pedidos().last(), Pedido("Pase caducado"));
    }

    void unEnlacePlantadoNoSeSigue() {
        QFile victima(registros_.filePath("victima"));
        QVERIFY(victima.open(QIODevice::WriteOnly));
        victima.write("intacto");
        victima.close();
        // A link with this name points to a file outside the folder. Speech written through it
        // would replace "intacto".
        const QString plantado = temporal_.filePath("TempMP3.MP3");
        QVERIFY(QFile::link(victima.fileName(), plantado));
        QVERIFY(Hablar("Hola", "es"));
        QVERIFY(victima.open(QIODevice::ReadOnly));
        QCOMPARE(victima.readAll(), QByteArray("intacto"));
        QCOMPARE(Temporales(), QStringList{"TempMP3.MP3"});
        // Removed here because cleanup() would count the link as a file left behind.
        QVERIFY(QFile::remove(plantado));
    }

    // Two stations on one machine: while this one plays its text, another process speaks one of its
    // own through the same temporary folder, and neither touches the other's file.
    void dosEstacionesNoSeEstorban() {
        QStringList durante;
        bool otraHablo = false;
        bool sigueMiArchivo = false;
        // Runs inside the Hablar call below, which serves events while it plays. Hablar cannot
        // return until this function does, so its file should still be there when the other
        // station ends.
        QTimer::singleShot(800, this, [&] {  // while this station's text plays
            durante = Temporales();
            QProcess otra;
            // The copy includes the TMPDIR set in initTestCase, which is what makes both processes
            // share the temporary folder.
            QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
            entorno.insert("VASTEL_HABLA_OTRA_ESTACION", bd_->nombre());
            otra.setProcessEnvironment(entorno);
            // No arguments are needed: main() takes the other station's role from the environment
            // variable alone.
            otra.start(QCoreApplication::applicationFilePath(), QStringList{});
            otraHablo = otra.waitForFinished(15000) && otra.exitStatus() == QProcess::NormalExit &&
                        otra.exitCode() == 0;
            sigueMiArchivo = durante.size() == 1 && QFile::exists(temporal_.filePath(durante.first()));
        });
        QVERIFY(Hablar("Primer texto largo que suena mientras habla la otra estación", "es"));
        QCOMPARE(durante.size(), 1);
        QVERIFY(otraHablo);
        QVERIFY(sigueMiArchivo);
        QVERIFY(normal_->Pedidos().contains(Pedido("Otra estación")));
    }

    // The second text is refused at once: the first one's sound still had a good part to play
    // when the refusal came back (had it waited for that sound, the first call would end with it).
    void otroTextoMientrasSuenaDaFalsoSinEstorbar() {
        const int antes = normal_->Pedidos().size();
        const QString primero = "Primer texto que se oye entero, de principio a fin, sin que el segundo lo corte";
        bool pedidoDurante = false;
        // Starts at the wrong answer, so that only a real refusal can turn it to false.
        bool resultadoDurante = true;
        QElapsedTimer reloj;
        qint64 vueltaSegundo = -1;
        QTimer::singleShot(800, this, [&] {  // while the first one plays
            pedidoDurante = true;
            resultadoDurante = Hablar("Segundo texto", "es");
            vueltaSegundo = reloj.elapsed();
        });
        reloj.start();
        QVERIFY(Hablar(primero, "es"));
        const qint64 vueltaPrimero = reloj.elapsed();
        QVERIFY(pedidoDurante);
        QVERIFY(!resultadoDurante);
        // If the second call came back at 900 ms, the first may not end before 1400 ms.
        QVERIFY2(vueltaSegundo >= 0 && vueltaPrimero - vueltaSegundo >= 500,
                 qPrintable(u"%1 %2"_qs.arg(vueltaSegundo).arg(vueltaPrimero)));
        // Only the first text reached the service: the second was refused without a request.
        QCOMPARE(normal_->Pedidos().mid(antes), QStringList{Pedido(primero)});
    }
};

// The other station of dosEstacionesNoSeEstorban: this same program, speaking one text on the
// schema it is given, exit code 0 when it was heard to its end.
int OtraEstacion(const QString& esquema) {
    cnPrincipal = std::make_shared<ConexionMySQL>();
    const ServidorPrueba s = LeerServidorPrueba();
    // Opens the schema the parent test created, so the address comes from the same speak_url row.
    // Code 2 tells a failed connection from 1, a text not heard.
    if (!cnPrincipal->Abrir(s.servidor(), s.usuario, s.clave, esquema)) return 2;
    const bool oida = Hablar("Otra estación", "es");
    // Closed while the application object in main() still exists, not at the end of the process.
    cnPrincipal.reset();
    return oida ? 0 : 1;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Must come before the tests: otherwise the child process would run the whole suite and start
    // further children.
    if (const QString otra = qEnvironmentVariable("VASTEL_HABLA_OTRA_ESTACION"); !otra.isEmpty())
        return OtraEstacion(otra);
    tst_habla prueba;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&prueba, argc, argv);
}
#include "tst_habla.moc"
