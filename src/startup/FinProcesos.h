#pragma once
// Ending the program everywhere, so an installer can replace its files: every running process of
// this program's executable that belongs to this user, this one last. Behind an interface, so tests
// put one in its place that ends nothing.
#include <sys/types.h>
#include <QList>
#include <QString>
#include <memory>

class FinProcesos {
public:
    virtual ~FinProcesos() = default;
    // Does not return when it works.
    virtual void TerminarPrograma() = 0;
};

// The one in use (by default the real one); setting nullptr puts the real one back.
FinProcesos& FinProcesosActual();
void FijarFinProcesos(std::unique_ptr<FinProcesos> fin);

// The processes whose executable is `ejecutable` (a canonical path) and whose owner is `usuario`,
// as the process table shows them now.
QList<pid_t> ProcesosDelEjecutable(const QString& ejecutable, uid_t usuario);
