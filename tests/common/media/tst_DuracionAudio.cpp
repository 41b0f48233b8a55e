// Lengths of wave and MP3 files made here with sox and lame, against the length they were made with.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "common/media/DuracionAudio.h"

class tst_DuracionAudio : public QObject {
    Q_OBJECT

    QTemporaryDir carpeta_;

    QString Wav(const QString& nombre, const QString& hz, const QString& canales, double segundos) {
        const QString ruta = carpeta_.filePath(nombre + ".wav");
        const int r = QProcess::execute("sox", {"-n", "-r", hz, "-c", canales, "-b", "16", ruta, "synth",
                                                QString::number(segundos), "sine", "440"});
        return r == 0 ? ruta : QString();
    }

private Q_SLOTS:
    void mp3_data() {
        QTest::addColumn<QString>("hz");
        QTest::addColumn<QString>("canales");
        QTest::addColumn<double>("segundos");
        QTest::addColumn<QStringList>("lame");
        QTest::newRow("MPEG 1, 128 kbit/s") << "44100"
                                            << "2" << 1.0 << QStringList{"-b", "128"};
        QTest::newRow("MPEG 1, variable") << "44100"
                                          << "2" << 2.5 << QStringList{"-V", "4"};
        QTest::newRow("MPEG 1, sin cabecera Xing") << "44100"
                                                   << "1" << 1.0 << QStringList{"-t"};
        QTest::newRow("MPEG 2, 22 kHz como la voz") << "22050"
                                                    << "1" << 0.6 << QStringList{};
        QTest::newRow("MPEG 2.5, 8 kHz") << "8000"
                                         << "1" << 0.3 << QStringList{};
        QTest::newRow("con etiqueta ID3") << "44100"
                                          << "1" << 1.0 << QStringList{"--add-id3v2", "--tt", "x"};
    }
    void mp3() {
        QFETCH(QString, hz);
        QFETCH(QString, canales);
        QFETCH(double, segundos);
        QFETCH(QStringList, lame);
        const QString wav = Wav("m", hz, canales, segundos);
        QVERIFY(!wav.isEmpty());
        const QString mp3 = carpeta_.filePath("m.mp3");
        QCOMPARE(QProcess::execute("lame", QStringList{"--quiet"} + lame + QStringList{wav, mp3}), 0);
        QFile f(mp3);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const qint64 ms = DuracionMpegMs(f.readAll());
        // lame pads the start and the last frame: up to about three frames more than the input.
        QVERIFY2(ms >= segundos * 1000 && ms <= segundos * 1000 + 250, qPrintable(QString::number(ms)));
        QCOMPARE(DuracionAudioMs(mp3), ms);
    }

    void wav() {
        const QString ruta = Wav("w", "44100", "2", 1.5);
        QVERIFY(!ruta.isEmpty());
        QCOMPARE(DuracionWavMs(ruta), std::optional<qint64>(1500));
        QCOMPARE(DuracionAudioMs(ruta), qint64(1500));
    }

    void loQueNoEsAudioDuraCero_data() {
        QTest::addColumn<QByteArray>("datos");
        QTest::newRow("vacío") << QByteArray();
        QTest::newRow("texto") << QByteArray("<html>no hay audio</html>");
        QTest::newRow("cabecera RIFF sin datos") << QByteArray("RIFF\x04\0\0\0WAVE", 12);
        QTest::newRow("sincronía suelta") << QByteArray("\xff\xfb", 2);
    }
    void loQueNoEsAudioDuraCero() {
        QFETCH(QByteArray, datos);
        const QString ruta = carpeta_.filePath("nada");
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(datos);
        f.close();
        QCOMPARE(DuracionAudioMs(ruta), qint64(0));
        QVERIFY(!DuracionWavMs(ruta));
    }
};

QTEST_GUILESS_MAIN(tst_DuracionAudio)
#include "tst_DuracionAudio.moc"
