// libFuzzer target for the console's handling of received frames: one main window, offscreen and
// without a database, fed raw frame texts and frames built around its own message words (the
// kart list of PASE among them), as the hub client hands them over.
#include <QApplication>
#include <QStringList>
#include <cstddef>
#include <cstdint>

#include "common/hub/modWinSock.h"
#include "console/principal/frmPrincipal.h"

namespace {
frmPrincipal* ventana = nullptr;

const QStringList kPalabras = {
    QStringLiteral("ESTADO"),       QStringLiteral("ConectarPalvor"),  QStringLiteral("INICIOPARO"),
    QStringLiteral("INICIADO"),     QStringLiteral("PARADO"),          QStringLiteral("INIC_TANDA"),
    QStringLiteral("PASE"),         QStringLiteral("PANTALLA"),        QStringLiteral("VASTEL"),
    QStringLiteral("TICKET"),       QStringLiteral("PASE_MODIFICADO"), QStringLiteral("PANTALLA_ACTIVA"),
    QStringLiteral("APAGAR"),       QStringLiteral("APAGADO"),         QStringLiteral("SEMAFORO_VERDE"),
    QStringLiteral("OTRA")};
constexpr qint32 kCodigos[] = {CMD_PRESENCIA, CMD_BAJA, CMD_MENSAJE, CMD_HABLAR, CMD_LATIDO, 0, -1, 1234567};

void Callar(QtMsgType, const QMessageLogContext&, const QString&) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Callar);
    static QApplication app(*argc, *argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vastel"));
    ventana = new frmPrincipal;
    ventana->CreaObjetos();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    if (largo == 0) return 0;
    const QString resto =
        QString::fromLatin1(reinterpret_cast<const char*>(datos) + 1, static_cast<qsizetype>(largo) - 1);
    QString trama;
    if (datos[0] < 64) {
        // Any text at all, as a frame whose fields the codec has to find.
        trama = resto;
    } else {
        const qsizetype corte = resto.indexOf(u'|');
        tMensaje m;
        m.name = kPalabras[datos[0] % kPalabras.size()];
        m.orig = corte < 0 ? QStringLiteral("PC02.Palvor") : resto.left(corte);
        m.dest = QStringLiteral("*");
        m.cmd = kCodigos[(datos[0] >> 4) % std::size(kCodigos)];
        m.data = EscapaDatos(corte < 0 ? resto : resto.mid(corte + 1));
        trama = ArmarMensaje(m);
    }
    ventana->objCliente_Mensaje(trama);
    return 0;
}
