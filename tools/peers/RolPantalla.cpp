// The screen program: a client named computer ".Lustrel". It shows the page the consoles tell it with
// PANTALLA_ACTIVA ("-1", or any id below 1, brings back its own first page, --page) and reports the
// page it now shows to every console, so their page labels follow. It logs every frame it gets and,
// after each word it acts on, what it shows: "shows page 3, layout off, race mode 2, count \"7\", on".
#include <optional>

#include "ConexionHub.h"
#include "Rol.h"

namespace {

const QString kOpcionPagina = QStringLiteral("page");
const QString kConsolas = QStringLiteral("*.Vastel");

void AgregarOpciones(QCommandLineParser& opciones) {
    opciones.addOption({kOpcionPagina, QStringLiteral("Page shown at start and after a reset (-1)."),
                        QStringLiteral("id"), QStringLiteral("1")});
}

std::optional<qint32> Entero(const QString& texto) {
    bool valido = false;
    const qint32 n = texto.trimmed().toInt(&valido);
    return valido ? std::optional<qint32>(n) : std::nullopt;
}

class RolPantalla : public Rol {
public:
    bool Iniciar(const QCommandLineParser& opciones) override {
        hub_ = new ConexionHub(opciones.value(kOpcionHub),
                               opciones.value(kOpcionNombre) + QStringLiteral(".Lustrel"), this);
        const std::optional<qint32> inicial = Entero(opciones.value(kOpcionPagina));
        if (!inicial || *inicial < 1) {
            Anotar(QStringLiteral("bad --page"));
            return false;
        }
        inicial_ = pagina_ = *inicial;
        hub_->Mensaje = [this](const tMensaje& m) { Atender(m); };
        return hub_->Conectar();
    }

private:
    void Atender(const tMensaje& m) {
        if (m.cmd != CMD_MENSAJE && m.cmd != CMD_HABLAR) return;
        if (m.name == u"PANTALLA_ACTIVA") {
            const std::optional<qint32> pagina = Entero(m.data);
            if (!pagina) return Anotar(QStringLiteral("ignored a page that is no number"));
            pagina_ = *pagina < 1 ? inicial_ : *pagina;
            hub_->Enviar(QStringLiteral("PANTALLA_ACTIVA"), kConsolas, QString::number(pagina_));
        } else if (m.name == u"TRAZADO") {
            trazado_ = m.data == u"1";
        } else if (m.name == u"SETMODOCARRERA") {
            modo_ = m.data;
        } else if (m.name == u"CUENTA_TEXTO") {
            cuenta_ = m.data;
        } else if (m.name == u"PANTALLA") {
            encendida_ = m.data == u"1";
        } else {
            return;
        }
        Anotar(QStringLiteral("shows page %1, layout %2, race mode %3, count \"%4\", %5")
                   .arg(pagina_)
                   .arg(trazado_ ? QStringLiteral("on") : QStringLiteral("off"),
                        modo_.isEmpty() ? QStringLiteral("none") : modo_, cuenta_,
                        encendida_ ? QStringLiteral("on") : QStringLiteral("off")));
    }
    void Anotar(const QString& texto) { ::Anotar(hub_->Nombre(), texto); }

    ConexionHub* hub_ = nullptr;
    qint32 inicial_ = 1;
    qint32 pagina_ = 1;
    bool trazado_ = false;
    bool encendida_ = true;
    QString modo_;
    QString cuenta_;
};

const RegistroRol registro({QStringLiteral("screen"),
                            QStringLiteral("a screen program (shows the page it is told and reports it)"),
                            AgregarOpciones, [] { return std::make_unique<RolPantalla>(); }});
}  // namespace
