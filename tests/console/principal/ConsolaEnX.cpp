/*
 * Sets up a demo track in its own folder, with hub, schema and two peers, then runs the console on
 * an X display and works it through command-line tools. Iniciar has to come first, because
 * Arrancar relies on the folder, the database settings and the timing peer it leaves behind.
 * Arrancar then finds the main window and stores its id and geometry, from which clicks and
 * EnPantalla convert design coordinates. The start steps return false at the first failure and
 * leave the reason in error_.
 */
#include "ConsolaEnX.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include "ConsolaProceso.h"

namespace {

// Runs a command to its end; its standard output.
QString Ejecutar(const QString& programa, const QStringList& argumentos, int ms = 20000) {
    // An empty result can mean a timeout, a command that could not start or one that printed
    // nothing; the exit code is not looked at.
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(programa, argumentos);
    if (!p.waitForFinished(ms)) {
        p.kill();
        // Lets the killed process end before p is destroyed, since Qt warns about a QProcess
        // destroyed while running.
        p.waitForFinished(3000);
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Returns true only once the peer has reported its hub connection, so what the hub passes on
// afterwards can reach it.
bool Peer(ProcesoPrueba& peer, const QStringList& argumentos) {
    return peer.Iniciar(ProcesoPrueba::Ejecutable("VASTEL_PEERS", QStringLiteral("vastel-peers")),
                        argumentos) &&
           !peer.EsperarLinea(QStringLiteral("connected to the hub")).isEmpty();
}

}  // namespace

// Members are destroyed after this body, so the console ends while its hub, peers and database
// still exist.
ConsolaEnX::~ConsolaEnX() {
    Parar();
}

QString ConsolaEnX::Xdotool(const QStringList& argumentos) {
    return Ejecutar(QStringLiteral("xdotool"), argumentos);
}

// Valid only once Iniciar has created bd_. The password travels as a file path, so the file must
// be written before a peer starts with these arguments.
QStringList ConsolaEnX::ArgumentosBase() const {
    const ServidorPrueba& s = bd_->servidor();
    return {QStringLiteral("--hub"),
            QStringLiteral("127.0.0.1:%1").arg(hub_.Puerto()),
            QStringLiteral("--db"),
            QStringLiteral("%1,%2,%3").arg(s.servidor(), s.usuario, bd_->nombre()),
            QStringLiteral("--db-password-file"),
            dir_ + QStringLiteral("/clave")};
}

bool ConsolaEnX::Iniciar(const QString& nombre) {
    if (qEnvironmentVariable("DISPLAY").isEmpty()) {
        error_ = QStringLiteral("needs an X server (run through xvfb.sh)");
        return false;
    }
    dir_ = QDir(qEnvironmentVariable("VASTEL_TEST_RUN")).filePath(nombre);
    QDir(dir_).removeRecursively();
    bool hecho = QDir().mkpath(dir_ + QStringLiteral("/programa/audio/modelos")) &&
                 EscribirArchivo(dir_ + QStringLiteral("/programa/VASTEL.INI"), "[General]\r\nCaja=2\r\n") &&
                 EscribirArchivo(dir_ + QStringLiteral("/apagar.sh"), "#!/bin/sh\n") && hub_.Iniciar();
    if (!hecho) {
        error_ = QStringLiteral("program folder or hub");
        return false;
    }
    bd_ = std::make_unique<BaseDatosPrueba>(nombre);
    if (!bd_->crear() || !bd_->cargar(QStringLiteral("data/track.sql")) ||
        !bd_->cargar(QStringLiteral("data/demo.sql"))) {
        error_ = bd_->error();
        return false;
    }
    // Needs the hub's port and the loaded demo rows, and must precede the timing peer, which is
    // given the password file.
    hecho = bd_->ejecutar(QStringLiteral("UPDATE valores SET valor='%1' WHERE campo='puerto_winsock'")
                              .arg(hub_.Puerto())) &&
            bd_->ejecutar(QStringLiteral("UPDATE valores SET valor='%1/' WHERE campo='logs'").arg(dir_)) &&
            EscribirArchivo(dir_ + QStringLiteral("/clave"), bd_->servidor().clave.toUtf8() + "\n") &&
            GuardarConexion(*bd_);
    if (!hecho) {
        error_ = QStringLiteral("settings: ") + bd_->error();
        return false;
    }
    hecho = Peer(pantalla_, {QStringLiteral("screen"), QStringLiteral("--hub"),
                             QStringLiteral("127.0.0.1:%1").arg(hub_.Puerto()), QStringLiteral("--name"),
                             QStringLiteral("CONTROL")}) &&
            Peer(tiempos_,
                 QStringList{QStringLiteral("timing"), QStringLiteral("--name"), QStringLiteral("CRONO")} +
                     ArgumentosBase());
    if (!hecho) error_ = QStringLiteral("peers");
    return hecho;
}

bool ConsolaEnX::Arrancar() {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("VASTEL_ORDENADOR"), QStringLiteral("CONTROL"));
    e.insert(QStringLiteral("VASTEL_CARPETA"), dir_ + QStringLiteral("/programa"));
    e.insert(QStringLiteral("VASTEL_APAGAR_CMD"), dir_ + QStringLiteral("/apagar.sh"));
    e.insert(QStringLiteral("VASTEL_AVISOS_ARCHIVO"), dir_ + QStringLiteral("/avisos.txt"));
    // xdotool sees only X windows, so the platform is forced even if the caller's environment
    // names another, such as offscreen.
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    e.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    consola_.setProcessEnvironment(e);
    consola_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    consola_.start(ProcesoPrueba::Ejecutable("VASTEL_CONSOLA", QStringLiteral("Vastel")), {});
    if (!consola_.waitForStarted(5000)) {
        error_ = QStringLiteral("the console did not start");
        return false;
    }
    // Up once the timing program has answered it.
    if (tiempos_.EsperarLinea(QStringLiteral("got ESTADO from CONTROL.Vastel"), 30000).isEmpty()) {
        error_ = QStringLiteral("the console never asked the timing program");
        return false;
    }
    ventana_ = BuscaVentana(QStringLiteral("Centro de Control"));
    // Taken once: later clicks and EnPantalla assume the window neither moves nor changes size.
    geometria_ = ventana_.isEmpty() ? QRect() : Geometria(ventana_);
    // Also catches a window that was not found, whose empty rectangle has width 0.
    if (geometria_.width() < 640) {
        error_ = QStringLiteral("main window: ") + ventana_;
        return false;
    }
    return true;
}

// Does nothing when the console is not running, so a test may call it before the destructor does.
// Escape goes to whichever window has the focus; after 8 seconds without an exit the process is
// killed.
void ConsolaEnX::Parar() {
    if (consola_.state() == QProcess::NotRunning) return;
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    if (!consola_.waitForFinished(8000)) consola_.kill();
    consola_.waitForFinished(3000);
}

QString ConsolaEnX::BuscaVentana(const QString& titulo, int ms) {
    QString id;
    QTest::qWaitFor(
        [&] {
            // xdotool takes the name as a regular expression, so the title is escaped and
            // anchored; otherwise a longer title containing it would match too. If several windows
            // match, the first id is taken.
            id = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                          QLatin1Char('^') + QRegularExpression::escape(titulo) + QLatin1Char('$')})
                     .section(u'\n', 0, 0);
            return !id.isEmpty();
        },
        ms);
    return id;
}

