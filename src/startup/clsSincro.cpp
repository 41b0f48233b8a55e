/*
 * Brings the local tables, columns and views in line with a master server's schema, then runs the
 * commands the master keeps for the program. SincronizarEstructura opens the master and hooks the
 * callbacks; Sincronizar launches the searches in order, and their rows come back through
 * objDBvastel_BeforeActionDB, which picks a handler by the search's name. The handlers share
 * members: the schema's character set and collation, the current table and the previous column.
 * Marks kept in the local database, per table and per program, let later runs skip what has not
 * changed, and the error flags decide whether a mark may be stored.
 */
#include "startup/clsSincro.h"

#include <QDateTime>
#include <QDir>

#include "common/db/TextoSQL.h"
#include "common/db/clsDB.h"
#include "common/ini/clsINI.h"
#include "common/ini/clsKEPINI.h"
#include "common/util/modGeneral.h"
#include "startup/AlmacenClaves.h"
#include "startup/DefectoColumna.h"

namespace {
const QString kEsquemaMaestro = u"brenquil"_qs;
const QString kInformacion = u"information_schema"_qs;
const QString kPrefijoModulo = u"ultima_sincro_modulo_"_qs;
const QString kPrefijoTabla = u"ultima_sincro_tabla_"_qs;
const QString kTablaComandos = u"_def_comandos"_qs;
// The value of the local setting "basededatos" that tells the master's own database, where the run
// ends at once.
const QString kIdentidadMaestra = u"brenquil main"_qs;

QString Texto(const ResultadoMySQL& rst, const QString& campo) {
    return rst.Campo(campo).toString();
}

// Rows of the master that belong to the program: "programa" contains its name, or is "*". LOCATE
// rather than LIKE, so a "%" or "_" in the name is only itself.
QString DelPrograma(const QString& programa) {
    return u"(LOCATE("_qs + TextoSQL(programa) + u", programa)>0 OR programa='*')"_qs;
}

// A failure of one row's work ends that row only; the search goes on with the next.
template <typename F>
void PorFila(F&& trabajo) {
    try {
        trabajo();
    } catch (const std::exception&) {
    }
}

// An INI file that cannot be opened gives "", which CuentaMaestroInstalada takes as no account.
QString UsuarioMaestroINI() {
    clsKEPINI ini;
    if (!ini.AbreArchivoINI(QDir(CarpetaPrograma()).filePath(clsINI::NombreArchivoINI()))) return QString();
    return ini.GetValorINI(u"General"_qs, u"UsuarioSchema"_qs).toString().trimmed();
}
}  // namespace

// Server, user and password must all be there; with one missing there is no account and so no
// attempt to connect. The password comes last because reading it may wait on a locked secret
// store.
std::optional<CuentaMaestro> CuentaMaestroInstalada(const QString& servidor) {
    if (servidor.trimmed().isEmpty()) return std::nullopt;
    CuentaMaestro cuenta{servidor.trimmed(), UsuarioMaestroINI(), QString()};
    if (cuenta.usuario.isEmpty()) return std::nullopt;
    cuenta.clave = LeerClaveGuardada(QString::fromUtf16(kSeccionMaestro));
    if (cuenta.clave.isEmpty()) return std::nullopt;
    return cuenta;
}

// Year first and zero-padded, so comparing two marks as text compares them in time: month "09"
// sorts before "10". FilaTabla relies on this. A null or invalid time gives "", which sorts before
// any mark.
QString TextoFechaSincro(const QVariant& valor) {
    if (!valor.isValid() || valor.isNull()) return QString();
    if (valor.metaType().id() == QMetaType::QDateTime) {
        const QDateTime f = valor.toDateTime();
        return f.isValid() ? f.toString(u"yyyy-MM-dd HH:mm:ss"_qs) : QString();
    }
    return valor.toString();
}

clsSincro::clsSincro(clsDB& objDB, DatosLocales local, CuentaMaestro maestro)
    : objDB_(objDB), local_(std::move(local)), maestro_(std::move(maestro)) {}

clsSincro::~clsSincro() = default;

QString clsSincro::GetUltimaSincro(const QString& strNombre, const QString& strPrefijo) {
    return objDB_.GetValorDB(strPrefijo + strNombre, nullptr, QString(), QString(), 0).toString();
}

