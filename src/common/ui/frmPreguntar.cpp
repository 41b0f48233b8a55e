/*
 * Asks a yes/no question in a modal dialog and returns the answer to the caller. Pregunta records
 * the text, then either uses up a preset answer or opens a window on the stack whose Preguntar
 * blocks in exec() until it closes. The answer starts as no, and only AceptaPregunta, reached from
 * the accept button or the Enter keys, turns it to yes.
 */
#include "common/ui/frmPreguntar.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

std::optional<bool> frmPreguntar::respuestaPrueba_;
QString frmPreguntar::ultimaPregunta_;

namespace {

constexpr int kAncho = 480;
constexpr int kAlto = 240;
constexpr int kMargen = 16;
constexpr int kAnchoBoton = 150;
constexpr int kAltoBoton = 80;

QPushButton* BotonGrande(QWidget* padre, QStyle::StandardPixmap imagen, const QString& texto,
                         const QString& ayuda) {
    auto* b = new QPushButton(padre->style()->standardIcon(imagen), texto, padre);
    b->setToolTip(ayuda);
    b->setIconSize(QSize(40, 40));
    b->setFixedSize(kAnchoBoton, kAltoBoton);
    // Enter always means yes, whichever button has the focus.
    b->setAutoDefault(false);
    QFont letra = b->font();
    letra.setPointSize(16);
    b->setFont(letra);
    return b;
}

}  // namespace

frmPreguntar::frmPreguntar(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QApplication::applicationDisplayName());
    setModal(true);
    // The window is still hidden, so Qt delivers the resize event when it is shown; by then the
    // children that resizeEvent places exist.
    resize(kAncho, kAlto);
    setMinimumSize(2 * kAnchoBoton + 3 * kMargen, kAltoBoton + 3 * kMargen + 40);

    Shape1 = new QFrame(this);
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setLineWidth(2);

    Label1 = new QLabel(this);
    // Plain text, so a question that contains markup characters shows as written.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignCenter);
    QFont letra = Label1->font();
    letra.setPointSize(16);
    letra.setBold(true);
    Label1->setFont(letra);

    cmdAceptar = BotonGrande(this, QStyle::SP_DialogApplyButton, tr("Sí"), tr("Aceptar los cambios"));
    cmdCancelar =
        BotonGrande(this, QStyle::SP_DialogCancelButton, tr("No"), tr("Cancelar (no guardar los cambios)"));
    connect(cmdAceptar, &QPushButton::clicked, this, &frmPreguntar::AceptaPregunta);
    connect(cmdCancelar, &QPushButton::clicked, this, &frmPreguntar::CancelaPregunta);
}

bool frmPreguntar::Pregunta(const QString& Label) {
    ultimaPregunta_ = Label;
    if (respuestaPrueba_) {
        const bool r = *respuestaPrueba_;
        // A preset answer serves one question; the one after it opens the window unless another is
        // preset.
        respuestaPrueba_.reset();
        return r;
    }
    frmPreguntar ventana(QApplication::activeWindow());
    return ventana.Preguntar(Label);
}

void frmPreguntar::FijarRespuestaPrueba(bool respuesta) {
    respuestaPrueba_ = respuesta;
}

QString frmPreguntar::UltimaPregunta() {
    return ultimaPregunta_;
}

bool frmPreguntar::Preguntar(const QString& Label) {
    blnRespuesta = false;
    Label1->setText(Label);
    exec();
    return blnRespuesta;
}

void frmPreguntar::AceptaPregunta() {
    blnRespuesta = true;
    accept();
}

// Closing by any other way than the accept action leaves the answer at no.
void frmPreguntar::CancelaPregunta() {
    reject();
}

// Enter gets here even with the focus on a button, since a button without autoDefault ignores it;
// the space bar still clicks the focused one.
void frmPreguntar::keyPressEvent(QKeyEvent* evento) {
    switch (evento->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            AceptaPregunta();
            break;
        case Qt::Key_Escape:
            CancelaPregunta();
            break;
        default:
            QDialog::keyPressEvent(evento);
    }
}

void frmPreguntar::resizeEvent(QResizeEvent* evento) {
    QDialog::resizeEvent(evento);
    const QRect dentro = rect().adjusted(4, 4, -4, -4);
    Shape1->setGeometry(dentro);
    const int yBotones = dentro.bottom() - kMargen - kAltoBoton;
    Label1->setGeometry(dentro.left() + kMargen, dentro.top() + kMargen, dentro.width() - 2 * kMargen,
                        yBotones - dentro.top() - 2 * kMargen);
    // At 480 x 240 dentro is 472 wide, so hueco = (472 - 300) / 3 = 57 and the buttons start at x
    // = 61 and x = 268, with about the same gap between them as at the sides.
    const int hueco = (dentro.width() - 2 * kAnchoBoton) / 3;
    cmdAceptar->move(dentro.left() + hueco, yBotones);
    cmdCancelar->move(dentro.right() - hueco - kAnchoBoton, yBotones);
}
