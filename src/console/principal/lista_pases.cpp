// The day's pass list of a model, opened from the pass summary: made for one call, its moves
// recounting the summary, released when it closes.
#include <memory>

#include "console/pases/frmPases.h"
#include "console/principal/frmPrincipal.h"

void frmPrincipal::AbreListaPases(qint32 IdModelo) {
    auto lista = std::make_unique<frmPases>(this);
    objPases = lista.get();
    lista->aBoxes = [this](qint32 linea_id) { objPases_aBoxes(linea_id); };
    lista->enEspera = [this](qint32 linea_id) { objPases_enEspera(linea_id); };
    lista->Ejecutar(IdModelo);
    objPases = nullptr;
}

void frmPrincipal::EnlazaListaPases() {
    AbrePasesModelo = [this](qint32 IdModelo) { AbreListaPases(IdModelo); };
}
