#pragma once
// Window helpers the windows call; each makes one call on a short-lived clsKEPForm.
#include <QWidget>
#include <cstdint>

// Scale a window laid out for 640 x 480 (the main window) or 800 x 600 (kart and pass-list windows)
// to the screen.
void AjustaPantalla640(QWidget* Formulario);
void AjustaPantalla800(QWidget* Formulario);

// Topmost (or not) and shown.
void FormEncima(QWidget* Formulario, bool blnEncima);

// The height of a window's sizing frame, in pixels.
std::int32_t AltoBordeVentana();
