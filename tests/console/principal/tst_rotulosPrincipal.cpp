// The main window on a real X server, at its 640 x 480 design size and scaled to the whole screen:
// every caption it can show fits its control whole, and the two check boxes are big enough for a
// finger. Screenshots of both are saved in the test run's folder.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTest>
#include <cmath>

#include "Pixeles.h"

#include "common/ui/Letras.h"
#include "common/ui/modVentana.h"
#include "console/CeldaTabla.h"
#include "console/principal/frmPrincipal.h"
#include "console/rejilla/RejillaKarts.h"
#include "console/rejilla/VistaCelda.h"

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


// The text and background a button shows in its present state.
double ContrasteBoton(QPushButton* b) {
    const QPalette::ColorGroup g = b->isEnabled() ? QPalette::Active : QPalette::Disabled;
    return Contraste(b->palette().color(g, QPalette::ButtonText), b->palette().color(g, QPalette::Button));
}

// The name as first words whole and the rest as initials ("Ana B. R."), when that is allowed.
bool Iniciales(const QString& nombre, const QString& visto, bool permitido) {
    const QStringList palabras = nombre.split(u' ', Qt::SkipEmptyParts);
    const QStringList vistas = visto.split(u' ', Qt::SkipEmptyParts);
    if (!permitido || vistas.size() != palabras.size() || vistas.front() != palabras.front()) return false;
    for (qsizetype i = 1; i < palabras.size(); ++i)
        if (vistas[i] != palabras[i] && vistas[i] != palabras[i].left(1) + u'.') return false;
    return true;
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

    // A ticked light box shows its caption in bold.
    {
        QFont antes = w.chkSemaforo->font();
        QFont negrita = antes;
        negrita.setBold(true);
        w.chkSemaforo->setFont(negrita);
        const QSize hueco = Hueco(w.chkSemaforo);
        const QSize ocupa = w.chkSemaforo->fontMetrics().size(Qt::TextSingleLine, w.chkSemaforo->text());
        if (ocupa.width() > hueco.width() || ocupa.height() > hueco.height())
            cortados << QStringLiteral("bold \"%1\" %2 in %3")
                            .arg(w.chkSemaforo->text())
                            .arg(ocupa.width())
                            .arg(hueco.width());
        w.chkSemaforo->setFont(antes);
    }

    // The pass summary with turns and the demo's six models, laid out and fitted as a recount does.
    {
        QTableWidget* t = w.lstPases;
        // The four models of the demo's day with passes; from 1024 x 768 up, all six it has.
        const bool grande = w.width() >= 1024;
        const QStringList modelos = grande ? QStringList{"270", "390", "BIPLAZA", "INFANTIL", "200", "COMPE"}
                                           : QStringList{"270", "390", "BIPLAZA", "INFANTIL"};
        t->clear();
        t->setRowCount(6);
        t->setColumnCount(2 + modelos.size());
        for (int f = 0; f < 6; ++f) t->setRowHeight(f, t->height() / 5);
        const QStringList etiquetas = {"Estado", "Resto", "Espera", "Boxes", "Pista"};
        for (int f = 0; f < etiquetas.size(); ++f)
            w.PonCelda(f, 0, etiquetas[f], 0, 0xFFFFFF, QString(), -1, true, frmPrincipal::kAlineaIzquierda);
        const QStringList tandas = {"Tanda", "03", "02", "01", "01"};
        for (int f = 0; f < tandas.size(); ++f)
            w.PonCelda(f, 1, tandas[f], 0, 0xFFFFFF, QString(), -1, true, frmPrincipal::kAlineaCentro);
        for (int m = 0; m < modelos.size(); ++m) {
            const QStringList celdas = {modelos[m], "99", "99", "99", "99"};
            for (int f = 0; f < celdas.size(); ++f)
                w.PonCelda(f, 2 + m, celdas[f], 0, 0xFFFFFF, QString(), -1, false,
                           frmPrincipal::kAlineaCentro);
        }
        for (int c = 0; c < t->columnCount(); ++c) t->setColumnWidth(c, t->width() / t->columnCount());
        AjustaLetrasTabla(t);
        int ancho = 0;
        for (int c = 0; c < t->columnCount(); ++c) {
            ancho += t->columnWidth(c);
            for (int f = 0; f < 5; ++f) {
                const QTableWidgetItem* celda = t->item(f, c);
                if (!celda || celda->text().isEmpty()) continue;
                const QFontMetrics m(celda->font());
                const int ocupa = m.horizontalAdvance(celda->text()) + 2 * kMargenCeldaTabla;
                if (ocupa > t->columnWidth(c) || m.height() > t->rowHeight(f))
                    cortados << QStringLiteral("summary \"%1\" %2x%3 in %4x%5")
                                    .arg(celda->text())
                                    .arg(ocupa)
                                    .arg(m.height())
                                    .arg(t->columnWidth(c))
                                    .arg(t->rowHeight(f));
                // Letters an operator reads from a step back: no smaller nor narrower than the
                // console's floors.
                if (celda->font().pointSizeF() < kPuntosMinimosTabla || celda->font().stretch() < kEstrechoMinimo)
                    cortados << QStringLiteral("summary \"%1\" at %2 pt, %3 %")
                                    .arg(celda->text())
                                    .arg(celda->font().pointSizeF())
                                    .arg(celda->font().stretch());
            }
        }
        QVERIFY(ancho <= t->width());
    }

    QVERIFY2(cortados.isEmpty(), qPrintable(cortados.join(QStringLiteral("; "))));

    // The kart cells: the number, the clock, the sensor letters and the demo's longest driver
    // names, each in its layer; a flag too small for a letter shows its colour alone. Below 1024
    // pixels across a long name may keep its first word whole and the rest as initials.
    {
        w.CreaBotones();
        const QStringList nombres = {"Iñigo Etxeberria", "Héctor Domínguez", "Carlos Fernández",
                                     "Ana Belén Ruiz"};
        QStringList celdas, banderas;
        for (int i = 0; i < RejillaKarts::kPorPagina; ++i) {
            CeldaRejilla& c = w.Rejilla()[i];
            c.lblPiloto.Caption = nombres[i % nombres.size()];
            c.lblCrono.Caption = QStringLiteral(" 59:59 ");
            const QFont base = w.Rejilla().Vista(i)->font();
            for (const CapaTexto* t : {&c.lblKart, &c.lblPiloto, &c.lblCrono}) {
                const TextoAjustado a = AjustaTexto(*t, base);
                if (!a.cabe || (a.texto != t->Caption && !Iniciales(t->Caption, a.texto, w.width() < 1024)))
                    celdas << QStringLiteral("cell %1 \"%2\" as \"%3\"").arg(i + 1).arg(t->Caption, a.texto);
            }
            for (const CapaTexto* t : {&c.lblSensorPitLine, &c.lblSensorVastel, &c.lblSensorPalvor}) {
                const TextoAjustado a = AjustaTexto(*t, base);
                if (!a.cabe && t->Rect.height() >= QFontMetricsF(a.letra).height())
                    banderas << QStringLiteral("cell %1 flag %2").arg(i + 1).arg(t->Caption);
            }
        }
        QVERIFY2(banderas.isEmpty(), qPrintable(banderas.mid(0, 8).join(QStringLiteral("; "))));
        QVERIFY2(celdas.isEmpty(), qPrintable(celdas.mid(0, 8).join(QStringLiteral("; "))));
    }

    // Captions as clear as the console's others: "Trazado" off and on, the start button while it
    // waits (disabled) in its green.
    QStringList tenues;
    for (bool encendido : {false, true}) {
        if (encendido) w.cmdTrazado_Click();
        if (ContrasteBoton(w.cmdTrazado) < 4.5) tenues << QStringLiteral("Trazado %1").arg(encendido);
    }
    w.cmdTrazado_Click();
    w.cmdInicioParo->setText(QStringLiteral("(iniciando...)"));
    w.cmdInicioParo->SetBackColor(0x00FF00);
    w.cmdInicioParo->setEnabled(false);
    if (ContrasteBoton(w.cmdInicioParo) < 4.5) tenues << QStringLiteral("(iniciando...)");
    w.cmdInicioParo->setEnabled(true);
    QVERIFY2(tenues.isEmpty(), qPrintable(tenues.join(QStringLiteral("; "))));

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
