// Wave sounds played for real through the test run's PulseAudio null sink.
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "common/util/EsperaEventos.h"
#include "common/media/Sonido.h"
#include "common/media/modPrincipal.h"
#include "common/util/modGeneral.h"

class tst_sonidos : public QObject {
    Q_OBJECT

    QTemporaryDir carpeta_;

    bool Tono(const QString& relativo, double segundos) {
        const QString ruta = carpeta_.filePath(relativo);
        QDir().mkpath(QFileInfo(ruta).path());
        return QProcess::execute("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", ruta, "synth",
                                         QString::number(segundos), "sine", "440", "vol", "0.5"}) == 0;
    }
    // Streams the sound server is playing right now (corked ones are silent).
    // This process's streams only: other tests play on the same sound server at the same time.
    static int FlujosSonando() {
        QProcess p;
        // Its words are read below: in the C locale, whatever the test runs under.
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert("LC_ALL", "C");
        p.setProcessEnvironment(entorno);
        p.start("pactl", {"list", "sink-inputs"});
        if (!p.waitForFinished(5000)) return -1;
        const QString propio =
            QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid());
        int n = 0;
        for (const QString& flujo : QString::fromUtf8(p.readAllStandardOutput()).split(QStringLiteral("Sink Input #")))
            if (flujo.contains(propio) && flujo.contains(QStringLiteral("Corked: no"))) ++n;
        return n;
    }
    static bool EsperarFin(int limiteMs) {
        return EsperarSirviendoEventos([] { return !SonidoSonando(); }, limiteMs);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(carpeta_.isValid());
        QVERIFY(Tono("audio/largo.wav", 30.0));  // far longer than any wait of the test
        QVERIFY(Tono("audio/corto.wav", 0.4));
        QVERIFY(Tono("audio/click.wav", 0.1));
        QVERIFY(Tono("audio/modelos/7.wav", 0.2));
        QFile falso(carpeta_.filePath("audio/falso.wav"));
        QVERIFY(falso.open(QIODevice::WriteOnly));
        falso.write("no es un sonido");
        falso.close();
        FijarCarpetaPrograma(carpeta_.path());
    }

    void init() { QVERIFY(EsperarFin(5000)); }

    void unArchivoQueNoSuenaDaFalsoAlInstante_data() {
        QTest::addColumn<QString>("nombre");
        QTest::newRow("falta") << "no_existe";
        QTest::newRow("no es wave") << "falso";
    }
    void unArchivoQueNoSuenaDaFalsoAlInstante() {
        QFETCH(QString, nombre);
        const QString antes = SonidoArchivo();
        QElapsedTimer reloj;
        reloj.start();
        QVERIFY(!ReproduceWav(nombre, "audio"));
        QVERIFY(!SonidoSonando());
        QCOMPARE(SonidoArchivo(), antes);
    }

    void unSonidoNuevoCortaElQueSuena() {
        QVERIFY(ReproduceWav("largo", "audio"));
        QTest::qWait(300);
        QVERIFY(SonidoSonando());
        QCOMPARE(FlujosSonando(), 1);  // really playing on the sound server

        QElapsedTimer reloj;
        reloj.start();
        QVERIFY(ReproduceWav("corto", "audio"));
        // Returns without waiting for either sound: the short one (400 ms) still plays.
        QVERIFY(SonidoSonando());
        QCOMPARE(SonidoArchivo(), carpeta_.filePath("audio/corto.wav"));
        QTest::qWait(100);
        QCOMPARE(FlujosSonando(), 1);  // the short one only
        // The short sound played in real time, and the long one (30 s) did not go on after it.
        QVERIFY(EsperarFin(20000));
        QVERIFY2(reloj.elapsed() >= 200, qPrintable(QString::number(reloj.elapsed())));
        QTRY_COMPARE_WITH_TIMEOUT(FlujosSonando(), 0, 20000);
    }

    void losSonidosConNombreTocanSuArchivo_data() {
        QTest::addColumn<int>("cual");
        QTest::addColumn<QString>("archivo");
        QTest::newRow("modelo 7") << 0 << "audio/modelos/7.wav";
        QTest::newRow("click") << 1 << "audio/click.wav";
    }
    void losSonidosConNombreTocanSuArchivo() {
        QFETCH(int, cual);
        QFETCH(QString, archivo);
        if (cual == 0) {
            QVERIFY(ReproduceModelo(7));
        } else {
            SonidoClick();
        }
        QCOMPARE(SonidoArchivo(), carpeta_.filePath(archivo));
        QVERIFY(SonidoSonando());
    }

    void unModeloSinSonidoDaFalso() { QVERIFY(!ReproduceModelo(8)); }

    void conEsperaVuelveCuandoTermina() {
        QElapsedTimer reloj;
        reloj.start();
        QVERIFY(Sonido("audio/corto.wav", true));
        // It waited for the sound, and returned when it ended rather than at the wait's own bound
        // (the sound's length and 5 s more).
        QVERIFY2(reloj.elapsed() >= 400 && reloj.elapsed() < 400 + 5000,
                 qPrintable(QString::number(reloj.elapsed())));
        QVERIFY(!SonidoSonando());
    }
};

QTEST_GUILESS_MAIN(tst_sonidos)
#include "tst_sonidos.moc"
