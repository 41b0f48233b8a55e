#pragma once
// The small pictures of the kart drawing, drawn rather than read from files: the window shows them
// scaled with their controls.
#include <QPixmap>
#include <QSize>

enum class TipoPieza { Transponder, Motor, Bomba, Aceite, Embrague, AceiteEmbrague, Cadena, Freno };

QPixmap DibujoPieza(TipoPieza pieza, const QSize& tam);
// The overlay of a part the kart lacks: a red cross.
QPixmap Tachado(const QSize& tam);
