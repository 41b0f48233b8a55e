// The pass list at its design size, 800 x 600: the model's title across the top, the list under
// it, and the move and close buttons along the bottom, all big enough for a finger.
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

#include "console/pases/frmPases.h"

namespace {

void Letra(QWidget* control, int puntos, bool negrita) {
    QFont f = control->font();
    f.setPointSize(puntos);
    f.setBold(negrita);
    control->setFont(f);
}

// The parent owns the button and deletes it.
KBoton* Boton(QWidget* padre, const QString& caption, const QRect& sitio) {
    auto* b = new KBoton(caption, padre);
    b->setGeometry(sitio);
    Letra(b, 18, true);
    return b;
}

}  // namespace

// Builds the controls at fixed design coordinates and binds their signals. It runs in the
// constructor, so Ejecutar can scale a finished layout before filling it.
void frmPases::Disena() {
    resize(kAnchoDiseno, kAltoDiseno);
    PonColor(this, {QPalette::Window}, kGrisOscuro);
    setAutoFillBackground(true);

    lblTitulo = new KLabel(QStringLiteral("Pases del modelo..."), this);
    lblTitulo->setGeometry(12, 12, 776, 64);
    lblTitulo->SetBackColor(kNegro);
    lblTitulo->SetForeColor(kBlanco);
    lblTitulo->setAlignment(Qt::AlignCenter);
    Letra(lblTitulo, 20, true);

    lstPases = new QTableWidget(this);
    lstPases->setGeometry(12, 84, 776, 364);
    lstPases->setFrameShape(QFrame::NoFrame);
    lstPases->horizontalHeader()->hide();
    lstPases->verticalHeader()->hide();
    // Lifts the style's minimum, so that it puts no floor under the column widths and the row
    // height set later.
    lstPases->horizontalHeader()->setMinimumSectionSize(0);
    lstPases->verticalHeader()->setMinimumSectionSize(0);
    lstPases->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstPases->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstPases->setSelectionMode(QAbstractItemView::SingleSelection);
    lstPases->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there, so the columns keep their widths whatever the number of rows.
    lstPases->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without focus the list gets no arrow keys, which would move the current row without a click
    // and leave the buttons set for the row before.
    lstPases->setFocusPolicy(Qt::NoFocus);
    lstPases->setWordWrap(false);
    PonColor(lstPases, {QPalette::Base, QPalette::Window}, kNegro);
    PonColor(lstPases, {QPalette::Text, QPalette::WindowText}, kBlanco);
    // Colours are written blue, green, red: 0x00FFFF has no blue and full green and red, which is
    // yellow.
    PonColor(lstPases, {QPalette::Highlight}, kAmarillo);
    PonColor(lstPases, {QPalette::HighlightedText}, kNegro);
    Letra(lstPases, 16, false);
    // The clicked position is dropped because the handler reads the grid's current row.
    connect(lstPases, &QTableWidget::cellClicked, this, [this] { lstPases_Click(); });

    lblError = new KLabel(QString(), this);
    lblError->setGeometry(12, 454, 776, 44);
    lblError->SetBackColor(kNegro);
    lblError->SetForeColor(kRojo);
    lblError->setAlignment(Qt::AlignCenter);
    Letra(lblError, 14, true);
    // Stays hidden until TrasMover has a refused move to tell.
    lblError->hide();

    cmdBoxes = Boton(this, QStringLiteral("a Boxes"), QRect(12, 508, 250, 80));
    cmdEspera = Boton(this, QStringLiteral("en Espera"), QRect(274, 508, 250, 80));
    cmdCancelar = Boton(this, QStringLiteral("&Cerrar"), QRect(588, 508, 200, 80));
    connect(cmdBoxes, &QPushButton::clicked, this, &frmPases::cmdBoxes_Click);
    connect(cmdEspera, &QPushButton::clicked, this, &frmPases::cmdEspera_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &frmPases::cmdCancelar_Click);
}

// After the scaling: a scroll bar and rows a finger can use on every screen.
void frmPases::AjustaRejilla() {
    // In proportion to the window's width: 40 at 800 becomes 64 at 1280.
    const int barra = kAnchoBarra * width() / kAnchoDiseno;
    // Both %1 marks take the same number, so the handle is never shorter than the bar is wide; the
    // arrow buttons shrink to nothing.
    lstPases->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: %1px; background: #202020; }"
                       "QScrollBar::handle:vertical { background: #C0C0C0; min-height: %1px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }")
            .arg(barra));
    // The default height also serves rows added later, so this can run while the list is still
    // empty: 48 at 600 becomes 81 at 1024, the fraction dropped.
    lstPases->verticalHeader()->setDefaultSectionSize(kAltoFila * height() / kAltoDiseno);
}

int frmPases::AnchoUtil() const {
    // The bar's size hint follows the style sheet, so AjustaRejilla must have run; its real width
    // is settled only by the layout.
    return lstPases->width() - 2 * lstPases->frameWidth() - lstPases->verticalScrollBar()->sizeHint().width();
}