void clsSincro::SetUltimaSincro(const QString& strNombre, const QString& strValor,
                                const QString& strPrefijo) {
    objDB_.SetValorCaja(strPrefijo + strNombre, strValor, 0);
}

// A fresh connection for each call, null when it cannot be opened; the caller closes it.
std::shared_ptr<ConexionMySQL> clsSincro::AbrirMaestro(const QString& base) {
    auto cn = std::make_shared<ConexionMySQL>();
    if (!cn->Abrir(maestro_.servidor, maestro_.usuario, maestro_.clave, base)) return nullptr;
    return cn;
}

// Folds "the master could not be asked" into false. A run uses DelProgramaEnEstaVuelta instead,
// which keeps the two apart.
bool clsSincro::EsTablaDelPrograma(const QString& strTabla, const QString& strApp) {
    return Listada(strTabla, strApp).value_or(false);
}

// Three answers: listed, not listed, or nothing when the master could not be asked. It opens its
// own connection because it is called from a row handler, while objDBvastel_ is still walking its
// search over another schema.
std::optional<bool> clsSincro::Listada(const QString& strTabla, const QString& strApp) {
    const std::shared_ptr<ConexionMySQL> cn = AbrirMaestro(kEsquemaMaestro);
    if (!cn) return std::nullopt;
    clsDB db;
    db.SetCon(cn, QString());
    const bool listada = db.GetNumRegs(u"SELECT id FROM _def_tablas WHERE "_qs + DelPrograma(strApp) +
                                       u" AND tabla="_qs + TextoSQL(strTabla)) > 0;
    // Tells "not listed" from "the query failed"; it has to be read before the connection closes.
    const bool respondio = cn->NumeroError() == 0;
    cn->Cerrar();
    return respondio ? std::optional<bool>(listada) : std::nullopt;
}

// A table or view whose program test met an error on the master may belong to the program: the
// run is then not complete.
bool clsSincro::DelProgramaEnEstaVuelta(const QString& nombre) {
    const std::optional<bool> listada = Listada(nombre, programa_);
    if (!listada) incompleta_ = true;
    return listada.value_or(false);
}

// A local statement's failure is only a value for the caller (a failed ADD leads to MODIFY).
bool clsSincro::EjecutarLocal(const QString& sql) {
    ConexionMySQL& cn = *objDB_.Conexion();
    // Cleared before, so an older error is not taken for this statement's, and again after, so
    // this one does not leak into the next check on the shared local connection.
    cn.LimpiarError();
    const bool hecho = objDB_.EjecutarSQL(sql) != nullptr && cn.NumeroError() == 0;
    cn.LimpiarError();
    return hecho;
}

// Also false when the local server cannot be asked; FilaTabla then tries a CREATE TABLE, which the
// server refuses if the table is there.
bool clsSincro::ExisteTablaLocal(const QString& tabla) {
    ConexionMySQL cn;
    if (!cn.Abrir(local_.servidor, local_.usuario, local_.clave, kInformacion)) return false;
    const std::unique_ptr<ResultadoMySQL> rst =
        cn.Ejecutar(u"SELECT * FROM tables WHERE table_schema="_qs + TextoSQL(local_.base) +
                    u" AND table_name="_qs + TextoSQL(tabla));
    const bool existe = rst && cn.NumeroError() == 0 && !rst->TrasUltima();
    cn.Cerrar();
    return existe;
}

