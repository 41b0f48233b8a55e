// vastel-peers send WORD [DATA] --to DEST: one frame from the command line, for what only another
// program of the suite would send (a remote APAGAR, say); it ends once the frame has left for the
// hub, or with code 3 when the hub does not take it within 5 s.
#include <QCoreApplication>
#include <QTimer>

#include "ConexionHub.h"
#include "Rol.h"

namespace {

const QString kDestino = QStringLiteral("to");
const QString kComando = QStringLiteral("cmd");
constexpr int kEsperaHubMs = 5000;
constexpr int kSinHub = 3;

void AgregarOpciones(QCommandLineParser& opciones) {
    opciones.addOption({kDestino, QStringLiteral("Clients the frame is for (\"*.Vastel\": every console)."),
                        QStringLiteral("dest"), QStringLiteral("*.Vastel")});
    opciones.addOption({kComando, QStringLiteral("Frame type (10: a message, 11: spoken aloud)."),
                        QStringLiteral("n"), QString::number(CMD_MENSAJE)});
    opciones.addPositionalArgument(QStringLiteral("word"), QStringLiteral("The message word, e.g. APAGAR."));
    opciones.addPositionalArgument(QStringLiteral("data"), QStringLiteral("Its data, if any."),
                                   QStringLiteral("[data]"));
}

class RolEnviar : public Rol {
public:
    bool Iniciar(const QCommandLineParser& opciones) override {
        const QStringList resto = opciones.positionalArguments();
        bool ok = false;
        const qint32 cmd = opciones.value(kComando).toInt(&ok);
        const QString destino = opciones.value(kDestino);
        if (resto.isEmpty() || resto.size() > 2 || resto[0].isEmpty() || !ok || cmd <= 0 ||
            destino.isEmpty()) {
            Anotar(QStringLiteral("send"), QStringLiteral("usage: send WORD [DATA] [--to DEST] [--cmd N]"));
            return false;
        }
        auto* hub = new ConexionHub(opciones.value(kOpcionHub),
                                    opciones.value(kOpcionNombre) + QStringLiteral(".Enviar"), this);
        const QString palabra = resto[0], datos = resto.value(1);
        hub->Conectado = [hub, palabra, destino, datos, cmd] {
            hub->Enviar(palabra, destino, datos, cmd);
            QCoreApplication::exit(hub->Vaciar(kEsperaHubMs) ? 0 : kSinHub);
        };
        QTimer::singleShot(kEsperaHubMs, this, [hub] {
            Anotar(hub->Nombre(), QStringLiteral("no hub: nothing was sent"));
            QCoreApplication::exit(kSinHub);
        });
        return hub->Conectar();
    }
};

const RegistroRol registro({QStringLiteral("send"),
                            QStringLiteral("sends one frame and ends (a remote APAGAR, say)"),
                            AgregarOpciones, [] { return std::make_unique<RolEnviar>(); }});

}  // namespace
