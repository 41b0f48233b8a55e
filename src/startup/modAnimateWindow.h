#pragma once
// Window animations: a window slides, rolls or fades in or out, painted as usual all the while.
#include <QWidget>
#include <QtGlobal>
#include <functional>

class QVariantAnimation;

// The flags keep the values the suite has always passed: 0x40004 slides a window in downwards,
// 0x90000 fades it out and hides it.
inline constexpr qint32 kAnimarHorizontalPositivo = 0x1;  // left to right
inline constexpr qint32 kAnimarHorizontalNegativo = 0x2;  // right to left
inline constexpr qint32 kAnimarVerticalPositivo = 0x4;    // top to bottom
inline constexpr qint32 kAnimarVerticalNegativo = 0x8;    // bottom to top
inline constexpr qint32 kAnimarCentro = 0x10;             // opens out from (or closes into) the centre
inline constexpr qint32 kAnimarOcultar = 0x10000;         // the animation hides the window
inline constexpr qint32 kAnimarActivar = 0x20000;         // the shown window becomes active
inline constexpr qint32 kAnimarDeslizar = 0x40000;        // the contents move with the edge
inline constexpr qint32 kAnimarFundido = 0x80000;         // opacity instead of a moving edge

// Plays the animation on a top-level window and returns when it is over, serving the event queue
// meanwhile. Without kAnimarOcultar the window is shown by it; with it, hidden at the end. Slides and
// rolls leave the window where it stands: only what shows of it moves. False for no window, and when
// the program ended while it played.
bool AnimarVentana(QWidget* ventana, qint32 tiempo, qint32 flags);

// Told of every animation as it starts, with its clock (values 0 to 1), so tests can follow it by
// its own progress, or hold it at one frame; nothing by default.
using ObservadorAnimacion = std::function<void(QWidget* ventana, qint32 flags, QVariantAnimation& reloj)>;
void FijarObservadorAnimaciones(ObservadorAnimacion observador);
