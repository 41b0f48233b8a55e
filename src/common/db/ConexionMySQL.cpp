#include "common/db/ConexionMySQL.h"

#include <errmsg.h>
#include <mysql.h>
#include <poll.h>

#include <QRegularExpression>

#include "common/db/TextoSQL.h"
#include "common/log/clsArchivo.h"
#include "common/util/Texto1252.h"

std::shared_ptr<ConexionMySQL> cnPrincipal;

namespace {
constexpr unsigned kPuertoPorDefecto = 3306;

struct CerrarMySQL {
    void operator()(MYSQL* m) const { mysql_close(m); }
};

// "host", "host:port" or "[v6 address]:port".
void SepararServidor(const QString& servidor, QString& host, unsigned& puerto) {
    host = servidor.trimmed();
    puerto = kPuertoPorDefecto;
    const qsizetype dosPuntos = host.lastIndexOf(u':');
    if (dosPuntos < 0) return;
    const bool corchetes = host.startsWith(u'[');
    if (!corchetes && host.count(u':') > 1) return;  // a bare IPv6 address
    bool ok = false;
    const unsigned p = host.mid(dosPuntos + 1).toUInt(&ok);
    if (!ok || p == 0 || p > 65535) return;
    puerto = p;
    host = host.left(dosPuntos);
    if (corchetes && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
}

bool EsConexionPerdida(unsigned n) {
    // Lost mid-query, gone away since, or refused when the client tried to reach it again.
    return n == CR_SERVER_LOST || n == CR_SERVER_GONE_ERROR || n == CR_CONNECTION_ERROR ||
           n == CR_CONN_HOST_ERROR || n == CR_SERVER_LOST_EXTENDED;
}

// Every session gets the same mode, whatever the server gives new ones (MySQL 8 and MariaDB differ,
// and an administrator may change it): the layer's statements are written for this one.
// - No NO_BACKSLASH_ESCAPES: text literals double their backslashes (DobleComilla).
// - No ONLY_FULL_GROUP_BY: the pass summary and the pass list group on some columns and show
//   others of the same group.
// - No NO_ZERO_DATE: an unknown date is written as the zero date.
// - No ANSI_QUOTES, PIPES_AS_CONCAT or the like: they change what a statement means.
// Kept, because they protect the data: a value that would be cut short or does not fit its column
// is refused (strict), as are a date with a zero month or day and a division by zero in a write.
// Only names both servers know: MySQL 8 refuses the whole statement for a name it lacks.
constexpr char kModoSesion[] =
    "SET SESSION sql_mode='STRICT_TRANS_TABLES,NO_ZERO_IN_DATE,ERROR_FOR_DIVISION_BY_ZERO,"
    "NO_ENGINE_SUBSTITUTION'";

// The programs run their statements on the window's one thread: a row or table another client
// holds may stop it a few seconds at most, then the statement fails (1205) and the caller says so.
const char kEsperasBloqueo[] = "SET SESSION innodb_lock_wait_timeout = 3, lock_wait_timeout = 3";

// What a new or reopened session is set to before its first statement; false with the server's
// error on the handle.
bool PrepararSesion(MYSQL* m) {
    return mysql_query(m, kModoSesion) == 0 && mysql_query(m, kEsperasBloqueo) == 0;
}

// An idle session has nothing to read: data or an end of stream there is the server's farewell (a
// kill, a shutdown, a restart) or a dropped link, found before anything is sent.
bool SesionTerminada(MYSQL* m) {
    pollfd p{static_cast<int>(mysql_get_socket(m)), POLLIN | POLLRDHUP, 0};
    if (p.fd < 0) return true;
    return ::poll(&p, 1, 0) > 0;
}

// Statements that only read: one that met a lost connection can run again without harm.
bool EsLectura(const QString& sql) {
    static const QRegularExpression lectura(u"^[\\s(]*(SELECT|SHOW|DESCRIBE|DESC|EXPLAIN)\\b"_qs,
                                            QRegularExpression::CaseInsensitiveOption);
    return lectura.match(sql).hasMatch();
}

void Registrar(const QString& mensaje) {
    if (objArchivo) objArchivo->Escribe(mensaje);
}

// Further results of a CALL would block the next statement.
void DescartarMasResultados(MYSQL* m) {
    while (mysql_more_results(m) && mysql_next_result(m) == 0) {
        if (MYSQL_RES* r = mysql_store_result(m)) mysql_free_result(r);
    }
}
}  // namespace

ConexionMySQL::ConexionMySQL() = default;

ConexionMySQL::~ConexionMySQL() {
    Cerrar();
}

void ConexionMySQL::FijarEsperas(int segundosConectar, int segundosLeer) {
    segundosConectar_ = segundosConectar;
    segundosLeer_ = segundosLeer;
}

bool ConexionMySQL::Abrir(const QString& servidor, const QString& usuario, const QString& clave,
                          const QString& base) {
    Cerrar();
    LimpiarError();
    datos_ = Datos{servidor, usuario, clave, base, segundosConectar_, segundosLeer_};
    unsigned numero = 0;
    QString texto;
    mysql_ = Conectar(numero, texto);
    if (!mysql_) {
        datos_ = Datos{};  // a connection that never opened has nothing to reopen
        FijarError(numero, texto);
        return false;
    }
    return true;
}

MYSQL* ConexionMySQL::Conectar(unsigned& numero, QString& texto) const {
    QString host;
    unsigned puerto = kPuertoPorDefecto;
    SepararServidor(datos_.servidor, host, puerto);

    std::unique_ptr<MYSQL, CerrarMySQL> m(mysql_init(nullptr));
    if (!m) {
        numero = CR_OUT_OF_MEMORY;
        texto = u"mysql_init"_qs;
        return nullptr;
    }
    const unsigned conectar = static_cast<unsigned>(datos_.segundosConectar);
    const unsigned leer = static_cast<unsigned>(datos_.segundosLeer);
    const unsigned tcp = MYSQL_PROTOCOL_TCP;
    const my_bool sinReconexion = 0;
    mysql_options(m.get(), MYSQL_OPT_CONNECT_TIMEOUT, &conectar);
    mysql_options(m.get(), MYSQL_OPT_READ_TIMEOUT, &leer);
    mysql_options(m.get(), MYSQL_OPT_WRITE_TIMEOUT, &leer);
    // The suite's hosts are network names: "localhost" too means TCP, never a local socket.
    mysql_options(m.get(), MYSQL_OPT_PROTOCOL, &tcp);
    // The client's own silent reconnect would repeat any statement, a change the server may have
    // made already among them; the reopen here decides what may run again.
    mysql_options(m.get(), MYSQL_OPT_RECONNECT, &sinReconexion);
    mysql_options(m.get(), MYSQL_SET_CHARSET_NAME, "latin1");

    const QByteArray h = A1252(host), u = A1252(datos_.usuario), c = A1252(datos_.clave),
                     b = A1252(datos_.base);
    if (!mysql_real_connect(m.get(), h.constData(), u.constData(), c.constData(),
                            datos_.base.isEmpty() ? nullptr : b.constData(), puerto, nullptr,
                            CLIENT_FOUND_ROWS) ||
        !PrepararSesion(m.get())) {
        numero = mysql_errno(m.get());
        texto = De1252(QByteArray(mysql_error(m.get())));
        return nullptr;
    }
    return m.release();
}

void ConexionMySQL::Cerrar() {
    if (mysql_) mysql_close(mysql_);
    mysql_ = nullptr;
    perdida_ = false;
    finUltimoFallo_.reset();
    datos_ = Datos{};  // nothing left to reopen with, the password included
}

bool ConexionMySQL::Disponible() {
    if (!perdida_ && SesionTerminada(mysql_)) {
        perdida_ = true;
        Registrar(u"Conexión con la base de datos perdida"_qs);
    }
    if (!perdida_) return true;
    if (transaccionAbierta_) {
        FijarError(kErrorConexionPerdida, u"MySQL server has gone away (its transaction with it)"_qs);
        return false;
    }
    const auto ahora = std::chrono::steady_clock::now();
    if (finUltimoFallo_ && ahora - *finUltimoFallo_ < pausaReapertura_) {
        // Within the pause the network is left alone, so a server that is down costs nothing here.
        FijarError(kErrorConexionPerdida, u"MySQL server has gone away (reconnection paused)"_qs);
        return false;
    }
    unsigned numero = 0;
    QString texto;
    MYSQL* nueva = Conectar(numero, texto);
    if (!nueva) {
        finUltimoFallo_ = std::chrono::steady_clock::now();  // from its end: a slow refusal counts
        FijarError(kErrorConexionPerdida, u"MySQL server has gone away (reconnection failed: "_qs + texto +
                                              u')');
        Registrar(u"No se pudo reabrir la conexión con la base de datos: "_qs + texto);
        return false;
    }
    // The old session's state is gone with it (LOCK TABLES held, SET variables); the character set
    // and the session mode come back from Conectar. Results already read do not need the old handle.
    mysql_close(mysql_);
    mysql_ = nueva;
    perdida_ = false;
    finUltimoFallo_.reset();
    Registrar(u"Conexión con la base de datos reabierta"_qs);
    return true;
}

bool ConexionMySQL::Enviar(const QByteArray& sql, MYSQL_RES*& res, bool conFilas) {
    res = nullptr;
    if (mysql_real_query(mysql_, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) {
        TomarErrorCliente();
        return false;
    }
    res = mysql_store_result(mysql_);
    if (!res && mysql_field_count(mysql_) != 0) {
        TomarErrorCliente();
        return false;
    }
    if (res && !conFilas) {
        mysql_free_result(res);
        res = nullptr;
    }
    return true;
}

// A loss found before sending reopens first (Disponible), so the statement never reached the old
// session. A loss met after sending: a read runs once more on the reopened connection; anything
// else may have been done by the server, so it is reported and not repeated.
bool ConexionMySQL::EjecutarEnSesion(const QString& sql, MYSQL_RES*& res, bool conFilas) {
    const QByteArray b = A1252(sql);
    const unsigned numeroAntes = numeroError_;
    const QString textoAntes = textoError_;
    for (int intento = 0;; ++intento) {
        if (!Disponible()) return false;
        if (Enviar(b, res, conFilas)) return true;
        if (!perdida_) return false;
        if (!EsLectura(sql)) {
            Registrar(u"Sentencia no repetida tras perder la conexión: "_qs + sql);
            return false;
        }
        if (intento > 0) return false;
        FijarError(numeroAntes, textoAntes);  // the retry's outcome is what counts
    }
}

std::unique_ptr<ResultadoMySQL> ConexionMySQL::Ejecutar(const QString& sql) {
    if (!mysql_) return nullptr;
    MYSQL_RES* res = nullptr;
    quint64 afectadas = 0;
    if (EjecutarEnSesion(sql, res, true)) {
        afectadas = res ? 0 : mysql_affected_rows(mysql_);
        DescartarMasResultados(mysql_);
    }
    return std::unique_ptr<ResultadoMySQL>(new ResultadoMySQL(weak_from_this(), sql, res, afectadas));
}

std::unique_ptr<ResultadoMySQL> ConexionMySQL::ListaBasesDeDatos() {
    return Ejecutar(u"SHOW DATABASES"_qs);
}

bool ConexionMySQL::BloquearTabla(const QString& tabla) {
    return EjecutarSinFilas(u"LOCK TABLES "_qs + IdentificadorSQL(tabla) + u" WRITE"_qs);
}

bool ConexionMySQL::DesbloquearTablas() {
    return EjecutarSinFilas(u"UNLOCK TABLES"_qs);
}

void ConexionMySQL::LimpiarError() {
    numeroError_ = 0;
    textoError_.clear();
}

void ConexionMySQL::FijarError(unsigned numero, const QString& texto) {
    numeroError_ = numero;
    textoError_ = texto;
}

bool ConexionMySQL::EjecutarSinFilas(const QString& sql, quint64* filas, quint64* idInsertado) {
    if (!mysql_) {
        // What the layer itself must run (a write-back, a lock) fails loudly on a closed connection.
        FijarError(kErrorConexionPerdida, u"MySQL server has gone away"_qs);
        return false;
    }
    MYSQL_RES* res = nullptr;
    if (!EjecutarEnSesion(sql, res, false)) return false;
    if (filas) *filas = mysql_affected_rows(mysql_);
    if (idInsertado) *idInsertado = mysql_insert_id(mysql_);
    DescartarMasResultados(mysql_);
    return true;
}

std::optional<QStringList> ConexionMySQL::ColumnasClave(const QString& tabla) {
    // An error the caller has not looked at yet stays for it; only this question's own counts here.
    const unsigned numeroAntes = numeroError_;
    const QString textoAntes = textoError_;
    LimpiarError();
    const std::unique_ptr<ResultadoMySQL> r =
        Ejecutar(u"SHOW KEYS FROM "_qs + tabla + u" WHERE Key_name='PRIMARY'"_qs);
    if (!r || numeroError_ != 0) {
        if (numeroError_ == 0) FijarError(kErrorConexionPerdida, u"MySQL server has gone away"_qs);
        return std::nullopt;
    }
    QStringList columnas;  // the server lists them in key order
    for (; !r->TrasUltima(); r->MoverSiguiente()) columnas << r->Campo(u"Column_name"_qs).toString();
    if (numeroAntes != 0) FijarError(numeroAntes, textoAntes);
    return columnas;
}

void ConexionMySQL::TomarErrorCliente() {
    const unsigned n = mysql_errno(mysql_);
    if (n == 0) return;
    if (EsConexionPerdida(n)) {
        perdida_ = true;
        Registrar(u"Conexión con la base de datos perdida: "_qs + De1252(QByteArray(mysql_error(mysql_))));
    }
    FijarError(EsConexionPerdida(n) ? kErrorConexionPerdida : n, De1252(QByteArray(mysql_error(mysql_))));
}
