#pragma once
// Check boxes for a touch screen: the box itself grows with the control (the window's scaling
// resizes controls, not the style's fixed box), so a fingertip finds it at any screen size.
class QCheckBox;

// The box stays this share of the control's height, from now on.
void CasillaTactil(QCheckBox* casilla);
