#include "common/util/EsperaEventos.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

bool EsperarSirviendoEventos(const std::function<bool()>& listo, int limiteMs, bool ceder) {
    const QDeadlineTimer fin(limiteMs);
    QEventLoop bucle;
    // A short beat wakes the loop, so a condition that changes without an event is seen too.
    QTimer latido;
    latido.start(5);
    const QEventLoop::ProcessEventsFlags banderas =
        QEventLoop::WaitForMoreEvents | (ceder ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    while (!listo()) {
        if (fin.hasExpired()) return false;
        bucle.processEvents(banderas);
    }
    return true;
}
