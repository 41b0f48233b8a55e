/*
 * Runs statements on a MySQL connection and lets the owner's callbacks read or fill the rows.
 * ActionDB and its wrappers build a SELECT with SplitSQL and treat one row in EjecutarAccion;
 * SearchDB does the same for a loop over the rows in SearchDB_SQL. The single-value readers raise
 * no error events: they return a fallback and leave the error on the connection. Elsewhere
 * ComprobarError turns a pending error into an event and clears it, so it has to follow each step
 * whose failure must count. RegistrarTiempo closes a query with its log line and the TiempoSQL
 * event.
 */
#include "common/db/clsDB.h"

#include "common/db/TextoSQL.h"
#include "common/log/clsArchivo.h"
#include "common/util/Regional.h"
#include "common/util/Ticks.h"
#include "common/util/modGeneral.h"

namespace {
// A handler's failure ends its own step only; the caller goes on with the next one. The event is
// copied first because a handler may rebind it while it runs.
template <typename Evento, typename... Args>
void Lanzar(const Evento& evento, Args&&... args) {
    if (!evento) return;
    const Evento copia = evento;
    try {
        copia(std::forward<Args>(args)...);
    } catch (...) {
    }
}

qint32 Duracion(std::uint32_t inicio) {
    return static_cast<qint32>(TicksDesde(inicio, TickMs()));
}
}  // namespace

clsDB::clsDB() : conexion_(std::make_shared<ConexionMySQL>()) {}

clsDB::~clsDB() = default;

QString clsDB::Action2Str(qint32 Action) {
    switch (Action) {
        case kNuevo:
            return u"NUEVO"_qs;
        case kEditar:
            return u"EDITAR"_qs;
        case kBorrar:
            return u"BORRAR"_qs;
        case kBuscar:
            return u"BUSCAR"_qs;
        default:
            return QString();
    }
}

QString clsDB::LineaArchivo(const QString& strName, qint32 Duracion, qint32 Action, const QString& strSQL,
                            const QString& strTable) {
    // 1234 ms is shown as 1.234 seconds, with the decimal mark FormatoNumero gives. The action
    // word appears only together with a table, so readers that pass an empty table log just their
    // name and the SQL.
    QString linea = FormatoNumero(Duracion / 1000.0, 3) + u"sg -> ["_qs + strName + u']';
    if (!strTable.isEmpty()) linea += u" ("_qs + Action2Str(Action) + u" en "_qs + strTable + u')';
    return linea + u" : "_qs + strSQL;
}

// A null connection is replaced by a new one, so conexion_ always points to an object and the
// methods use it without a check.
void clsDB::SetCon(std::shared_ptr<ConexionMySQL> cnConexion, const QString& cnName) {
    conexion_ = cnConexion ? std::move(cnConexion) : std::make_shared<ConexionMySQL>();
    nombreConexion_ = cnName;
}

std::shared_ptr<ConexionMySQL> clsDB::ConexionDe(const std::shared_ptr<ConexionMySQL>& cnSQL) const {
    return cnSQL ? cnSQL : conexion_;
}

// True means an error was pending and has now been reported. The error is gone afterwards, so a
// second call in a row returns false; callers collect the results with |= to remember it.
bool clsDB::ComprobarError(ConexionMySQL& cn, const QString& strSQL) {
    const unsigned numero = cn.NumeroError();
    if (numero == 0) return false;
    const QString texto = cn.TextoError();
    // Cleared before the handlers run, so an error of theirs is their own.
    cn.LimpiarError();
    if (numero == kErrorConexionPerdida)
        Lanzar(ErrorConexion);
    else
        Lanzar(ErrorDetectado, static_cast<qint16>(numero), texto, strSQL);
    return true;
}

void clsDB::RegistrarTiempo(const QString& strName, qint32 Duracion, qint32 Action, const QString& strSQL,
                            const QString& strTable) {
    if (objArchivo) objArchivo->Escribe(LineaArchivo(strName, Duracion, Action, strSQL, strTable));
    Lanzar(TiempoSQL, strName, Duracion, Action, strSQL, strTable);
}

