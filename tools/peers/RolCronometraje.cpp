// The timing program: a client named computer ".Palvor" that starts and stops sessions when a
// console asks, answers the session state, and while a session runs makes the karts cross the line
// at a steady pace, telling the consoles and writing the results to the track database.
#include <QElapsedTimer>
#include <QTimer>
#include <map>

#include "ConexionHub.h"
#include "ResultadosTanda.h"
#include "Rol.h"

namespace {
const QString kKarts = QStringLiteral("karts");
const QString kRitmo = QStringLiteral("pace-ms");
const QString kConsolas = QStringLiteral("*.Vastel");

void AgregarOpciones(QCommandLineParser& opciones) {
    opciones.addOption({kKarts, QStringLiteral("Kart numbers that cross the line, in turn."),
                        QStringLiteral("1,2,3"), QStringLiteral("1,2,3,4,5,6")});
    // The pace is shared by all karts, not per kart: with the defaults, six karts at 1500 ms, each
    // one laps in about 9000 ms.
    opciones.addOption({kRitmo, QStringLiteral("Milliseconds between two crossings."), QStringLiteral("ms"),
                        QStringLiteral("1500")});
    AgregarOpcionesBase(opciones, QStringLiteral("for the results (none: results are not kept)."));
}

// The validity of reloj_ is the one flag for a running session: Empezar sets it, Terminar clears
// it, and Atender decides by it. The crossings are driven by ritmo_, and the results live in
// memory, with or without a database.
class RolCronometraje : public Rol {
public:
    bool Iniciar(const QCommandLineParser& opciones) override;

private:
    bool LeerOpciones(const QCommandLineParser& opciones);
    void Atender(const tMensaje& mensaje);
    void Empezar();
    void Terminar();
    void Cruce();
    void Anotar(const QString& texto) { ::Anotar(hub_->Nombre(), texto); }

