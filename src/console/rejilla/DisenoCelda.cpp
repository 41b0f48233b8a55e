#include "console/rejilla/DisenoCelda.h"

namespace {

// Kept fractional: 516 / 10 gives 51.6 and 304 / 9 about 33.8, so ten columns and nine rows fill
// the area exactly, with no remainder at the edge.
constexpr double kAncho = static_cast<double>(kAreaRejillaAncho) / 10;
constexpr double kAlto = static_cast<double>(kAreaRejillaAlto) / 9;

CapaTexto Texto(const QString& caption, ColorBGR texto, ColorBGR fondo, double puntos, bool opaco) {
    CapaTexto t;
    t.Caption = caption;
    t.ForeColor = texto;
    t.BackColor = fondo;
    t.FontSize = puntos;
    t.Opaco = opaco;
    return t;
}

CapaForma Forma(bool relleno) {
    CapaForma f;
    f.Relleno = relleno;
    return f;
}

}  // namespace

CeldaRejilla CeldaDiseno(double sx, double sy) {
    const double fuente = (sx + 2 * sy) / 3;
    auto en = [sx, sy](double x, double y, double w, double h) {
        return QRectF(x * sx, y * sy, w * sx, h * sy);
    };
    CeldaRejilla c;
    c.lblKart = Texto(QStringLiteral("1"), 0x808080, 0x000000, 9 * fuente, true);
    c.lblKart.Alineacion = Qt::AlignHCenter | Qt::AlignTop;
    c.lblKart.Rect = en(0, 0, kAncho, kAlto);
    c.lblEnPista = Texto(QStringLiteral("Kart en\r\nPista"), 0xFFFFFF, 0x000000, 6 * fuente, false);
    c.lblEnPista.FontBold = true;
    c.lblEnPista.Rect = en(0, 13, kAncho, 16);
    c.lblPiloto = Texto(QString(), 0xFFFFFF, 0x000000, 8 * fuente, false);
    // One line at the foot of the cell, clear of the number.
    c.lblPiloto.Alineacion = Qt::AlignHCenter | Qt::AlignBottom;
    c.lblPiloto.UnaLinea = true;
    c.lblPiloto.Rect = en(0, 10, kAncho, 24);
    c.lblCrono = Texto(QString(), 0x00FFFF, 0x000000, 8 * fuente, true);
    c.lblCrono.Rect = en(0, 13, kAncho, 17);
    c.lblPrioridad = Texto(QStringLiteral("1"), 0xFFFFFF, 0x000000, 6 * fuente, false);
    c.lblPrioridad.Rect = en(0, 0, 10, 10);
    c.imgNota.Rect = en(39, 25, 13, 8);
    c.imgKart.Rect = en(10, 10, 31, 20);
    c.lblSensorPitLine = Texto(QStringLiteral("P"), 0xFFFFFF, 0x0000FF, 7 * fuente, true);
    c.lblSensorVastel = Texto(QStringLiteral("R"), 0x000000, 0x00FFFF, 7 * fuente, true);
    c.lblSensorPalvor = Texto(QStringLiteral("C"), 0x000000, 0x00FF00, 7 * fuente, true);
    // The flags sit side by side between the rear wheels and below the brake, so the wear diagram in
    // front of them covers none: 8 % of the cell across, 16 % down.
    for (CapaTexto* s : {&c.lblSensorPitLine, &c.lblSensorVastel, &c.lblSensorPalvor}) {
        s->FontBold = true;
        // One capital letter reads smaller than a name.
        s->FontMinimo = 5;
        s->Rect = en(0, 0, kAncho * 0.08, kAlto * 0.16);
    }
    c.pbGasolina.Rect = en(2, 2, 4, 30);
    for (CapaForma CeldaRejilla::*f : kFormasKart) c.*f = Forma(false);
    for (CapaForma CeldaRejilla::*f : kPiezasDesgaste) c.*f = Forma(true);
    return c;
}
