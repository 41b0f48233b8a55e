#pragma once
// One MySQL connection over libmariadb. Text crosses the wire as Windows-1252 (MySQL's latin1);
// every result is read completely when its statement runs, so further statements may run on the
// same connection while a result is still being walked (nested named actions).
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "common/db/ResultadoMySQL.h"

struct st_mysql;
struct st_mysql_res;

// Every lost connection is reported under this number, whatever the client library said.
inline constexpr unsigned kErrorConexionPerdida = 2013;
// A row that cannot be written back to one table of its own (a join, a derived table, an
// expression column).
inline constexpr unsigned kErrorSinTablaBase = 3251;
// A row to write back or delete that its table no longer holds as it was read.
inline constexpr unsigned kErrorFilaNoEncontrada = 3252;
// Least time between a reopen that failed and the next attempt, so a server that is down costs one
// connect wait now and then instead of one per statement.
inline constexpr std::chrono::milliseconds kPausaReapertura{5000};

class ConexionMySQL : public std::enable_shared_from_this<ConexionMySQL> {
public:
    ConexionMySQL();
    ~ConexionMySQL();
    ConexionMySQL(const ConexionMySQL&) = delete;
    ConexionMySQL& operator=(const ConexionMySQL&) = delete;

    // Seconds a connect, and each wait for the server's answer, may take before the call gives up
    // (so a dead server cannot freeze the console). They count from the next Abrir.
    void FijarEsperas(int segundosConectar, int segundosLeer);

    // Least time after a failed reopen before the next one (kPausaReapertura unless set).
    void FijarPausaReapertura(std::chrono::milliseconds pausa) { pausaReapertura_ = pausa; }

    // While a transaction is open a lost session is not reopened: what the transaction wrote went
    // with it, and a new session would take the rest on its own. Statements fail with
    // kErrorConexionPerdida until the transaction is over.
    void FijarTransaccionAbierta(bool abierta) { transaccionAbierta_ = abierta; }

    // While set, each row the layer writes back is told with its table (as the server names it)
    // and the statement that takes that write back ("" when none can be made), so that a
    // transaction can undo what a table without transactions keeps.
    std::function<void(const QString& tabla, const QString& deshacer)> FilaEscrita;

    // `servidor` is "host" or "host:port" (3306 when no port is given); `base` may be "".
    // Closes a connection already open first. On failure the error number and text tell why.
    bool Abrir(const QString& servidor, const QString& usuario, const QString& clave, const QString& base);
    // On purpose: the connection stays closed until the next Abrir, it never reopens by itself.
    void Cerrar();
    // Also while lost: the next statement reopens it.
    bool Abierta() const { return mysql_ != nullptr; }

    // Runs one statement. Nothing only when the connection cannot run statements at all (never
    // opened, or closed). A statement the server rejects, or a lost connection, gives a result
    // without rows and leaves the error on the connection until LimpiarError.
    // Every session, the first and each reopened one, speaks latin1 and runs in one mode of the
    // layer's own, whatever the server's global one (backslashes in text literals are escapes,
    // grouped queries may show columns outside the group, values that do not fit are refused).
    // A connection found lost before a statement is sent (here, in the lock calls and in
    // write-backs) is reopened first with what Abrir was given; a read that meets the
    // loss after sending runs once more on the reopened connection, any other statement is
    // reported with kErrorConexionPerdida and not repeated. After a failed reopen, statements fail
    // with kErrorConexionPerdida at once until the pause is over. The run log tells each loss and
    // reopen.
    std::unique_ptr<ResultadoMySQL> Ejecutar(const QString& sql);
    // One row per database of the server, column "Database".
    std::unique_ptr<ResultadoMySQL> ListaBasesDeDatos();

    // LOCK TABLES ... WRITE (what the suite calls a lock of kind 3) and UNLOCK TABLES.
    bool BloquearTabla(const QString& tabla);
    bool DesbloquearTablas();

    // 0 means no error; the error stays until cleared, a later error replaces it.
    unsigned NumeroError() const { return numeroError_; }
    const QString& TextoError() const { return textoError_; }
    void LimpiarError();

private:
    friend class ResultadoMySQL;
    void FijarError(unsigned numero, const QString& texto);
    // The columns of the table's primary key in key order (empty for a table without one); nothing
    // with the error set when the server cannot tell.
    std::optional<QStringList> ColumnasClave(const QString& tabla);
    // Runs a statement the layer built itself (write-backs); false with the error set.
    bool EjecutarSinFilas(const QString& sql, quint64* filas = nullptr, quint64* idInsertado = nullptr);
    bool EjecutarEnSesion(const QString& sql, st_mysql_res*& res, bool conFilas);
    bool Enviar(const QByteArray& sql, st_mysql_res*& res, bool conFilas);
    void TomarErrorCliente();
    // A new client connection from datos_; nothing with numero and texto set.
    st_mysql* Conectar(unsigned& numero, QString& texto) const;
    // True when statements may run: not lost, or lost and reopened now; else false with the error set.
    bool Disponible();

    // What the connection was opened with, to reopen it alike. The password lives only here.
    struct Datos {
        QString servidor, usuario, clave, base;
        int segundosConectar = 0;
        int segundosLeer = 0;
    };

    st_mysql* mysql_ = nullptr;
    int segundosConectar_ = 5;
    int segundosLeer_ = 10;
    Datos datos_;
    bool perdida_ = false;
    std::optional<std::chrono::steady_clock::time_point> finUltimoFallo_;  // of the last failed reopen
    std::chrono::milliseconds pausaReapertura_ = kPausaReapertura;
    bool transaccionAbierta_ = false;
    unsigned numeroError_ = 0;
    QString textoError_;
};

// The program's one shared connection (made by the main window, opened by the session dialog).
extern std::shared_ptr<ConexionMySQL> cnPrincipal;
