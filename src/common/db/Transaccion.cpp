#include "common/db/Transaccion.h"

#include "common/db/ConexionMySQL.h"
#include "common/db/TextoSQL.h"
#include "common/db/clsDB.h"
#include "common/log/clsArchivo.h"

namespace {
// Kept when a step failed without the connection telling why.
constexpr unsigned kErrorSinDetalle = 1;
// Longest wait for a lock held by another station, below the connection's wait for an answer.
constexpr int kSegundosEsperaBloqueo = 5;

void Registrar(const QString& mensaje) {
    if (objArchivo) objArchivo->Escribe(mensaje);
}

QStringList SinRepetir(const QStringList& tablas) {
    QStringList unicas;
    for (const QString& t : tablas)
        if (!unicas.contains(t)) unicas << t;
    return unicas;
}
}  // namespace

std::optional<QSet<QString>> Transaccion::SinTransacciones(clsDB& db, const QStringList& tablas) {
    QSet<QString> sin;
    if (tablas.isEmpty()) return sin;
    QStringList nombres;
    for (const QString& t : tablas) nombres << TextoSQL(t);
    ConexionMySQL& cn = *db.Conexion();
    cn.LimpiarError();
    const std::unique_ptr<ResultadoMySQL> r = db.EjecutarSQL(
        u"SELECT t.TABLE_NAME AS tabla, t.ENGINE AS motor FROM information_schema.TABLES t JOIN "
        u"information_schema.ENGINES e ON e.ENGINE=t.ENGINE WHERE t.TABLE_SCHEMA=DATABASE() AND "
        u"e.TRANSACTIONS<>'YES' AND t.TABLE_NAME IN ("_qs +
        nombres.join(u", "_qs) + u')');
    if (!r || cn.NumeroError() != 0) return std::nullopt;
    // Once per run and table: the operator's track keeps working, the log says how.
    static QSet<QString> dichas;
    for (; !r->TrasUltima(); r->MoverSiguiente()) {
        const QString tabla = r->Campo(u"tabla"_qs).toString();
        sin.insert(tabla);
        if (dichas.contains(tabla)) continue;
        dichas.insert(tabla);
        Registrar(u"La tabla "_qs + tabla + u" no admite transacciones (motor "_qs +
                  r->Campo(u"motor"_qs).toString() +
                  u"): sus cambios se guardan bajo bloqueo y se deshacen fila a fila si algo falla"_qs);
    }
    return sin;
}

Transaccion::Transaccion(clsDB& db, const QStringList& escritas, const QStringList& leidas)
    : db_(db), cn_(db.Conexion()) {
    const QStringList escribe = SinRepetir(escritas);
    const std::optional<QSet<QString>> sin = SinTransacciones(db_, escribe);
    if (!sin) {
        numeroError_ = cn_->NumeroError() != 0 ? cn_->NumeroError() : kErrorSinDetalle;
        textoError_ = cn_->NumeroError() != 0 ? cn_->TextoError() : u"sin conexión"_qs;
        cn_->LimpiarError();
        terminada_ = true;
        return;
    }
    sinTransacciones_ = *sin;
    QStringList bloqueos;
    for (const QString& t : escribe) bloqueos << IdentificadorSQL(t) + u" WRITE"_qs;
    for (const QString& t : SinRepetir(leidas))
        if (!escribe.contains(t)) bloqueos << IdentificadorSQL(t) + u" READ"_qs;
    // A transaction that holds table locks starts with autocommit off: START TRANSACTION would
    // release them, and LOCK TABLES would commit it. Its lock waits end before the client's own
    // wait for an answer does: a wait the client gave up on would go on in the server, and its
    // pending lock would hold up every other station's reads of those tables.
    // From here a lost session is not reopened behind the transaction's back: a new one would
    // write with autocommit on and without the locks.
    cn_->FijarTransaccionAbierta(true);
    if (!Paso(u"SET autocommit=0, lock_wait_timeout=LEAST(@@lock_wait_timeout, "_qs +
              QString::number(kSegundosEsperaBloqueo) + u"), innodb_lock_wait_timeout=LEAST("_qs +
              u"@@innodb_lock_wait_timeout, "_qs + QString::number(kSegundosEsperaBloqueo) + u')'))
        return;
    empezada_ = true;
    if (!bloqueos.isEmpty() && !Paso(u"LOCK TABLES "_qs + bloqueos.join(u", "_qs))) return;
    cn_->FilaEscrita = [this](const QString& tabla, const QString& deshacer) { TomarFila(tabla, deshacer); };
}