QString clsDB::SplitSQL(const QString& strCols, const QString& strFrom, const QString& strGroup,
                        const QString& strWhere, const QString& strOrder, qint16 intLimit) {
    QString sql = u"SELECT "_qs + strCols + u" FROM "_qs + strFrom;
    if (!strWhere.isEmpty()) sql += u" WHERE "_qs + strWhere;
    if (!strGroup.isEmpty()) sql += u" GROUP BY "_qs + strGroup;
    if (!strOrder.isEmpty()) sql += u" ORDER BY "_qs + strOrder;
    // Only -1 leaves the clause out; 0 is written as LIMIT 0 and brings no rows.
    if (intLimit != -1) sql += u" LIMIT "_qs + QString::number(intLimit);
    return sql;
}

bool clsDB::ActionDB(const QString& strCols, const QString& strFrom, const QString& strGroup,
                     const QString& strWhere, const QString& strName, qint32 Action, qint16 intLimit,
                     bool blnLock) {
    return EjecutarAccion(SplitSQL(strCols, strFrom, strGroup, strWhere, QString(), intLimit), strFrom,
                          strName, Action, blnLock);
}

// The condition 1=0 matches no row, so the query brings only the columns; EjecutarAccion then
// calls Nueva and BeforeActionDB fills the new row.
bool clsDB::AddNewDB(const QString& strFrom, const QString& strName, bool blnLock) {
    return ActionDB(u"*"_qs, strFrom, QString(), u"1=0"_qs, strName, kNuevo, -1, blnLock);
}

bool clsDB::EditDB(const QString& strCols, const QString& strFrom, const QString& strWhere,
                   const QString& strName, bool blnLock) {
    return ActionDB(strCols, strFrom, QString(), strWhere, strName, kEditar, -1, blnLock);
}

// Calls Borrar at most once, however many rows the condition selects. To delete all of them, use
// SearchDB with kBorrar, which loops.
bool clsDB::DeleteDB(const QString& strFrom, const QString& strWhere, const QString& strName, bool blnLock) {
    return ActionDB(u"*"_qs, strFrom, QString(), strWhere, strName, kBorrar, -1, blnLock);
}

clsDB::Inicio clsDB::Empezar(const QString& strSQL) {
    // The tick is taken before the statement runs, so the logged time covers the query and the
    // handlers called after it.
    Inicio i{TickMs(), conexion_, nullptr};
    i.cn->LimpiarError();
    i.rst = i.cn->Ejecutar(strSQL);
    return i;
}

// Order for the one row: InitActionDB, lock, Nueva for an add, BeforeActionDB, the write, unlock,
// AfterActionDB. True only when the handler did not cancel and no error was reported on the way.
bool clsDB::EjecutarAccion(const QString& strSQL, const QString& strTable, const QString& strName,
                           qint32 Action, bool blnLock) {
    const auto [inicio, cn, rst] = Empezar(strSQL);
    if (!rst) return false;

    bool error = false;
    // Stays true when there is no row to work on, so a search that matched nothing returns false
    // and raises no AfterActionDB.
    bool cancelado = true;
    if (cn->NumeroError()) {
        error = ComprobarError(*cn, strSQL);
    } else {
        bool blnFin = rst->TrasUltima();  // the handler's change of it is not read back here
        Lanzar(InitActionDB, strName, Action, blnFin);
        const bool bloquea = blnLock && Action != kBuscar;
        if (bloquea) Bloquear(*cn, strTable, error);
        if (Action == kNuevo) rst->Nueva();
        if (rst->Posicion() > 0) {
            // Reports what the lock or Nueva left behind before the handler gets the row, so that
            // it is not mistaken for an error of the handler's or of the write.
            error |= ComprobarError(*cn, strSQL);
            bool blnCancel = false;
            Lanzar(BeforeActionDB, strName, *rst, Action, blnCancel);
            if (!blnCancel) {
                if (Action == kBorrar)
                    rst->Borrar();
                else
                    rst->Guardar();
            }
            // Checked before AfterActionDB, whose blnError must already include a failed write.
            error |= ComprobarError(*cn, strSQL);
            cancelado = blnCancel;
        }
        rst->Cerrar();
        // MySQL lets a session that holds LOCK TABLES use only the locked tables. Releasing here
        // leaves AfterActionDB free to query others, while BeforeActionDB still runs under the
        // lock.
        if (bloquea) Desbloquear(*cn, error);
        if (!cancelado) Lanzar(AfterActionDB, strName, Action, error);
        // Also after a cancelled action, so a lock's second failure is reported, not carried over.
        error |= ComprobarError(*cn, strSQL);
    }
    RegistrarTiempo(strName, Duracion(inicio), Action, strSQL, strTable);
    return !cancelado && !error;
}