void clsSincro::SincronizarEstructura() {
    // The master itself is never changed.
    if (objDB_.GetValorDB(u"basededatos"_qs).toString() == kIdentidadMaestra) return;
    QString strApp;
    QString strVersionApp;
    // The callback supplies the program's name, which picks both the module mark and the master
    // rows that take part.
    if (SincroInit) SincroInit(strApp, strVersionApp);
    programa_ = strApp;
    const QString marcaModulo = GetUltimaSincro(programa_, kPrefijoModulo);

    const std::shared_ptr<ConexionMySQL> cnMaestro = AbrirMaestro(kInformacion);
    if (!cnMaestro) return;
    objDBvastel_ = std::make_unique<clsDB>();
    objDBvastel_->SetCon(cnMaestro, QString());
    objDBvastel_->BeforeActionDB = [this](const QString& n, ResultadoMySQL& rst, qint32 a, bool& c) {
        objDBvastel_BeforeActionDB(n, rst, a, c);
    };
    // An error outside a row handler stops the run. One inside, such as a failed column search
    // while enFila_ is 1, only raises the counter, so that FilaTabla withholds the mark of that
    // table and the search goes on.
    auto fallo = [this] {
        ++erroresMaestro_;
        if (enFila_ == 0) falloMaestro_ = true;
    };
    objDBvastel_->ErrorConexion = fallo;
    objDBvastel_->ErrorDetectado = [fallo](qint16, const QString&, const QString&) { fallo(); };
    falloMaestro_ = false;
    incompleta_ = false;
    erroresMaestro_ = 0;

    Sincronizar(marcaModulo);

    objDBvastel_.reset();
    // Closed through its own pointer: EjecutarComandos may have given objDBvastel_ another
    // connection meanwhile.
    cnMaestro->Cerrar();
}

// False when the run stopped; the module mark is stored only at the end of a complete run (every
// table that takes part got its mark), so the next start tries again.
bool clsSincro::Sincronizar(const QString& marcaModulo) {
    ConexionMySQL& cn = *objDBvastel_->Conexion();
    cn.LimpiarError();
    const QVariant maximo = objDBvastel_->GetCampoDB(
        u"max_check"_qs,
        u"SELECT MAX(check_time) AS max_check FROM tables WHERE table_schema="_qs + TextoSQL(kEsquemaMaestro),
        0, nullptr, QVariant(), QVariant());
    // No rights on the master, or no check time at all, show as NULL.
    if (cn.NumeroError() != 0 || TextoFechaSincro(maximo).isEmpty()) return false;
    // Taken before the searches: a table checked on the master during the run gets a later time
    // than the mark stored at the end, so the next run sees it.
    const QString ultimoCheck = TextoFechaSincro(maximo);
    if (ultimoCheck == marcaModulo) return true;

    juegoEsquema_.clear();
    colacionEsquema_.clear();
    QString tablas = u"table_schema="_qs + TextoSQL(kEsquemaMaestro) +
                     u" AND table_type='BASE TABLE' AND table_name<>"_qs + TextoSQL(kTablaComandos);
    // With >= a table checked in the same second as the mark is looked at again, and its own mark
    // then decides. Without a module mark the search takes in the tables that have no check time
    // too.
    if (!marcaModulo.isEmpty()) tablas += u" AND check_time>="_qs + TextoSQL(marcaModulo);
    // The order matters: the tables need the character set and collation that GetSchema reads, and
    // views may use tables or columns just added. The first search that fails skips the rest.
    const bool hecho =
        Buscar(u"schemata"_qs, u"schema_name="_qs + TextoSQL(kEsquemaMaestro), QString(), u"GetSchema"_qs) &&
        Buscar(u"tables"_qs, tablas, u"table_name"_qs, u"SincroTablas"_qs) &&
        Buscar(u"views"_qs, u"table_schema="_qs + TextoSQL(kEsquemaMaestro), u"table_name"_qs,
               u"SincroVistas"_qs);
    juegoEsquema_.clear();
    colacionEsquema_.clear();
    // Commands run only on a structure that came through whole, and the module mark waits for them
    // as well.
    if (!hecho || incompleta_ || !EjecutarComandos()) return false;
    SetUltimaSincro(programa_, ultimoCheck, kPrefijoModulo);
    return true;
}

// The rows are handled inside SearchDB, through the callback. falloMaestro_ is not reset between
// searches, so one failure holds for the rest of the run.
bool clsSincro::Buscar(const QString& strFrom, const QString& strWhere, const QString& strOrder,
                       const QString& strName) {
    objDBvastel_->SearchDB(u"*"_qs, strFrom, QString(), strWhere, strOrder, strName, clsDB::kBuscar);
    return !falloMaestro_;
}

