#pragma once
// The keypad of the employee codes: ten digit buttons laid out as a telephone's (1 2 3 on top, 0 at
// the bottom left) and, beside the 0, the entry box, which shows one "*" per digit typed. The digits
// themselves stay inside the keypad: the box never holds the code.
#include <QLineEdit>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

#include "common/ui/Controles.h"

class KTecladoCodigo : public KMarco {
    Q_OBJECT
public:
    // Digits of a code; the keypad hands the code over once it has this many.
    static constexpr int kDigitos = 4;
    static constexpr std::uint32_t kGrisClaro = 0xC0C0C0;

    // At `sitio` of the parent; the keys fill `teclas`, in the keypad's own coordinates.
    KTecladoCodigo(QWidget* parent, const QRect& sitio, const QRect& teclas,
                   const QString& caption = QString());

    // Elements 0 to 8 read "1" to "9", element 9 reads "0". Each press raises Numero(Index).
    std::vector<KBoton*> cmdNumero;
    QLineEdit* Text1;

    // Appends the caption of key Index; the code read as a whole number ("0042" is 42) once
    // kDigitos or more digits have been typed.
    std::optional<qint32> Agrega(int Index);
    // Empties the entry; a typed digit is taken back only this way.
    void Vacia();

    // The window's error label, which each key press hides and Rechaza shows.
    void FijarError(KLabel* lblError) { lblError_ = lblError; }
    // One key press as the windows handle it: the click sound, the error hidden, the digit added;
    // the code once it is complete.
    std::optional<qint32> Pulsa(int Index);
    // A code that was not taken: the error label says why and the entry empties for the next one.
    void Rechaza(const QString& texto);
    int Digitos() const { return static_cast<int>(digitos_.size()); }

Q_SIGNALS:
    void Numero(int Index);

private:
    QString digitos_;
    KLabel* lblError_ = nullptr;
};
