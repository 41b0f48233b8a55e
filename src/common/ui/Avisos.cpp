#include "common/ui/Avisos.h"

#include <QAbstractButton>

namespace {
std::function<void(const QString&, const QString&)>& Destino() {
    static std::function<void(const QString&, const QString&)> destino;
    return destino;
}
}  // namespace

void MuestraAviso(QWidget* padre, const QString& texto, QMessageBox::Icon icono, const QString& titulo,
                  BotonAviso boton) {
    if (Destino()) {
        Destino()(texto, titulo);
        return;
    }
    QMessageBox caja(icono, titulo, texto, QMessageBox::Ok, padre);
    if (boton == BotonAviso::Tactil)
        if (QAbstractButton* ok = caja.button(QMessageBox::Ok))
            ok->setMinimumSize(kAnchoBotonTactil, kAltoBotonTactil);
    caja.exec();
}

void FijarDestinoAvisos(std::function<void(const QString& texto, const QString& titulo)> destino) {
    Destino() = std::move(destino);
}

QMessageBox::Icon IconoDeEstilo(qint32 estilo) {
    // The mask keeps bits 4 to 6, so other flags do not matter: 52 & 0x70 is 48, a warning.
    switch (estilo & 0x70) {
        case 16:
            return QMessageBox::Critical;
        case 32:
            return QMessageBox::Question;
        case 48:
            return QMessageBox::Warning;
        case 64:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}
