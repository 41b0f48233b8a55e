/*
 * Turns a stored MySQL result into typed values behind a cursor and writes single rows back as
 * SQL. The rows stay in the client library's memory; a cell is converted when it is read, and the
 * first change to a row copies it into an edit keyed by its position, which from then on answers
 * for that row. Saving and deleting first settle the one target table, then the condition that
 * finds the row, then send the statement through the connection. The connection is held weakly, so
 * a result may outlive it and writes then fail. After a successful write a listener on the
 * connection receives the statement that reverses it, which Transaccion uses for tables without
 * transactions.
 */
#include "common/db/ResultadoMySQL.h"

#include <mysql.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <charconv>

#include "common/db/ConexionMySQL.h"
#include "common/db/TextoSQL.h"
#include "common/util/Texto1252.h"

namespace {
constexpr unsigned kJuegoBinario = 63;

// Reads within the given length, so the cell needs no terminator. Text that does not start with a
// number, or does not fit T, leaves 0.
template <typename T>
T Entero(const char* p, unsigned long n) {
    T v{};
    std::from_chars(p, p + n, v);
    return v;
}

// Works by fixed offsets: in "2024-03-05 14:07:09.25" the date is the first 10 characters, the
// time the 8 from offset 11, and the fraction starts at 20. "25" is padded to "250" milliseconds;
// digits after the third are dropped.
QVariant FechaHora(const QByteArray& t) {
    // "yyyy-MM-dd hh:mm:ss" with an optional fraction; the zero date has no QDateTime.
    const QDate d = QDate::fromString(QString::fromLatin1(t.left(10)), u"yyyy-MM-dd"_qs);
    // The variant still carries the QDateTime type, so a zero date stays distinct from SQL NULL,
    // which reads as an invalid QVariant.
    if (!d.isValid()) return QDateTime();
    QTime h = QTime::fromString(QString::fromLatin1(t.mid(11, 8)), u"HH:mm:ss"_qs);
    if (t.size() > 20 && h.isValid())
        h = h.addMSecs(QString::fromLatin1(t.mid(20, 3).leftJustified(3, '0')).toInt());
    return QDateTime(d, h.isValid() ? h : QTime(0, 0));
}

// Chooses the Qt type from the column's metadata, not from the text. SQL NULL is sorted out
// earlier, in LeerOriginal, so p points at a real cell here, possibly one of length 0.
QVariant Convertir(int tipo, unsigned banderas, unsigned juego, const char* p, unsigned long n) {
    const bool sinSigno = banderas & UNSIGNED_FLAG;
    switch (tipo) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_YEAR:
            return Entero<int>(p, n);
        case MYSQL_TYPE_LONG:
            // An unsigned INT reaches 4294967295, beyond int, so it is widened. The smaller types
            // above fit an int with or without sign.
            return sinSigno ? QVariant(Entero<qlonglong>(p, n)) : QVariant(Entero<int>(p, n));
        case MYSQL_TYPE_LONGLONG:
            return sinSigno ? QVariant(Entero<qulonglong>(p, n)) : QVariant(Entero<qlonglong>(p, n));
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
            return QByteArray::fromRawData(p, static_cast<qsizetype>(n)).toDouble();
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE:
            return QDate::fromString(QString::fromLatin1(p, static_cast<qsizetype>(n)), u"yyyy-MM-dd"_qs);
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP:
            return FechaHora(QByteArray(p, static_cast<qsizetype>(n)));
        case MYSQL_TYPE_TIME: {
            // TIME reaches beyond a day and below zero; only a time of day is a QTime.
            const QString t = QString::fromLatin1(p, static_cast<qsizetype>(n));
            const QTime h = QTime::fromString(t.left(8), u"HH:mm:ss"_qs);
            // "25:00:00" is no valid QTime, and "-01:00:00" or "12:30:00.5" are longer than 8
            // characters, so these come back as text with nothing cut off.
            return h.isValid() && t.size() <= 8 ? QVariant(h) : QVariant(t);
        }
        case MYSQL_TYPE_BIT: {
            qulonglong v = 0;
            // BIT arrives as raw bytes, highest first: 0x01 0x02 gives 1 * 256 + 2 = 258. The cast
            // keeps bytes from 0x80 up from being extended as negative numbers.
            for (unsigned long i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(p[i]);
            return v;
        }
        case MYSQL_TYPE_NULL:
            return QVariant();
        default:
            // The charset number separates BLOB from TEXT, which share type codes. ENUM and SET
            // are kept as text whatever their charset.
            if (juego == kJuegoBinario && tipo != MYSQL_TYPE_ENUM && tipo != MYSQL_TYPE_SET)
                return QByteArray(p, static_cast<qsizetype>(n));
            return De1252(p, static_cast<qsizetype>(n));
    }
}

QString Texto(const char* p) {
    return p ? De1252(QByteArray(p)) : QString();
}

// A derived table reports itself like a base table; only the statement tells it apart.
bool DesdeTablaDerivada(const QString& sql) {
    // Matches anywhere in the statement, so a derived table inside a subquery counts too; Destino
    // then refuses to write.
    static const QRegularExpression derivada(u"\\bFROM\\s*\\("_qs, QRegularExpression::CaseInsensitiveOption);
    return derivada.match(sql).hasMatch();
}
}  // namespace

