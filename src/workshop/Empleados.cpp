/*
 * Turns a keypad code into an employee id, using the connection's error number to tell an unknown
 * code from a failed query.
 */
#include "workshop/Empleados.h"

#include "common/db/clsDB.h"

std::optional<qint32> IdEmpleadoDeCodigo(clsDB& db, qint32 Codigo, bool soloActivos) {
    const QString consulta = soloActivos
                                 ? QStringLiteral("SELECT id FROM empleados WHERE activo=1 AND codigo=")
                                 : QStringLiteral("SELECT id FROM empleados WHERE codigo=");
    ConexionMySQL& cn = *db.Conexion();
    // Without this, an error left by an earlier query would turn a good answer into nullopt.
    cn.LimpiarError();
    const qint32 id = db.GetCampoDBReservado(QStringLiteral("id"), consulta + QString::number(Codigo),
                                             consulta + QStringLiteral("****"), -1, -1)
                          .toInt();
    const bool respondida = cn.NumeroError() == 0;
    cn.LimpiarError();
    return respondida ? std::optional<qint32>(id) : std::nullopt;
}
