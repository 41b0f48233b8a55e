#include "startup/FinProcesos.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// The real owner of a process, from the "Uid:" line of its status; nothing when it is gone.
std::optional<uid_t> Propietario(const QString& pid) {
    QFile estado(u"/proc/"_qs + pid + u"/status"_qs);
    // The kernel's files report no size: read them whole rather than up to an end.
    if (!estado.open(QIODevice::ReadOnly)) return std::nullopt;
    for (const QByteArray& linea : estado.readAll().split('\n')) {
        if (!linea.startsWith("Uid:")) continue;
        bool ok = false;
        const uint uid = linea.mid(4).simplified().split(' ').value(0).toUInt(&ok);
        return ok ? std::optional<uid_t>(uid) : std::nullopt;
    }
    return std::nullopt;
}

// The executable of a process. One whose file was replaced (by an installer, say) still counts.
QString Ejecutable(const QString& pid) {
    QString destino = QFile::symLinkTarget(u"/proc/"_qs + pid + u"/exe"_qs);
    const QString borrado = u" (deleted)"_qs;
    if (destino.endsWith(borrado)) destino.chop(borrado.size());
    return destino;
}

// Every instance ends at once, as the platform's forced task kill did; this one goes last, so the
// others are gone when the installer starts replacing files.
class FinProcesosSistema : public FinProcesos {
public:
    void TerminarPrograma() override {
        const QString propio = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        const pid_t yo = getpid();
        for (const pid_t p : ProcesosDelEjecutable(propio, getuid())) {
            if (p != yo) kill(p, SIGKILL);
        }
        std::fflush(nullptr);
        std::_Exit(0);
    }
};

std::unique_ptr<FinProcesos>& Actual() {
    static std::unique_ptr<FinProcesos> fin = std::make_unique<FinProcesosSistema>();
    return fin;
}

}  // namespace

FinProcesos& FinProcesosActual() {
    return *Actual();
}

void FijarFinProcesos(std::unique_ptr<FinProcesos> fin) {
    Actual() = fin ? std::move(fin) : std::make_unique<FinProcesosSistema>();
}

QList<pid_t> ProcesosDelEjecutable(const QString& ejecutable, uid_t usuario) {
    QList<pid_t> r;
    if (ejecutable.isEmpty()) return r;
    const QStringList entradas = QDir(u"/proc"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entradas) {
        bool numero = false;
        const int pid = e.toInt(&numero);
        if (!numero || pid <= 0) continue;
        if (Propietario(e) != usuario || Ejecutable(e) != ejecutable) continue;
        r << static_cast<pid_t>(pid);
    }
    return r;
}
