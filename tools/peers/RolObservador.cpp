// vastel-peers observer [--program TITLE]: a silent hub client named computer "." TITLE that only
// writes down, one line each, every frame the hub routes to it (the link's own log lines), so a test
// can see from outside what went to "*" and to every program of that title. It sends nothing but its
// hello frames, and reconnects while the hub is away.
#include "ConexionHub.h"
#include "Rol.h"

namespace {

const QString kOpcionPrograma = QStringLiteral("program");

void AgregarOpciones(QCommandLineParser& opciones) {
    opciones.addOption({kOpcionPrograma, QStringLiteral("Program title of the client name."),
                        QStringLiteral("title"), QStringLiteral("Vastel")});
}

class RolObservador : public Rol {
public:
    bool Iniciar(const QCommandLineParser& opciones) override {
        const QString programa = opciones.value(kOpcionPrograma);
        if (programa.isEmpty() || programa.contains(u'.')) {
            Anotar(QStringLiteral("observer"), QStringLiteral("bad --program"));
            return false;
        }
        auto* hub = new ConexionHub(opciones.value(kOpcionHub),
                                    opciones.value(kOpcionNombre) + u'.' + programa, this);
        return hub->Conectar();
    }
};

const RegistroRol registro({QStringLiteral("observer"),
                            QStringLiteral("a silent client that logs every frame routed to it"),
                            AgregarOpciones, [] { return std::make_unique<RolObservador>(); }});

}  // namespace
