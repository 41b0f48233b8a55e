// Shut-down, restart and log-off requests: the recorded command in their place, and logind's
// calls received by a stand-in on a private session bus. Nothing here can switch anything off.
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <functional>

#include "common/platform/ApagadoLogind.h"
#include "common/platform/ApagadoOrden.h"
#include "common/platform/clsExitWin.h"

// Sends shut-down, restart and log-off requests down two paths and checks what arrives at the end
// of each. By default clsExitWin runs the command named in an environment variable, here a script
// that appends its words to a file; given an ApagadoLogind, it calls a D-Bus service, here an
// object that notes each call. Operaciones supplies the same requests to both paths. Both records
// are emptied before each test, so comparing a whole list also shows that nothing else arrived.
class LogindFalso : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    QStringList Llamadas() {
        QMutexLocker l(&m_);
        return llamadas_;
    }
    // Clears the calls and sets the answer under one lock, so a call arriving from the other
    // thread sees both changes or neither.
    void Reiniciar(bool rehusar) {
        QMutexLocker l(&m_);
        llamadas_.clear();
        rehusar_ = rehusar;
    }

public Q_SLOTS:
    // Q_SCRIPTABLE is required: the object is registered with ExportScriptableSlots, which leaves
    // other slots off the bus.
    Q_SCRIPTABLE void PowerOff(bool interactive) { Anotar(QStringLiteral("PowerOff ") + Si(interactive)); }
    Q_SCRIPTABLE void Reboot(bool interactive) { Anotar(QStringLiteral("Reboot ") + Si(interactive)); }
    Q_SCRIPTABLE void TerminateSession(const QString& id) {
        Anotar(QStringLiteral("TerminateSession ") + id);
    }
    Q_SCRIPTABLE void KillSession(const QString& id, const QString& quien, int senal) {
        Anotar(QStringLiteral("KillSession %1 %2 %3").arg(id, quien).arg(senal));
    }

private:
    static QString Si(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
    // Called only from the slots above, because an error reply needs the D-Bus call in progress.
    // The call is noted before it is refused, so a refused request still appears in Llamadas.
    void Anotar(const QString& llamada) {
        QMutexLocker l(&m_);
        llamadas_ << llamada;
        if (rehusar_) sendErrorReply(QDBusError::AccessDenied, QStringLiteral("refused"));
    }
    QMutex m_;
    QStringList llamadas_;
    bool rehusar_ = false;
};

using Operacion = std::function<bool(clsExitWin&)>;
// Lets QTest store the function in a data column and QFETCH take it out.
Q_DECLARE_METATYPE(Operacion)

class tst_clsExitWin : public QObject {
    Q_OBJECT

    QTemporaryDir carpeta_;
    QString registro_;
    QThread hilo_;
    LogindFalso* logind_ = nullptr;

