// The pass reader at the pit gate.
#include <QLineEdit>

#include "console/principal/frmPrincipal.h"

// A scan must never be lost: the hidden pass box keeps the focus whenever it can take it.
void frmPrincipal::FocoCodBarras() {
    if (txtCodBarras->isVisible() && txtCodBarras->isEnabled() && isVisible() && !isMinimized()) {
        txtCodBarras->setFocus(Qt::OtherFocusReason);
    }
}
