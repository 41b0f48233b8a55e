#pragma once
// The console's modal yes/no question, sized for a finger: Enter or the accept button says yes;
// Esc, the cancel button or the close box say no.
#include <QDialog>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;

class frmPreguntar : public QDialog {
    Q_OBJECT

public:
    explicit frmPreguntar(QWidget* parent = nullptr);

    // Asks Label over the active window and returns the answer (true = yes) when it closes.
    static bool Pregunta(const QString& Label);

    // For tests: the next Pregunta returns this answer at once, without showing the window.
    static void FijarRespuestaPrueba(bool respuesta);
    // The text of the last question asked, shown or answered by the test hook.
    static QString UltimaPregunta();

    QLabel* Label1;
    QPushButton* cmdAceptar;
    QPushButton* cmdCancelar;
    QFrame* Shape1;

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    bool Preguntar(const QString& Label);
    void AceptaPregunta();
    void CancelaPregunta();

    bool blnRespuesta = false;
    static std::optional<bool> respuestaPrueba_;
    static QString ultimaPregunta_;
};
