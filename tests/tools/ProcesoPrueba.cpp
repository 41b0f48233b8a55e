/*
 * Runs a child program for a test and turns its standard error into text the test can wait on.
 * What the child writes there piles up in errores_, which is never trimmed, so a line logged
 * before a wait began still ends it. CentralPrueba builds on this: it starts the hub on port 0 and
 * takes the real port from the line the hub logs, so its port means something only after Iniciar
 * returned true.
 */
#include "ProcesoPrueba.h"

#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <QtGlobal>

ProcesoPrueba::~ProcesoPrueba() {
    if (proceso_.state() != QProcess::NotRunning) {
        proceso_.kill();
        proceso_.waitForFinished(3000);
    }
}

QString ProcesoPrueba::Ejecutable(const char* variable, const QString& nombre) {
    const QString dado = qEnvironmentVariable(variable);
    if (!dado.isEmpty()) return dado;
    return qEnvironmentVariable("VASTEL_BINARY_DIR") + QStringLiteral("/bin/") + nombre;
}

bool ProcesoPrueba::Iniciar(const QString& programa, const QStringList& argumentos) {
    proceso_.setProgram(programa);
    proceso_.setArguments(argumentos);
    proceso_.setProcessChannelMode(QProcess::SeparateChannels);
    proceso_.setStandardOutputFile(QProcess::nullDevice());
    proceso_.start();
    return proceso_.waitForStarted(5000);
}

QString ProcesoPrueba::Errores() {
    errores_ += QString::fromLocal8Bit(proceso_.readAllStandardError());
    return errores_;
}

QString ProcesoPrueba::EsperarLinea(const QString& texto, int ms) {
    QDeadlineTimer plazo(ms);
    do {
        for (const QString& linea : Errores().split(u'\n')) {
            if (linea.contains(texto)) return linea;
        }
        // Lets QProcess take in output without an event loop, in steps of 50 ms; processEvents
        // then serves the test's own sockets meanwhile.
        proceso_.waitForReadyRead(50);
        QCoreApplication::processEvents();
    } while (!plazo.hasExpired());
    return QString();
}

int ProcesoPrueba::Parar(int ms) {
    proceso_.terminate();
    return Esperar(ms);
}

int ProcesoPrueba::Esperar(int ms) {
    // A child that has already ended skips the wait, because waitForFinished returns false for it
    // and a normal exit would come out as -1.
    if (proceso_.state() != QProcess::NotRunning && !proceso_.waitForFinished(ms)) return -1;
    Errores();
    return proceso_.exitStatus() == QProcess::NormalExit ? proceso_.exitCode() : -1;
}

double ProcesoPrueba::TiempoCpu() const {
    QFile estado(QStringLiteral("/proc/%1/stat").arg(proceso_.processId()));
    if (!estado.open(QIODevice::ReadOnly)) return -1;
    // The fields after the command name (which may hold blanks) in parentheses; utime and stime are
    // the 14th and 15th of the line.
    const QByteArray linea = estado.readAll();
    // The first piece is field 3 of the line, so field n sits at index n - 3: utime at 11, stime
    // at 12.
    const QList<QByteArray> campos = linea.mid(linea.lastIndexOf(')') + 2).split(' ');
    if (campos.size() < 13) return -1;
    return double(campos[11].toLongLong() + campos[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

bool CentralPrueba::Iniciar(const QStringList& argumentos, int descriptores) {
    const QString central = ProcesoPrueba::Ejecutable("VASTEL_HUB", QStringLiteral("vastel-hub"));
    QStringList todos = QStringList{QStringLiteral("--port"), QStringLiteral("0")} + argumentos;
    const bool limitado = descriptores > 0;
    // With 32 this runs "prlimit --nofile=32 <hub> --port 0 ...". prlimit replaces itself with the
    // hub, so the process id, and with it Parar and TiempoCpu, still refer to the hub.
    if (limitado) todos = QStringList{QStringLiteral("--nofile=%1").arg(descriptores), central} + todos;
    if (!proceso_.Iniciar(limitado ? QStringLiteral("prlimit") : central, todos)) return false;
    const QString linea = proceso_.EsperarLinea(QStringLiteral("listening on "));
    puerto_ = static_cast<quint16>(linea.section(u':', -1).toUInt());
    return puerto_ != 0;
}
