/*
 * Turns a termination signal into an ordinary quit of the Qt event loop. The handler only writes a
 * byte to one end of a socket pair; a notifier on the other end then calls quit from normal code.
 */
#include "common/hub/PararConSenales.h"

#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

namespace {
// -1 means not created yet; an existing pair is kept.
int tuboSenal[2] = {-1, -1};

// Only async-signal-safe work here: one byte down the pipe, read by the event loop.
void AlRecibirSenal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto escrito = ::write(tuboSenal[1], &byte, 1);
}
}  // namespace

bool PararConSenales(QCoreApplication& app) {
    std::signal(SIGPIPE, SIG_IGN);
    if (tuboSenal[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, tuboSenal) != 0) return false;
    auto* notificador = new QSocketNotifier(tuboSenal[0], QSocketNotifier::Read, &app);
    QObject::connect(notificador, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    // Installed after the pair, which the handler writes to.
    struct sigaction accion = {};
    accion.sa_handler = AlRecibirSenal;
    sigemptyset(&accion.sa_mask);
    accion.sa_flags = SA_RESTART;
    return sigaction(SIGTERM, &accion, nullptr) == 0 && sigaction(SIGINT, &accion, nullptr) == 0;
}
