#pragma once
// One shown kart cell: a single widget that paints the cell's layers from the grid's data, bottom
// to top (colour and number, the "Kart en / Pista" marker, sensor flags, clock, driver, the wear
// diagram, state picture, note icon, fuel bar), and turns a click into the layer under it.
#include <QFont>
#include <QPointF>
#include <QWidget>

#include "console/rejilla/CeldaRejilla.h"

class RejillaKarts;

// How a caption is drawn in its layer: letters, text (elided when even the floor is too big) and
// the drawing flags; `cabe` is false when even so it does not fit whole.
struct TextoAjustado {
    QFont letra;
    QString texto;
    int banderas = 0;
    bool cabe = false;
};
TextoAjustado AjustaTexto(const CapaTexto& c, const QFont& base);

class VistaCelda : public QWidget {
    Q_OBJECT
public:
    VistaCelda(const RejillaKarts& rejilla, QWidget* parent);

    // Shows cell i at its place in the grid.
    void Asigna(int i);
    int Indice() const { return indice_; }
    // The topmost shown layer at this point of the widget; the wear diagram lets clicks through.
    CapaCelda CapaEn(const QPointF& punto) const;

Q_SIGNALS:
    void Click(int Index, CapaCelda capa);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    const RejillaKarts& rejilla_;
    int indice_ = -1;
    CapaCelda pulsada_ = CapaCelda::Ninguna;
};
