/*
 * Wraps the clsDB's two error handlers for its lifetime: a reported error fails the transaction
 * first, then reaches the handler set before.
 */
#include "common/db/TransaccionDB.h"

#include "common/db/clsDB.h"

TransaccionDB::TransaccionDB(clsDB& db, const QStringList& escritas, const QStringList& leidas)
    : db_(db), t_(db, escritas, leidas), errorConexion_(db.ErrorConexion), errorDetectado_(db.ErrorDetectado) {
    db_.ErrorConexion = [this] {
        t_.Comprobar(false, QStringLiteral("conexión perdida"), kErrorConexionPerdida);
        if (errorConexion_) errorConexion_();
    };
    db_.ErrorDetectado = [this](qint16 numero, const QString& texto, const QString& sql) {
        // Numbers above 32767 arrive negative: 45000 comes as -20536 and the cast restores it.
        t_.Comprobar(false, texto, static_cast<quint16>(numero));
        if (errorDetectado_) errorDetectado_(numero, texto, sql);
    };
}

TransaccionDB::~TransaccionDB() {
    // Runs before t_ is destroyed, so errors raised while it ends no longer reach the lambdas.
    db_.ErrorConexion = std::move(errorConexion_);
    db_.ErrorDetectado = std::move(errorDetectado_);
}

void TransaccionDB::Rechazar(const QString& motivo) {
    // The first failure wins: after a database error motivo_ stays empty.
    if (!Sigue()) return;
    t_.Comprobar(false, motivo);
    motivo_ = motivo;
}

bool TransaccionDB::Lee(const std::function<void()>& lectura) {
    if (!Sigue()) return false;
    ConexionMySQL& cn = *db_.Conexion();
    // An error left by an earlier statement would otherwise fail this read.
    cn.LimpiarError();
    lectura();
    const unsigned numero = cn.NumeroError();
    if (numero == 0) return true;
    t_.Comprobar(false, cn.TextoError(), numero);
    cn.LimpiarError();
    return false;
}
