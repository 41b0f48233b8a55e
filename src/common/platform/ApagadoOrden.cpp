/*
 * Runs the configured command with the request's word appended: "prog -x" and a forced restart run
 * prog with -x, reboot, force.
 */
#include "common/platform/ApagadoOrden.h"

#include <QProcess>

namespace {
constexpr int kLimiteOrdenMs = 10000;
}

bool ApagadoOrden::Pedir(Apagado que, bool forzar) {
    QStringList argumentos = QProcess::splitCommand(orden_);
    if (argumentos.isEmpty()) return false;
    const QString programa = argumentos.takeFirst();
    argumentos << NombreApagado(que);
    if (forzar) argumentos << QStringLiteral("force");
    QProcess proceso;
    proceso.setProcessChannelMode(QProcess::ForwardedChannels);
    proceso.start(programa, argumentos);
    // False also when the program could not start; after a timeout the QProcess destructor kills
    // it.
    if (!proceso.waitForFinished(kLimiteOrdenMs)) return false;
    return proceso.exitStatus() == QProcess::NormalExit && proceso.exitCode() == 0;
}
