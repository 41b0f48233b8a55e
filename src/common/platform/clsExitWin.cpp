/*
 * Forwards each request to the one PeticionApagado it owns and returns that object's answer; with
 * a null one, the answer is false and nothing is asked.
 */
#include "common/platform/clsExitWin.h"

clsExitWin::clsExitWin(std::unique_ptr<PeticionApagado> peticion) : peticion_(std::move(peticion)) {}

bool clsExitWin::ShutDown(bool Force) {
    return peticion_ && peticion_->Pedir(Apagado::Apagar, Force);
}

bool clsExitWin::Reboot(bool Force) {
    return peticion_ && peticion_->Pedir(Apagado::Reiniciar, Force);
}

bool clsExitWin::LogOff(bool Force) {
    return peticion_ && peticion_->Pedir(Apagado::CerrarSesion, Force);
}

void ApagarOrdenador() {
    clsExitWin salida;
    salida.ApagarPc();
}
