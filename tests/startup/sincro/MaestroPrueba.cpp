/*
 * Links the tests to their master server: settings read from a file of NAME=value lines become a
 * client, and that client then rebuilds schema brenquil from the SQL script in the source tree.
 */
#include "MaestroPrueba.h"

#include <QFile>
#include <QList>
#include <QMap>
#include <QPair>

MaestroPrueba LeerMaestro() {
    QFile f(qEnvironmentVariable("VASTEL_TEST_RUN") + u"/maestro.env"_qs);
    // Splits at the first '=' only, so "A=b=c" stores "b=c" under "A"; a line with no '=' or no
    // name is skipped.
    QMap<QString, QString> v;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& linea : f.readAll().split('\n'))
            if (const qsizetype i = linea.indexOf('='); i > 0)
                v.insert(QString::fromUtf8(linea.left(i)), QString::fromUtf8(linea.mid(i + 1)));
    // Filled by position in the struct's declaration order; all five are strings, so a swap would
    // still compile.
    return {v.value(u"VASTEL_MAESTRO_PORT"_qs), v.value(u"VASTEL_MAESTRO_USER"_qs),
            v.value(u"VASTEL_MAESTRO_PASSWORD"_qs), v.value(u"VASTEL_MAESTRO_COPIA"_qs),
            v.value(u"VASTEL_MAESTRO_AJENO"_qs)};
}

// BaseDatosPrueba takes its server from the environment when the environment names one, so the
// master is named there for the construction only.
std::unique_ptr<BaseDatosPrueba> ClienteMaestro(const MaestroPrueba& m) {
    const QList<QPair<const char*, QString>> variables = {{"VASTEL_TEST_DB_HOST", u"127.0.0.1"_qs},
                                                          {"VASTEL_TEST_DB_PORT", m.puerto},
                                                          {"VASTEL_TEST_DB_USER", m.usuario},
                                                          {"VASTEL_TEST_DB_PASSWORD", m.clave}};
    for (const auto& [nombre, valor] : variables) qputenv(nombre, valor.toUtf8());
    auto cliente = std::make_unique<BaseDatosPrueba>(u"maestro"_qs);
    // Must follow the construction, and keeps a BaseDatosPrueba built later from landing on the
    // master.
    for (const auto& [nombre, valor] : variables) qunsetenv(nombre);
    return cliente;
}

bool CargarMaestro(BaseDatosPrueba& cliente, bool conCheck) {
    QFile f(qEnvironmentVariable("VASTEL_SOURCE_DIR") + u"/data/master.sql"_qs);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QString sql = QString::fromUtf8(f.readAll());
    if (!conCheck) sql.truncate(sql.lastIndexOf(u"CHECK TABLE"_qs));
    // If the schema cannot be recreated and selected, && skips the script, which would otherwise
    // run against whatever schema was current.
    return cliente.ejecutar(
               u"DROP DATABASE IF EXISTS brenquil; CREATE DATABASE brenquil "
               "CHARACTER SET latin1 COLLATE latin1_spanish_ci; USE brenquil"_qs) &&
           cliente.ejecutar(sql);
}
