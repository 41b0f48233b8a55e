#pragma once
// All or nothing over one connection, on any storage engine: the named actions (and steps) run
// between the start and Confirmar either all stay or none does. The tables they write and read are
// locked together at the start (so no other station can slip in between a check and its write,
// and a lock held elsewhere refuses the whole before anything is written); the changes run in a
// transaction that undoes them on the tables that have transactions; and every row written to a
// table without them (MyISAM, as the schema synchronisation makes them) is taken back by its own
// counter-statement. The first failure ends it there: nothing more runs, what ran is undone, and
// its error number and text are kept for the window to show. Every statement goes through the
// database object, so each has its run-log line and its TiempoSQL.
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class clsDB;
class ConexionMySQL;

class Transaccion {
public:
    // Starts on the object's connection (a failure to start counts as the first failure).
    // `escritas`: the tables the statements write; `leidas`: the further tables they only read.
    Transaccion(clsDB& db, const QStringList& escritas, const QStringList& leidas = {});
    // Undoes whatever was not confirmed.
    ~Transaccion();
    Transaccion(const Transaccion&) = delete;
    Transaccion& operator=(const Transaccion&) = delete;

    // Takes the outcome of a step run by other means (a named action's result), with the text to
    // keep when it failed and the connection no longer holds one, and its error number if known.
    bool Comprobar(bool correcto, const QString& motivo = QString(), unsigned numero = 0);
    // A statement of the caller's own. Its rows cannot be taken back one by one, so it is refused
    // (as a failure) when a table named at the start has no transactions.
    bool Ejecutar(const QString& sql);
    // Commits; false, with everything undone, when any step failed or the commit did.
    bool Confirmar();

    bool Fallida() const { return numeroError_ != 0; }
    unsigned NumeroError() const { return numeroError_; }
    const QString& TextoError() const { return textoError_; }
    // After a failure: rows of tables without transactions were written and could not all be
    // taken back (the server went away for good, say). The caller must not say "nothing saved".
    bool EnParte() const { return enParte_; }

    // The tables of the list whose engine has no transactions, as the server says now (nothing,
    // with the error on the connection, when it cannot tell). Logged once per run per table.
    static std::optional<QSet<QString>> SinTransacciones(clsDB& db, const QStringList& tablas);

private:
    struct Escrita {
        QString tabla;
        QString deshacer;
    };
    bool Paso(const QString& sql);
    // A step of the undo itself: logged, its failure only reported back.
    bool Auxiliar(const QString& sql);
    void Deshacer();
    void TomarFila(const QString& tabla, const QString& deshacer);

    clsDB& db_;
    std::shared_ptr<ConexionMySQL> cn_;
    QSet<QString> sinTransacciones_;
    std::vector<Escrita> diario_;
    unsigned numeroError_ = 0;
    QString textoError_;
    bool empezada_ = false;
    bool terminada_ = false;
    bool enParte_ = false;
};
