// The main window's row handler: every named search of the window reaches it, and each name has its
// branch in the file of its concern.
#include "common/db/clsDB.h"
#include "console/principal/frmPrincipal.h"

void frmPrincipal::objDB_BeforeActionDB(const QString& strName, ResultadoMySQL& rst, qint32 /*Action*/,
                                        bool& /*blnCancel*/) {
    if (FilaPantallas(strName, rst)) return;
    if (FilaCeldas(strName, rst)) return;
    if (strName == u"LeerPase") {
        FilaLeerPase(rst);
    } else if (strName == u"RellenaListaPases") {
        FilaRellenaListaPases(rst);
    }
}
