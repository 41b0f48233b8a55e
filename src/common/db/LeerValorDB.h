#pragma once
// A database setting read on the shared connection, for callers without a clsDB of their own.
#include <QString>
#include <QVariant>

QVariant LeerValorDB(const QString& Campo, const QVariant& RetError = QString(u""_qs),
                     const QVariant& RetNull = QString(u""_qs), qint32 QueCaja = -1);
