#pragma once
// The update check at start-up: asks the update service for the module's current version and, with
// a newer one, tells so and either sends the operator to the information page or, unattended,
// downloads the installer, checks its digest, starts it and ends the program.
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <memory>
#include <optional>

#include "common/ui/Controles.h"
#include "startup/TransferenciaWeb.h"
#include "startup/clsVersionWeb.h"

class ConexionMySQL;

// A progress bar that keeps a Tag like our other controls.
class KProgreso : public QProgressBar {
public:
    using QProgressBar::QProgressBar;
    QString Tag;
};

struct NumerosVersion {
    int mayor = 0;
    int menor = 0;
    int revision = 0;
};

// "major.minor.revision"; a part that cannot be read counts as 0.
NumerosVersion SeparaVersion(const QString& version);
// `ofrecida` is newer than `actual` (an empty text never is).
bool EsVersionMasNueva(const QString& ofrecida, const QString& actual);
// The text after the last "/" of the link, "\" counting as "/"; the whole link without any.
QString NombreArchivoURL(const QString& enlace);
// The installer's SHA-256 as the service's answer gives it, in lower-case hexadecimal; empty when
// the answer is no such digest.
QByteArray DigestoPublicado(const QString& respuesta);
// This system's folder for temporary files, "" when there is none.
QString CarpetaTemporal();

class frmVersion : public QDialog {
    Q_OBJECT

public:
    explicit frmVersion(QWidget* parent = nullptr);
    ~frmVersion() override;

    // cnSQL is accepted for the callers' sake: the settings come from the shared connection.
    // Returns when the check is over: at once without a base URL, after the answers when the
    // version is the latest, or when the shown window closes.
    void Ejecutar(const std::shared_ptr<ConexionMySQL>& cnSQL, const QString& Modulo,
                  bool NuevaVersion = true);

    // The running version the answers are compared with; the build's own unless a test says otherwise.
    QString VersionActual;
    // The largest installer taken: tens of megabytes are ordinary, gigabytes are no installer of ours.
    static constexpr qint64 kMaximoDescarga = 512LL * 1024 * 1024;
    qint64 MaximoDescarga = kMaximoDescarga;

    // The answered version is newer than the running one.
    bool HayVersionNueva(const QString& strVersion) const;

    // For tests: the next message box returns this answer at once, without showing; the last
    // message is forgotten.
    static void FijarRespuestaPrueba(QMessageBox::StandardButton respuesta);
    // The text of the last message box, shown or answered by the test hook.
    static QString UltimoMensaje();

    QString Tag;
    KLabel* lblVersionActual;
    KLabel* lblVersionNueva;
    KLabel* lblEstado;
    KBoton* cmdWeb;
    KBoton* cmdIniciar;
    KProgreso* ProgressBar1;
    TransferenciaWeb* InetVersion;
    TransferenciaWeb* InetDescarga;

protected:
    void showEvent(QShowEvent* evento) override;

public Q_SLOTS:
    void done(int r) override;

private:
    void objVersionWeb_VersionWeb(QString& strVersion);
    void objVersionWeb_Enlace(QString& strEnlace);
    void objVersionWeb_InfoVersionWeb(QString& strInfo);
    void objVersionWeb_ErrorWeb(qint32& lngError, QString& strError);
    void InetDescarga_StateChanged(qint32 State);
    void cmdWeb_Click();
    void cmdIniciar_Click();

    void Desatendida();
    bool AbrirTemporal();
    void Cabeceras();
    void ProgramarTrozo();
    void CopiarTrozo();
    void Descargado();
    void DescargaCancelada();
    void DescargaFallida();
    void Instalar(const QString& destino);
    bool DigestoCorrecto(const QString& archivo);
    void ArchivoDanado();
    // Nothing more of the install: cancelled, closed, or the program has ended.
    bool Detenida() const;
    void Cerrar();
    void Liberar();
    void Mensaje(const QString& texto);

    bool NuevaVersion_ = true;
    QString strModulo_;
    QString strVersionWeb_;
    QString strDigesto_;
    bool cerrado_ = false;
    bool cursorGuardado_ = false;
    bool mostrar_ = false;
    std::unique_ptr<clsVersionWeb> objVersionWeb;
    // The download in progress: the installer's target and its ".tmp" file, written as it comes in.
    QString destino_;
    std::unique_ptr<QFile> temporal_;
    qint64 recibidos_ = 0;
    bool completa_ = false;
    bool trozoPendiente_ = false;

    static std::optional<QMessageBox::StandardButton> respuestaPrueba_;
    static QString ultimoMensaje_;
};
