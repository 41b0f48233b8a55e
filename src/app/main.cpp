// The console: the main window drives the whole start-up and decides when the program ends.
#include <QApplication>
#include <QFile>
#include <QTextStream>

#include "console/Avisos.h"
#include "console/principal/frmPrincipal.h"

namespace {

// A test run of the whole program (offscreen, nobody to press OK) names a file in
// VASTEL_AVISOS_ARCHIVO: every message box is appended to it instead of being shown.
void DesviaAvisosSiSePide() {
    const QString archivo = qEnvironmentVariable("VASTEL_AVISOS_ARCHIVO");
    if (archivo.isEmpty()) return;
    FijarDestinoAvisos([archivo](const QString& texto, const QString& titulo) {
        QFile f(archivo);
        if (!f.open(QIODevice::Append | QIODevice::Text)) return;
        QTextStream(&f) << titulo << QLatin1Char('\t')
                        << QString(texto).replace(QLatin1Char('\n'), QLatin1Char('|')) << QLatin1Char('\n');
    });
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vastel"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(VASTEL_VERSION_MAJOR)
                                            .arg(VASTEL_VERSION_MINOR)
                                            .arg(VASTEL_VERSION_PATCH));
    // The splash and the dialogs close before the main window shows: only the exit routine ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    DesviaAvisosSiSePide();

    frmPrincipal principal;
    principal.Form_Load();
    if (principal.Terminado()) return principal.CodigoSalida();
    return app.exec();
}
