/*
 * Turns a request into one method call on logind's Manager and blocks until the reply arrives.
 * Pedir sends the message that Llamada builds, and Llamada takes the session id from SesionPropia
 * when the request is a log-off.
 */
#include "common/platform/ApagadoLogind.h"

#include <QDBusMessage>
#include <csignal>

namespace {

QDBusMessage Metodo(const QString& nombre) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                          QStringLiteral("/org/freedesktop/login1"),
                                          QStringLiteral("org.freedesktop.login1.Manager"), nombre);
}

QString SesionPropia() {
    // "auto" is logind's name for the caller's own session when the variable is missing.
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    return id.isEmpty() ? QStringLiteral("auto") : id;
}

QDBusMessage Llamada(Apagado que, bool forzar) {
    const bool interactiva = true;
    switch (que) {
        case Apagado::Apagar:
            return Metodo(QStringLiteral("PowerOff")) << interactiva;
        case Apagado::Reiniciar:
            return Metodo(QStringLiteral("Reboot")) << interactiva;
        case Apagado::CerrarSesion:
            break;
    }
    // Only a log-off gets this far, so forzar changes nothing for PowerOff and Reboot.
    if (forzar) {
        // The signal goes as a qint32 because D-Bus matches argument types exactly and KillSession
        // expects a 32-bit integer.
        return Metodo(QStringLiteral("KillSession"))
               << SesionPropia() << QStringLiteral("all") << qint32{SIGKILL};
    }
    return Metodo(QStringLiteral("TerminateSession")) << SesionPropia();
}

}  // namespace

bool ApagadoLogind::Pedir(Apagado que, bool forzar) {
    if (!bus_.isConnected()) return false;
    const QDBusMessage respuesta = bus_.call(Llamada(que, forzar), QDBus::Block);
    // A refusal or a timeout comes back as an error message, which gives false.
    return respuesta.type() == QDBusMessage::ReplyMessage;
}