// Raised both for an unknown column and for a cursor that stands on no row; the message is the
// same for the two.
ErrorCampo::ErrorCampo(const QString& campo)
    : std::runtime_error(("campo no disponible: " + campo.toStdString())) {}

void ResultadoMySQL::Liberar::operator()(st_mysql_res* r) const {
    mysql_free_result(r);
}

// Takes ownership of res, which must be a stored result: the row count is used before fetching and
// the row pointers are kept afterwards. A null res, from a statement that returns no rows, leaves
// no columns and no rows, only the affected count.
ResultadoMySQL::ResultadoMySQL(std::weak_ptr<ConexionMySQL> conexion, QString sql, st_mysql_res* res,
                               quint64 afectadas)
    : conexion_(std::move(conexion)), sql_(std::move(sql)), res_(res), afectadas_(afectadas) {
    if (!res) return;
    const unsigned ncol = mysql_num_fields(res);
    const MYSQL_FIELD* f = mysql_fetch_fields(res);
    columnas_.reserve(ncol);
    for (unsigned i = 0; i < ncol; ++i) {
        columnas_.push_back({Texto(f[i].name), Texto(f[i].table), Texto(f[i].org_table), Texto(f[i].org_name),
                             Texto(f[i].db), static_cast<int>(f[i].type), f[i].flags, f[i].charsetnr});
    }
    const auto nfilas = static_cast<std::size_t>(mysql_num_rows(res));
    filas_.reserve(nfilas);
    largos_.reserve(nfilas * ncol);
    while (MYSQL_ROW fila = mysql_fetch_row(res)) {
        // Only the pointer is kept; the cells belong to res_, which must live as long as filas_ is
        // used.
        filas_.push_back(fila);
        // The lengths describe the row just fetched, so they must be copied before the next fetch.
        // They go into one flat list: with 3 columns, row 2, column 1 is at 2 * 3 + 1 = 7.
        const unsigned long* l = mysql_fetch_lengths(res);
        largos_.insert(largos_.end(), l, l + ncol);
    }
    total_ = static_cast<qint64>(filas_.size());
}

ResultadoMySQL::~ResultadoMySQL() = default;

void ResultadoMySQL::MoverPrimera() {
    pos_ = 0;
}

// Without rows this gives -1, which is still no current row.
void ResultadoMySQL::MoverUltima() {
    pos_ = total_ - 1;
}

// Stops one step outside either end, so a single move back returns to a row: with 3 rows, Mover(5)
// from the last stops at 3 and MoverAnterior lands on 2 again.
void ResultadoMySQL::Mover(qint64 filas) {
    pos_ = std::clamp<qint64>(pos_ + filas, -1, total_);
}

// Tries the exact name, then the name without regard to case, then "table.column". With columns
// "ID" and "id", asking for "id" gives the second, because the exact pass runs first. Returns -1
// when nothing matches.
int ResultadoMySQL::Indice(const QString& campo) const {
    const int n = static_cast<int>(columnas_.size());
    for (int i = 0; i < n; ++i)  // the handlers mostly write the name as the table does
        if (columnas_[i].nombre == campo) return i;
    for (int i = 0; i < n; ++i)
        if (columnas_[i].nombre.compare(campo, Qt::CaseInsensitive) == 0) return i;
    const qsizetype punto = campo.lastIndexOf(u'.');
    // Covers both no point (-1) and a leading point (0), where there is no table name to compare.
    if (punto <= 0) return -1;
    const QStringView tabla = QStringView(campo).left(punto), nombre = QStringView(campo).mid(punto + 1);
    for (int i = 0; i < n; ++i) {
        const Columna& c = columnas_[i];
        // Either the alias or the real table name will do: after FROM clientes c, both "c.nombre"
        // and "clientes.nombre" are found.
        if (c.nombre.compare(nombre, Qt::CaseInsensitive) == 0 &&
            (c.tabla.compare(tabla, Qt::CaseInsensitive) == 0 ||
             c.tablaOrigen.compare(tabla, Qt::CaseInsensitive) == 0))
            return i;
    }
    return -1;
}

