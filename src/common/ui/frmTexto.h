#pragma once
// The on-screen keyboard: a modal window with a text box and large keys in the Spanish layout, for
// a touch screen. The caller binds the events, calls Ejecutar and releases the window.
#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QTimer;
class KBoton;
class KForma;

class frmTexto : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTeclas = 43;
    static constexpr int kEsperaMs = 30000;

    explicit frmTexto(QWidget* parent = nullptr);

    // Shows the keyboard modally; true when a handler of the accept key set blnAceptar.
    bool Ejecutar(const QString& Nombre = QString(), bool CorrigeMays = true);

    // Events, all parameters by reference; Nombre is the key name given to Ejecutar.
    std::function<void(QString& strTitulo, QString& strCaption, QString& strTexto, bool& blnSel,
                       std::int16_t& MaxLength, std::int16_t& intSegundosEspera, QString& Nombre)>
        PrepararDatos;
    std::function<void(QString& Caracter, QString& Nombre)> AddCaracter;
    std::function<void(QString& Caracter, std::int16_t& intSegundosEspera, QString& Nombre)> CaracterPulsado;
    std::function<void(QString& Texto, bool& blnAceptar, QString& Nombre)> AceptarTexto;
    std::function<void(QString& Texto, bool& blnAceptar, bool& blnCerrar, QString& Nombre)> TextoAceptado;
    std::function<void(std::int32_t& CodSocio, QString& strTexto, QString& Nombre)> TarjetaSocio;

    // Runs once inside the next modal display of any keyboard, which closes when it returns while
    // still shown, so that tests drive the real keys without waiting for an operator.
    static std::function<void(frmTexto&)> ProximaRespuesta;

    // The idle time before the window closes by itself; tests shorten it.
    void FijarEsperaMs(int ms) { esperaMs_ = ms; }

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    std::array<KBoton*, kTeclas> cmdChar{};
    KBoton* cmdMays = nullptr;
    KBoton* cmdSimbolos = nullptr;
    KBoton* cmdBorrar = nullptr;
    KBoton* cmdAceptar = nullptr;
    QTimer* tmrExit = nullptr;
    KForma* Shape1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    void CreaTeclas();
    void PreparaTeclado();
    void ReiniciaTemporizador();
    void BorraSeleccion();
    bool DebeIrMayuscula() const;
    void PonTeclas(bool blnMayusculas, bool blnSimbolos);
    void FinDeTexto();

    void cmdChar_Click(int Index);
    void cmdBorrar_Click();
    void cmdMays_Click();
    void cmdSimbolos_Click();
    void cmdAceptar_Click();
    void Text1_Enter();

    QString Nombre_;
    bool CorrigeMays_ = true;
    bool blnAceptar_ = false;
    bool blnMays_ = true;
    int esperaMs_ = kEsperaMs;
};
