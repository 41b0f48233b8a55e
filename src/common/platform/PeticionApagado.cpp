/*
 * Chooses how a session request is carried out, from the environment at each call, and gives the
 * caller ownership of the chosen object.
 */
#include "common/platform/PeticionApagado.h"

#include <QDBusConnection>

#include "common/platform/ApagadoLogind.h"
#include "common/platform/ApagadoOrden.h"

QString NombreApagado(Apagado que) {
    switch (que) {
        case Apagado::Apagar:
            return QStringLiteral("poweroff");
        case Apagado::Reiniciar:
            return QStringLiteral("reboot");
        case Apagado::CerrarSesion:
            return QStringLiteral("logoff");
    }
    // Only a value outside the enumeration gets here.
    return {};
}

std::unique_ptr<PeticionApagado> PeticionApagadoDelSistema() {
    const QString orden = qEnvironmentVariable(kVariableOrdenApagado);
    // A variable holding only blanks counts as unset, so logind is used.
    if (!orden.trimmed().isEmpty()) return std::make_unique<ApagadoOrden>(orden);
    return std::make_unique<ApagadoLogind>(QDBusConnection::systemBus());
}