bool clsDB::SearchDB(const QString& strCols, const QString& strFrom, const QString& strGroup,
                     const QString& strWhere, const QString& strOrder, const QString& strName, qint32 Action,
                     qint16 intLimit, bool Reverse, bool blnLock) {
    return SearchDB_SQL(SplitSQL(strCols, strFrom, strGroup, strWhere, strOrder, intLimit), strFrom, strName,
                        Action, Reverse, blnLock);
}

// Walks the rows, forwards or backwards, and raises BeforeActionDB for each; any mode but kBuscar
// also writes the row. True when the query had rows and no error was reported. An error in one row
// does not stop the loop, it only makes the result false.
bool clsDB::SearchDB_SQL(const QString& strSQL, const QString& strTable, const QString& strName,
                         qint32 SearchDBMode, bool Reverse, bool blnLock) {
    const auto [inicio, cn, rst] = Empezar(strSQL);
    if (!rst) return false;

    bool error = false;
    bool encontrado = false;
    if (cn->NumeroError()) {
        error = ComprobarError(*cn, strSQL);
    } else {
        ResultadoMySQL& r = *rst;
        // The end depends on the direction: going backwards it is the position before the first
        // row.
        auto fin = [&r, Reverse] { return Reverse ? r.AntesPrimera() : r.TrasUltima(); };
        bool blnFin = fin();
        // Rows found count even when the handler then skips them all.
        encontrado = !blnFin;
        // The handler may set blnFin to true to skip the rows; AfterActionDB is raised all the
        // same.
        Lanzar(InitActionDB, strName, SearchDBMode, blnFin);
        if (!blnFin && Reverse) {
            // The cursor starts at the first row, so a backward walk has to jump to the last one
            // and work out its end flag again.
            r.MoverUltima();
            blnFin = r.AntesPrimera();
        }
        const bool bloquea = blnLock && SearchDBMode != kBuscar;
        bool blnCancel = false;
        while (!blnFin && !blnCancel) {
            // Locked again for each row; one release after the loop is enough, since it drops
            // every lock of the connection.
            if (bloquea) Bloquear(*cn, strTable, error);
            if (SearchDBMode == kNuevo) r.Nueva();
            error |= ComprobarError(*cn, strSQL);
            Lanzar(BeforeActionDB, strName, r, SearchDBMode, blnCancel);
            // Written whether or not the handler stopped the loop on this row.
            if (SearchDBMode == kBorrar)
                r.Borrar();
            else if (SearchDBMode != kBuscar)
                r.Guardar();
            error |= ComprobarError(*cn, strSQL);
            // After a cancel the cursor stays on its row. With three rows in kEditar mode and a
            // cancel on the second, rows one and two go through Guardar and the third is not
            // touched.
            if (!blnCancel) {
                r.Mover(Reverse ? -1 : 1);
                error |= ComprobarError(*cn, strSQL);
            }
            blnFin = fin();
        }
        r.Cerrar();
        if (bloquea) Desbloquear(*cn, error);
        // Unlike in EjecutarAccion, this is raised after a cancel too.
        Lanzar(AfterActionDB, strName, SearchDBMode, error);
        error |= ComprobarError(*cn, strSQL);
    }
    RegistrarTiempo(strName, Duracion(inicio), SearchDBMode, strSQL, strTable);
    return encontrado && !error;
}

