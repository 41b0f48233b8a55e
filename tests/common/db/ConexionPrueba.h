#pragma once
// A connection of the layer to the test's own schema on the private server.
#include <QTest>
#include <memory>

#include "BaseDatosPrueba.h"
#include "common/db/ConexionMySQL.h"

// segundosLeer: how long each answer may take (the layer's own wait when 0).
inline std::shared_ptr<ConexionMySQL> ConexionPrueba(const BaseDatosPrueba& bd,
                                                     const QString& base = QString(), int segundosLeer = 0) {
    auto cn = std::make_shared<ConexionMySQL>();
    if (segundosLeer > 0) cn->FijarEsperas(5, segundosLeer);
    const ServidorPrueba& s = bd.servidor();
    cn->Abrir(s.servidor(), s.usuario, s.clave, base.isNull() ? bd.nombre() : base);
    return cn;
}

// A schema of the test's own holding `tablas` (statements), and a layer connection to it.
// "" when both are ready, otherwise what failed.
inline QString CrearEsquema(const QString& prefijo, const QString& tablas,
                            std::unique_ptr<BaseDatosPrueba>& bd, std::shared_ptr<ConexionMySQL>& cn) {
    bd = std::make_unique<BaseDatosPrueba>(prefijo);
    if (!bd->crear() || !bd->ejecutar(tablas)) return u"schema: "_qs + bd->error();
    cn = ConexionPrueba(*bd);
    return cn->Abierta() ? QString() : u"connection: "_qs + cn->TextoError();
}

// The connection's session id on the server, "" when it cannot run statements.
inline QString IdConexion(ConexionMySQL& c) {
    const auto r = c.Ejecutar(u"SELECT CONNECTION_ID() AS id"_qs);
    return r && !r->TrasUltima() ? r->Campo(u"id"_qs).toString() : QString();
}

// Kills the connection's session on the server and waits until the server has let it go, as a
// crash or a restart of its session would. "" when done, otherwise what went wrong.
inline QString MatarSesion(BaseDatosPrueba& bd, ConexionMySQL& c) {
    const QString id = IdConexion(c);
    if (id.isEmpty()) return u"no connection id: "_qs + c.TextoError();
    if (!bd.ejecutar(u"KILL "_qs + id)) return u"KILL: "_qs + bd.error();
    for (int i = 0; i < 200; ++i) {
        if (bd.valor(u"SELECT COUNT(*) FROM information_schema.processlist WHERE id="_qs + id) == u"0")
            return QString();
        QTest::qWait(10);
    }
    return u"the session outlived its KILL"_qs;
}

// An account of the test's own on its schema (the shared user must never be locked), dropped at
// the end. Bloquear shuts it out of new sessions.
class CuentaPrueba {
public:
    explicit CuentaPrueba(BaseDatosPrueba& bd)
        : bd_(bd), cuentas_(u"'%1'@'127.0.0.1', '%1'@'localhost'"_qs.arg(bd.nombre())) {
        creada_ = bd_.ejecutar(u"CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2';"
                               "CREATE USER '%1'@'localhost' IDENTIFIED BY '%2';"
                               "GRANT ALL ON `%1`.* TO '%1'@'127.0.0.1';"
                               "GRANT ALL ON `%1`.* TO '%1'@'localhost'"_qs.arg(bd.nombre(), clave()));
    }
    ~CuentaPrueba() { bd_.ejecutar(u"DROP USER IF EXISTS "_qs + cuentas_); }
    CuentaPrueba(const CuentaPrueba&) = delete;
    CuentaPrueba& operator=(const CuentaPrueba&) = delete;

    bool creada() const { return creada_; }
    static QString clave() { return u"clave-de-prueba-7"_qs; }
    bool Abrir(ConexionMySQL& c) const {
        return c.Abrir(bd_.servidor().servidor(), bd_.nombre(), clave(), bd_.nombre());
    }
    bool Bloquear(bool si) { return bd_.ejecutar(u"ALTER USER "_qs + cuentas_ + (si ? u" ACCOUNT LOCK"_qs : u" ACCOUNT UNLOCK"_qs)); }

private:
    BaseDatosPrueba& bd_;
    QString cuentas_;
    bool creada_ = false;
};
