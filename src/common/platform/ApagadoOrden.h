#pragma once
#include "common/platform/PeticionApagado.h"

// Runs a command in place of the system request (no shell: the command line is split into the
// program and its arguments), and waits for it a bounded time.
class ApagadoOrden : public PeticionApagado {
public:
    explicit ApagadoOrden(QString orden) : orden_(std::move(orden)) {}
    bool Pedir(Apagado que, bool forzar) override;

private:
    QString orden_;
};