    QStringList Registrado() {
        QFile f(registro_);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Each row holds a request, the words the command should receive and the call logind should
    // receive; each test fetches only the column it needs. Forcing adds a word for the command,
    // but for logind it changes only the log-off: TerminateSession becomes KillSession with signal
    // 9.
    static void Operaciones() {
        QTest::addColumn<Operacion>("operacion");
        QTest::addColumn<QString>("palabras");
        QTest::addColumn<QString>("llamada");
        QTest::newRow("ApagarPc") << Operacion([](clsExitWin& e) { return e.ApagarPc(); }) << "poweroff"
                                  << "PowerOff true";
        QTest::newRow("ShutDown forzado")
            << Operacion([](clsExitWin& e) { return e.ShutDown(true); }) << "poweroff force"
            << "PowerOff true";
        QTest::newRow("ReiniciarPc") << Operacion([](clsExitWin& e) { return e.ReiniciarPc(); }) << "reboot"
                                     << "Reboot true";
        QTest::newRow("ReiniciarUsuario")
            << Operacion([](clsExitWin& e) { return e.ReiniciarUsuario(); }) << "logoff"
            << "TerminateSession c7";
        QTest::newRow("LogOff forzado")
            << Operacion([](clsExitWin& e) { return e.LogOff(true); }) << "logoff force"
            << "KillSession c7 all 9";
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(carpeta_.isValid());
        registro_ = carpeta_.filePath("pedidos");
        const QString guion = carpeta_.filePath("registra.sh");
        QFile g(guion);
        QVERIFY(g.open(QIODevice::WriteOnly));
        // The script writes its arguments as one line, then ends with a test that succeeds only
        // while FALLA is empty or unset. With FALLA=1 the request is still recorded, but the exit
        // code is 1.
        g.write("#!/bin/sh\necho \"$@\" >> \"$REGISTRO\"\n[ -z \"$FALLA\" ]\n");
        g.close();
        qputenv("REGISTRO", registro_.toLocal8Bit());
        qputenv(kVariableOrdenApagado, ("/bin/sh " + guion).toLocal8Bit());
        // The session name that the log-off rows expect to find in logind's calls.
        qputenv("XDG_SESSION_ID", "c7");

        QVERIFY(QDBusConnection::sessionBus().isConnected());
        logind_ = new LogindFalso;
        // An object can change thread only while it has no parent, so it is created without one
        // and deleted when the thread finishes.
        logind_->moveToThread(&hilo_);
        connect(&hilo_, &QThread::finished, logind_, &QObject::deleteLater);
        hilo_.start();
        // A connection of its own for the service, apart from the sessionBus() one the tests call
        // from, so that requests really travel over the bus.
        QDBusConnection servidor = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "logind");
        QVERIFY(servidor.registerService("org.freedesktop.login1"));
        QVERIFY(servidor.registerObject("/org/freedesktop/login1", logind_,
                                        QDBusConnection::ExportScriptableSlots));
    }
    void cleanupTestCase() {
        hilo_.quit();
        // A QThread must not be destroyed while it is still running.
        hilo_.wait();
    }
    void init() {
        QFile::remove(registro_);
        qunsetenv("FALLA");
        logind_->Reiniciar(false);
    }

    void apagarOrdenadorLlegaALaOrdenYNuncaAlSistema() {
        ApagarOrdenador();
        QCOMPARE(Registrado(), QStringList{"poweroff"});
        QCOMPARE(logind_->Llamadas(), QStringList{});
    }

    void cadaPeticionLlegaALaOrden_data() { Operaciones(); }
    void cadaPeticionLlegaALaOrden() {
        QFETCH(Operacion, operacion);
        QFETCH(QString, palabras);
        clsExitWin salida;
        QVERIFY(operacion(salida));
        QCOMPARE(Registrado(), QStringList{palabras});
    }

    void unaOrdenQueFallaDaFalso() {
        qputenv("FALLA", "1");
        clsExitWin salida;
        QVERIFY(!salida.ApagarPc());
        QCOMPARE(Registrado(), QStringList{"poweroff"});
        // Here the command cannot even be started, which must also give false.
        clsExitWin inexistente(std::make_unique<ApagadoOrden>(carpeta_.filePath("no_existe")));
        QVERIFY(!inexistente.ApagarPc());
    }

    void cadaPeticionLlegaALogind_data() { Operaciones(); }
    void cadaPeticionLlegaALogind() {
        QFETCH(Operacion, operacion);
        QFETCH(QString, llamada);
        clsExitWin salida(std::make_unique<ApagadoLogind>(QDBusConnection::sessionBus()));
        QVERIFY(operacion(salida));
        QCOMPARE(logind_->Llamadas(), QStringList{llamada});
        // The script's file was removed in init; its absence shows that the command was not run as
        // well.
        QVERIFY(!QFile::exists(registro_));
    }

    void logindQueRehusaDaFalso() {
        logind_->Reiniciar(true);
        clsExitWin salida(std::make_unique<ApagadoLogind>(QDBusConnection::sessionBus()));
        QVERIFY(!salida.ApagarPc());
        QCOMPARE(logind_->Llamadas(), QStringList{"PowerOff true"});
    }

    void sinLogindDaFalso() {
        // No socket exists at this path, so the connection is never established and the request
        // has nobody to reach.
        clsExitWin salida(std::make_unique<ApagadoLogind>(QDBusConnection::connectToPeer(
            QStringLiteral("unix:path=") + carpeta_.filePath("no_hay_bus"), "nadie")));
        QVERIFY(!salida.ApagarPc());
    }
};

QTEST_GUILESS_MAIN(tst_clsExitWin)
#include "tst_clsExitWin.moc"