std::unique_ptr<ResultadoMySQL> clsDB::EjecutarSQL(const QString& strSQL, bool VerErrores) {
    const std::uint32_t inicio = TickMs();
    // Held for the whole call, so the retry goes to the same connection even if an error handler
    // points the object elsewhere.
    const std::shared_ptr<ConexionMySQL> cn = conexion_;
    std::unique_ptr<ResultadoMySQL> rst = cn->Ejecutar(strSQL);
    // Tried again once, and only after an error was reported, which gives the handlers their
    // chance to act between the two attempts. A rejected statement does return a result, so it is
    // not reported here: the caller has to look at NumeroError().
    if (!rst && VerErrores && ComprobarError(*cn, u"EjecutarSQL() - "_qs + strSQL))
        rst = cn->Ejecutar(strSQL);
    if (rst) RegistrarTiempo(u"EjecutarSQL"_qs, Duracion(inicio), kBuscar, strSQL, QString());
    return rst;
}

QVariant clsDB::GetCampoDB(const QString& Campo, const QString& Comando, qint32 pos,
                           const std::shared_ptr<ConexionMySQL>& cnSQL, const QVariant& RetError,
                           const QVariant& RetNull) {
    return LeeCampo(Campo, Comando, Comando, pos, cnSQL, RetError, RetNull);
}

QVariant clsDB::GetCampoDBReservado(const QString& Campo, const QString& Comando,
                                    const QString& ComandoVisible, const QVariant& RetError,
                                    const QVariant& RetNull) {
    return LeeCampo(Campo, Comando, ComandoVisible, 0, nullptr, RetError, RetNull);
}

// Runs Comando but logs ComandoVisible, so the two may differ. Errors are left on the connection
// instead of being raised as events; TransaccionDB::Lee relies on that to notice a failed read.
QVariant clsDB::LeeCampo(const QString& Campo, const QString& Comando, const QString& ComandoVisible,
                         qint32 pos, const std::shared_ptr<ConexionMySQL>& cnSQL, const QVariant& RetError,
                         const QVariant& RetNull) {
    const std::uint32_t inicio = TickMs();
    std::unique_ptr<ResultadoMySQL> rst = ConexionDe(cnSQL)->Ejecutar(Comando);
    if (!rst) return RetError;
    QVariant respuesta = RetError;
    if (!rst->TrasUltima()) {
        // Mover counts from the current row, here the first: pos 2 leads to the third row.
        if (pos > 0) rst->Mover(pos);
        try {
            const QVariant v = rst->Campo(Campo);
            respuesta = v.isValid() ? v : RetNull;
        } catch (const ErrorCampo&) {
            // An unknown column ends the call without a log line.
            return RetError;
        }
    }
    rst->Cerrar();
    RegistrarTiempo(u"GetCampoDB"_qs, Duracion(inicio), kBuscar, ComandoVisible, QString());
    return respuesta;
}

QVariant clsDB::GetCampoDBErr(const QString& Campo, const QString& Comando, qint32 pos,
                              const std::shared_ptr<ConexionMySQL>& cnSQL, const QVariant& RetError) {
    // An invalid variant is passed as RetNull, so a NULL comes back invalid and can be told apart
    // and replaced by RetError.
    const QVariant v = GetCampoDB(Campo, Comando, pos, cnSQL, RetError, QVariant());
    return v.isValid() ? v : RetError;
}

// Counts the rows of the result and does not read them: a SELECT COUNT(*) gives 1, whatever the
// count it holds.
qint32 clsDB::GetNumRegs(const QString& Comando, const std::shared_ptr<ConexionMySQL>& cnSQL) {
    const std::uint32_t inicio = TickMs();
    std::unique_ptr<ResultadoMySQL> rst = ConexionDe(cnSQL)->Ejecutar(Comando);
    if (!rst) return 0;
    const auto filas = static_cast<qint32>(rst->NumFilas());
    rst->Cerrar();
    RegistrarTiempo(u"GetNumRegs"_qs, Duracion(inicio), kBuscar, Comando, QString());
    return filas;
}

