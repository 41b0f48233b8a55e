#pragma once
// Ends the computer's session: shut down, restart or log off. Nothing is reported when the system
// refuses; the caller simply goes on.
#include <memory>

#include "common/platform/PeticionApagado.h"

class clsExitWin {
public:
    explicit clsExitWin(std::unique_ptr<PeticionApagado> peticion = PeticionApagadoDelSistema());

    // There is no NT family here, and so no shut-down privilege to enable first.
    bool IsWinNT() const { return false; }

    bool ShutDown(bool Force);
    bool Reboot(bool Force);
    bool LogOff(bool Force);
    bool ApagarPc(bool Forzar = false) { return ShutDown(Forzar); }
    bool ReiniciarPc(bool Forzar = false) { return Reboot(Forzar); }
    bool ReiniciarUsuario(bool Forzar = false) { return LogOff(Forzar); }

private:
    std::unique_ptr<PeticionApagado> peticion_;
};

// Switches the computer off at the end of the console's exit routine, letting the other programs
// close normally (never forced).
void ApagarOrdenador();
