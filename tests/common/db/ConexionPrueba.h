#pragma once
// A connection of the layer to the test's own schema on the private server.
#include <memory>

#include "BaseDatosPrueba.h"
#include "common/db/ConexionMySQL.h"

inline std::shared_ptr<ConexionMySQL> ConexionPrueba(const BaseDatosPrueba& bd,
                                                     const QString& base = QString()) {
    auto cn = std::make_shared<ConexionMySQL>();
    const ServidorPrueba& s = bd.servidor();
    cn->Abrir(s.servidor(), s.usuario, s.clave, base.isNull() ? bd.nombre() : base);
    return cn;
}

// A schema of the test's own holding `tablas` (statements), and a layer connection to it.
// "" when both are ready, otherwise what failed.
inline QString CrearEsquema(const QString& prefijo, const QString& tablas,
                            std::unique_ptr<BaseDatosPrueba>& bd, std::shared_ptr<ConexionMySQL>& cn) {
    bd = std::make_unique<BaseDatosPrueba>(prefijo);
    if (!bd->crear() || !bd->ejecutar(tablas)) return u"schema: "_qs + bd->error();
    cn = ConexionPrueba(*bd);
    return cn->Abierta() ? QString() : u"connection: "_qs + cn->TextoError();
}
