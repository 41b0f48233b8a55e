// The main window's one row handler: every named search and edit of the window has its branch.
#include "common/db/ResultadoMySQL.h"
#include "console/principal/frmPrincipal.h"

void frmPrincipal::objDB_BeforeActionDB(const QString& strName, ResultadoMySQL& rst, qint32 /*Action*/,
                                        bool& /*blnCancel*/) {
    if (FilaPantallas(strName, rst)) return;
}
