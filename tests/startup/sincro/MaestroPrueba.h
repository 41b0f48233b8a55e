#pragma once
// The master server of the "maestro" fixture: its address and accounts, and a plain client of it
// that loads schema brenquil from data/master.sql.
#include <QString>
#include <memory>

#include "BaseDatosPrueba.h"

struct MaestroPrueba {
    QString puerto, usuario, clave;
    QString copia;  // password of "copia", the account that may read brenquil
    QString ajeno;  // password of "ajeno", which may read nothing
    QString servidor() const { return u"127.0.0.1:"_qs + puerto; }
};

// Read from $VASTEL_TEST_RUN/maestro.env; an empty port when the fixture is not running.
MaestroPrueba LeerMaestro();

// A client of the master server for the test's own statements.
std::unique_ptr<BaseDatosPrueba> ClienteMaestro(const MaestroPrueba& m);

// Schema brenquil afresh from data/master.sql; without its closing CHECK TABLE, no table has a check
// time.
bool CargarMaestro(BaseDatosPrueba& cliente, bool conCheck = true);
