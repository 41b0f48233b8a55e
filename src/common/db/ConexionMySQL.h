#pragma once
// One MySQL connection over libmariadb. Text crosses the wire as Windows-1252 (MySQL's latin1);
// every result is read completely when its statement runs, so further statements may run on the
// same connection while a result is still being walked (nested named actions).
#include <QString>
#include <QtGlobal>
#include <memory>

#include "common/db/ResultadoMySQL.h"

struct st_mysql;

// Every lost connection is reported under this number, whatever the client library said.
inline constexpr unsigned kErrorConexionPerdida = 2013;
// A row that cannot be written back to one table of its own (a join, a derived table, an
// expression column).
inline constexpr unsigned kErrorSinTablaBase = 3251;
// A row to write back or delete that its table no longer holds as it was read.
inline constexpr unsigned kErrorFilaNoEncontrada = 3252;

class ConexionMySQL : public std::enable_shared_from_this<ConexionMySQL> {
public:
    ConexionMySQL();
    ~ConexionMySQL();
    ConexionMySQL(const ConexionMySQL&) = delete;
    ConexionMySQL& operator=(const ConexionMySQL&) = delete;

    // Seconds a connect, and each wait for the server's answer, may take before the call gives up
    // (so a dead server cannot freeze the console). They count from the next Abrir.
    void FijarEsperas(int segundosConectar, int segundosLeer);

    // `servidor` is "host" or "host:port" (3306 when no port is given); `base` may be "".
    // Closes a connection already open first. On failure the error number and text tell why.
    bool Abrir(const QString& servidor, const QString& usuario, const QString& clave, const QString& base);
    void Cerrar();
    bool Abierta() const { return mysql_ != nullptr; }

    // Runs one statement. Nothing only when the connection cannot run statements at all (never
    // opened, or closed). A statement the server rejects, or a lost connection, gives a result
    // without rows and leaves the error on the connection until LimpiarError.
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
    // Runs a statement the layer built itself (write-backs); false with the error set.
    bool EjecutarSinFilas(const QString& sql, quint64* filas = nullptr, quint64* idInsertado = nullptr);
    void TomarErrorCliente();

    st_mysql* mysql_ = nullptr;
    int segundosConectar_ = 5;
    int segundosLeer_ = 10;
    unsigned numeroError_ = 0;
    QString textoError_;
};

// The program's one shared connection (made by the main window, opened by the session dialog).
extern std::shared_ptr<ConexionMySQL> cnPrincipal;
