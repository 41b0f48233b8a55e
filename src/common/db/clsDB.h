#pragma once
// Named actions over one MySQL connection: the owner asks for a search, an add or an edit under a
// name, and its one row handler (BeforeActionDB) branches on that name to read or fill the row.
// Every call works on its own result, tick and flags, so a handler may start further calls on the
// same object (or others on the same connection) to any depth. One run-log line per query.
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>

#include "common/db/ConexionMySQL.h"
#include "common/db/ResultadoMySQL.h"

class clsDB {
public:
    // Action codes; any other code counts as a change and has no word.
    static constexpr qint32 kNuevo = 1;
    static constexpr qint32 kEditar = 2;
    static constexpr qint32 kBorrar = 4;
    static constexpr qint32 kBuscar = 8;

    clsDB();
    ~clsDB();
    clsDB(const clsDB&) = delete;
    clsDB& operator=(const clsDB&) = delete;

    // Events; unset means nobody listens. Only blnFin (searches) and blnCancel are read back.
    std::function<void(const QString& strName, qint32 Action, bool& blnFin)> InitActionDB;
    std::function<void(const QString& strName, ResultadoMySQL& rst, qint32 Action, bool& blnCancel)>
        BeforeActionDB;
    std::function<void(const QString& strName, qint32 Action, bool blnError)> AfterActionDB;
    std::function<void()> ErrorConexion;
    std::function<void(qint16 NumError, const QString& DescError, const QString& strSQL)> ErrorDetectado;
    std::function<void(const QString& strName, qint32 Duracion, qint32 Action, const QString& strSQL,
                       const QString& strTable)>
        TiempoSQL;

    // "NUEVO", "EDITAR", "BORRAR", "BUSCAR", or "" for any other code.
    static QString Action2Str(qint32 Action);
    // The run-log message of one query: seconds with three decimals, name, action and table, SQL.
    static QString LineaArchivo(const QString& strName, qint32 Duracion, qint32 Action, const QString& strSQL,
                                const QString& strTable);

    bool ActionDB(const QString& strCols, const QString& strFrom, const QString& strGroup = QString(),
                  const QString& strWhere = QString(), const QString& strName = QString(),
                  qint32 Action = kEditar, qint16 intLimit = -1, bool blnLock = false);
    bool AddNewDB(const QString& strFrom, const QString& strName = QString(), bool blnLock = false);
    bool EditDB(const QString& strCols, const QString& strFrom, const QString& strWhere,
                const QString& strName = QString(), bool blnLock = false);
    bool DeleteDB(const QString& strFrom, const QString& strWhere = QString(),
                  const QString& strName = QString(), bool blnLock = false);
    bool SearchDB(const QString& strCols, const QString& strFrom, const QString& strGroup = QString(),
                  const QString& strWhere = QString(), const QString& strOrder = QString(),
                  const QString& strName = QString(), qint32 Action = kBuscar, qint16 intLimit = -1,
                  bool Reverse = false, bool blnLock = false);
    bool SearchDB_SQL(const QString& strSQL, const QString& strTable = QString(),
                      const QString& strName = QString(), qint32 SearchDBMode = kBuscar, bool Reverse = false,
                      bool blnLock = false);

    void SetCon(std::shared_ptr<ConexionMySQL> cnConexion, const QString& cnName = QString());
    const QString& GetConName() const { return nombreConexion_; }
    // The connection the object works on (a fresh, unopened one until SetCon).
    const std::shared_ptr<ConexionMySQL>& Conexion() const { return conexion_; }

    // The statement's result, or nothing when the connection cannot run statements. A rejected
    // statement gives a result without rows and leaves its error on the connection.
    std::unique_ptr<ResultadoMySQL> EjecutarSQL(const QString& strSQL, bool VerErrores = false);
    // Column Campo of row pos (0 = first): RetNull for NULL, RetError for no such row or a failure.
    QVariant GetCampoDB(const QString& Campo, const QString& Comando, qint32 pos = 0,
                        const std::shared_ptr<ConexionMySQL>& cnSQL = nullptr,
                        const QVariant& RetError = QString(u""_qs), const QVariant& RetNull = QVariant());
    // As GetCampoDB on the first row, for a query that holds a secret (an employee's code): the run
    // log and TiempoSQL see ComandoVisible, the query with the secret left out, instead.
    QVariant GetCampoDBReservado(const QString& Campo, const QString& Comando, const QString& ComandoVisible,
                                 const QVariant& RetError, const QVariant& RetNull);
    // As GetCampoDB, a NULL also giving RetError.
    QVariant GetCampoDBErr(const QString& Campo, const QString& Comando, qint32 pos = 0,
                           const std::shared_ptr<ConexionMySQL>& cnSQL = nullptr,
                           const QVariant& RetError = -1);
    // Number of rows of the query (0 for none); 0-based row of the first whose column Campo holds
    // Valor (compared as text), -1 when none. Each logs its line under its own name.
    qint32 GetNumRegs(const QString& Comando, const std::shared_ptr<ConexionMySQL>& cnSQL = nullptr);
    qint32 GetPosCampo(const QString& Comando, const QString& Campo, const QVariant& Valor,
                       const std::shared_ptr<ConexionMySQL>& cnSQL = nullptr);
    // Largest value of the column plus 1, or 1 when the table holds none.
    qint32 NuevaClaveDB(const QString& Clave, const QString& Tabla,
                        const std::shared_ptr<ConexionMySQL>& cnSQL = nullptr);

