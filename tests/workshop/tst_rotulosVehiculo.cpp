// The kart window on a real X server, scaled to the whole screen of the size the test is registered
// with, showing a kart of the demo with its history: every caption of its controls and every line of
// its lists fits whole (a row the list's foot cuts is not drawn), the tyre captions are no smaller
// than the design's letters grown with the window and read on a mark, and the lists' scroll bars are
// a finger wide. A screenshot is saved in the test run's folder.
#include <QAbstractButton>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <cmath>

#include "Pixeles.h"

#include "ApoyoTaller.h"
#include "common/ui/TecladoCodigo.h"

namespace {


// The text, wrapped where it may, within the width and the height.
QString NoCabe(const QFont& letra, const QString& texto, const QSize& hueco, bool envuelve) {
    if (texto.trimmed().isEmpty()) return QString();
    const QFontMetrics m(letra);
    const QRect r = envuelve ? m.boundingRect(QRect(0, 0, hueco.width(), 1 << 16), Qt::TextWordWrap, texto)
                             : m.boundingRect(QRect(0, 0, 1 << 16, 1 << 16), 0, texto);
    if (r.width() <= hueco.width() && r.height() <= hueco.height()) return QString();
    return QStringLiteral("\"%1\" %2x%3 in %4x%5")
        .arg(texto)
        .arg(r.width())
        .arg(r.height())
        .arg(hueco.width())
        .arg(hueco.height());
}

}  // namespace

class tst_rotulosVehiculo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void rotulosCaben();

private:
    std::unique_ptr<BaseDatosPrueba> bd_;
};

void tst_rotulosVehiculo::initTestCase() {
    bd_ = std::make_unique<BaseDatosPrueba>(QStringLiteral("rotulos_vehiculo"));
    QVERIFY2(bd_->crear() && bd_->cargar(QStringLiteral("data/track.sql")) &&
                 bd_->cargar(QStringLiteral("data/demo.sql")),
             qPrintable(bd_->error()));
    QString error;
    QVERIFY2(AbreConexionPrueba(*bd_, error), qPrintable(error));
}

void tst_rotulosVehiculo::cleanupTestCase() {
    cnPrincipal.reset();
    bd_.reset();
}

// Kart 5 of the demo: a driver with a long name, a note, repairs of the kart and of its engine.
void tst_rotulosVehiculo::rotulosCaben() {
    frmVehiculo v;
    AvisoSetEstado aviso;
    QStringList cortados;
    AbreKartPrueba(v, 5, aviso, [&](frmVehiculo& w) {
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.size(), QGuiApplication::primaryScreen()->size());
        const double escala = static_cast<double>(w.height()) / frmVehiculo::kAltoDiseno;
        // The keypad's keys are what a finger is trusted with here: nothing it uses is smaller.
        const QPushButton* tecla = w.fraCodigo->cmdNumero.front();
        const int dedo = std::min(tecla->width(), tecla->height());
        for (QLabel* l : w.findChildren<QLabel*>()) {
            if (!l->isVisibleTo(&w) || !l->pixmap().isNull()) continue;
            const QString c = NoCabe(l->font(), l->text(), l->contentsRect().size(), l->wordWrap());
            if (!c.isEmpty()) cortados << c;
        }
        for (QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
            if (!b->isVisibleTo(&w) || qobject_cast<QAbstractButton*>(b) == nullptr) continue;
            if (b->inherits("QRadioButton") || b->inherits("QCheckBox")) continue;
            const QString c =
                NoCabe(b->font(), b->text().remove(u'&'), b->contentsRect().size() - QSize(8, 4), false);
            if (!c.isEmpty()) cortados << c;
        }
        for (QTreeWidget* t : {w.lstResumen, w.lstRepKart, w.lstRepMotor, w.lstEstados}) {
            QVERIFY2(t->verticalScrollBar()->width() >= dedo,
                     qPrintable(QStringLiteral("scroll bar %1 px, keys %2")
                                    .arg(t->verticalScrollBar()->width())
                                    .arg(dedo)));
            for (int i = 0; i < t->topLevelItemCount(); ++i) {
                QTreeWidgetItem* fila = t->topLevelItem(i);
                const int alto = t->visualItemRect(fila).height();
                for (int c = 0; c < t->columnCount(); ++c) {
                    if (t->isColumnHidden(c) || t->columnWidth(c) == 0) continue;
                    const QString no =
                        NoCabe(fila->font(c), fila->text(c), QSize(t->columnWidth(c) - 8, alto), true);
                    if (!no.isEmpty()) cortados << no;
                }
            }
            // A row the list's foot cuts shows nothing, and a touch on it selects nothing.
            const QImage vista = t->viewport()->grab().toImage();
            const QColor fondo = t->palette().color(QPalette::Base);
            for (int i = 0; i < t->topLevelItemCount(); ++i) {
                QTreeWidgetItem* fila = t->topLevelItem(i);
                const QRect r = t->visualItemRect(fila).intersected(t->viewport()->rect());
                if (r.isEmpty() || r == t->visualItemRect(fila)) continue;
                const QImage parte = vista.copy(r);
                QStringList textos;
                for (int c = 0; c < t->columnCount(); ++c) textos << fila->text(c).simplified();
                const QString nombre = textos.join(u' ').simplified();
                if (CuentaCercanos(parte, fondo.rgb(), 8) != parte.width() * parte.height())
                    cortados << QStringLiteral("half row \"%1\" drawn").arg(nombre);
                t->clearSelection();
                QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
                if (fila->isSelected()) cortados << QStringLiteral("half row \"%1\" selected").arg(nombre);
            }
        }
        // The tyre captions: the design's 8 points grown with the window, and black on a mark.
        QVERIFY(w.cmdRuedaDINueva->font().pointSizeF() >= 8 * escala);
        QTest::mouseClick(w.cmdRuedaDINueva, Qt::LeftButton);
        const QPalette p = w.cmdRuedaDINueva->palette();
        QVERIFY2(Contraste(p.color(QPalette::ButtonText), p.color(QPalette::Button)) >= 4.5,
                 qPrintable(p.color(QPalette::ButtonText).name() + u' ' + p.color(QPalette::Button).name()));
        const QString carpeta = qEnvironmentVariable("VASTEL_TEST_RUN");
        if (!carpeta.isEmpty()) w.grab().save(carpeta + QStringLiteral("/vehiculo-%1.png").arg(w.width()));
        QTest::mouseClick(w.cmdRuedaDINueva, Qt::LeftButton);
    });
    QVERIFY2(cortados.isEmpty(), qPrintable(cortados.join(QStringLiteral("; "))));
}

QTEST_MAIN(tst_rotulosVehiculo)
#include "tst_rotulosVehiculo.moc"
