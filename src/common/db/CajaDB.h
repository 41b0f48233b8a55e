#pragma once
// This station's id for the settings reads and writes of the database layer. The settings object
// knows it; it hands the layer a provider, so the layer does not depend on the settings.
#include <QtGlobal>
#include <functional>
#include <optional>

// Gives the id now, or none while it is not known.
using ProveedorCaja = std::function<std::optional<qint32>()>;

// Replaces the provider; an empty one means that no station is known.
void FijarProveedorCaja(ProveedorCaja proveedor);

// What the provider gives now; none without a provider.
std::optional<qint32> CajaPropia();