// Commands have no mark of their own: each run that gets here sends the program's commands again,
// in id order, so they must bear repetition.
bool clsSincro::EjecutarComandos() {
    ConexionMySQL& info = *objDBvastel_->Conexion();
    info.LimpiarError();
    const std::unique_ptr<ResultadoMySQL> existe =
        objDBvastel_->EjecutarSQL(u"SELECT * FROM tables WHERE table_schema="_qs + TextoSQL(kEsquemaMaestro) +
                                  u" AND table_name="_qs + TextoSQL(kTablaComandos));
    if (!existe || info.NumeroError() != 0) return false;
    // A master without the command table simply has no commands, which counts as success.
    if (existe->TrasUltima()) return true;
    const std::shared_ptr<ConexionMySQL> cn = AbrirMaestro(kEsquemaMaestro);
    if (!cn) return false;
    // The table is named without its schema, so the search needs a connection on the master's own
    // one. It is the last search, so nothing switches back.
    objDBvastel_->SetCon(cn, QString());
    const bool hecho = Buscar(kTablaComandos, DelPrograma(programa_), u"id"_qs, u"Comandos"_qs);
    cn->Cerrar();
    return hecho;
}

void clsSincro::objDBvastel_BeforeActionDB(const QString& strName, ResultadoMySQL& rst, qint32, bool&) {
    // A counter, not a flag, because the column search of FilaTabla comes back in here: 1 in a
    // table's row, 2 in its columns, then 1 again, still inside a row. PorFila swallows the
    // handler's exceptions, so the decrement is reached.
    ++enFila_;
    PorFila([&] {
        if (strName == u"GetSchema") {
            juegoEsquema_ = Texto(rst, u"DEFAULT_CHARACTER_SET_NAME"_qs);
            colacionEsquema_ = Texto(rst, u"DEFAULT_COLLATION_NAME"_qs);
        } else if (strName == u"SincroTablas") {
            FilaTabla(rst);
        } else if (strName == u"SincroColumnas") {
            FilaColumna(rst);
        } else if (strName == u"SincroVistas") {
            FilaVista(rst);
        } else if (strName == u"Comandos") {
            FilaComando(rst);
        }
    });
    --enFila_;
}

QString clsSincro::Conversion(const QString& juego, const QString& colacion) const {
    return u" CONVERT TO CHARACTER SET "_qs + IdentificadorSQL(juego) + u" COLLATE "_qs +
           IdentificadorSQL(colacion);
}

void clsSincro::FilaTabla(ResultadoMySQL& rst) {
    const QString tabla = Texto(rst, u"table_name"_qs);
    if (!DelProgramaEnEstaVuelta(tabla)) return;
    // The first time that is present counts: check, then update, then creation. A table with none
    // of them gives "", which is never greater than a mark, so it is skipped; so is one whose time
    // equals its mark.
    QString momento = TextoFechaSincro(rst.Campo(u"check_time"_qs));
    if (momento.isEmpty()) momento = TextoFechaSincro(rst.Campo(u"update_time"_qs));
    if (momento.isEmpty()) momento = TextoFechaSincro(rst.Campo(u"create_time"_qs));
    if (!(momento > GetUltimaSincro(tabla, kPrefijoTabla))) return;

    // Until the table's mark is stored the run counts as incomplete, whatever stops its handling.
    const bool incompletaAntes = incompleta_;
    incompleta_ = true;
    const int errores = erroresMaestro_;
    QString aviso = tabla;
    if (SincroTabla) SincroTabla(aviso);
    const QString nombre = IdentificadorSQL(tabla);
    // Only a stub with `id`, since a table needs a column to exist; FilaColumna then adds the
    // others one by one, and finds `id` there and modifies it.
    if (!ExisteTablaLocal(tabla))
        EjecutarLocal(u"CREATE TABLE "_qs + nombre +
                      u" (`id` int(10) unsigned NOT NULL, PRIMARY KEY (`id`)) ENGINE=MyISAM"_qs);
    EjecutarLocal(u"ALTER TABLE "_qs + nombre + Conversion(juegoEsquema_, colacionEsquema_));

    tablaActual_ = tabla;
    // Otherwise the first column would be placed after the last one of the table before.
    columnaAnterior_.clear();
    // In ordinal order, because each column is placed after the one handled just before it.
    Buscar(u"columns"_qs,
           u"table_schema="_qs + TextoSQL(kEsquemaMaestro) + u" AND table_name="_qs + TextoSQL(tabla),
           u"ordinal_position"_qs, u"SincroColumnas"_qs);
    // A master that failed meanwhile may have left columns out: the next run does the table again.
    if (erroresMaestro_ != errores) return;
    // Only errors on the master hold this mark back; the results of the local statements are not
    // looked at.
    SetUltimaSincro(tabla, momento, kPrefijoTabla);
    // The earlier value and not false, so a table that failed before this one still keeps the run
    // incomplete.
    incompleta_ = incompletaAntes;
}

