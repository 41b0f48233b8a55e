#pragma once
// Window services: scaling a window laid out for one screen size to the real screen, keeping a
// window above the others, and a few effects. Positions and sizes are design pixels.
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class clsKEPForm {
public:
    // Paints the window's background as Fstep horizontal bands, the first in StartColor (0xBBGGRR);
    // each band lowers every component that was above 0 in StartColor by Cstep, modulo 256.
    void ShadeForm(QWidget* Formulario, std::uint32_t StartColor = 0xFF0000, int Fstep = 64, int Cstep = 4);

    // Scales the window's controls (and, when it scales for the screen, the window itself) from the
    // design size DesignX x DesignY. The first call of an instance saves the layout it scales from.
    void ResizeForResolution(QWidget* Formulario, std::int16_t DesignX, std::int16_t DesignY,
                             bool ResChange = false, std::int32_t X1 = 0, std::int32_t Y1 = 0,
                             std::int32_t X2 = 0, std::int32_t Y2 = 0);

    // Draws the operator's attention to the window once; there is nothing to undo without Blink.
    void FlashForm(QWidget* Formulario, bool Blink);
    // Starts a drag of the window by its body, for windows without a title bar.
    void MoveForm(QWidget* Formulario);
    // Cuts the window to the ellipse inscribed in its rectangle.
    void CircleForm(QWidget* Formulario);
    // Topmost or not, without moving, sizing or activating it; shown or hidden by blnVisible.
    void FormOnTop(QWidget* Formulario, bool blnOnTop, bool blnVisible = true);
    void WndOnTop(WId hWnd, bool blnOnTop, bool blnVisible = true);

    // The screen size in pixels the scaling works for; unset, the screen the window is on.
    std::function<QSize(const QWidget*)> TamanoPantalla;

private:
    struct Disposicion {
        QPointer<QWidget> control;
        std::int32_t top = 0, left = 0, width = 0, height = 0;
        std::int16_t fontSize = 0;
    };

    void GuardaDisposicion(QWidget* Formulario);
    void AplicarEscala(double sx, double sy, std::int32_t X1, std::int32_t Y1);
    QSize Pantalla(const QWidget* Formulario) const;

    bool guardado_ = false;
    std::int32_t altoGuardado_ = 0;
    std::int32_t anchoGuardado_ = 0;
    std::vector<Disposicion> disposicion_;
    bool escalaPantalla_ = false;
    bool saltar_ = false;
    bool maximizado_ = false;
};
