/*
 * Checks the MD5 class against published vectors, against QCryptographicHash and at the edges of
 * its block and length rules. The vector and block tests digest the same bytes twice, once as text
 * and once through a file in a temporary folder, and expect one uppercase hex result. Others drive
 * MD5Init, MD5Update, MD5Final and GetValues by hand to look at the state between steps.
 */
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "common/util/Texto1252.h"
#include "common/util/clsMD5.h"

namespace {
QString md5Qt(const QByteArray& datos) {
    return QString::fromLatin1(QCryptographicHash::hash(datos, QCryptographicHash::Md5).toHex().toUpper());
}

// Bytes of every value, so block edges fall on high bytes too.
QByteArray bytesDePrueba(int largo) {
    QByteArray b(largo, '\0');
    // 37 is odd, so 256 consecutive positions give 256 different values: 11, 48, 85, 122, 159 and
    // so on, the last already above 7F.
    for (int i = 0; i < largo; ++i) b[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    return b;
}
}  // namespace

class TestClsMD5 : public QObject {
    Q_OBJECT
    QTemporaryDir carpeta_;

    // Returns an empty string when the file cannot be opened or fully written. WriteOnly
    // truncates, so rows can reuse a name, and the QFile closes on return, which flushes the data
    // before the caller reads the file.
    QString escribir(const QString& nombre, const QByteArray& datos) {
        const QString ruta = carpeta_.filePath(nombre);
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly) || f.write(datos) != datos.size()) return {};
        return ruta;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(carpeta_.isValid()); }

    void estadoInicial() {
        clsMD5 md5;
        md5.MD5Init();
        // The digest lists a register's bytes lowest first: A is 0x67452301 and prints as
        // 01234567. RegisterB is the signed reading of 0xEFCDAB89: 4023233417 - 4294967296 =
        // -271733879.
        QCOMPARE(md5.GetValues(), QStringLiteral("0123456789ABCDEFFEDCBA9876543210"));
        QCOMPARE(md5.RegisterA(), QStringLiteral("1732584193"));
        QCOMPARE(md5.RegisterB(), QStringLiteral("-271733879"));
        QCOMPARE(md5.RegisterC(), QStringLiteral("-1732584194"));
        QCOMPARE(md5.RegisterD(), QStringLiteral("271733878"));
    }

    void vectoresRfc1321_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("digest");
        QTest::newRow("vacio") << ""
                               << "D41D8CD98F00B204E9800998ECF8427E";
        QTest::newRow("a") << "a"
                           << "0CC175B9C0F1B6A831C399E269772661";
        QTest::newRow("abc") << "abc"
                             << "900150983CD24FB0D6963F7D28E17F72";
        QTest::newRow("message digest") << "message digest"
                                        << "F96B697D7CB7938D525A2F31AAF161D0";
        QTest::newRow("alfabeto") << "abcdefghijklmnopqrstuvwxyz"
                                  << "C3FCD3D76192E4007DFB496CCA67E13B";
        QTest::newRow("alfanumerico") << "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                      << "D174AB98D277D9F5A5611C2C9F419D9F";
        QTest::newRow("ochenta cifras")
            << QStringLiteral("1234567890").repeated(8) << "57EDF4A22BE3C955AC49DA2E2107B67A";
    }
    void vectoresRfc1321() {
        QFETCH(QString, texto);
        QFETCH(QString, digest);
        clsMD5 md5;
        QCOMPARE(md5.DigestStrToHexStr(texto), std::optional<QString>(digest));
        const QString ruta = escribir(QStringLiteral("rfc.bin"), texto.toLatin1());
        QVERIFY(!ruta.isEmpty());
        QCOMPARE(md5.DigestFileToHexStr(ruta), std::optional<QString>(digest));
    }

    void bordesDeBloque_data() {
        QTest::addColumn<int>("largo");
        // MD5 padding needs one marker byte and eight length bytes: 55 bytes still fit a 64-byte
        // block, 56 force a second one. 70000 is 1093 full blocks plus 48 bytes.
        for (int n : {0, 55, 56, 63, 64, 65, 128, 70000}) QTest::addRow("%d bytes", n) << n;
    }
    void bordesDeBloque() {
        QFETCH(int, largo);
        const QByteArray datos = bytesDePrueba(largo);
        const std::optional<QString> esperado = md5Qt(datos);
        clsMD5 md5;
        // The bytes travel as text and back through the page, so this holds only if the codes
        // without a character also survive the trip.
        QCOMPARE(md5.DigestStrToHexStr(De1252(datos)), esperado);
        QCOMPARE(md5.DigestFileToHexStr(escribir(QStringLiteral("bloque.bin"), datos)), esperado);
    }

    void textoEnLaPaginaDelSistema() {
        clsMD5 md5;
        // ñ and € count as the single bytes F1 and 80; in UTF-8 they would take two and three
        // bytes and give another digest.
        QCOMPARE(md5.DigestStrToHexStr(QStringLiteral("año €")),
                 std::optional<QString>(md5Qt("a\xF1o \x80")));
    }

    void actualizacionPorPartes() {
        clsMD5 md5;
        md5.MD5Init();
        // The length may be shorter than the buffer, here abc out of abcXYZ, but not longer or
        // negative. The refused calls must leave the running state untouched, or the final digest
        // would not be that of abc.
        QVERIFY(md5.MD5Update(3, QByteArray("abcXYZ")));
        QVERIFY(md5.MD5Update(0, QByteArray()));
        QVERIFY(!md5.MD5Update(4, QByteArray("abc")));
        QVERIFY(!md5.MD5Update(-1, QByteArray("abc")));
        md5.MD5Final();
        QCOMPARE(md5.GetValues(), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    }

    void archivoQueNoSePuedeLeer() {
        clsMD5 md5;
        QCOMPARE(md5.DigestFileToHexStr(carpeta_.filePath(QStringLiteral("no-existe"))), std::nullopt);
        QVERIFY(!md5.UltimoError().isEmpty());
        QCOMPARE(md5.DigestFileToHexStr(carpeta_.path()), std::nullopt);
    }

    void limiteDeLongitud() {
        clsMD5 md5;
        md5.MD5Init();
        const QByteArray mega(1 << 20, 'x');
        // 255 * 1048576 + 1048575 = 268435455, so the next single byte crosses the limit.
        for (int i = 0; i < 255; ++i) QVERIFY(md5.MD5Update(mega.size(), mega));
        QVERIFY(md5.MD5Update(mega.size() - 1, mega));  // exactly 2^28 - 1 bytes
        QVERIFY(!md5.MD5Update(1, mega));
        QVERIFY(md5.UltimoError().contains(QStringLiteral("268435455")));

        // A file one byte over the limit is refused before it is read.
        const QString ruta = carpeta_.filePath(QStringLiteral("grande.bin"));
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(qint64(clsMD5::kMaximoBytes) + 1));
        f.close();
        QCOMPARE(md5.DigestFileToHexStr(ruta), std::nullopt);
        QVERIFY(md5.UltimoError().contains(QStringLiteral("268435455")));
    }

    void rotacion_data() {
        QTest::addColumn<qint32>("valor");
        QTest::addColumn<qint32>("bits");
        QTest::addColumn<qint32>("resultado");
        QTest::newRow("uno") << qint32(1) << qint32(1) << qint32(2);
        // The value is signed: a right shift that copied the sign bit would give -1 here instead
        // of 1.
        QTest::newRow("bit alto da la vuelta") << qint32(0x80000000u) << qint32(1) << qint32(1);
        QTest::newRow("modulo 32") << qint32(0x12345678) << qint32(36) << qint32(0x23456781);
        QTest::newRow("cero") << qint32(0x12345678) << qint32(0) << qint32(0x12345678);
        QTest::newRow("32") << qint32(0x12345678) << qint32(32) << qint32(0x12345678);
        // A negative count leaves the value alone. It is not reduced modulo 32, which would turn
        // -4 into 28 and give 0x81234567.
        QTest::newRow("negativo") << qint32(0x12345678) << qint32(-4) << qint32(0x12345678);
    }
    void rotacion() {
        QFETCH(qint32, valor);
        QFETCH(qint32, bits);
        QTEST(clsMD5::LongLeftRotate(valor, bits), "resultado");
    }
};

QTEST_GUILESS_MAIN(TestClsMD5)
#include "tst_clsMD5.moc"