// Valid only for rows that came from the server. Rows added by Nueva have no entry in filas_, so
// callers must look in ediciones_ first.
QVariant ResultadoMySQL::LeerOriginal(qint64 fila, int columna) const {
    const char* p = filas_[static_cast<std::size_t>(fila)][columna];
    if (!p) return QVariant();
    const Columna& c = columnas_[static_cast<std::size_t>(columna)];
    const unsigned long n =
        largos_[static_cast<std::size_t>(fila) * columnas_.size() + static_cast<std::size_t>(columna)];
    return Convertir(c.tipo, c.banderas, c.juego, p, n);
}

QVariant ResultadoMySQL::Campo(const QString& campo) const {
    const int i = Indice(campo);
    if (i < 0 || !EnFila()) throw ErrorCampo(campo);
    if (!ediciones_.empty()) {
        if (const auto e = ediciones_.find(pos_); e != ediciones_.end())
            return e->second.valores[static_cast<std::size_t>(i)];
    }
    return LeerOriginal(pos_, i);
}

// Needs a current row. The first call for a row copies its values twice: valores takes the
// changes, while guardados keeps what the table holds, to find the row by. Later calls return the
// same edit.
ResultadoMySQL::Edicion& ResultadoMySQL::EdicionActual() {
    auto [it, nueva] = ediciones_.try_emplace(pos_);
    if (nueva) {
        Edicion& e = it->second;
        const int n = static_cast<int>(columnas_.size());
        for (int i = 0; i < n; ++i) e.valores.push_back(LeerOriginal(pos_, i));
        e.guardados = e.valores;
        e.cambiados.assign(columnas_.size(), false);
    }
    return it->second;
}

// Changes memory only; nothing reaches the table until Guardar. The column counts as changed even
// when the value equals the old one.
void ResultadoMySQL::FijarCampo(const QString& campo, const QVariant& valor) {
    const int i = Indice(campo);
    if (i < 0 || !EnFila()) throw ErrorCampo(campo);
    Edicion& e = EdicionActual();
    e.valores[static_cast<std::size_t>(i)] = valor;
    e.cambiados[static_cast<std::size_t>(i)] = true;
}

// Works on a result without rows too, as long as it has columns. The values start as NULL but
// unmarked, so the INSERT names just the columns set later and leaves the others to the table's
// defaults.
bool ResultadoMySQL::Nueva() {
    if (!abierto_ || columnas_.empty()) return false;
    Edicion e;
    e.valores.resize(columnas_.size());
    e.guardados.resize(columnas_.size());
    e.cambiados.assign(columnas_.size(), false);
    e.nueva = true;
    // The old total is the new row's position: with 3 rows it goes in at 3 and the total becomes
    // 4.
    ediciones_[total_] = std::move(e);
    pos_ = total_++;
    return true;
}

// Succeeds when the columns that have a source table share the same table and database. Expression
// columns have none and are passed over here; Guardar refuses a change to one.
bool ResultadoMySQL::Destino(QString& tabla, QString& motivo) const {
    const Columna* base = nullptr;
    for (const Columna& c : columnas_) {
        if (c.tablaOrigen.isEmpty()) continue;
        if (!base) base = &c;
        if (c.tablaOrigen != base->tablaOrigen || c.base != base->base) {
            motivo = u"el resultado reúne varias tablas"_qs;
            return false;
        }
    }
    if (!base || DesdeTablaDerivada(sql_)) {
        motivo = u"el resultado no procede de una tabla"_qs;
        return false;
    }
    // Qualified with the database the column came from, so the write does not depend on the
    // connection's current one.
    tabla = (base->base.isEmpty() ? QString() : IdentificadorSQL(base->base) + u'.') +
            IdentificadorSQL(base->tablaOrigen);
    return true;
}

