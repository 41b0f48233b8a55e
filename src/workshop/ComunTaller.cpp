/*
 * Builds the close button; its parent window owns it, and the caller connects its click.
 */
#include "workshop/ComunTaller.h"

#include "common/ui/Controles.h"

KBoton* BotonCerrar(QWidget* ventana, const QRect& sitio) {
    auto* b = new KBoton(QStringLiteral("&Cerrar"), ventana);
    b->setGeometry(sitio);
    QFont f = b->font();
    f.setPointSize(14);
    f.setBold(true);
    b->setFont(f);
    return b;
}
