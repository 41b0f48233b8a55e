#pragma once
// What the workshop windows' tests share: the shared connection on the test's schema, and the
// kart window opened with its SetEstado recorded.
#include <QString>
#include <functional>
#include <memory>

#include "BaseDatosPrueba.h"
#include "common/db/ConexionMySQL.h"
#include "workshop/vehiculo/frmVehiculo.h"

// Points cnPrincipal at the test's schema; false with the connection's error.
inline bool AbreConexionPrueba(const BaseDatosPrueba& bd, QString& error) {
    cnPrincipal = std::make_shared<ConexionMySQL>();
    const ServidorPrueba& s = bd.servidor();
    if (cnPrincipal->Abrir(s.servidor(), s.usuario, s.clave, bd.nombre())) return true;
    error = cnPrincipal->TextoError();
    return false;
}

// What SetEstado told the owner.
struct AvisoSetEstado {
    int veces = 0;
    qint32 kart = 0, estado = 0, aviso = 0;
    QString nota;
};

// Opens the window for the kart; `durante` runs while it is shown; the window closes after it.
inline void AbreKartPrueba(frmVehiculo& v, qint32 idKart, AvisoSetEstado& aviso,
                           std::function<void(frmVehiculo&)> durante) {
    v.SetEstado = [&aviso](qint32& k, qint32& e, QString& n, qint32& a) {
        ++aviso.veces;
        aviso.kart = k;
        aviso.estado = e;
        aviso.nota = n;
        aviso.aviso = a;
    };
    frmVehiculo::ProximaRespuesta = std::move(durante);
    v.Ejecutar(idKart);
}
