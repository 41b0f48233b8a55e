#include "common/db/Transaccion.h"

#include "common/db/ConexionMySQL.h"

namespace {
// Kept when a step failed without the connection telling why.
constexpr unsigned kErrorSinDetalle = 1;
}  // namespace

Transaccion::Transaccion(std::shared_ptr<ConexionMySQL> cn) : cn_(std::move(cn)) {
    if (Paso(QStringLiteral("START TRANSACTION"))) cn_->FijarTransaccionAbierta(true);
}

Transaccion::~Transaccion() {
    if (!terminada_) Deshacer();
}

bool Transaccion::Paso(const QString& sql) {
    if (Fallida()) return false;
    cn_->LimpiarError();
    const std::unique_ptr<ResultadoMySQL> r = cn_->Ejecutar(sql);
    if (r && cn_->NumeroError() == 0) return true;
    numeroError_ = cn_->NumeroError() != 0 ? cn_->NumeroError() : kErrorSinDetalle;
    textoError_ = cn_->NumeroError() != 0 ? cn_->TextoError() : QStringLiteral("sin conexión");
    cn_->LimpiarError();
    Deshacer();
    return false;
}

bool Transaccion::Ejecutar(const QString& sql) {
    return Paso(sql);
}

bool Transaccion::Comprobar(bool correcto, const QString& motivo, unsigned numero) {
    if (Fallida()) return false;
    if (correcto) return true;
    numeroError_ = numero != 0 ? numero : kErrorSinDetalle;
    textoError_ = motivo;
    Deshacer();
    return false;
}

bool Transaccion::Confirmar() {
    if (!Paso(QStringLiteral("COMMIT"))) return false;
    terminada_ = true;
    cn_->FijarTransaccionAbierta(false);
    return true;
}

// A lost connection has already taken its transaction with it on the server: a rollback then would
// only open a new connection to undo nothing.
void Transaccion::Deshacer() {
    if (terminada_) return;
    terminada_ = true;
    cn_->FijarTransaccionAbierta(false);
    if (numeroError_ == kErrorConexionPerdida) return;
    cn_->Ejecutar(QStringLiteral("ROLLBACK"));
    cn_->LimpiarError();
}
