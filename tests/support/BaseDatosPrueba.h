#pragma once
// The private test server of the CTest fixture, and a schema of the test's own on it.
#include <QString>
#include <QStringList>

struct ServidorPrueba {
    QString host;
    int puerto = 0;
    QString usuario;
    QString clave;
    QString socket;
    // "host:port", as the console's connection field takes it.
    QString servidor() const { return host + u':' + QString::number(puerto); }
    bool valido() const { return puerto > 0; }
};

// Read from the environment or from $VASTEL_TEST_RUN/db.env.
ServidorPrueba LeerServidorPrueba();

// A schema with a unique name, dropped in the destructor. Statements run through a plain client
// connection of its own, independent of the layer under test.
class BaseDatosPrueba {
public:
    explicit BaseDatosPrueba(const QString& prefijo);
    ~BaseDatosPrueba();
    BaseDatosPrueba(const BaseDatosPrueba&) = delete;
    BaseDatosPrueba& operator=(const BaseDatosPrueba&) = delete;

    bool crear();                                   // CREATE DATABASE; false with error()
    bool cargar(const QString& rutaRelativaFuente);  // runs a UTF-8 file of the source tree, e.g. data/track.sql
    bool ejecutar(const QString& sql);               // one or more statements, Windows-1252 text
    QStringList consultar(const QString& sql);       // first column of each row, "\N" for NULL
    QString valor(const QString& sql);               // first column of the first row, "" for none
    bool reconectar();                               // a new client session (after a server restart)
    const QString& nombre() const { return nombre_; }
    const ServidorPrueba& servidor() const { return servidor_; }
    const QString& error() const { return error_; }

private:
    void* conexion();
    ServidorPrueba servidor_;
    QString nombre_;
    QString error_;
    void* mysql_ = nullptr;
    bool creada_ = false;
};
