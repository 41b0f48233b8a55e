#pragma once
// The window's scratch array lent to one search: sized for it, and given back as it was found, so
// a mark left pending there (the console presence query) outlives a search run meanwhile.
#include <QVariantList>

#include "console/principal/frmPrincipal.h"

class DatosPrestados {
public:
    DatosPrestados(frmPrincipal& ventana, int elementos) : ventana_(ventana), antes_(ventana.vntDatos) {
        ventana_.RedimDatos(elementos);
    }
    ~DatosPrestados() { ventana_.vntDatos = antes_; }
    DatosPrestados(const DatosPrestados&) = delete;
    DatosPrestados& operator=(const DatosPrestados&) = delete;

private:
    frmPrincipal& ventana_;
    QVariantList antes_;
};
