// vastel-peers lights [--port N] [--slow-ms N]: the start-lights controller on loopback. Every GET
// is written to standard error ("GET /verde") and kept; GET /ultimas answers the kept ones, oldest
// first, one request line target a line, and is not kept itself. --slow-ms holds every answer that
// long, so the console's bound on its wait can be seen at work.
#include <QTimer>
#include <deque>

#include "Rol.h"
#include "ServidorHttp.h"

namespace {

constexpr std::size_t kGuardadas = 200;
const QByteArray kInforme = "/ultimas";
const QByteArray kTexto = "text/plain; charset=utf-8";

class Semaforo : public QObject {
public:
    Semaforo(int lentoMs, QObject* padre)
        : QObject(padre),
          lentoMs_(lentoMs),
          http_(new ServidorHttp([this](const PeticionHttp& p) { Atender(p); }, this)) {}
    ServidorHttp& Http() { return *http_; }

private:
    void Atender(const PeticionHttp& p) {
        if (p.Destino() == kInforme) return p.Responder(200, kTexto, Informe());
        Guardar(p.Destino());
        if (lentoMs_ <= 0) return p.Responder(200, kTexto, "OK\n");
        QTimer::singleShot(lentoMs_, p.Conexion(), [p] { p.Responder(200, kTexto, "OK\n"); });
    }

    void Guardar(const QByteArray& destino) {
        Anotar(QStringLiteral("lights"), QStringLiteral("GET ") + QString::fromLatin1(destino));
        ultimas_.push_back(destino);
        if (ultimas_.size() > kGuardadas) ultimas_.pop_front();
    }

    QByteArray Informe() const {
        QByteArray texto;
        for (const QByteArray& destino : ultimas_) texto += destino + '\n';
        return texto;
    }

    int lentoMs_;
    ServidorHttp* http_;
    std::deque<QByteArray> ultimas_;
};

const QString kOpcionPuerto = QStringLiteral("port");
const QString kOpcionLento = QStringLiteral("slow-ms");

void AgregarOpciones(QCommandLineParser& opciones) {
    opciones.addOption({kOpcionPuerto, QStringLiteral("TCP port on 127.0.0.1 (0 picks a free one)."),
                        QStringLiteral("port"), QStringLiteral("18080")});
    opciones.addOption({kOpcionLento, QStringLiteral("Milliseconds to hold every answer."),
                        QStringLiteral("ms"), QStringLiteral("0")});
}

class RolSemaforo : public Rol {
public:
    bool Iniciar(const QCommandLineParser& opciones) override {
        const auto puerto = ServidorHttp::LeerPuerto(QStringLiteral("lights"), opciones.value(kOpcionPuerto));
        if (!puerto) return false;
        bool valido = false;
        const int lento = opciones.value(kOpcionLento).toInt(&valido);
        if (!valido || lento < 0) {
            Anotar(QStringLiteral("lights"), QStringLiteral("bad --slow-ms"));
            return false;
        }
        return (new Semaforo(lento, this))->Http().Abrir(QStringLiteral("lights"), *puerto);
    }
};

const RegistroRol registro(
    {QStringLiteral("lights"),
     QStringLiteral("the start-lights controller (logs every GET; GET /ultimas lists them)"), AgregarOpciones,
     [] { return std::make_unique<RolSemaforo>(); }});

}  // namespace
