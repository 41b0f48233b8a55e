#pragma once
// The kart numbers of a PASE text, read in one pass over it: the text comes from the hub, and a
// long one must cost no more than the characters it holds.
#include <QList>
#include <QStringView>
#include <QtGlobal>

// Each number as NumeroDelante reads it, in order. After a number the text is cut after its first
// "." (kept whole when there is none); fewer than 3 characters left end the list, otherwise 2 more
// are dropped and the next number is read there. "12.ab34.cd5" gives 12, 34, 5.
QList<qint64> NumerosDelPase(QStringView texto);
