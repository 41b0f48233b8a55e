/*
 * Pins down the mapping between Unicode text and the single bytes of code page 1252, for whole
 * strings and for single characters. The string rows run in both directions and the last test
 * walks the full byte range, so a code that loses information shows up.
 */
#include <QTest>

#include "common/util/CodigoPagina.h"
#include "common/util/Texto1252.h"

class TestCodigoPagina : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void conversion1252_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << "Vastel 1.0" << QByteArray("Vastel 1.0");
        QTest::newRow("euro") << "€" << QByteArray("\x80");
        QTest::newRow("eñe") << "ñÑ" << QByteArray("\xF1\xD1");
        // A hex escape swallows any hex digits that follow it; x is not one, so this literal is
        // exactly three bytes.
        QTest::newRow("comillas tipograficas") << "“x”" << QByteArray("\x93x\x94");
        QTest::newRow("zeta con caron") << "Ž" << QByteArray("\x8E");
    }
    void conversion1252() {
        QFETCH(QString, texto);
        QFETCH(QByteArray, bytes);
        QCOMPARE(A1252(texto), bytes);
        QCOMPARE(De1252(bytes), texto);
        QCOMPARE(BytesPagina(texto), bytes);
    }

    // Omega has no code in the page, so it becomes a question mark while its neighbour survives.
    // This direction loses data and has no way back.
    void fueraDeLaPagina() {
        QCOMPARE(A1252(QStringLiteral("Ωx")), QByteArray("?x"));
        QCOMPARE(CodigoCaracter(u'Ω'), int('?'));
    }

    // 81, 8D, 8F, 90 and 9D name no character: they read as the C1 control of the same number.
    void codigosIndefinidos_data() {
        QTest::addColumn<int>("codigo");
        for (int c : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) QTest::addRow("%X", c) << c;
    }
    void codigosIndefinidos() {
        QFETCH(int, codigo);
        const QByteArray b(1, static_cast<char>(codigo));
        QCOMPARE(De1252(b), QString(QChar(codigo)));
        QCOMPARE(CodigoCaracter(CaracterDeCodigo(codigo)), codigo);
        QCOMPARE(BytesPagina(De1252(b)), b);
    }

    void todosLosCodigosVuelven() {
        for (int c = 0; c < 256; ++c) QCOMPARE(CodigoCaracter(CaracterDeCodigo(c)), c);
    }
};

QTEST_GUILESS_MAIN(TestCodigoPagina)
#include "tst_CodigoPagina.moc"
