// The peers' log line, silent: the fuzz targets drive the readers millions of times, and what the
// readers log is still built for every input.
#include "Rol.h"

void Anotar(const QString& /*quien*/, const QString& /*texto*/) {}
