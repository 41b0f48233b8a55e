/*
 * Runs one window inside its own database session. ConSesion builds the connection, has the login
 * dialog open it, runs the window it was handed and closes the connection, while the public
 * functions only choose the window and its id.
 */
#include "workshop/AbreTaller.h"

#include <functional>
#include <memory>

#include "common/db/ConexionMySQL.h"
#include "startup/frmLogin.h"
#include "workshop/frmAviso.h"
#include "workshop/vehiculo/frmVehiculo.h"

namespace {

int ConSesion(const std::function<void()>& ventana) {
    // Must be set before the window runs, as frmAviso takes its connection from this global.
    cnPrincipal = std::make_shared<ConexionMySQL>();
    {
        frmLogin login;
        if (!login.Ejecutar(cnPrincipal, QStringLiteral("Brenquil"), false, true, QString(), QString(), true,
                            true)) {
            return 1;
        }
    }
    ventana();
    cnPrincipal->Cerrar();
    return 0;
}

}  // namespace

int AbreKart(qint32 IdKart) {
    return ConSesion([IdKart] {
        frmVehiculo ventana;
        ventana.Ejecutar(IdKart);
    });
}

int AbreAviso(qint32 IdAviso) {
    return ConSesion([IdAviso] {
        frmAviso ventana;
        ventana.Ejecutar(IdAviso);
    });
}
