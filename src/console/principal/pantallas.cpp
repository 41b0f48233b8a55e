// The screens of the track.
#include "common/db/clsDB.h"
#include "console/principal/frmPrincipal.h"

// The main screen is the screen program of the station named by "pantalla_principal"; without one
// (or without its computer name) every screen program is addressed.
QString frmPrincipal::DestinoPantalla() {
    if (!objDB) return QStringLiteral("*.Lustrel");
    const qint32 estacion = objDB->GetValorDBn(QStringLiteral("pantalla_principal"), nullptr, -2, -2).toInt();
    const QString ordenador =
        objDB->GetValorDB(QStringLiteral("ordenador"), nullptr, QString(), QString(), estacion).toString();
    return (ordenador.isEmpty() ? QStringLiteral("*") : ordenador) + QStringLiteral(".Lustrel");
}
