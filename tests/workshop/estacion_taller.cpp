// A second station for the workshop's race tests, in a process of its own: it opens the kart
// window of one kart on the test's schema, marks the mounting of one free transponder, prints
// "listo" and waits for a line on its input; then it types the code and prints what the window
// said ("guardado" when it closed as saved).
// Arguments: schema, kart id, the transponder as its picker shows it, employee code.
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <iostream>
#include <memory>
#include <string>

#include "BaseDatosPrueba.h"
#include "common/db/ConexionMySQL.h"
#include "common/ini/clsINI.h"
#include "common/ui/TecladoCodigo.h"
#include "workshop/vehiculo/frmVehiculo.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vastel"));
    const QStringList args = QApplication::arguments();
    if (args.size() != 5) {
        std::cout << "uso: estacion_taller esquema kart transponder codigo" << std::endl;
        return 2;
    }
    const ServidorPrueba s = LeerServidorPrueba();
    cnPrincipal = std::make_shared<ConexionMySQL>();
    if (!cnPrincipal->Abrir(s.servidor(), s.usuario, s.clave, args[1])) {
        std::cout << "sin conexión: " << cnPrincipal->TextoError().toStdString() << std::endl;
        return 1;
    }
    objConfig.INI_CAJA = QStringLiteral("1");
    QString salida = QStringLiteral("sin ventana");
    frmVehiculo v;
    frmVehiculo::ProximaRespuesta = [&](frmVehiculo& w) {
        QTest::mouseClick(w.imgSinTransponder, Qt::LeftButton);
        w.cmbTransponders->setCurrentIndex(w.cmbTransponders->findText(args[3]));
        std::cout << (w.cmbTransponders->currentIndex() >= 0 ? "listo" : "sin transponder") << std::endl;
        std::string linea;
        std::getline(std::cin, linea);
        for (const QChar c : args[4]) {
            const int d = c.digitValue();
            QTest::mouseClick(w.fraCodigo->cmdNumero[d == 0 ? 9 : d - 1], Qt::LeftButton);
        }
        if (!w.isVisible())
            salida = QStringLiteral("guardado");
        else
            salida = w.lblError->isVisible() ? w.lblError->text() : QStringLiteral("abierta");
    };
    v.Ejecutar(args[2].toInt());
    std::cout << salida.toUtf8().toStdString() << std::endl;
    cnPrincipal.reset();
    return 0;
}
