/*
 * Opens one MySQL connection from the command-line values and runs the peer's statements on it.
 * Abrir has to come first, since it creates the connection the statements run on. Ejecutar and
 * Numero both go through Consultar, which sets the error text anew for each statement.
 */
#include "BasePeer.h"

#include <QFile>
#include <QStringList>

#include "common/db/ConexionMySQL.h"
#include "common/db/clsDB.h"

void AgregarOpcionesBase(QCommandLineParser& opciones, const QString& para) {
    opciones.addOption(
        {kOpcionBase, QStringLiteral("Track database ") + para, QStringLiteral("host:port,user,schema")});
    opciones.addOption({kOpcionClave, QStringLiteral("File whose first line is the database password."),
                        QStringLiteral("file")});
}

BasePeer::BasePeer() = default;
BasePeer::~BasePeer() = default;

clsDB& BasePeer::BaseDatos() {
    if (!db_) db_ = std::make_unique<clsDB>();
    // Set on each call, so the clsDB follows the connection of a later Abrir.
    db_->SetCon(conexion_);
    return *db_;
}

bool BasePeer::Abrir(const QString& destino, const QString& archivoClave) {
    const QStringList partes = destino.split(u',');
    // The user may be empty: "db1:3306,,track" passes, while "db1:3306,track" has two parts and
    // fails.
    if (partes.size() != 3 || partes[0].isEmpty() || partes[2].isEmpty()) {
        error_ = QStringLiteral("--db wants host:port,user,schema");
        return false;
    }
    servidor_ = partes[0];
    usuario_ = partes[1];
    base_ = partes[2];
    if (!archivoClave.isEmpty()) {
        QFile archivo(archivoClave);
        if (!archivo.open(QIODevice::ReadOnly)) {
            error_ = QStringLiteral("cannot read the password file ") + archivoClave;
            return false;
        }
        // readLine keeps the line end; trimming drops it, and with it any spaces around the
        // password.
        clave_ = QString::fromUtf8(archivo.readLine()).trimmed();
    }
    conexion_ = std::make_shared<ConexionMySQL>();
    conexion_->FijarEsperas(3, 5);
    if (conexion_->Abrir(servidor_, usuario_, clave_, base_)) return true;
    error_ = conexion_->TextoError();
    return false;
}

std::unique_ptr<ResultadoMySQL> BasePeer::Consultar(const QString& sql) {
    error_.clear();
    conexion_->LimpiarError();
    auto resultado = conexion_->Ejecutar(sql);
    if (resultado && conexion_->NumeroError() == 0) return resultado;
    // The text is copied before LimpiarError runs; no result with error number 0 is reported as
    // "no connection".
    error_ = conexion_->NumeroError() != 0 ? conexion_->TextoError() : QStringLiteral("no connection");
    conexion_->LimpiarError();
    return nullptr;
}

bool BasePeer::Ejecutar(const QString& sql) {
    return Consultar(sql) != nullptr;
}

// siNo covers a failed statement, no row and a value that is not a number; Error() is empty except
// after the failure.
qint64 BasePeer::Numero(const QString& sql, qint64 siNo) {
    const auto resultado = Consultar(sql);
    if (!resultado || resultado->TrasUltima()) return siNo;
    bool ok = false;
    const QVariant v = resultado->Campo(QStringLiteral("n"));
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : siNo;
}
