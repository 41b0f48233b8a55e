/*
 * Rescales a window's controls from one saved layout and applies a few window effects. The first
 * ResizeForResolution of an instance records the controls' geometry and fonts, and later calls
 * scale from that record and not from the current positions, so rounding errors do not add up. An
 * instance therefore serves a single window, and its flags carry over between calls: whether to
 * skip a resize, and whether the window was maximized.
 */
#include "common/ui/clsKEPForm.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLinearGradient>
#include <QRegion>
#include <QScreen>
#include <QWindow>

#include "common/ui/Controles.h"
#include "common/util/Colores.h"

namespace {

// Containers whose children are controls of the window too; a composite widget's own parts (a
// table's scroll bars, a spin box's editor) are not.
bool EsContenedor(const QWidget* w) {
    // The meta-object must match exactly, so a QLabel, though derived from QFrame, is not
    // searched, while a class derived from QGroupBox is.
    const QMetaObject* m = w->metaObject();
    return qobject_cast<const QGroupBox*>(w) || m == &QWidget::staticMetaObject ||
           m == &QFrame::staticMetaObject;
}

void AnadeControles(QWidget* padre, QList<QWidget*>& controles) {
    for (QObject* hijo : padre->children()) {
        auto* w = qobject_cast<QWidget*>(hijo);
        if (!w || w->isWindow() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
        controles.append(w);
        if (EsContenedor(w)) AnadeControles(w, controles);
    }
}

// The window's controls in their creation order, those inside frames after their frame.
QList<QWidget*> ControlesDe(QWidget* Formulario) {
    QList<QWidget*> controles;
    AnadeControles(Formulario, controles);
    return controles;
}

// A font set in pixels has a point size of -1; it is stored as 0, and AplicarEscala then leaves
// that font alone.
std::int16_t TamanoFuente(const QWidget* w) {
    const double puntos = w->font().pointSizeF();
    return puntos > 0 ? static_cast<std::int16_t>(qRound(puntos)) : 0;
}

}  // namespace

void clsKEPForm::ShadeForm(QWidget* Formulario, std::uint32_t StartColor, int Fstep, int Cstep) {
    if (Fstep <= 0) return;
    // Hard colour steps in a gradient stretched over the window: the bands follow every resize.
    QLinearGradient bandas(0, 0, 0, 1);
    bandas.setCoordinateMode(QGradient::StretchToDeviceMode);
    int c[3] = {static_cast<int>(StartColor & 0xFF), static_cast<int>(StartColor >> 8 & 0xFF),
                static_cast<int>(StartColor >> 16 & 0xFF)};
    // The default 0xFF0000 gives c = {0, 0, 255}: only the last component falls, 255, 251 and so
    // on down to 3 in the 64th band. A component that started above 0 wraps around, 2 - 4 becoming
    // 254.
    const bool baja[3] = {c[0] > 0, c[1] > 0, c[2] > 0};
    constexpr double kBorde = 1e-6;
    for (int i = 0; i < Fstep; ++i) {
        const QColor color(c[0], c[1], c[2]);
        // Each later band starts a hair after the end of the one before: a second colour at the
        // very same position would replace the first and blur the step.
        bandas.setColorAt(static_cast<double>(i) / Fstep + (i ? kBorde : 0), color);
        bandas.setColorAt(static_cast<double>(i + 1) / Fstep, color);
        for (int k = 0; k < 3; ++k) {
            if (baja[k]) c[k] = ((c[k] - Cstep) % 256 + 256) % 256;
        }
    }
    QPalette p = Formulario->palette();
    p.setBrush(QPalette::Window, bandas);
    Formulario->setPalette(p);
    Formulario->setAutoFillBackground(true);
    Formulario->update();
}

QSize clsKEPForm::Pantalla(const QWidget* Formulario) const {
    if (TamanoPantalla) return TamanoPantalla(Formulario);
    const QScreen* s = Formulario->screen();
    return s ? s->geometry().size() : QSize();
}

void clsKEPForm::GuardaDisposicion(QWidget* Formulario) {
    altoGuardado_ = Formulario->height();
    anchoGuardado_ = Formulario->width();
    disposicion_.clear();
    for (QWidget* w : ControlesDe(Formulario)) {
        disposicion_.push_back({w, w->y(), w->x(), w->width(), w->height(), TamanoFuente(w)});
    }
    guardado_ = true;
}

void clsKEPForm::ResizeForResolution(QWidget* Formulario, std::int16_t DesignX, std::int16_t DesignY,
                                     bool ResChange, std::int32_t X1, std::int32_t Y1, std::int32_t X2,
                                     std::int32_t Y2) {
    if (!guardado_) {
        GuardaDisposicion(Formulario);
        // The saved layout is still at design size, so the first call scales for the screen
        // whatever the caller asked.
        ResChange = true;
    }
    if (Formulario->isMinimized()) return;

    double fx = 1;
    double fy = 1;
    if (ResChange) {
        saltar_ = false;
        escalaPantalla_ = true;
        const QSize pantalla = Pantalla(Formulario);
        if (DesignX + X2 == 0 || DesignY + Y2 == 0) return;
        fx = static_cast<double>(pantalla.width()) / (DesignX + X2);
        fy = static_cast<double>(pantalla.height()) / (DesignY + Y2);
    } else {
        // The resize that the scaling itself causes is let through once.
        if (!saltar_) {
            saltar_ = true;
            return;
        }
        escalaPantalla_ = false;
        X1 = Y1 = X2 = Y2 = 0;
    }

    if (X1 + anchoGuardado_ <= 0 || Y1 + altoGuardado_ <= 0) return;
    // A window 800 wide, designed for 800 and shown on a screen 1280 wide, gets fx = 1.6 and sx =
    // 1.6 * 800 / 800 = 1.6. On later resizes fx is 1 and sx is the current width over the saved
    // one.
    const double sx = fx * Formulario->width() / (X1 + anchoGuardado_);
    const double sy = fy * Formulario->height() / (Y1 + altoGuardado_);
    AplicarEscala(sx, sy, X1, Y1);
    if (escalaPantalla_) {
        Formulario->move(qRound(Formulario->x() * sx), qRound(Formulario->y() * sy));
        Formulario->resize(qRound(Formulario->width() * sx), qRound(Formulario->height() * sy));
        Formulario->update();
    }

    if (maximizado_) {
        // Cleared before the call, so the repeated pass does not start another.
        maximizado_ = false;
        ResizeForResolution(Formulario, DesignX, DesignY);
    } else {
        maximizado_ = Formulario->isMaximized();
    }
}

void clsKEPForm::AplicarEscala(double sx, double sy, std::int32_t X1, std::int32_t Y1) {
    // Height weighs double: sx = 1.6 and sy = 1.3 give 1.4, so a 10 point font becomes 14.
    const double escalaFuente = (sx + 2 * sy) / 3;
    for (const Disposicion& d : disposicion_) {
        QWidget* w = d.control;
        // A control deleted since the layout was saved reads as null; a Tag of "." keeps a control
        // out of the scaling.
        if (!w || TagDe(w) == QLatin1String(".")) continue;
        const int left = qRound(sx * (X1 + d.left));
        const int top = qRound(sy * (Y1 + d.top));
        const int width = qRound(sx * d.width);
        auto* combo = qobject_cast<QComboBox*>(w);
        w->setGeometry(left, top, width, combo ? w->height() : qRound(sy * d.height));
        if (d.fontSize > 0) {
            QFont f = w->font();
            f.setPointSizeF(d.fontSize * escalaFuente);
            w->setFont(f);
        }
        // A combo box takes the height its font asks for.
        if (combo) w->resize(w->width(), w->sizeHint().height());
    }
}

void clsKEPForm::FlashForm(QWidget* Formulario, bool Blink) {
    if (Blink) QApplication::alert(Formulario->window(), 1000);
}

void clsKEPForm::MoveForm(QWidget* Formulario) {
    if (QWindow* h = Formulario->window()->windowHandle()) h->startSystemMove();
}

void clsKEPForm::CircleForm(QWidget* Formulario) {
    // The mask is cut for the current size and does not follow a resize, which needs a new call.
    Formulario->setMask(QRegion(0, 0, Formulario->width(), Formulario->height(), QRegion::Ellipse));
}

void clsKEPForm::FormOnTop(QWidget* Formulario, bool blnOnTop, bool blnVisible) {
    Qt::WindowFlags flags = Formulario->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, blnOnTop);
    // Told to the window system directly: setWindowFlags would hide and re-create the window.
    Formulario->overrideWindowFlags(flags);
    // There is no handle until the native window exists; the flags stored in the widget are used
    // when it is created.
    if (QWindow* h = Formulario->windowHandle()) h->setFlags(flags);
    if (blnVisible == Formulario->isVisible()) return;
    if (!blnVisible) {
        Formulario->hide();
        return;
    }
    // Set for this show only, so the window appears without taking the focus, then put back as it
    // was.
    const bool sinActivar = Formulario->testAttribute(Qt::WA_ShowWithoutActivating);
    Formulario->setAttribute(Qt::WA_ShowWithoutActivating);
    Formulario->show();
    Formulario->setAttribute(Qt::WA_ShowWithoutActivating, sinActivar);
}

void clsKEPForm::WndOnTop(WId hWnd, bool blnOnTop, bool blnVisible) {
    // A handle that belongs to no widget of this process is ignored.
    if (QWidget* w = QWidget::find(hWnd)) FormOnTop(w->window(), blnOnTop, blnVisible);
}
