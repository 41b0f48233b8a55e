/*
 * Runs the event queue while a caller waits for a condition or a deadline. The flag enMarcha links
 * the waits with TerminarPrograma: a handler run inside a wait may clear it, and nested waits then
 * unwind one by one.
 */
#include "common/util/EsperaEventos.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace {
bool enMarcha = true;
}  // namespace

bool EsperarSirviendoEventos(const std::function<bool()>& listo, int limiteMs, bool ceder) {
    const QDeadlineTimer fin(limiteMs);
    QEventLoop bucle;
    // A short beat wakes the loop, so a condition that changes without an event is seen too.
    QTimer latido;
    // WaitForMoreEvents blocks on an empty queue, so the deadline too is noticed only thanks to
    // this beat.
    latido.start(5);
    const QEventLoop::ProcessEventsFlags banderas =
        QEventLoop::WaitForMoreEvents | (ceder ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    while (enMarcha && !listo() && !fin.hasExpired()) bucle.processEvents(banderas);
    return enMarcha;
}

bool ServirEventos() {
    if (enMarcha) QCoreApplication::processEvents();
    return enMarcha;
}

bool ProgramaEnMarcha() {
    return enMarcha;
}

void IniciarPrograma() {
    enMarcha = true;
}

void TerminarPrograma(int codigo) {
    // exit() does not stop loops driven by processEvents; the flag does.
    enMarcha = false;
    QCoreApplication::exit(codigo);
}
