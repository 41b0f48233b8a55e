#pragma once
// A column's default as the master server reports it, written back as the clause of a column
// definition. The text comes from another server: it must come out as one literal, never as SQL.
#include <QString>
#include <QVariant>

// The body of a quoted SQL literal, as the server shows a text default: 'it''s' is it's.
QString CuerpoLiteral(const QString& literal);

// " DEFAULT ..." for the reported default (an invalid value is NULL), "" when the column has none.
QString TextoDefecto(const QVariant& defecto, bool nulable);
