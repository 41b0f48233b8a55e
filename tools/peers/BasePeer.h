#pragma once
// A peer's own connection to the track database, given on the command line as
// "--db host:port,user,schema" with the password in the first line of "--db-password-file".
#include <QCommandLineParser>
#include <QString>
#include <memory>

#include "common/db/ResultadoMySQL.h"

class ConexionMySQL;
class clsDB;

inline const QString kOpcionBase = QStringLiteral("db");
inline const QString kOpcionClave = QStringLiteral("db-password-file");

// Adds both options; `para` says what the role keeps there.
void AgregarOpcionesBase(QCommandLineParser& opciones, const QString& para);

class BasePeer {
public:
    BasePeer();
    ~BasePeer();

    // `destino` is "host:port,user,schema"; the password is the first line of `archivoClave` ("" = none).
    // False with Error() on failure.
    bool Abrir(const QString& destino, const QString& archivoClave);
    // Runs one statement; the result (rows or none), or nothing with Error(). A session found lost
    // before the statement goes is opened again first, and a read that met the loss runs once more;
    // a write that met it is never repeated (it may have landed): the caller hears of the failure.
    std::unique_ptr<ResultadoMySQL> Consultar(const QString& sql);
    bool Ejecutar(const QString& sql);
    // Column "n" of the first row as a whole number, or `siNo` when there is none.
    qint64 Numero(const QString& sql, qint64 siNo = -1);
    qint64 UltimoId() { return Numero(QStringLiteral("SELECT LAST_INSERT_ID() AS n")); }
    QString Error() const { return error_; }
    // For a Transaccion: the whole of several writes or none of them, on this link.
    clsDB& BaseDatos();

private:
    std::shared_ptr<ConexionMySQL> conexion_;
    std::unique_ptr<clsDB> db_;
    QString servidor_, usuario_, clave_, base_;
    QString error_;
};
