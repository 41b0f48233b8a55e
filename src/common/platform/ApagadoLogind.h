#pragma once
#include <QDBusConnection>

#include "common/platform/PeticionApagado.h"

// logind's Manager: PowerOff and Reboot, interactive (the policy agent may ask the user), and
// TerminateSession for a log-off. logind lets programs holding a block lock refuse a shut-down
// unless the caller may override them; only a forced log-off goes further, killing the session.
class ApagadoLogind : public PeticionApagado {
public:
    explicit ApagadoLogind(QDBusConnection bus) : bus_(std::move(bus)) {}
    bool Pedir(Apagado que, bool forzar) override;

private:
    QDBusConnection bus_;
};
