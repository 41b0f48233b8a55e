#include "Rol.h"

#include <cstdio>

namespace {
// Built on first use: the registrars of the role files run during static initialisation, in an
// order the language leaves open.
std::vector<DefinicionRol>& Registro() {
    static std::vector<DefinicionRol> roles;
    return roles;
}
}  // namespace

const std::vector<DefinicionRol>& RolesRegistrados() {
    return Registro();
}

const DefinicionRol* BuscarRol(const QString& nombre) {
    for (const DefinicionRol& rol : Registro()) {
        if (rol.nombre == nombre) return &rol;
    }
    return nullptr;
}

RegistroRol::RegistroRol(DefinicionRol definicion) {
    Registro().push_back(std::move(definicion));
}

void Anotar(const QString& quien, const QString& texto) {
    std::fprintf(stderr, "vastel-peers %s: %s\n", quien.toLocal8Bit().constData(),
                 texto.toLocal8Bit().constData());
    std::fflush(stderr);
}
