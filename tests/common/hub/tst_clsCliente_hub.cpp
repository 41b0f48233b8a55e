// The hub client against the real vastel-hub: routing both ways, presence, keep-alives, and the
// reconnection timing in real time with the client's own 5 s period.
#include <sys/prctl.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <optional>

#include "common/hub/clsCliente.h"
#include "common/hub/modWinSock.h"
#include "common/util/Texto1252.h"
#include "tst_clsCliente_apoyo.h"

namespace {
// Timer ticks may come a little late on a loaded machine; no more is allowed than that.
constexpr qint64 HOLGURA_MS = 300;

class HubReal {
public:
    ~HubReal() { matar(); }
    bool arrancar() {
        for (int intento = 0; intento < 5; ++intento)
            if (arrancarEn(PuertoLibre())) return true;
        return false;
    }
    bool arrancarEn(qint16 p) {
        puerto = p;
        salida.clear();
        proceso.setProcessChannelMode(QProcess::SeparateChannels);
        // A test that dies (even with the hub stopped) takes its hub with it.
        proceso.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        proceso.start(qEnvironmentVariable("VASTEL_BINARY_DIR") + QStringLiteral("/bin/vastel-hub"),
                      {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                       QString::number(p)});
        if (!proceso.waitForStarted(5000)) return false;
        return QTest::qWaitFor(
                   [&] {
                       salida += proceso.readAllStandardError();
                       return salida.contains("listening on") || proceso.state() == QProcess::NotRunning;
                   },
                   5000) &&
               proceso.state() == QProcess::Running;
    }
    void matar() {
        if (proceso.state() == QProcess::NotRunning) return;
        ::kill(static_cast<pid_t>(proceso.processId()), SIGCONT);
        proceso.kill();
        proceso.waitForFinished(5000);
    }
    void senal(int s) { ::kill(static_cast<pid_t>(proceso.processId()), s); }

    qint16 puerto = -1;
    QByteArray salida;

private:
    QProcess proceso;
};

// A peer program speaking raw frames: registers with its name and keeps every frame it gets.
struct Par {
    QTcpSocket sock;
    CortadorTramas cortador;
    QList<tMensaje> tramas;
    bool registrar(qint16 puerto, const QByteArray& nombre) {
        QObject::connect(&sock, &QIODevice::readyRead, [this] {
            cortador.Agregar(sock.readAll());
            QByteArray t;
            while (cortador.Siguiente(t) == CortadorTramas::Corte::Trama)
                if (auto m = LeerMensaje(De1252(t))) tramas << *m;
        });
        sock.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(puerto));
        if (!sock.waitForConnected(3000)) return false;
        // The presence answer comes after the name frame was taken: then it is known to the hub.
        sock.write(Trama("", nombre, "", "1", nombre) + Trama("YO", nombre, "*.Palvor", "4", ""));
        return QTest::qWaitFor([&] { return recibio("YO"); }, 3000);
    }
    bool recibio(const QString& nombre) const { return buscar(nombre).has_value(); }
    std::optional<tMensaje> buscar(const QString& nombre) const {
        for (const tMensaje& m : tramas)
            if (m.name == nombre) return m;
        return std::nullopt;
    }
};

std::optional<tMensaje> MensajeRecibido(const Enlace& enlace, const QString& nombre, qint32 cmd) {
    for (const QString& s : enlace.mensajes())
        if (auto m = LeerMensaje(s); m && m->name == nombre && m->cmd == cmd) return m;
    return std::nullopt;
}

bool EsperarMensaje(const Enlace& enlace, const QString& nombre, qint32 cmd, int ms = 3000) {
    return QTest::qWaitFor([&] { return MensajeRecibido(enlace, nombre, cmd).has_value(); }, ms);
}

