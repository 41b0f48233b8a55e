#pragma once
// Brings the local database's structure into line with the master database "brenquil": missing
// tables, their columns (type, nullability, default, collation, comment, position), single-column
// keys, the views, and the commands the master lists for this program. Incremental: marks of the
// master's check times in the local settings of station 0 let an unchanged master cost one query.
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "common/db/ConexionMySQL.h"
#include "common/db/ResultadoMySQL.h"

class clsDB;

// Where the master database is and the account every connection to it uses.
struct CuentaMaestro {
    QString servidor;  // "host" or "host:port"
    QString usuario;
    QString clave;
};

// The installation's master account: the host given (the settings' master server), the user name
// of key "UsuarioSchema" in group "General" of the INI file, the password saved in section
// "Maestro" of the secret store. Nothing when any of the three is missing.
std::optional<CuentaMaestro> CuentaMaestroInstalada(const QString& servidor);

// The local side: the session's connection values (its database on its server).
struct DatosLocales {
    QString servidor;
    QString usuario;
    QString clave;
    QString base;
};

// Date-times as the marks keep them: "yyyy-MM-dd hh:mm:ss", which sorts as the time does; "" for
// NULL or the zero date.
QString TextoFechaSincro(const QVariant& valor);

class clsSincro {
public:
    // Local statements run through objDB (on the session's connection), without messages.
    clsSincro(clsDB& objDB, DatosLocales local, CuentaMaestro maestro);
    ~clsSincro();
    clsSincro(const clsSincro&) = delete;
    clsSincro& operator=(const clsSincro&) = delete;

    // Progress events (all by reference; what a handler changes in the last three is not run).
    std::function<void(QString& strApp, QString& strVersionApp)> SincroInit;
    std::function<void(QString& strTabla)> SincroTabla;
    std::function<void(QString& strVista)> SincroVista;
    std::function<void(QString& strSQL)> SincroEjecutar;

    void SincronizarEstructura();

    // The master lists the table or view for the program ("programa" contains it, or is "*").
    bool EsTablaDelPrograma(const QString& strTabla, const QString& strApp);
    QString GetUltimaSincro(const QString& strNombre, const QString& strPrefijo);
    void SetUltimaSincro(const QString& strNombre, const QString& strValor, const QString& strPrefijo);

private:
    bool Sincronizar(const QString& marcaModulo);
    // Whether the master lists it for the program; nothing when the master could not tell.
    std::optional<bool> Listada(const QString& strTabla, const QString& strApp);
    bool DelProgramaEnEstaVuelta(const QString& nombre);
    bool Buscar(const QString& strFrom, const QString& strWhere, const QString& strOrder,
                const QString& strName);
    bool EjecutarComandos();
    std::shared_ptr<ConexionMySQL> AbrirMaestro(const QString& base);
    bool EjecutarLocal(const QString& sql);
    bool ExisteTablaLocal(const QString& tabla);

    void objDBvastel_BeforeActionDB(const QString& strName, ResultadoMySQL& rst, qint32 Action,
                                    bool& blnCancel);
    void FilaTabla(ResultadoMySQL& rst);
    void FilaColumna(ResultadoMySQL& rst);
    void FilaVista(ResultadoMySQL& rst);
    void FilaComando(ResultadoMySQL& rst);
    QString Conversion(const QString& juego, const QString& colacion) const;

    clsDB& objDB_;
    DatosLocales local_;
    CuentaMaestro maestro_;
    std::unique_ptr<clsDB> objDBvastel_;

    // Working values of one run.
    QString programa_;
    QString juegoEsquema_;
    QString colacionEsquema_;
    QString tablaActual_;
    QString columnaAnterior_;
    int enFila_ = 0;             // depth of the row handler, so a nested search's failure stays its own
    bool falloMaestro_ = false;  // a master query of the run itself failed
    bool incompleta_ = false;    // a table that takes part (or may) got no mark in this run
    int erroresMaestro_ = 0;     // database errors met on the master, at any depth
};