// The table's primary key finds the row; a table without one is found by every value read (LIMIT
// 1 keeps it to one). A result that lacks any column of the key cannot tell its row from others
// with the same values, so nothing is written.
bool ResultadoMySQL::Condicion(const Edicion& e, const QString& tabla, QString& condicion, QString& motivo) {
    const std::shared_ptr<ConexionMySQL> cn = conexion_.lock();
    // False with motivo left empty means the connection is gone or could not tell the key; false
    // with motivo filled is a refusal the caller reports through Rechazar.
    if (!cn) return false;
    if (!claveTabla_) {
        std::optional<QStringList> clave = cn->ColumnasClave(tabla);
        if (!clave) return false;
        claveTabla_ = std::move(*clave);
    }
    QStringList partes;
    for (const QString& columna : *claveTabla_) {
        const auto c = std::find_if(columnas_.begin(), columnas_.end(), [&columna](const Columna& k) {
            return !k.tablaOrigen.isEmpty() && k.nombreOrigen.compare(columna, Qt::CaseInsensitive) == 0;
        });
        if (c == columnas_.end()) {
            motivo = u"el resultado no tiene la columna "_qs + columna + u" de la clave"_qs;
            return false;
        }
        const auto i = static_cast<std::size_t>(c - columnas_.begin());
        // The <=> operator also matches NULL with NULL, where = would find nothing. The stored
        // value is used, so a row whose key was edited from 5 to 7 is still looked for as 5.
        partes << IdentificadorSQL(c->nombreOrigen) + u" <=> "_qs + LiteralSQL(e.guardados[i]);
    }
    if (claveTabla_->isEmpty()) {
        for (std::size_t i = 0; i < columnas_.size(); ++i) {
            const Columna& c = columnas_[i];
            if (!c.tablaOrigen.isEmpty())
                partes << IdentificadorSQL(c.nombreOrigen) + u" <=> "_qs + LiteralSQL(e.guardados[i]);
        }
    }
    condicion = partes.join(u" AND "_qs);
    return true;
}

// No row touched counts as failure. This relies on an UPDATE counting matched rows: one that sets
// the values already there still reports 1.
bool ResultadoMySQL::Escribir(const QString& sql, quint64* idInsertado) {
    const std::shared_ptr<ConexionMySQL> cn = conexion_.lock();
    if (!cn) return false;
    quint64 filas = 0;
    if (!cn->EjecutarSinFilas(sql, &filas, idInsertado)) return false;
    if (filas == 0) {
        cn->FijarError(kErrorFilaNoEncontrada, u"La fila ya no está en la tabla"_qs);
        return false;
    }
    return true;
}

// Does nothing and succeeds when the row has no changes; a row from Nueva is inserted even with no
// column set. On a failed write the edit stays as it was, so the call can be repeated.
bool ResultadoMySQL::Guardar() {
    if (!abierto_ || !EnFila()) return false;
    const auto it = ediciones_.find(pos_);
    if (it == ediciones_.end()) return true;
    Edicion& e = it->second;
    if (e.borrada) return false;
    if (!e.nueva && std::none_of(e.cambiados.begin(), e.cambiados.end(), [](bool b) { return b; }))
        return true;

    QString tabla, motivo;
    const bool destino = Destino(tabla, motivo);
    QStringList nombres, valores;
    for (std::size_t i = 0; destino && i < columnas_.size(); ++i) {
        if (!e.cambiados[i]) continue;
        if (columnas_[i].tablaOrigen.isEmpty()) {
            motivo = u"la columna "_qs + columnas_[i].nombre + u" es una expresión"_qs;
            break;
        }
        nombres << IdentificadorSQL(columnas_[i].nombreOrigen);
        valores << LiteralSQL(e.valores[i]);
    }
    QString condicion;
    if (motivo.isEmpty() && !e.nueva && !Condicion(e, tabla, condicion, motivo) && motivo.isEmpty())
        return false;  // the key could not be learnt: its error is on the connection
    if (!motivo.isEmpty()) return Rechazar(u"guardar"_qs, motivo);

    // Copied before the edit is reset below, because the reversing statement needs the earlier
    // values and the list of changed columns.
    const std::vector<QVariant> antes = e.guardados;
    const std::vector<bool> cambiados = e.cambiados;
    const bool nueva = e.nueva;
    quint64 id = 0;
    if (e.nueva) {
        if (!Escribir(u"INSERT INTO "_qs + tabla + u" ("_qs + nombres.join(u", "_qs) + u") VALUES ("_qs +
                          valores.join(u", "_qs) + u')',
                      &id))
            return false;
        // Puts the generated id into the row, so that a later save or delete can find it by its
        // key. A value the caller set in that column is left alone.
        for (std::size_t i = 0; i < columnas_.size(); ++i)
            if ((columnas_[i].banderas & AUTO_INCREMENT_FLAG) && !e.cambiados[i] && id != 0)
                e.valores[i] = static_cast<qlonglong>(id);
        e.nueva = false;
    } else {
        QStringList asignaciones;
        for (qsizetype i = 0; i < nombres.size(); ++i) asignaciones << nombres[i] + u" = "_qs + valores[i];
        if (!Escribir(u"UPDATE "_qs + tabla + u" SET "_qs + asignaciones.join(u", "_qs) + u" WHERE "_qs +
                          condicion + u" LIMIT 1"_qs,
                      nullptr))
            return false;
    }
    e.guardados = e.valores;
    e.cambiados.assign(columnas_.size(), false);
    const std::shared_ptr<ConexionMySQL> cn = conexion_.lock();
    if (!cn || !cn->FilaEscrita) return true;
    // Found again by the values it holds now; an update gets its changed columns back.
    QString deshacer, ahora, sinMotivo;
    // The condition now uses the new values. After a key change from 5 to 7, the reversing UPDATE
    // sets 5 where the key is 7. If no condition can be built, the write is still announced, with
    // an empty statement.
    if (Condicion(e, tabla, ahora, sinMotivo)) {
        if (nueva) {
            deshacer = u"DELETE FROM "_qs + tabla + u" WHERE "_qs + ahora + u" LIMIT 1"_qs;
        } else {
            QStringList previas;
            for (std::size_t i = 0; i < columnas_.size(); ++i)
                if (cambiados[i])
                    previas << IdentificadorSQL(columnas_[i].nombreOrigen) + u" = "_qs + LiteralSQL(antes[i]);
            deshacer = u"UPDATE "_qs + tabla + u" SET "_qs + previas.join(u", "_qs) + u" WHERE "_qs + ahora +
                       u" LIMIT 1"_qs;
        }
    }
    AnotarEscrita(deshacer);
    return true;
}

