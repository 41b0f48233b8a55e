#pragma once
// What one kart cell of the grid shows, layer by layer, as plain data: every cell of the 1,000 has
// it, whether or not a widget shows it. Each layer keeps the properties the grid's procedures set
// (caption, colours as 0xBBGGRR, Tag, visibility, place), under their names.
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <Qt>
#include <array>
#include <cstdint>

#include "common/util/Colores.h"

// Positions are in the pixels of the grid's area (its top-left corner is 0, 0).
struct CapaTexto {
    QString Caption;
    QString Tag;
    ColorBGR BackColor = 0x000000;
    ColorBGR ForeColor = 0xFFFFFF;
    bool FontBold = false;
    double FontSize = 8.0;
    // The smallest letters the caption shrinks to before it is cut.
    double FontMinimo = 7.0;
    // A single border line round the layer.
    bool BorderStyle = false;
    // The background is painted; a transparent layer shows only its text.
    bool Opaco = false;
    bool Visible = false;
    QRectF Rect;
    // How the caption sits in the layer; a caption wider than it goes on to further lines, or, on a
    // layer of one line, keeps its first words and the initials of the rest (AjustaTexto).
    Qt::Alignment Alineacion = Qt::AlignCenter;
    bool UnaLinea = false;
};

struct CapaImagen {
    QPixmap Picture;
    QString Tag;
    bool Visible = false;
    QRectF Rect;
};

// A vertical bar filled from the bottom, Value between Min and Max.
struct CapaBarra {
    double Value = 0.0;
    double Min = 0.0;
    double Max = 100.0;
    ColorBGR BarColor = 0x00FF00;
    ColorBGR BackColor = 0xFFFFFF;
    QString Tag;
    bool Visible = false;
    QRectF Rect;
};

// A rectangle drawn with an outline, filled with BackColor when Relleno; no taller than its
// border, it shows as a line. Its Tag is the blink mark of a worn part.
struct CapaForma {
    ColorBGR BorderColor = 0x000000;
    int BorderWidth = 1;
    ColorBGR BackColor = 0x000000;
    bool Relleno = false;
    QString Tag;
    bool Visible = false;
    QRectF Rect;
};

// The layers a click can land on, so the handler knows which control of the cell was touched.
enum class CapaCelda {
    Ninguna,
    lblKart,
    lblEnPista,
    lblPiloto,
    lblSensorPitLine,
    lblSensorVastel,
    lblSensorPalvor,
    imgKart,
    imgNota,
    pbGasolina,
    lblCrono,
};

struct CeldaRejilla {
    CapaTexto lblKart;
    CapaTexto lblEnPista;
    CapaTexto lblPiloto;
    CapaTexto lblCrono;
    CapaTexto lblPrioridad;
    CapaImagen imgNota;
    CapaImagen imgKart;
    CapaTexto lblSensorPitLine;
    CapaTexto lblSensorVastel;
    CapaTexto lblSensorPalvor;
    CapaBarra pbGasolina;
    // The wear diagram, in drawing order.
    CapaForma shaRuedaDI;
    CapaForma shaRuedaDD;
    CapaForma shaEjeDelantero;
    CapaForma shaRuedaTI;
    CapaForma shaRuedaTD;
    CapaForma shaEjeTrasero;
    CapaForma shaChasis;
    CapaForma shaFreno;
};

// The eight shapes in drawing order, and the five parts coloured by wear.
inline constexpr std::array<CapaForma CeldaRejilla::*, 8> kFormasKart = {
    &CeldaRejilla::shaRuedaDI, &CeldaRejilla::shaRuedaDD, &CeldaRejilla::shaEjeDelantero,
    &CeldaRejilla::shaRuedaTI, &CeldaRejilla::shaRuedaTD, &CeldaRejilla::shaEjeTrasero,
    &CeldaRejilla::shaChasis,  &CeldaRejilla::shaFreno};
inline constexpr std::array<CapaForma CeldaRejilla::*, 5> kPiezasDesgaste = {
    &CeldaRejilla::shaRuedaDI, &CeldaRejilla::shaRuedaDD, &CeldaRejilla::shaRuedaTI,
    &CeldaRejilla::shaRuedaTD, &CeldaRejilla::shaFreno};