// Millisecond clock readings of every arrival on the lent socket.
struct Llegadas {
    explicit Llegadas(QTcpSocket& sock) {
        reloj.start();
        QObject::connect(&sock, &QIODevice::readyRead, [this] {
            ultima = reloj.elapsed();
            ++cuenta;
        });
    }
    QElapsedTimer reloj;
    qint64 ultima = -1;
    int cuenta = 0;
};

// A client linked to a hub of its own, past the hub's first answer to a keep-alive.
struct EnlaceAlHub {
    HubReal hub;
    Enlace enlace;
    Llegadas llegadas{enlace.sock};
    bool abrir() {
        if (!hub.arrancar()) return false;
        enlace.conectar(hub.puerto);
        return enlace.esperar(QStringLiteral("Conectado")) &&
               QTest::qWaitFor([&] { return llegadas.cuenta > 0; }, clsCliente::PERIODO_LATIDO_MS + 1000);
    }
};

QStringList Reconexion(qint16 puerto) {
    return {QStringLiteral("ReConectar 127.0.0.1:%1").arg(puerto), QStringLiteral("Desconectado"),
            QStringLiteral("Desconectado"), QStringLiteral("Conectando"),
            QStringLiteral("Conectado 127.0.0.1:%1").arg(puerto)};
}
}  // namespace

