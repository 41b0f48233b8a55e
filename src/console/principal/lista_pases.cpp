// The day's pass list of a model, opened from the pass summary or from a legend label: made for one
// call, its moves recounting the summary, released when it closes.
#include <memory>

#include "common/media/modPrincipal.h"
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

void frmPrincipal::lblLeyenda_Click(int Index) {
    SonidoClick();
    QuitaEncima();
    const std::optional<qint32> modelo =
        Index >= 0 && Index < static_cast<int>(lblLeyenda.size()) ? Entero(lblLeyenda[Index]->Tag) : std::nullopt;
    if (modelo && AbrePasesModelo) AbrePasesModelo(*modelo);
    FocoCodBarras();
}

void frmPrincipal::EnlazaLeyenda() {
    for (; leyendasEnlazadas_ < lblLeyenda.size(); ++leyendasEnlazadas_) {
        const int i = static_cast<int>(leyendasEnlazadas_);
        connect(lblLeyenda[leyendasEnlazadas_], &KLabel::Click, this, [this, i] { lblLeyenda_Click(i); });
    }
}

void frmPrincipal::EnlazaListaPases() {
    AbrePasesModelo = [this](qint32 IdModelo) { AbreListaPases(IdModelo); };
}
