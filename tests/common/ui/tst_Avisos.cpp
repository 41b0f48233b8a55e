// The console's message box as it is shown (not diverted): the touch form's OK button is big enough
// for a finger, and a click on it closes the box.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "common/ui/Avisos.h"

class tst_Avisos : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void botonDelAviso_data();
    void botonDelAviso();
};

void tst_Avisos::botonDelAviso_data() {
    QTest::addColumn<int>("boton");
    QTest::addColumn<bool>("tactil");
    QTest::newRow("normal") << static_cast<int>(BotonAviso::Normal) << false;
    QTest::newRow("tactil") << static_cast<int>(BotonAviso::Tactil) << true;
}

void tst_Avisos::botonDelAviso() {
    QFETCH(int, boton);
    QFETCH(bool, tactil);
    QSize tamano;
    QString texto;
    bool cerrado = false;
    QTimer::singleShot(0, this, [&] {
        auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(caja);
        QVERIFY(QTest::qWaitForWindowExposed(caja));
        QAbstractButton* ok = caja->button(QMessageBox::Ok);
        QVERIFY(ok);
        tamano = ok->size();
        texto = caja->text();
        QTest::mouseClick(ok, Qt::LeftButton);
        cerrado = true;
    });
    MuestraAviso(nullptr, QStringLiteral("La Aplicación ya se está ejecutando...\nSeleccione la Aplicación"),
                 QMessageBox::Warning, QStringLiteral("Vastel"), static_cast<BotonAviso>(boton));
    QVERIFY(cerrado);
    QCOMPARE(texto, QStringLiteral("La Aplicación ya se está ejecutando...\nSeleccione la Aplicación"));
    if (tactil) {
        QVERIFY2(tamano.width() >= kAnchoBotonTactil && tamano.height() >= kAltoBotonTactil,
                 qPrintable(QStringLiteral("%1 x %2").arg(tamano.width()).arg(tamano.height())));
    } else {
        // The style's own button, the size a finger misses.
        QVERIFY2(tamano.height() < kAltoBotonTactil, qPrintable(QString::number(tamano.height())));
    }
}

QTEST_MAIN(tst_Avisos)
#include "tst_Avisos.moc"
