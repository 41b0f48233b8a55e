#pragma once
// The console's message boxes with an OK button only. Tests (and a test run of the whole program)
// divert them, so nothing waits for a click that never comes.
#include <QMessageBox>
#include <QString>
#include <QtGlobal>
#include <functional>

// The OK button as the style draws it, or one big enough for a finger on the touch screen.
enum class BotonAviso { Normal, Tactil };
inline constexpr int kAnchoBotonTactil = 160;
inline constexpr int kAltoBotonTactil = 64;

// Shows the text modally over the parent, with the icon and the title.
void MuestraAviso(QWidget* padre, const QString& texto, QMessageBox::Icon icono, const QString& titulo,
                  BotonAviso boton = BotonAviso::Normal);

// The icon of a message-box style number as the suite writes them (16 critical, 32 question,
// 48 exclamation, 64 information); none for any other.
QMessageBox::Icon IconoDeEstilo(qint32 estilo);

// Set, every message goes there instead of being shown (text, then title); unset shows them again.
void FijarDestinoAvisos(std::function<void(const QString& texto, const QString& titulo)> destino);
