#include "common/ui/Controles.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVariant>

#include "common/util/Colores.h"

namespace {

// A press and a release inside the control, with the left button, make a click.
bool EsClic(const QWidget* w, const QMouseEvent* e, bool pulsado) {
    return pulsado && e->button() == Qt::LeftButton && w->rect().contains(e->position().toPoint());
}

}  // namespace

KControl::KControl(QWidget* control, QPalette::ColorRole fondo, QPalette::ColorRole texto)
    : control_(control),
      fondo_(fondo),
      texto_(texto),
      back_(BGRDe(control->palette().color(fondo))),
      fore_(BGRDe(control->palette().color(texto))) {}

// The role the style paints with may differ from the one the widget fills its background with
// (a check box fills with the button colour): both take the colour.
void KControl::SetBackColor(std::uint32_t color) {
    back_ = color;
    PonColor(control_, {fondo_, control_->backgroundRole()}, color);
    if (fondo_ == QPalette::Window) control_->setAutoFillBackground(true);
}

void KControl::SetForeColor(std::uint32_t color) {
    fore_ = color;
    PonColor(control_, {texto_, control_->foregroundRole()}, color);
}

void PonColor(QWidget* control, std::initializer_list<QPalette::ColorRole> papeles, std::uint32_t color) {
    QPalette p = control->palette();
    for (QPalette::ColorRole papel : papeles) p.setColor(papel, QColorDe(color));
    control->setPalette(p);
}

QString TagDe(const QWidget* control) {
    if (const auto* k = dynamic_cast<const KControl*>(control)) return k->Tag;
    return control->property("Tag").toString();
}

KLabel::KLabel(const QString& caption, QWidget* parent)
    : QLabel(caption, parent), KControl(this, QPalette::Window, QPalette::WindowText) {}

// The label takes the press itself: passed on, the release would go to its parent.
void KLabel::mousePressEvent(QMouseEvent* e) {
    pulsado_ = e->button() == Qt::LeftButton;
    e->accept();
}

void KLabel::mouseReleaseEvent(QMouseEvent* e) {
    const bool clic = EsClic(this, e, pulsado_);
    pulsado_ = false;
    e->accept();
    if (clic) Q_EMIT Click();
}

void KLabel::mouseDoubleClickEvent(QMouseEvent* e) {
    pulsado_ = false;
    e->accept();
}

KImagen::KImagen(QWidget* parent) : KLabel(parent) {
    setScaledContents(true);
}

bool KImagen::CargarImagen(const QString& archivo) {
    QPixmap imagen;
    const bool leida = !archivo.isEmpty() && imagen.load(archivo);
    setPixmap(imagen);
    return leida;
}

KBoton::KBoton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent), KControl(this, QPalette::Button, QPalette::ButtonText) {}

// The second press is taken and dropped, so its release finds the button up and makes no click.
void KBoton::mouseDoubleClickEvent(QMouseEvent* e) {
    if (RepiteDobleToque)
        QPushButton::mouseDoubleClickEvent(e);
    else
        e->accept();
}

KCheck::KCheck(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent), KControl(this, QPalette::Window, QPalette::WindowText) {
    connect(this, &QCheckBox::toggled, this, &KCheck::Click);
}

void KCheck::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
}

KOpcion::KOpcion(const QString& caption, QWidget* parent)
    : QRadioButton(caption, parent), KControl(this, QPalette::Window, QPalette::WindowText) {
    connect(this, &QRadioButton::toggled, this, [this](bool elegida) {
        if (elegida) Q_EMIT Click();
    });
}

KMarco::KMarco(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent), KControl(this, QPalette::Window, QPalette::WindowText) {}

void KMarco::mousePressEvent(QMouseEvent* e) {
    pulsado_ = e->button() == Qt::LeftButton;
    QGroupBox::mousePressEvent(e);
    e->accept();
}

void KMarco::mouseReleaseEvent(QMouseEvent* e) {
    const bool clic = EsClic(this, e, pulsado_);
    pulsado_ = false;
    QGroupBox::mouseReleaseEvent(e);
    if (clic) Q_EMIT Click();
}

void KMarco::mouseDoubleClickEvent(QMouseEvent* e) {
    pulsado_ = false;
    e->accept();
}

// The fill is painted only with Relleno, so its colour is kept out of the background role.
KForma::KForma(QWidget* parent) : QWidget(parent), KControl(this, QPalette::Base, QPalette::WindowText) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KForma::SetBorderColor(std::uint32_t color) {
    borde_ = color;
    update();
}

void KForma::SetBorderWidth(int pixeles) {
    ancho_ = qMax(0, pixeles);
    update();
}

void KForma::SetRelleno(bool relleno) {
    relleno_ = relleno;
    update();
}

void KForma::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect dentro = rect().adjusted(ancho_, ancho_, -ancho_, -ancho_);
    if (relleno_ && dentro.isValid()) p.fillRect(dentro, QColorDe(BackColor()));
    if (ancho_ == 0) return;
    // The outline as four strips, so that a shape no thicker than its border is all border.
    const QColor borde = QColorDe(borde_);
    const QRect r = rect();
    p.fillRect(QRect(r.left(), r.top(), r.width(), qMin(ancho_, r.height())), borde);
    p.fillRect(QRect(r.left(), r.bottom() - ancho_ + 1, r.width(), ancho_), borde);
    p.fillRect(QRect(r.left(), r.top(), qMin(ancho_, r.width()), r.height()), borde);
    p.fillRect(QRect(r.right() - ancho_ + 1, r.top(), ancho_, r.height()), borde);
}

KForma* MarcoVentana(QWidget* ventana, std::uint32_t color, int ancho) {
    auto* marco = new KForma(ventana);
    marco->SetBorderColor(color);
    marco->SetBorderWidth(ancho);
    marco->setGeometry(ventana->rect());
    marco->show();
    marco->raise();
    return marco;
}
