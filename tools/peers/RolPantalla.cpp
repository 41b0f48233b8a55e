// The screen program: a client named computer ".Lustrel" that logs what it receives and answers
// nothing.
#include "ConexionHub.h"
#include "Rol.h"

namespace {
class RolPantalla : public Rol {
public:
    bool Iniciar(const QCommandLineParser& opciones) override {
        auto* hub = new ConexionHub(opciones.value(kOpcionHub),
                                    opciones.value(kOpcionNombre) + QStringLiteral(".Lustrel"), this);
        return hub->Conectar();
    }
};

const RegistroRol registro({QStringLiteral("screen"),
                            QStringLiteral("a screen program (logs every frame)"),
                            {},
                            [] { return std::make_unique<RolPantalla>(); }});
}  // namespace
