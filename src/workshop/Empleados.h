#pragma once
// The employee of a keypad code. The code goes into the query as a number and never into the run
// log: its line shows the query with the code left out.
#include <QtGlobal>
#include <optional>

class clsDB;

// empleados.id of the code, -1 when no employee (no active one, with soloActivos) has it; nothing
// when the database did not answer.
std::optional<qint32> IdEmpleadoDeCodigo(clsDB& db, qint32 Codigo, bool soloActivos);