void ResultadoMySQL::AnotarEscrita(const QString& deshacer) {
    const std::shared_ptr<ConexionMySQL> cn = conexion_.lock();
    if (!cn || !cn->FilaEscrita) return;
    const auto base = std::find_if(columnas_.begin(), columnas_.end(),
                                   [](const Columna& c) { return !c.tablaOrigen.isEmpty(); });
    if (base == columnas_.end()) return;
    const auto aviso = cn->FilaEscrita;  // a copy: the listener may unbind itself
    // Passes the bare table name, unquoted and without its database, since Transaccion compares it
    // with the names it was given.
    aviso(base->tablaOrigen, deshacer);
}

// An added row not yet saved is just marked, with no SQL sent. The row keeps its place afterwards:
// the count and the cursor do not change and its fields can still be read.
bool ResultadoMySQL::Borrar() {
    if (!abierto_ || !EnFila()) return false;
    Edicion& e = EdicionActual();
    if (e.borrada) return false;
    if (!e.nueva) {
        QString tabla, motivo, condicion;
        if (!Destino(tabla, motivo) || !Condicion(e, tabla, condicion, motivo))
            return motivo.isEmpty() ? false : Rechazar(u"borrar"_qs, motivo);
        if (!Escribir(u"DELETE FROM "_qs + tabla + u" WHERE "_qs + condicion + u" LIMIT 1"_qs, nullptr))
            return false;
        // Built from the stored values, so edits that were not saved do not end up in the restored
        // row.
        QStringList nombres, valores;
        for (std::size_t i = 0; i < columnas_.size(); ++i) {
            if (columnas_[i].tablaOrigen.isEmpty()) continue;
            nombres << IdentificadorSQL(columnas_[i].nombreOrigen);
            valores << LiteralSQL(e.guardados[i]);
        }
        AnotarEscrita(u"INSERT INTO "_qs + tabla + u" ("_qs + nombres.join(u", "_qs) + u") VALUES ("_qs +
                      valores.join(u", "_qs) + u')');
    }
    e.borrada = true;
    return true;
}

// Returns false so that callers can return it directly; the message is dropped if the connection
// no longer exists.
bool ResultadoMySQL::Rechazar(const QString& que, const QString& motivo) {
    if (const auto cn = conexion_.lock()) cn->FijarError(kErrorSinTablaBase, u"No se puede "_qs + que + u": "_qs + motivo);
    return false;
}

// Discards unsaved edits. The row pointers are cleared before the memory they point into is freed,
// and with no columns left any field read throws ErrorCampo.
void ResultadoMySQL::Cerrar() {
    abierto_ = false;
    ediciones_.clear();
    filas_.clear();
    largos_.clear();
    columnas_.clear();
    res_.reset();
    total_ = 0;
    pos_ = 0;
}