qint32 clsDB::GetPosCampo(const QString& Comando, const QString& Campo, const QVariant& Valor,
                          const std::shared_ptr<ConexionMySQL>& cnSQL) {
    const std::uint32_t inicio = TickMs();
    std::unique_ptr<ResultadoMySQL> rst = ConexionDe(cnSQL)->Ejecutar(Comando);
    if (!rst) return -1;
    qint32 posicion = -1;
    try {
        // Compared as exact text: 5 matches "5" but not "5.0". A NULL reads as empty text, so a
        // search for "" also stops at a NULL.
        const QString buscado = Valor.toString();
        for (qint32 i = 0; !rst->TrasUltima(); ++i, rst->MoverSiguiente()) {
            if (rst->Campo(Campo).toString() == buscado) {
                posicion = i;
                break;
            }
        }
    } catch (const ErrorCampo&) {
        return -1;
    }
    rst->Cerrar();
    RegistrarTiempo(u"GetPosCampo"_qs, Duracion(inicio), kBuscar, Comando, QString());
    return posicion;
}

// The result column is given the key's own name so that GetCampoDBErr can find it. A maximum of 41
// gives 42; an empty table gives NULL, which arrives as -1 and leads to 1. The number is only
// computed, not reserved.
qint32 clsDB::NuevaClaveDB(const QString& Clave, const QString& Tabla,
                           const std::shared_ptr<ConexionMySQL>& cnSQL) {
    const QString sql = u"SELECT MAX("_qs + IdentificadorSQL(Clave) + u") AS "_qs + IdentificadorSQL(Clave) +
                        u" FROM "_qs + IdentificadorSQL(Tabla);
    bool numero = false;
    const qlonglong maximo = GetCampoDBErr(Clave, sql, 0, cnSQL, -1).toLongLong(&numero);
    return !numero || maximo == -1 ? 1 : static_cast<qint32>(maximo + 1);
}

// blnError is set once a failure has been reported and stays set even if the second attempt works,
// so the action around it returns false. If that attempt fails too, its error waits on the
// connection for the next ComprobarError.
bool clsDB::Bloquear(ConexionMySQL& cn, const QString& strTabla, bool& blnError) {
    if (cn.BloquearTabla(strTabla)) return true;
    if (!ComprobarError(cn, u"BloquearTablaSQL() - "_qs + strTabla)) return false;
    blnError = true;
    return cn.BloquearTabla(strTabla);
}

bool clsDB::Desbloquear(ConexionMySQL& cn, bool& blnError) {
    if (cn.DesbloquearTablas()) return true;
    if (!ComprobarError(cn, u"DesbloquearTablasSQL()"_qs)) return false;
    blnError = true;
    return cn.DesbloquearTablas();
}

// The error flag is dropped here: the result tells only whether the lock was obtained in the end,
// at the first or the second attempt.
bool clsDB::BloquearTablaSQL(const QString& strTabla) {
    bool error = false;
    return Bloquear(*ConexionDe(nullptr), strTabla, error);
}

bool clsDB::DesBloquearTablasSQL() {
    bool error = false;
    return Desbloquear(*ConexionDe(nullptr), error);
}

// The result is text, not a number, except for the 0 given for empty input: with "," as the mark,
// "12.50" becomes "12,50".
QVariant clsDB::DB2Numero(const QVariant& vntNumero) {
    QString texto = vntNumero.toString();
    if (texto.isEmpty()) return 0;
    return texto.replace(u'.', SeparadorDecimalMonetario());
}

QVariant clsDB::Numero2DB(const QVariant& vntNumero) {
    QString texto = vntNumero.toString();
    if (texto.isEmpty()) return 0;
    const QString separador = SeparadorDecimalMonetario();
    // Replacing an empty string would make Qt put a "." around every character, hence the test.
    // Only the decimal mark is changed, so the text must come without thousands marks: "12,50"
    // gives "12.50".
    return separador.isEmpty() ? texto : texto.replace(separador, u"."_qs);
}

bool clsDB::PosicionaSet(ResultadoMySQL& rst, qint32 Donde) {
    if (Donde < 0 || rst.NumFilas() <= Donde) {
        // One step more than there are rows goes past the end from wherever the cursor stands.
        rst.Mover(rst.NumFilas() + 1);
        return false;
    }
    // Mover is relative, so the cursor goes back to the first row before counting. With five rows,
    // Donde 4 reaches the last one and 5 has already returned false.
    rst.MoverPrimera();
    rst.Mover(Donde);
    return true;
}
