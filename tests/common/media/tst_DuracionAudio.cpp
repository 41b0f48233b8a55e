// Lengths of wave and MP3 files made here with sox and lame, against the length they were made with.
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro of its own, Clang through __has_feature;
// memoriaAcotada skips itself when either one reports it.
#define CON_SANITIZADOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CON_SANITIZADOR 1
#endif
#endif

#include "common/media/DuracionAudio.h"

// Compares the audio length functions with two kinds of input: files made by sox and lame from a
// chosen duration, and RIFF files assembled byte by byte, whose chunk headers may claim more than
// is there. Trozo, Fmt and Riff build the second kind in memory and Archivo writes it to the
// temporary folder that the tests share. An unknown length is an empty optional from DuracionWavMs
// but 0 from DuracionAudioMs, so the malformed cases check both. Rows of one test reuse the same
// file name, each overwriting the file of the row before.
class tst_DuracionAudio : public QObject {
    Q_OBJECT

    QTemporaryDir carpeta_;

    // Gives an empty path when sox cannot be run or fails, which callers check before using it.
    QString Wav(const QString& nombre, const QString& hz, const QString& canales, double segundos) {
        const QString ruta = carpeta_.filePath(nombre + ".wav");
        const int r = QProcess::execute("sox", {"-n", "-r", hz, "-c", canales, "-b", "16", ruta, "synth",
                                                QString::number(segundos), "sine", "440"});
        return r == 0 ? ruta : QString();
    }

