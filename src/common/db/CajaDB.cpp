#include "common/db/CajaDB.h"

namespace {
// Built at first use: the settings object hands its provider before main() runs.
ProveedorCaja& Proveedor() {
    static ProveedorCaja proveedor;
    return proveedor;
}
}  // namespace

void FijarProveedorCaja(ProveedorCaja proveedor) {
    Proveedor() = std::move(proveedor);
}

std::optional<qint32> CajaPropia() {
    const ProveedorCaja& p = Proveedor();
    return p ? p() : std::nullopt;
}
