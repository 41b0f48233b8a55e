/*
 * Opens a session through the login dialog, shows one kart's window and closes the connection; a
 * refused login returns 1 before that window is built.
 */
#include "workshop/vehiculo/AbreKart.h"

#include <memory>

#include "common/db/ConexionMySQL.h"
#include "startup/frmLogin.h"
#include "workshop/vehiculo/frmVehiculo.h"

int AbreKart(qint32 IdKart) {
    cnPrincipal = std::make_shared<ConexionMySQL>();
    {
        // The block destroys the dialog before the kart window appears.
        frmLogin login;
        if (!login.Ejecutar(cnPrincipal, QStringLiteral("Brenquil"), false, true, QString(), QString(), true,
                            true)) {
            return 1;
        }
    }
    frmVehiculo ventana;
    ventana.Ejecutar(IdKart);
    cnPrincipal->Cerrar();
    return 0;
}
