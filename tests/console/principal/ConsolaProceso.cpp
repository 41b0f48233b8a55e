/*
 * Prepares on disk what a separately started console will read: files written whole, and the
 * connection group kept through QSettings, whose password goes through ClaveCifrada first.
 */
#include "ConsolaProceso.h"

#include <QFile>
#include <QSettings>

#include "BaseDatosPrueba.h"
#include "startup/AlmacenClaves.h"

bool EscribirArchivo(const QString& archivo, const QByteArray& texto) {
    QFile f(archivo);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(texto) == texto.size();
}

bool GuardarConexion(const BaseDatosPrueba& bd) {
    const ServidorPrueba& s = bd.servidor();
    QSettings ajustes(QStringLiteral("Vastel"), QStringLiteral("Vastel"));
    ajustes.beginGroup(QStringLiteral("Brenquil"));
    ajustes.setValue(QStringLiteral("server"), s.servidor());
    ajustes.setValue(QStringLiteral("user"), s.usuario);
    ajustes.setValue(QStringLiteral("database"), bd.nombre());
    ajustes.setValue(QStringLiteral("password"), ClaveCifrada(s.clave));
    ajustes.endGroup();
    // Writes the values out now, so that status() can tell a failed save.
    ajustes.sync();
    return ajustes.status() == QSettings::NoError;
}
