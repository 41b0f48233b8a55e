#pragma once
// The request that ends the computer's session, behind an interface so that tests and the demo
// record it instead of switching anything off.
#include <QString>
#include <memory>

enum class Apagado { Apagar, Reiniciar, CerrarSesion };

class PeticionApagado {
public:
    virtual ~PeticionApagado() = default;
    // True when the request was accepted; forzar does not let other programs refuse it.
    virtual bool Pedir(Apagado que, bool forzar) = 0;
};

// The word of each request, as the replacement command receives it: "poweroff", "reboot", "logoff".
QString NombreApagado(Apagado que);

// Environment variable naming a command run in place of the system request. The command gets the
// request's word and, when forced, "force" as its last arguments.
inline constexpr char kVariableOrdenApagado[] = "VASTEL_APAGAR_CMD";

// logind on the system bus, or the command of VASTEL_APAGAR_CMD when it is set.
std::unique_ptr<PeticionApagado> PeticionApagadoDelSistema();