// Reads lines such as WIDTH=1280 from the shell-style output. A key that is not found gives 0, so
// a failed query yields a rectangle of width 0.
QRect ConsolaEnX::Geometria(const QString& ventana) {
    const QString g = Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), ventana});
    const auto valor = [&g](const char* clave) {
        return QRegularExpression(QStringLiteral("%1=(\\d+)").arg(QLatin1String(clave)))
            .match(g)
            .captured(1)
            .toInt();
    };
    return QRect(valor("X"), valor("Y"), valor("WIDTH"), valor("HEIGHT"));
}

void ConsolaEnX::Clic(const QString& ventana, const QRect& geometria, int x, int y, int ancho, int alto) {
    // Two clicks closer than the double-click time are one double tap, which acts once: separate
    // taps come further apart, as an operator's do.
    static QElapsedTimer ultimo;
    // The timer is static, so the gap holds across windows and instances: a click 250 ms after the
    // last one waits another 350 ms.
    if (ultimo.isValid() && ultimo.elapsed() < 600) QTest::qWait(600 - static_cast<int>(ultimo.elapsed()));
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), ventana,
             QString::number(x * geometria.width() / ancho), QString::number(y * geometria.height() / alto),
             QStringLiteral("click"), QStringLiteral("1")});
    ultimo.start();
}

// With the main window at 100, 50 and sized 1280 x 960, both factors are 2, so the design
// rectangle 4, 154, 516 x 304 becomes 108, 358, 1032 x 608.
QRect ConsolaEnX::EnPantalla(const QRect& diseno) const {
    const double ex = geometria_.width() / 640.0, ey = geometria_.height() / 480.0;
    return QRect(geometria_.x() + int(diseno.x() * ex), geometria_.y() + int(diseno.y() * ey),
                 int(diseno.width() * ex), int(diseno.height() * ey));
}

QImage ConsolaEnX::Pantalla(const QString& archivo) {
    const QString ruta =
        dir_ + QStringLiteral("/") + (archivo.isEmpty() ? QStringLiteral("pantalla.png") : archivo);
    // Without this, a failed capture would return the previous picture under the same name; now it
    // gives a null image.
    QFile::remove(ruta);
    Ejecutar(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), ruta});
    return QImage(ruta);
}
