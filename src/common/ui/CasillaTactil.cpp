/*
 * Sizes a check box's indicator through its style sheet, once at the call and again at each resize
 * seen by an event filter.
 */
#include "common/ui/CasillaTactil.h"

#include <QCheckBox>
#include <QEvent>

namespace {

// Of the control's height; the rest is room for the focus frame.
constexpr double kParteDelAlto = 0.8;
constexpr int kMinimoPx = 13;

void Ajustar(QCheckBox* casilla) {
    // A height of 40 gives 32 pixels; a height of 10 would give 8, so the minimum of 13 applies.
    const int lado = qMax(kMinimoPx, static_cast<int>(casilla->height() * kParteDelAlto));
    casilla->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: %1px; height: %1px; }").arg(lado));
}

class Vigia : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Resize) Ajustar(static_cast<QCheckBox*>(objeto));
        // False lets the check box still handle the event itself.
        return false;
    }
};

}  // namespace

void CasillaTactil(QCheckBox* casilla) {
    // The filter is the check box's child, so it is deleted with it.
    casilla->installEventFilter(new Vigia(casilla));
    Ajustar(casilla);
}
