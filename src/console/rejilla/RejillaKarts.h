#pragma once
// The kart grid's cells: the data of all 1,000, and a widget for each cell shown (the 90 of the page
// on screen), so that cells nobody sees cost no widgets. A change made through operator[] repaints
// that cell's widget; a click on a widget is reported with the layer it landed on.
#include <QObject>
#include <QWidget>
#include <vector>

#include "console/rejilla/CeldaRejilla.h"

class VistaCelda;

class RejillaKarts : public QObject {
    Q_OBJECT
public:
    static constexpr int kCeldas = 1000;
    static constexpr int kColumnas = 10;
    static constexpr int kFilas = 9;
    static constexpr int kPorPagina = kColumnas * kFilas;
    static constexpr int kPasoPagina = 100;

    // The cells' widgets are children of `area`, whose top-left corner is the grid's 0, 0.
    explicit RejillaKarts(QWidget* area, QObject* parent = nullptr);

    static bool Valida(int i) { return i >= 0 && i < kCeldas; }
    const CeldaRejilla& Celda(int i) const { return celdas_[static_cast<std::size_t>(i)]; }
    CeldaRejilla& operator[](int i);

    // Element i takes every property of element 0 and starts hidden: its twelve controls, or its
    // eight shapes.
    void CopiaCapas(int i);
    void CopiaFormas(int i);

    // A widget for every cell whose lblKart is shown, at its place; none for the others.
    void AsignaVistas();
    VistaCelda* Vista(int i) const { return vistas_[static_cast<std::size_t>(i)]; }
    int NumVistas() const;
    QWidget* Area() const { return area_; }

    // Every part marked worn ("1") is hidden when shown and shown when hidden.
    void Parpadea();

Q_SIGNALS:
    void Click(int Index, CapaCelda capa);

private:
    void Repinta(int i);

    QWidget* area_;
    std::vector<CeldaRejilla> celdas_;
    std::vector<VistaCelda*> vistas_;
    std::vector<VistaCelda*> libres_;
};
