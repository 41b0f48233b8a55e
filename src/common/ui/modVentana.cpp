#include "common/ui/modVentana.h"

#include <QApplication>
#include <QStyle>
#include <QWindow>

#include "common/ui/clsKEPForm.h"

void AjustaPantalla640(QWidget* Formulario) {
    clsKEPForm().ResizeForResolution(Formulario, 640, 480);
}

void AjustaPantalla800(QWidget* Formulario) {
    clsKEPForm().ResizeForResolution(Formulario, 800, 600);
}

void FormEncima(QWidget* Formulario, bool blnEncima) {
    clsKEPForm().FormOnTop(Formulario, blnEncima, true);
}

std::int32_t AltoBordeVentana() {
    // What the window system puts under a shown window; without a window manager (or before any
    // window shows) the toolkit's own frame of a resizable sub-window.
    for (const QWindow* w : QGuiApplication::topLevelWindows()) {
        if (w->isVisible() && w->frameMargins().bottom() > 0) return w->frameMargins().bottom();
    }
    return QApplication::style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
}