    ConexionHub* hub_ = nullptr;
    // Null when no database was given.
    std::unique_ptr<ResultadosTanda> base_;
    std::vector<qint32> karts_;
    QTimer ritmo_;
    QElapsedTimer reloj_;  // valid while a session runs
    // Stays -1 while the session is not recorded, either without a database or because NuevaTanda
    // failed.
    qint32 idTanda_ = -1;
    std::size_t siguiente_ = 0;
    // Holds only karts that have crossed the line in this session.
    std::map<qint32, ResultadoKart> resultados_;
};

bool RolCronometraje::Iniciar(const QCommandLineParser& opciones) {
    hub_ = new ConexionHub(opciones.value(kOpcionHub),
                           opciones.value(kOpcionNombre) + QStringLiteral(".Palvor"), this);
    if (!LeerOpciones(opciones)) return false;
    connect(&ritmo_, &QTimer::timeout, this, &RolCronometraje::Cruce);
    // Set before Conectar so that no early message is missed.
    hub_->Mensaje = [this](const tMensaje& mensaje) { Atender(mensaje); };
    return hub_->Conectar();
}

bool RolCronometraje::LeerOpciones(const QCommandLineParser& opciones) {
    // Empty parts are skipped, so "1,,2" is two karts. A repeated number is kept: "1,1,2" makes
    // kart 1 cross twice in every three crossings.
    for (const QString& texto : opciones.value(kKarts).split(u',', Qt::SkipEmptyParts)) {
        bool valido = false;
        const int numero = texto.trimmed().toInt(&valido);
        if (!valido || numero < 1) {
            Anotar(QStringLiteral("bad kart number ") + texto);
            return false;
        }
        karts_.push_back(numero);
    }
    bool valido = false;
    const int ritmo = opciones.value(kRitmo).toInt(&valido);
    if (!valido || ritmo < 1) {
        Anotar(QStringLiteral("bad --pace-ms"));
        return false;
    }
    ritmo_.setInterval(ritmo);
    if (!opciones.isSet(kOpcionBase)) return true;
    base_ = std::make_unique<ResultadosTanda>();
    if (base_->Abrir(opciones.value(kOpcionBase), opciones.value(kOpcionClave))) return true;
    Anotar(QStringLiteral("cannot open the database: ") + base_->Error());
    return false;
}

void RolCronometraje::Atender(const tMensaje& mensaje) {
    if (mensaje.cmd != CMD_MENSAJE && mensaje.cmd != CMD_HABLAR) return;
    if (mensaje.name == u"ESTADO") {
        // The state goes only to the client that asked, while Empezar and Terminar tell all the
        // consoles. A running session also reports its elapsed milliseconds.
        if (reloj_.isValid())
            hub_->Enviar(QStringLiteral("INICIADO"), mensaje.orig, QString::number(reloj_.elapsed()));
        else
            hub_->Enviar(QStringLiteral("PARADO"), mensaje.orig);
    } else if (mensaje.name == u"INICIOPARO") {
        // One word both starts and stops, so two in a row return to the first state.
        reloj_.isValid() ? Terminar() : Empezar();
    } else if (mensaje.name == u"PALVOR_ON" || mensaje.name == u"PALVOR_OFF") {
        Anotar(mensaje.name == u"PALVOR_ON" ? QStringLiteral("automatic mode on")
                                            : QStringLiteral("automatic mode off"));
    }
}

void RolCronometraje::Empezar() {
    resultados_.clear();
    siguiente_ = 0;
    // A session that cannot be recorded still runs and still sends its crossings; only INIC_TANDA
    // and the writing of results are left out.
    idTanda_ = base_ ? base_->NuevaTanda() : -1;
    if (base_ && idTanda_ < 0) Anotar(QStringLiteral("session not recorded: ") + base_->Error());
    reloj_.start();
    // The id first: the consoles read the session's results under it once they see it started.
    if (idTanda_ >= 0) hub_->Enviar(QStringLiteral("INIC_TANDA"), kConsolas, QString::number(idTanda_));
    hub_->Enviar(QStringLiteral("INICIADO"), kConsolas, QStringLiteral("0"));
    Anotar(QStringLiteral("session %1 started").arg(idTanda_));
    // Without karts the session runs with no crossings; Cruce would otherwise divide by zero when
    // it takes the remainder by the list's size.
    if (!karts_.empty()) ritmo_.start();
}

// Nothing is written here, as Cruce has already stored the results at each crossing. They stay in
// memory until the next Empezar clears them.
void RolCronometraje::Terminar() {
    ritmo_.stop();
    reloj_.invalidate();
    hub_->Enviar(QStringLiteral("PARADO"), kConsolas);
    Anotar(QStringLiteral("session %1 stopped").arg(idTanda_));
}

void RolCronometraje::Cruce() {
    // Goes round the list: with six karts, the seventh crossing has siguiente_ at 6, and 6 % 6 is
    // 0, the first kart again.
    const qint32 numero = karts_[siguiente_++ % karts_.size()];
    // A kart's first crossing creates its entry with zero laps, which the increment below makes 1.
    ResultadoKart& kart = resultados_[numero];
    kart.numero = numero;
    ++kart.vueltas;
    kart.ultimoPasoMs = reloj_.elapsed();
    hub_->Enviar(QStringLiteral("PASE"), kConsolas, QString::number(numero));
    if (idTanda_ < 0) return;
    std::vector<ResultadoKart> karts;
    // The whole classification is written each time, since one crossing can change the position of
    // other karts. A failed write is only logged, and the next crossing writes everything again.
    for (const auto& [clave, resultado] : resultados_) karts.push_back(resultado);
    if (!base_->Guardar(idTanda_, Clasificacion(std::move(karts))))
        Anotar(QStringLiteral("results not written: ") + base_->Error());
}

const RegistroRol registro({QStringLiteral("timing"), QStringLiteral("the timing program"), AgregarOpciones,
                            [] { return std::make_unique<RolCronometraje>(); }});
}  // namespace
