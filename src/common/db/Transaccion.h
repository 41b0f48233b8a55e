#pragma once
// All or nothing over one connection: the statements and named actions run between the start and
// Confirmar either all stay or none does. The first failure ends the transaction there: nothing
// more runs, what ran is rolled back, and its error number and text are kept for the window to show.
#include <QString>
#include <memory>

class ConexionMySQL;

class Transaccion {
public:
    // Starts the transaction on the connection (a failure to start counts as the first failure).
    explicit Transaccion(std::shared_ptr<ConexionMySQL> cn);
    // Rolls back whatever was not confirmed.
    ~Transaccion();
    Transaccion(const Transaccion&) = delete;
    Transaccion& operator=(const Transaccion&) = delete;

    // Runs one statement without rows; false once any step has failed.
    bool Ejecutar(const QString& sql);
    // Takes the outcome of a step run by other means (a named action's result), with the text to
    // keep when it failed and the connection no longer holds one, and its error number if known.
    bool Comprobar(bool correcto, const QString& motivo = QString(), unsigned numero = 0);
    // Commits; false, with everything rolled back, when any step failed or the commit did.
    bool Confirmar();

    bool Fallida() const { return numeroError_ != 0; }
    unsigned NumeroError() const { return numeroError_; }
    const QString& TextoError() const { return textoError_; }

private:
    bool Paso(const QString& sql);
    void Deshacer();

    std::shared_ptr<ConexionMySQL> cn_;
    unsigned numeroError_ = 0;
    QString textoError_;
    bool terminada_ = false;
};
