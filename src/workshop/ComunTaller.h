#pragma once
// What the workshop windows share: their words for a refused save and their close button.
#include <QRect>

class KBoton;
class QWidget;

// What a window says when the database refused to save: nothing of it was kept.
inline constexpr const char16_t* kTextoNoGuardado = u"No se ha podido guardar. Inténtelo de nuevo.";
// What it says when part of a save stayed and could not be taken back (a table without
// transactions and a server gone before the undo): repeating it would write that part twice.
inline constexpr const char16_t* kTextoGuardadoEnParte =
    u"Guardado solo en parte: revise el kart antes de repetirlo.";

// "&Cerrar", in large bold letters, at `sitio` of the window.
KBoton* BotonCerrar(QWidget* ventana, const QRect& sitio);
