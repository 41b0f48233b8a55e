#pragma once
// A transaction over the connection of a clsDB whose named actions may nest: every database error
// the object reports while it lasts fails it, also the errors of nested actions whose callers do
// not look at their results. Callers ask Sigue() before each write, so nothing runs after the
// first failure (the rollback has already happened then, and a later write would stand alone).
#include <QString>
#include <functional>

#include "common/db/Transaccion.h"

class clsDB;

class TransaccionDB {
public:
    // The tables its statements write and the further ones they only read (see Transaccion).
    TransaccionDB(clsDB& db, const QStringList& escritas, const QStringList& leidas = {});
    // Gives the object its own error handlers back; rolls back what was not confirmed.
    ~TransaccionDB();
    TransaccionDB(const TransaccionDB&) = delete;
    TransaccionDB& operator=(const TransaccionDB&) = delete;

    // True while nothing has failed.
    bool Sigue() const { return !t_.Fallida(); }
    // Takes the outcome of a step; false (and everything undone) when it failed.
    bool Comprobar(bool correcto) { return t_.Comprobar(correcto, QStringLiteral("rechazado")); }
    // Runs a single-field read (GetCampoDB and the like, which raise no error events) and fails the
    // transaction when it met a database error: after a lost connection the next statement would
    // run on a new one, outside the transaction. Sigue() afterwards.
    bool Lee(const std::function<void()>& lectura);
    // A refusal of the caller's own, told in its words: nothing of the transaction stays.
    void Rechazar(const QString& motivo);
    // The caller's words of the last refusal, "" when the database refused.
    const QString& Motivo() const { return motivo_; }
    bool Confirmar() { return t_.Confirmar(); }
    // After a failure: part of it stays written and could not be taken back.
    bool EnParte() const { return t_.EnParte(); }

private:
    clsDB& db_;
    Transaccion t_;
    QString motivo_;
    std::function<void()> errorConexion_;
    std::function<void(qint16, const QString&, const QString&)> errorDetectado_;
};
