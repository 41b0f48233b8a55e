#pragma once
// The fully read result of one statement, with a cursor: end tests, moves, field read and write by
// column name, and add, write back or delete of the current row in the one table it came from.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

struct st_mysql_res;
class ConexionMySQL;

// Reading or writing a column the result does not hold, or a field while no row is current.
class ErrorCampo : public std::runtime_error {
public:
    explicit ErrorCampo(const QString& campo);
};

class ResultadoMySQL {
public:
    ~ResultadoMySQL();
    ResultadoMySQL(const ResultadoMySQL&) = delete;
    ResultadoMySQL& operator=(const ResultadoMySQL&) = delete;

    // End tests: past the last row, before the first; both hold for a result without rows.
    bool TrasUltima() const { return pos_ >= total_ || total_ == 0; }
    bool AntesPrimera() const { return pos_ < 0 || total_ == 0; }
    // Moving beyond either end stops on that end test instead of failing.
    void MoverPrimera();
    void MoverUltima();
    void MoverSiguiente() { Mover(1); }
    void MoverAnterior() { Mover(-1); }
    void Mover(qint64 filas);
    // 1 for the first row, 0 when no row is current.
    qint64 Posicion() const { return EnFila() ? pos_ + 1 : 0; }
    qint64 NumFilas() const { return total_; }
    // Rows an UPDATE matched (found rows, not only the changed ones), an INSERT or DELETE touched.
    quint64 FilasAfectadas() const { return afectadas_; }

    // SQL NULL reads as an invalid QVariant. A name may be "column" or "table.column"; the first
    // column of that name wins, letters compared without case. Both throw ErrorCampo.
    bool Contiene(const QString& campo) const { return Indice(campo) >= 0; }
    QVariant Campo(const QString& campo) const;
    void FijarCampo(const QString& campo, const QVariant& valor);

    // A new empty row at the end, made current; Guardar inserts it.
    bool Nueva();
    // Inserts an added row or updates the changed columns of the current row in its table (by the
    // primary key, or by every value read, LIMIT 1, in a table without one). A row whose result
    // lacks a column of its table's key is not written. False with the error left on the connection.
    bool Guardar();
    // Deletes the current row from its table, identified as Guardar does.
    bool Borrar();
    // After closing, the result holds no row and no field can be read.
    void Cerrar();
    bool Abierto() const { return abierto_; }

private:
    friend class ConexionMySQL;
    struct Columna {
        QString nombre, tabla, tablaOrigen, nombreOrigen, base;
        int tipo = 0;
        unsigned banderas = 0;
        unsigned juego = 0;
    };
    struct Edicion {
        std::vector<QVariant> valores;    // as the row stands now
        std::vector<QVariant> guardados;  // as the table holds it, to find the row again
        std::vector<bool> cambiados;
        bool nueva = false;
        bool borrada = false;
    };
    struct Liberar {
        void operator()(st_mysql_res* r) const;
    };

    ResultadoMySQL(std::weak_ptr<ConexionMySQL> conexion, QString sql, st_mysql_res* res, quint64 afectadas);

    bool EnFila() const { return pos_ >= 0 && pos_ < total_; }
    int Indice(const QString& campo) const;
    QVariant LeerOriginal(qint64 fila, int columna) const;
    Edicion& EdicionActual();
    bool Destino(QString& tabla, QString& motivo) const;
    bool Condicion(const Edicion& e, const QString& tabla, QString& condicion, QString& motivo);
    bool Rechazar(const QString& que, const QString& motivo);
    bool Escribir(const QString& sql, quint64* idInsertado);
    // Tells the connection's FilaEscrita, if set, of a row just written and how to take it back.
    void AnotarEscrita(const QString& deshacer);

    std::weak_ptr<ConexionMySQL> conexion_;
    QString sql_;
    std::unique_ptr<st_mysql_res, Liberar> res_;
    std::vector<Columna> columnas_;
    std::vector<char**> filas_;
    std::vector<unsigned long> largos_;  // filas x columnas
    std::unordered_map<qint64, Edicion> ediciones_;
    std::optional<QStringList> claveTabla_;  // the primary key's columns, asked once per result
    qint64 total_ = 0;
    qint64 pos_ = 0;
    quint64 afectadas_ = 0;
    bool abierto_ = true;
};
