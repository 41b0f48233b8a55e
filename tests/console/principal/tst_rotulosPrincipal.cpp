// The main window on a real X server, at its 640 x 480 design size and scaled to the whole screen:
// every caption it can show fits its control whole, and the two check boxes are big enough for a
// finger. Screenshots of both are saved in the test run's folder.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTest>

#include "common/ui/modVentana.h"
#include "console/principal/frmPrincipal.h"

namespace {

// About 7 mm on a screen of 96 dots per inch: what a fingertip hits without looking twice.
constexpr int kDedoPx = 26;

// The width and height a control has for its caption.
QSize Hueco(QWidget* c) {
    if (auto* b = qobject_cast<QCheckBox*>(c)) {
        QStyleOptionButton o;
        o.initFrom(b);
        o.text = b->text();
        return b->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, b).size();
    }
    if (auto* b = qobject_cast<QPushButton*>(c)) {
        const int margen = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        return b->contentsRect().size() - QSize(2 * margen, 0);
    }
    auto* l = qobject_cast<QLabel*>(c);
    return l->contentsRect().size() - QSize(2 * l->margin(), 2 * l->margin());
}

QRect Indicador(QCheckBox* b) {
    QStyleOptionButton o;
    o.initFrom(b);
    return b->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &o, b);
}

}  // namespace

class tst_rotulosPrincipal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rotulosCaben_data();
    void rotulosCaben();
};

void tst_rotulosPrincipal::rotulosCaben_data() {
    QTest::addColumn<bool>("pantallaEntera");
    QTest::newRow("640 x 480") << false;
    QTest::newRow("full screen") << true;
}

void tst_rotulosPrincipal::rotulosCaben() {
    QFETCH(bool, pantallaEntera);
    frmPrincipal w;
    if (pantallaEntera) {
        AjustaPantalla640(&w);
        QCOMPARE(w.size(), QGuiApplication::primaryScreen()->size());
    }
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // Every caption each control takes in the console's life.
    const QList<QPair<QWidget*, QStringList>> rotulos = {
        {w.lblVastel, {"Vastel"}},
        {w.lblBrenquil, {"Brenquil"}},
        {w.lblReservado, {"®"}},
        {w.lblAlquiler, {"Alquiler"}},
        {w.lblHora, {"23:59:59"}},
        {w.chkSemaforo, {"Semáforo"}},
        {w.chkAutomatico, {"AUT", "MAN"}},
        {w.cmdVerde, {"Verde", "Rojo", "Apagado", "59:59.9", "99"}},
        {w.cmdInicioParo,
         {"(buscando...)", "(iniciando...)", "(parando...)", "(cerrando...)", "INICIAR", "PARAR", "59:59.9"}},
        {w.cmdSalida, {"5"}},
        {w.lblModoCarrera, {"Carrera por Tiempo", "Carrera a 10 vueltas", "Resistencia 20 minutos"}},
        {w.cmdTrazado, {"Trazado"}},
        {w.lblModo, {"Taller"}},
        {w.lblCodBarras, {"Código de barras"}},
    };
    QStringList cortados;
    for (const auto& [control, textos] : rotulos) {
        const QString antes = qobject_cast<QAbstractButton*>(control) ? qobject_cast<QAbstractButton*>(control)->text()
                                                                       : qobject_cast<QLabel*>(control)->text();
        for (const QString& texto : textos) {
            if (auto* b = qobject_cast<QAbstractButton*>(control))
                b->setText(texto);
            else
                qobject_cast<QLabel*>(control)->setText(texto);
            const QSize hueco = Hueco(control);
            auto* etiqueta = qobject_cast<QLabel*>(control);
            // A label that wraps may take several lines, but each word must fit a line.
            const QSize ocupa =
                etiqueta && etiqueta->wordWrap()
                    ? control->fontMetrics().boundingRect(QRect(QPoint(), QSize(hueco.width(), 1 << 16)), Qt::TextWordWrap, texto).size()
                    : control->fontMetrics().size(Qt::TextSingleLine, texto);
            if (ocupa.width() > hueco.width() || ocupa.height() > hueco.height())
                cortados << QStringLiteral("\"%1\" %2x%3 in %4x%5")
                                .arg(texto)
                                .arg(ocupa.width())
                                .arg(ocupa.height())
                                .arg(hueco.width())
                                .arg(hueco.height());
        }
        if (auto* b = qobject_cast<QAbstractButton*>(control))
            b->setText(antes);
        else
            qobject_cast<QLabel*>(control)->setText(antes);
    }

    QVERIFY2(cortados.isEmpty(), qPrintable(cortados.join(QStringLiteral("; "))));

    const double escala = static_cast<double>(w.height()) / frmPrincipal::kAltoDiseno;
    for (QCheckBox* casilla : {static_cast<QCheckBox*>(w.chkSemaforo), static_cast<QCheckBox*>(w.chkAutomatico)}) {
        const QRect indicador = Indicador(casilla);
        QVERIFY2(indicador.width() >= kDedoPx * escala && indicador.height() >= kDedoPx * escala,
                 qPrintable(QStringLiteral("%1: %2x%3").arg(casilla->text()).arg(indicador.width()).arg(indicador.height())));
        QVERIFY(casilla->rect().contains(indicador));
    }

    w.cmdInicioParo->setText(QStringLiteral("(cerrando...)"));
    const QString carpeta = qEnvironmentVariable("VASTEL_TEST_RUN");
    if (!carpeta.isEmpty())
        w.grab().save(carpeta + (pantallaEntera ? QStringLiteral("/principal-pantalla.png")
                                                : QStringLiteral("/principal-640.png")));
}

QTEST_MAIN(tst_rotulosPrincipal)
#include "tst_rotulosPrincipal.moc"
