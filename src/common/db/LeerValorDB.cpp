/*
 * Builds a temporary clsDB for each call and asks it for the setting over cnPrincipal.
 */
#include "common/db/LeerValorDB.h"

#include "common/db/clsDB.h"

QVariant LeerValorDB(const QString& Campo, const QVariant& RetError, const QVariant& RetNull,
                     qint32 QueCaja) {
    clsDB db;
    return db.GetValorDB(Campo, cnPrincipal, RetError, RetNull, QueCaja);
}
