#pragma once
// The console's message boxes with an OK button only. Tests (and a test run of the whole program)
// divert them, so nothing waits for a click that never comes.
#include <QMessageBox>
#include <QString>
#include <QtGlobal>
#include <functional>

// Shows the text modally over the parent, with the icon and the title.
void MuestraAviso(QWidget* padre, const QString& texto, QMessageBox::Icon icono, const QString& titulo);

// The icon of a message-box style number as the suite writes them (16 critical, 32 question,
// 48 exclamation, 64 information); none for any other.
QMessageBox::Icon IconoDeEstilo(qint32 estilo);

// Set, every message goes there instead of being shown (text, then title); unset shows them again.
void FijarDestinoAvisos(std::function<void(const QString& texto, const QString& titulo)> destino);
