// The console: the main window drives the whole start-up and decides when the program ends.
#include <QApplication>
#include <QFile>
#include <QTextStream>
#include <optional>

#include "common/ui/Avisos.h"
#include "console/principal/frmPrincipal.h"
#include "workshop/AbreTaller.h"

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

// "--kart N" or "--aviso N": only the kart window of the kart whose id is N, or the notice window of
// the notice N, for checking the workshop.
std::optional<qint32> IdPedido(const QStringList& argumentos, const QString& opcion) {
    const qsizetype i = argumentos.indexOf(opcion);
    if (i < 0 || i + 1 >= argumentos.size()) return std::nullopt;
    bool ok = false;
    const qint32 id = argumentos[i + 1].toInt(&ok);
    return ok ? std::optional<qint32>(id) : std::nullopt;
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
    if (const std::optional<qint32> kart = IdPedido(QApplication::arguments(), QStringLiteral("--kart")))
        return AbreKart(*kart);
    if (const std::optional<qint32> aviso = IdPedido(QApplication::arguments(), QStringLiteral("--aviso")))
        return AbreAviso(*aviso);

    frmPrincipal principal;
    principal.Form_Load();
    if (principal.Terminado()) return principal.CodigoSalida();
    return app.exec();
}
