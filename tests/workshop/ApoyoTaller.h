#pragma once
// What the workshop windows' tests share: the shared connection on the test's schema, and the
// kart window opened with its SetEstado recorded.
#include <QString>
#include <QStringList>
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

// The tables the workshop writes, in the engine named: "MyISAM" as the schema synchronisation
// leaves them on a track, "InnoDB" as data/track.sql makes them. False with the schema's error.
inline bool PonMotorTaller(BaseDatosPrueba& bd, const QString& motor) {
    QStringList sentencias;
    for (const char* t : {"karts", "karts_estados", "karts_averias", "motores_averias", "motores_cambios",
                          "transponders_cambios", "karts_sensores", "avisos_vehiculos"}) {
        const QString tabla = QString::fromLatin1(t);
        if (bd.valor(u"SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND "
                     u"TABLE_NAME='"_qs + tabla + u'\'') != motor)
            sentencias << u"ALTER TABLE `"_qs + tabla + u"` ENGINE="_qs + motor;
    }
    return sentencias.isEmpty() || bd.ejecutar(sentencias.join(u"; "_qs));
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
