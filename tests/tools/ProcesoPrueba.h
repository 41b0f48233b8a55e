#pragma once
// Runs one of the suite's programs (the hub, a peer role) for a test, and reads its standard error.
#include <QProcess>
#include <QString>
#include <QStringList>

class ProcesoPrueba {
public:
    ProcesoPrueba() = default;
    ~ProcesoPrueba();
    ProcesoPrueba(const ProcesoPrueba&) = delete;
    ProcesoPrueba& operator=(const ProcesoPrueba&) = delete;

    // The executable from the environment variable (set by the test registration), else from
    // VASTEL_BINARY_DIR/bin.
    static QString Ejecutable(const char* variable, const QString& nombre);

    bool Iniciar(const QString& programa, const QStringList& argumentos);
    // Waits until a line of standard error contains the text; the whole line, or "" on timeout.
    QString EsperarLinea(const QString& texto, int ms = 5000);
    // SIGTERM, then the exit code (-1 when it did not stop in time or crashed).
    int Parar(int ms = 5000);
    // Waits for the program to end by itself; its exit code as for Parar.
    int Esperar(int ms = 5000);
    QString Errores();  // all standard error so far
    // Processor time (user and system) the program has used so far, in seconds.
    double TiempoCpu() const;
    qint64 Pid() const { return proceso_.processId(); }

private:
    QProcess proceso_;
    QString errores_;
};

// Starts vastel-hub on a free port (of 127.0.0.1 unless the arguments say otherwise); with a number of
// descriptors, under that limit of open files.
class CentralPrueba {
public:
    bool Iniciar(const QStringList& argumentos = {}, int descriptores = 0);
    quint16 Puerto() const { return puerto_; }
    ProcesoPrueba& Proceso() { return proceso_; }

private:
    ProcesoPrueba proceso_;
    quint16 puerto_ = 0;
};