Transaccion::~Transaccion() {
    if (!terminada_) Deshacer();
}

void Transaccion::TomarFila(const QString& tabla, const QString& deshacer) {
    if (sinTransacciones_.contains(tabla)) diario_.push_back({tabla, deshacer});
}

bool Transaccion::Paso(const QString& sql) {
    if (Fallida()) return false;
    cn_->LimpiarError();
    const std::unique_ptr<ResultadoMySQL> r = db_.EjecutarSQL(sql);
    if (r && cn_->NumeroError() == 0) return true;
    numeroError_ = cn_->NumeroError() != 0 ? cn_->NumeroError() : kErrorSinDetalle;
    textoError_ = cn_->NumeroError() != 0 ? cn_->TextoError() : u"sin conexión"_qs;
    cn_->LimpiarError();
    Deshacer();
    return false;
}

bool Transaccion::Auxiliar(const QString& sql) {
    cn_->LimpiarError();
    const std::unique_ptr<ResultadoMySQL> r = db_.EjecutarSQL(sql);
    const bool bien = r && cn_->NumeroError() == 0;
    cn_->LimpiarError();
    return bien;
}

bool Transaccion::Comprobar(bool correcto, const QString& motivo, unsigned numero) {
    if (Fallida()) return false;
    if (correcto) return true;
    numeroError_ = numero != 0 ? numero : kErrorSinDetalle;
    textoError_ = motivo;
    Deshacer();
    return false;
}

bool Transaccion::Ejecutar(const QString& sql) {
    if (!Comprobar(sinTransacciones_.isEmpty(),
                   u"tablas sin transacciones: "_qs + QStringList(sinTransacciones_.values()).join(u", "_qs)))
        return false;
    return Paso(sql);
}

bool Transaccion::Confirmar() {
    if (!Paso(u"COMMIT"_qs)) return false;
    terminada_ = true;
    cn_->FilaEscrita = nullptr;
    cn_->FijarTransaccionAbierta(false);
    diario_.clear();
    Auxiliar(u"UNLOCK TABLES"_qs);
    Auxiliar(u"SET autocommit=1"_qs);
    return true;
}

// A lost session has already taken its transaction and its locks with it on the server: what
// stays to undo are the rows of tables without transactions, on a new session under new locks.
void Transaccion::Deshacer() {
    if (terminada_) return;
    terminada_ = true;
    cn_->FilaEscrita = nullptr;
    cn_->FijarTransaccionAbierta(false);
    const bool viva = numeroError_ != kErrorConexionPerdida && empezada_;
    if (viva) Auxiliar(u"ROLLBACK"_qs);
    bool bloqueadas = viva;
    if (!diario_.empty() && !bloqueadas) {
        QStringList tablas;
        for (const Escrita& e : diario_) tablas << e.tabla;
        QStringList bloqueos;
        for (const QString& t : SinRepetir(tablas)) bloqueos << IdentificadorSQL(t) + u" WRITE"_qs;
        bloqueadas = Auxiliar(u"LOCK TABLES "_qs + bloqueos.join(u", "_qs));
    }
    while (bloqueadas && !diario_.empty()) {
        if (diario_.back().deshacer.isEmpty() || !Auxiliar(diario_.back().deshacer)) break;
        diario_.pop_back();
    }
    enParte_ = !diario_.empty();
    for (const Escrita& e : diario_)
        Registrar(u"No se ha podido deshacer una fila de "_qs + e.tabla + u": "_qs +
                  (e.deshacer.isEmpty() ? u"(sin sentencia)"_qs : e.deshacer));
    if (bloqueadas) Auxiliar(u"UNLOCK TABLES"_qs);
    if (viva) Auxiliar(u"SET autocommit=1"_qs);
}
