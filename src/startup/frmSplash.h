#pragma once
// The window that stands on the screen while the console starts: product line, program, version,
// maker, and a progress caption. One shared window: the static calls load it when it is not loaded
// (it slides in), and closing it, for any reason, fades it out and unloads it.
#include <QString>
#include <QWidget>

#include "common/ui/Controles.h"

class clsINI;

class frmSplash : public QWidget {
    Q_OBJECT

public:
    // Keeps the loading flag (while it is on, clicks and keys leave the window alone), shows the
    // progress caption exactly while loading, lets queued events run once and shows the window.
    static void Ejecutar(bool blnCargandoApp = false);
    // The caption, made visible and painted at once.
    static void SetCaption(const QString& strMensaje);
    // Closes the window when it is loaded (fading it out).
    static void Descargar();
    // The loaded window, or nullptr.
    static frmSplash* Cargada();

    // The settings' progress reports go to the caption.
    static void EnlazarProgreso(clsINI& configuracion);

    // "major.minor.revision" of a version text, each number plain decimal: "1.00.0208" is 1.0.208.
    static QString NumeroVersion(const QString& version);

    KLabel* lblCompanyProduct;
    KLabel* lblProductName;
    KLabel* lblVersion;
    KLabel* lblCopyright;
    KLabel* lblCompany;
    KLabel* lblCargando;
    KLabel* lblWarning;
    KImagen* imgLogo;
    KMarco* Frame1;

    bool CargandoApp() const { return blnCargandoApp_; }

protected:
    void closeEvent(QCloseEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    frmSplash();
    // The loaded window, loaded (sliding in) when it is not; nothing once the program has ended.
    static frmSplash* Cargar();
    void Form_Load();
    void Rellenar();
    void Centrar();
    void Pulsacion();

    bool blnCargandoApp_ = false;
    bool cerrando_ = false;
};
