// The employee-code keypad: a telephone's layout, one "*" per digit, the code as a whole number.
#include <QTest>

#include "common/ui/TecladoCodigo.h"

class tst_TecladoCodigo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void disposicionDeTelefono();
    void codigoDeCuatroCifras();
};

// 1 2 3 on top, 7 8 9 above the 0, which stands at the bottom left beside the entry box.
void tst_TecladoCodigo::disposicionDeTelefono() {
    QWidget padre;
    KTecladoCodigo t(&padre, QRect(0, 0, 216, 200), QRect(6, 20, 204, 176));
    QStringList filas;
    for (int fila = 0; fila < 4; ++fila) {
        QString texto;
        for (const KBoton* b : t.cmdNumero)
            if (b->y() == t.cmdNumero[fila * 3 < 9 ? fila * 3 : 9]->y()) texto += b->text();
        filas << texto;
    }
    QCOMPARE(filas, (QStringList{"123", "456", "789", "0"}));
    QCOMPARE(t.cmdNumero[0]->x(), t.cmdNumero[9]->x());
    QCOMPARE(t.Text1->y(), t.cmdNumero[9]->y());
    QVERIFY(t.Text1->x() > t.cmdNumero[9]->x() + t.cmdNumero[9]->width());
    QVERIFY(t.cmdNumero[9]->geometry().bottom() <= 196);
    QCOMPARE(t.cmdNumero[4]->BackColor(), 0xC0C0C0u);
}

// "0042" is the code 42; the box never shows the digits; emptied, it starts again.
void tst_TecladoCodigo::codigoDeCuatroCifras() {
    QWidget padre;
    KTecladoCodigo t(&padre, QRect(0, 0, 216, 200), QRect(6, 20, 204, 176));
    QList<int> pulsadas;
    connect(&t, &KTecladoCodigo::Numero, this, [&](int i) { pulsadas << i; });
    padre.show();
    QTest::mouseClick(t.cmdNumero[9], Qt::LeftButton);
    QCOMPARE(pulsadas, QList<int>{9});
    QCOMPARE(t.Agrega(9), std::nullopt);
    QCOMPARE(t.Agrega(9), std::nullopt);
    QCOMPARE(t.Agrega(3), std::nullopt);
    QCOMPARE(t.Text1->text(), u"***"_qs);
    QCOMPARE(t.Agrega(1), std::optional<qint32>(42));
    QCOMPARE(t.Text1->text(), u"****"_qs);
    t.Vacia();
    QCOMPARE(t.Digitos(), 0);
    QCOMPARE(t.Text1->text(), QString());
    QCOMPARE(t.Agrega(0), std::nullopt);
    QCOMPARE(t.Text1->text(), u"*"_qs);
}

QTEST_MAIN(tst_TecladoCodigo)
#include "tst_TecladoCodigo.moc"