    // A short write counts as a failure. The file is closed when f goes out of scope, so its bytes
    // are on disk before the caller reads the path.
    QString Archivo(const QString& nombre, const QByteArray& datos) {
        const QString ruta = carpeta_.filePath(nombre);
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly) || f.write(datos) != datos.size()) return QString();
        return ruta;
    }

    // Writes largo exactly as given, without comparing it with the size of cuerpo: this is what
    // lets a test declare 4 GB over a few bytes. No padding byte is added after a body of odd
    // length.
    static QByteArray Trozo(const char* id, quint32 largo, const QByteArray& cuerpo = {}) {
        QByteArray t(id, 4);
        t.resize(8);
        qToLittleEndian<quint32>(largo, t.data() + 4);
        return t + cuerpo;
    }

    // 44.1 kHz, 16 bits, stereo: 176,400 bytes a second.
    static QByteArray Fmt() {
        QByteArray f(16, '\0');
        // In order: PCM format, 2 channels, samples per second, bytes per second (44100 * 2 * 2 =
        // 176400), bytes per sample frame (2 * 2 = 4) and bits per sample.
        qToLittleEndian<quint16>(1, f.data());
        qToLittleEndian<quint16>(2, f.data() + 2);
        qToLittleEndian<quint32>(44100, f.data() + 4);
        qToLittleEndian<quint32>(176400, f.data() + 8);
        qToLittleEndian<quint16>(4, f.data() + 12);
        qToLittleEndian<quint16>(16, f.data() + 14);
        return f;
    }

    static QByteArray Riff(const QByteArray& trozos) {
        // The RIFF length covers the four letters of WAVE and the chunks, but not its own 8-byte
        // header.
        return Trozo("RIFF", static_cast<quint32>(trozos.size() + 4), "WAVE" + trozos);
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
        // With -t lame writes no Xing header, so the length has to come from the audio frames
        // themselves.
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
        // The 250 ms margin holds for the longest frames in the table: at 8 kHz one has 576
        // samples, 72 ms, and three make 216 ms.
        const qint64 ms = DuracionMpegMs(f.readAll());
        // lame pads the start and the last frame: up to about three frames more than the input.
        QVERIFY2(ms >= segundos * 1000 && ms <= segundos * 1000 + 250, qPrintable(QString::number(ms)));
        // The function that takes a path must recognise the file as MP3 and agree with the count
        // over its raw bytes.
        QCOMPARE(DuracionAudioMs(mp3), ms);
    }

    void wav() {
        const QString ruta = Wav("w", "44100", "2", 1.5);
        QVERIFY(!ruta.isEmpty());
        // 1.5 s at 44100 Hz is a whole number of samples, 66150, so the result can be compared
        // exactly.
        QCOMPARE(DuracionWavMs(ruta), std::optional<qint64>(1500));
        QCOMPARE(DuracionAudioMs(ruta), qint64(1500));
    }

    // Chunk lengths are believed only as far as the file goes: a data chunk counts the bytes that are
    // there; any other chunk that claims more is a malformed file, of unknown length.
    void trozosQueMienten_data() {
        QTest::addColumn<QByteArray>("datos");
        QTest::addColumn<qint64>("ms");  // -1: unknown
        // 88200 bytes at 176400 bytes a second are 500 ms, the length expected wherever these
        // bytes are the data.
        const QByteArray medioSegundo(88200, '\0');
        QTest::newRow("sana") << Riff(Trozo("fmt ", 16, Fmt()) + Trozo("data", 88200, medioSegundo)) << qint64(500);
        QTest::newRow("datos que dicen 4 GB") << Riff(Trozo("fmt ", 16, Fmt()) + Trozo("data", 0xFFFFFFFF, medioSegundo))
                                              << qint64(500);
        QTest::newRow("fmt que dice 4 GB") << Riff(Trozo("fmt ", 0xFFFFFFF0, Fmt()) + Trozo("data", 4, "abcd"))
                                           << qint64(-1);
        // The false length of LIST runs past the end of the file, so the data chunk written after
        // it must not be counted.
        QTest::newRow("otro trozo que dice 4 GB")
            << Riff(Trozo("fmt ", 16, Fmt()) + Trozo("LIST", 0xFFFFFFFE, "x") + Trozo("data", 4, "abcd"))
            << qint64(-1);
        // Eight bytes end just before the bytes-per-second field, which starts at offset 8.
        QTest::newRow("fmt corto") << Riff(Trozo("fmt ", 8, Fmt().left(8)) + Trozo("data", 4, "abcd")) << qint64(-1);
    }
    void trozosQueMienten() {
        QFETCH(QByteArray, datos);
        QFETCH(qint64, ms);
        const QString ruta = Archivo(QStringLiteral("mentira.wav"), datos);
        QVERIFY(!ruta.isEmpty());
        QCOMPARE(DuracionWavMs(ruta), ms < 0 ? std::nullopt : std::optional<qint64>(ms));
        // The unknown length, -1 in the table, becomes 0 here.
        QCOMPARE(DuracionAudioMs(ruta), std::max<qint64>(ms, 0));
    }

    // The 4 GB fmt chunk read in a child whose address space is a quarter of a gigabyte over what it
    // has: any allocation of the claimed size fails there and ends the child.
    void memoriaAcotada() {
#ifdef CON_SANITIZADOR
        QSKIP("the address sanitizer reserves more address space than the limit allows");
#endif
        const QString ruta =
            Archivo(QStringLiteral("4gb.wav"), Riff(Trozo("fmt ", 0xFFFFFFF0, Fmt()) + Trozo("data", 4, "abcd")));
        QVERIFY(!ruta.isEmpty());
        const pid_t hijo = fork();
        QVERIFY(hijo >= 0);
        // The child leaves only through _exit, so it never runs the parent's destructors, which
        // would delete the shared temporary folder. Its exit code tells the outcomes apart: 0
        // right, 1 wrong length, 2 exception, 3 memory use unreadable, 4 limit not set.
        if (hijo == 0) {
            QFile statm(QStringLiteral("/proc/self/statm"));
            if (!statm.open(QIODevice::ReadOnly)) _exit(3);
            // The first field of statm is the process's total virtual size, in pages.
            const rlim_t usado = statm.readAll().split(' ').first().toULongLong() * sysconf(_SC_PAGESIZE);
            // 256u << 20 is 268,435,456 bytes, far below the nearly 4 GB that the chunk claims.
            const rlimit limite{usado + (256u << 20), usado + (256u << 20)};
            if (setrlimit(RLIMIT_AS, &limite) != 0) _exit(4);
            try {
                _exit(DuracionAudioMs(ruta) == 0 && !DuracionWavMs(ruta) ? 0 : 1);
            } catch (...) {
                _exit(2);
            }
        }
        int estado = 0;
        QCOMPARE(waitpid(hijo, &estado, 0), hijo);
        // A child ended by a signal has no exit code, so this is checked before the code is read.
        QVERIFY(WIFEXITED(estado));
        QCOMPARE(WEXITSTATUS(estado), 0);
    }

    void loQueNoEsAudioDuraCero_data() {
        QTest::addColumn<QByteArray>("datos");
        QTest::newRow("vacío") << QByteArray();
        QTest::newRow("texto") << QByteArray("<html>no hay audio</html>");
        // The explicit size of 12 is needed because the text contains zero bytes, where a plain C
        // string would end.
        QTest::newRow("cabecera RIFF sin datos") << QByteArray("RIFF\x04\0\0\0WAVE", 12);
        // An MPEG frame header takes four bytes; these two are only its beginning.
        QTest::newRow("sincronía suelta") << QByteArray("\xff\xfb", 2);
    }
    void loQueNoEsAudioDuraCero() {
        QFETCH(QByteArray, datos);
        // The name has no extension, so only the content can tell what the file is.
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