class tst_clsCliente_hub : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vastel")); }

    void rutasNormales() {
        HubReal hub;
        QVERIFY2(hub.arrancar(), hub.salida.constData());
        Enlace enlace;
        enlace.conectar(hub.puerto);
        QVERIFY(enlace.esperar(QStringLiteral("Conectado")));
        QCOMPARE(enlace.registro, (QStringList{QStringLiteral("Conectando"),
                                               QStringLiteral("Conectado 127.0.0.1:%1").arg(hub.puerto)}));
        const QString yo = enlace.cliente->NombreCliente();
        Par par;
        QVERIFY(par.registrar(hub.puerto, "PEER.Palvor"));

        QVERIFY(enlace.cliente->EnviarSocket(QStringLiteral("ESTADO"), QString(), QStringLiteral("*.Palvor"),
                                             10, QStringLiteral("a<b>c €")));
        QVERIFY(QTest::qWaitFor([&] { return par.recibio(QStringLiteral("ESTADO")); }, 3000));
        const tMensaje estado = *par.buscar(QStringLiteral("ESTADO"));
        QCOMPARE(estado.orig, yo);
        QCOMPARE(estado.data, QStringLiteral("a<b>c €"));

        par.sock.write(Trama("PARADO", "PEER.Palvor", yo.toLatin1(), "10", "x\\<y"));
        QVERIFY(EsperarMensaje(enlace, QStringLiteral("PARADO"), CMD_MENSAJE));
        QCOMPARE(MensajeRecibido(enlace, QStringLiteral("PARADO"), CMD_MENSAJE)->data, QStringLiteral("x<y"));

        // Presence: answered by the hub itself with the count of matching clients.
        enlace.cliente->EnviarSocket(QStringLiteral("ConectarPalvor"), QString(), QStringLiteral("*.Palvor"),
                                     CMD_PRESENCIA, QStringLiteral("OCULTO"));
        QVERIFY(EsperarMensaje(enlace, QStringLiteral("ConectarPalvor"), CMD_PRESENCIA));
        QCOMPARE(MensajeRecibido(enlace, QStringLiteral("ConectarPalvor"), CMD_PRESENCIA)->data,
                 QStringLiteral("1"));

        // The sender gets its own broadcast back.
        enlace.cliente->EnviarSocket(QStringLiteral("APAGADO"), QString(), QStringLiteral("*"), CMD_MENSAJE,
                                     QStringLiteral("1"));
        QVERIFY(EsperarMensaje(enlace, QStringLiteral("APAGADO"), CMD_MENSAJE));
        QCOMPARE(MensajeRecibido(enlace, QStringLiteral("APAGADO"), CMD_MENSAJE)->orig, yo);

        par.sock.abort();
        QVERIFY(EsperarMensaje(enlace, QString(), CMD_BAJA));
        QCOMPARE(MensajeRecibido(enlace, QString(), CMD_BAJA)->data, QStringLiteral("PEER.Palvor"));

        // Keep-alives answered by the hub: ten ticks and no reconnection, and none reaches the owner.
        enlace.tmr.setInterval(200);
        QTest::qWait(10 * 200 + 100);
        QCOMPARE(enlace.cuenta(QStringLiteral("ReConectar")), 0);
        QCOMPARE(enlace.cuenta(QStringLiteral("Desconectado")), 0);
        for (const QString& m : enlace.mensajes()) QVERIFY2(LeerMensaje(m)->cmd != CMD_LATIDO, qPrintable(m));
    }

    // A hub that stops answering but keeps the link: the client notices 5 to 10 s after the last
    // answer and reconnects once the hub runs again.
    void hubQueNoResponde() {
        EnlaceAlHub e;
        QVERIFY2(e.abrir(), e.hub.salida.constData());
        auto& [hub, enlace, llegadas] = e;
        hub.senal(SIGSTOP);
        enlace.registro.clear();

        QVERIFY(enlace.esperar(QStringLiteral("ReConectar"), 1, 2 * clsCliente::PERIODO_LATIDO_MS + 1000));
        const qint64 tras = llegadas.reloj.elapsed() - llegadas.ultima;
        QVERIFY2(
            tras >= clsCliente::PERIODO_LATIDO_MS && tras <= 2 * clsCliente::PERIODO_LATIDO_MS + HOLGURA_MS,
            qPrintable(QString::number(tras)));
        hub.senal(SIGCONT);
        QVERIFY(enlace.esperar(QStringLiteral("Conectado")));
        QCOMPARE(enlace.registro, Reconexion(hub.puerto));
        qInfo("dead link noticed %lld ms after the last answer", static_cast<long long>(tras));

        // The new link works (the count may still include the old link the hub has not dropped yet).
        enlace.cliente->EnviarSocket(QStringLiteral("VASTEL"), QString(), QStringLiteral("*.Vastel"),
                                     CMD_PRESENCIA);
        QVERIFY(EsperarMensaje(enlace, QStringLiteral("VASTEL"), CMD_PRESENCIA));
    }

    // A hub that goes away: the close is reported at once, no error, and the keep-alive timer finds
    // the hub again when it comes back on the same port.
    void hubCaeYVuelve() {
        EnlaceAlHub e;
        QVERIFY2(e.abrir(), e.hub.salida.constData());
        auto& [hub, enlace, llegadas] = e;
        enlace.registro.clear();

        hub.matar();
        QVERIFY(enlace.esperar(QStringLiteral("Desconectado")));
        QTest::qWait(100);
        QCOMPARE(enlace.registro, QStringList{QStringLiteral("Desconectado")});
        QVERIFY(!enlace.cliente->EnviarSocket(QStringLiteral("X"), QString(), QStringLiteral("*"), 10));
        const qint16 puerto = hub.puerto;
        QVERIFY2(hub.arrancarEn(puerto), hub.salida.constData());

        enlace.registro.clear();
        QVERIFY(enlace.esperar(QStringLiteral("Conectado"), 1, 2 * clsCliente::PERIODO_LATIDO_MS + 1000));
        const qint64 tras = llegadas.reloj.elapsed() - llegadas.ultima;
        QVERIFY2(tras <= 2 * clsCliente::PERIODO_LATIDO_MS + HOLGURA_MS, qPrintable(QString::number(tras)));
        QCOMPARE(enlace.registro, Reconexion(puerto));
        enlace.cliente->EnviarSocket(QStringLiteral("APAGADO"), QString(), QStringLiteral("*"), CMD_MENSAJE);
        QVERIFY(EsperarMensaje(enlace, QStringLiteral("APAGADO"), CMD_MENSAJE));
    }
};

QTEST_GUILESS_MAIN(tst_clsCliente_hub)
#include "tst_clsCliente_hub.moc"