// Builds the column's full definition, for instance `alias` varchar(20) NOT NULL DEFAULT 'x' and
// then collation and comment, and applies it to tablaActual_. ADD, MODIFY and CHANGE all use the
// same text.
void clsSincro::FilaColumna(ResultadoMySQL& rst) {
    const QString columna = Texto(rst, u"column_name"_qs);
    const bool nulable = Texto(rst, u"is_nullable"_qs) == u"YES";
    const QString tipo = Texto(rst, u"column_type"_qs) +
                         (Texto(rst, u"is_nullable"_qs) == u"NO" ? u" NOT NULL"_qs : QString()) +
                         TextoDefecto(rst.Campo(u"column_default"_qs), nulable) + u' ' +
                         Texto(rst, u"extra"_qs);
    QString definicion =
        IdentificadorSQL(columna) + u' ' + tipo + u" COLLATE "_qs + TextoSQL(colacionEsquema_);
    const QString comentario = Texto(rst, u"column_comment"_qs);
    if (!comentario.isEmpty()) definicion += u" COMMENT "_qs + TextoSQL(comentario);

    const QString tabla = u"ALTER TABLE "_qs + IdentificadorSQL(tablaActual_);
    // ADD fails on a column that exists, hence MODIFY. A new column lands at the end of the table,
    // so the step below moves it behind its predecessor; the first column has none and is not
    // moved.
    if (!EjecutarLocal(tabla + u" ADD "_qs + definicion)) EjecutarLocal(tabla + u" MODIFY "_qs + definicion);
    // The whole definition again: a CHANGE without the comment would drop the one just set.
    if (!columnaAnterior_.isEmpty())
        EjecutarLocal(tabla + u" CHANGE COLUMN "_qs + IdentificadorSQL(columna) + u' ' + definicion +
                      u" AFTER "_qs + IdentificadorSQL(columnaAnterior_));

    const QString clave = Texto(rst, u"column_key"_qs).toUpper();
    // The index takes the column's name, as in `alias` (`alias`). On a later pass the server
    // refuses the duplicate name instead of piling up equal indexes.
    const QString una = IdentificadorSQL(columna) + u" ("_qs + IdentificadorSQL(columna) + u')';
    if (clave == u"MUL")
        EjecutarLocal(tabla + u" ADD KEY "_qs + una);
    else if (clave == u"UNI")
        EjecutarLocal(tabla + u" ADD UNIQUE "_qs + una);
    // Set last: the move above still needed the previous column.
    columnaAnterior_ = columna;
}

// Views keep no mark, so those of the program are rebuilt in each run that reaches them.
void clsSincro::FilaVista(ResultadoMySQL& rst) {
    const QString vista = Texto(rst, u"table_name"_qs);
    if (!DelProgramaEnEstaVuelta(vista)) return;
    QString aviso = vista;
    if (SincroVista) SincroVista(aviso);
    QString definicion = Texto(rst, u"view_definition"_qs);
    // The master's definition names its tables with the master's schema in front; they must point
    // to the local database, whatever its name.
    definicion.replace(IdentificadorSQL(kEsquemaMaestro) + u'.', IdentificadorSQL(local_.base) + u'.');
    const QString nombre = IdentificadorSQL(vista);
    EjecutarLocal(u"CREATE OR REPLACE VIEW "_qs + nombre + u" AS "_qs + definicion);
    EjecutarLocal(u"ALTER TABLE "_qs + nombre +
                  Conversion(Texto(rst, u"character_set_client"_qs), Texto(rst, u"collation_connection"_qs)));
}

void clsSincro::FilaComando(ResultadoMySQL& rst) {
    QString aviso = Texto(rst, u"comando"_qs);
    if (SincroEjecutar) SincroEjecutar(aviso);
    // Read from the row again: the callback got a copy, so a change it makes to that text does not
    // alter what is run.
    EjecutarLocal(Texto(rst, u"comando"_qs));
}
