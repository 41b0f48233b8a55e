#pragma once
// The database session: the small dialog where the operator gives server, user, password and
// database (picked from the server's list or created new), and the object that owns the console's
// one MySQL connection for the whole run. Ejecutar connects silently with a saved password, else
// shows the dialog (with a countdown of retries when the silent attempt failed); once connected it
// loads the settings, brings the structure into line with the master database and opens the run log.
#include <QComboBox>
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "common/db/ConexionMySQL.h"
#include "common/db/ResultadoMySQL.h"
#include "common/ui/Controles.h"

class QLabel;
class QLineEdit;
class QTimer;
class clsDB;

// The database box: an editable combo that reports when its list is about to drop down.
class KComboBases : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> AlDesplegar;
    void showPopup() override;
};

class frmLogin : public QDialog {
    Q_OBJECT

public:
    explicit frmLogin(QWidget* parent = nullptr);
    ~frmLogin() override;

    // Opens the session; on success cnSQL refers to the opened connection. strDB names the section
    // of the settings store that keeps the connection values.
    bool Ejecutar(std::shared_ptr<ConexionMySQL>& cnSQL, const QString& strDB, bool blnForzar = false,
                  bool MostrarVentana = true, const QString& Titulo = QString(),
                  const QString& strServer = QString(), bool Reintentar = true, bool dblBrenquil = true);
    bool AbrirBaseDeDatos(std::shared_ptr<ConexionMySQL>& cnSQL, const QString& strDB = u"database"_qs,
                          bool MostrarVentana = true, bool Forzar = false, const QString& Titulo = QString(),
                          const QString& strServer = QString());
    void CerrarBaseDeDatos(bool blnUnSet = true);
    // Closes the connection and opens the session again, as Ejecutar does.
    void ReiniciarBaseDeDatos();
    // The statement's result, or nothing when it failed. A lost connection (2013) reopens the
    // session and runs the statement once more.
    std::unique_ptr<ResultadoMySQL> EjecutarSQL(const QString& strSQL, bool VerError = false);
    bool BloquearTablaSQL(const QString& strTabla);
    bool DesBloquearTablasSQL();
    bool EstaConectado() const;

    // The values of the current connection attempt.
    QString dbServer;
    QString dbDataBase;
    QString dbUser;
    QString dbPassWord;

    // Events with parameters by reference; unset means nobody listens.
    std::function<void(QString& strDBName)> GetDBName;
    std::function<void(QString& strDBName)> NuevaDB;
    std::function<void(QString& strApp, QString& strVersionApp)> SincroInit;
    std::function<void(QString& strTabla)> SincroTabla;
    std::function<void(QString& strVista)> SincroVista;
    std::function<void(QString& strSQL)> SincroEjecutar;

    // The session's connection (the one Ejecutar hands back).
    const std::shared_ptr<ConexionMySQL>& ConexionSesion() const { return conexion_; }

    // For tests: message boxes are recorded ("title|text") instead of shown.
    static void FijarMensajesPrueba(bool activo);
    static QStringList MensajesPrueba();
    // For tests: the period of one countdown step, in milliseconds (1000 by default).
    void FijarIntervaloCuenta(int ms);

    QLabel* lblServidor;
    QLineEdit* txtServidor;
    QLabel* lblUsuario;
    QLineEdit* txtUsuario;
    QLabel* lblContrasena;
    QLineEdit* txtContrasena;
    QLabel* lblBaseDeDatos;
    KComboBases* cmbBaseDeDatos;
    KCheck* chkGuardar;
    KBoton* cmdConectar;
    KBoton* cmdSalir;
    QTimer* tmrConectar;
    KImagen* imgLogo;

Q_SIGNALS:
    void Conectado();
    void Conectando();
    void Desconectado();
    void Desconectando();
    void Salir();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void changeEvent(QEvent* evento) override;
    void done(int resultado) override;

private:
    void Disponer();
    void Cargar();
    void LeerValoresGuardados(const QString& strServer);
    void Mostrar();
    void LeerDatosConexion();
    void GuardarDatosConexion();
    bool ConectarBaseDeDatos();
    QString IdentidadBase(ConexionMySQL& cn);
    void CargarBasesDeDatos();
    bool ExisteBaseDeDatos() const;
    void ActualizarBotones();
    void AceptarConexion();
    void CancelarConexion();
    bool CrearBaseDeDatos();
    void tmrConectar_Timer();
    void AlConectar(bool blnBrenquil);
    void SincronizarEstructura();
    // One run of a statement on the session connection; nothing when it failed (the error stays on
    // the connection).
    std::unique_ptr<ResultadoMySQL> Intento(const QString& strSQL);
    template <typename Operacion>
    bool ConReintento(Operacion&& operacion);
    void Mensaje(const QString& texto, const QString& titulo);

    std::shared_ptr<ConexionMySQL> conexion_;
    std::unique_ptr<clsDB> objDB_;
    QString seccion_;
    bool conectado_ = false;
    bool nuevaDB_ = false;
    int intervaloCuenta_ = 1000;
};