    // Settings kept in the database: the shared value or this station's (CajaPropia, or QueCaja
    // when not -1). RetError when no row gives a value, RetNull when it holds NULL.
    QVariant GetValorDB(const QString& Campo, const std::shared_ptr<ConexionMySQL>& cnSQL = nullptr,
                        const QVariant& RetError = QString(u""_qs), const QVariant& RetNull = QString(u""_qs),
                        qint32 QueCaja = -1);
    QVariant GetValorDBn(const QString& Campo, const std::shared_ptr<ConexionMySQL>& cnSQL = nullptr,
                         const QVariant& RetError = -1, const QVariant& RetNull = -1, qint32 QueCaja = -1);
    // Stores the value (NULL for "") as the station's own.
    void SetValorCaja(const QString& strCampo, const QString& strValor = QString(), qint32 QueCaja = -1);

    // Lock of kind 3 (LOCK TABLES ... WRITE) and release of every lock of the connection; a
    // failure is reported through the error events and retried once.
    bool BloquearTablaSQL(const QString& strTabla);
    bool DesBloquearTablasSQL();

    static QString SplitSQL(const QString& strCols, const QString& strFrom,
                            const QString& strGroup = QString(), const QString& strWhere = QString(),
                            const QString& strOrder = QString(), qint16 intLimit = -1);
    // Numbers the database keeps as text with a ".": "" reads as the number 0, otherwise the text
    // with the user's monetary decimal mark; Numero2DB goes back.
    static QVariant DB2Numero(const QVariant& vntNumero);
    static QVariant Numero2DB(const QVariant& vntNumero);
    // Moves to row Donde (0-based); past the last row and false when there are not that many.
    static bool PosicionaSet(ResultadoMySQL& rst, qint32 Donde);

private:
    // What every named action and search starts with: its tick, its own hold on the connection
    // (a handler may point the object elsewhere meanwhile), the error cleared, the statement run.
    struct Inicio {
        std::uint32_t tick;
        std::shared_ptr<ConexionMySQL> cn;
        std::unique_ptr<ResultadoMySQL> rst;
    };
    Inicio Empezar(const QString& strSQL);
    bool EjecutarAccion(const QString& strSQL, const QString& strTable, const QString& strName, qint32 Action,
                        bool blnLock);
    void RegistrarTiempo(const QString& strName, qint32 Duracion, qint32 Action, const QString& strSQL,
                         const QString& strTable);
    bool ComprobarError(ConexionMySQL& cn, const QString& strSQL);
    QVariant LeeCampo(const QString& Campo, const QString& Comando, const QString& ComandoVisible, qint32 pos,
                      const std::shared_ptr<ConexionMySQL>& cnSQL, const QVariant& RetError,
                      const QVariant& RetNull);
    bool Bloquear(ConexionMySQL& cn, const QString& strTabla, bool& blnError);
    bool Desbloquear(ConexionMySQL& cn, bool& blnError);
    std::shared_ptr<ConexionMySQL> ConexionDe(const std::shared_ptr<ConexionMySQL>& cnSQL) const;

    std::shared_ptr<ConexionMySQL> conexion_;
    QString nombreConexion_;
};

// A window's own database object on the shared connection, with its start-of-action and row
// events bound to the window's handlers (passed from inside the window, so they may be private).
template <class Ventana>
std::unique_ptr<clsDB> ObjetoDBDe(Ventana* v, void (Ventana::*inicio)(const QString&, qint32, bool&),
                                  void (Ventana::*fila)(const QString&, ResultadoMySQL&, qint32, bool&)) {
    auto db = std::make_unique<clsDB>();
    db->SetCon(cnPrincipal, QString());
    db->InitActionDB = [v, inicio](const QString& n, qint32 a, bool& fin) { (v->*inicio)(n, a, fin); };
    db->BeforeActionDB = [v, fila](const QString& n, ResultadoMySQL& r, qint32 a, bool& c) {
        (v->*fila)(n, r, a, c);
    };
    return db;
}
