/*
 * Opens the session's database connection, silently from saved values or through the dialog, and
 * keeps it usable afterwards. Ejecutar drives the login: the controls are filled,
 * LeerDatosConexion copies them into the db values, and ConectarBaseDeDatos tries those on a
 * separate connection that replaces conexion_ only once its identity is accepted. AlConectar then
 * prepares settings, structure and log. Later statements and table locks go through EjecutarSQL
 * and ConReintento, which log in again and repeat the operation once when the connection was lost.
 */
#include "startup/frmLogin.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>

#include "common/db/TextoSQL.h"
#include "common/db/clsDB.h"
#include "common/ini/clsINI.h"
#include "common/log/clsArchivo.h"
#include "common/util/modGeneral.h"
#include "startup/AlmacenClaves.h"
#include "startup/clsSincro.h"

namespace {
const QString kIdentidad = u"brenquil"_qs;
const QString kIdentidadMaestra = u"brenquil main"_qs;
const QString kConectar = u"Conectar"_qs;
const QString kCrear = u"Crear NUEVA Base de Datos"_qs;
const QString kCuentaInicial = u"5"_qs;

// Shared by every login window: while set, Mensaje records "title|text" in the list below instead
// of opening a box that would wait for a click.
bool mensajesPrueba = false;
QStringList mensajesMostrados;

QString TituloApp() {
    const QString t = QCoreApplication::applicationName();
    return t.isEmpty() ? u"Vastel"_qs : t;
}

// The hourglass while a connection is tried, restored on every way out.
struct CursorEspera {
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

// Whatever fails in one step of the session's opening, the next step still runs.
template <typename F>
void Paso(F&& paso) {
    // The rest of a failing step is skipped without a message. Only exceptions derived from
    // std::exception are stopped here.
    try {
        paso();
    } catch (const std::exception&) {
    }
}

void SeleccionarTexto(QLineEdit* caja) {
    if (caja && caja->isEnabled()) caja->selectAll();
}

QPixmap Logo(const QSize& tamano) {
    QPixmap p(tamano);
    p.fill(QColor(0x20, 0x40, 0x90));
    QPainter pintor(&p);
    pintor.setPen(Qt::white);
    QFont letra = pintor.font();
    letra.setBold(true);
    letra.setPixelSize(tamano.height() / 2);
    pintor.setFont(letra);
    pintor.drawText(p.rect(), Qt::AlignCenter, u"V"_qs);
    return p;
}
}  // namespace

// The list is refilled before it opens, so it shows what the server, user and password typed at
// that moment give access to.
void KComboBases::showPopup() {
    if (AlDesplegar) AlDesplegar();
    QComboBox::showPopup();
}

frmLogin::frmLogin(QWidget* parent) : QDialog(parent) {
    // The order matters: Cargar works on the timer, button and list that Disponer creates.
    Disponer();
    Cargar();
}

frmLogin::~frmLogin() = default;

void frmLogin::FijarMensajesPrueba(bool activo) {
    mensajesPrueba = activo;
    // The list is emptied when switching off as well as on, so recorded messages must be read
    // before the mode is changed.
    mensajesMostrados.clear();
}

QStringList frmLogin::MensajesPrueba() {
    return mensajesMostrados;
}

void frmLogin::FijarIntervaloCuenta(int ms) {
    // Kept as well as applied, because Ejecutar sets the timer's interval again from this value
    // when it starts a countdown.
    intervaloCuenta_ = ms;
    tmrConectar->setInterval(ms);
}

void frmLogin::Mensaje(const QString& texto, const QString& titulo) {
    if (mensajesPrueba) {
        mensajesMostrados << titulo + u'|' + texto;
        return;
    }
    // A hidden window is not used as parent, since the silent attempt can report an error before
    // the dialog was ever shown.
    QMessageBox caja(QMessageBox::Critical, titulo, texto, QMessageBox::Ok, isVisible() ? this : nullptr);
    caja.exec();
}

void frmLogin::Disponer() {
    setFixedSize(380, 210);
    setModal(true);
    auto etiqueta = [this](const QString& texto, int y) {
        auto* l = new QLabel(texto, this);
        l->setGeometry(110, y, 90, 24);
        return l;
    };
    auto caja = [this](int y) {
        auto* c = new QLineEdit(this);
        c->setGeometry(200, y, 170, 24);
        return c;
    };
    imgLogo = new KImagen(this);
    imgLogo->setGeometry(10, 12, 88, 88);
    imgLogo->setPixmap(Logo(imgLogo->size()));
    lblServidor = etiqueta(u"Servidor"_qs, 10);
    txtServidor = caja(10);
    lblUsuario = etiqueta(u"Usuario"_qs, 40);
    txtUsuario = caja(40);
    lblContrasena = etiqueta(u"Contraseña"_qs, 70);
    txtContrasena = caja(70);
    txtContrasena->setEchoMode(QLineEdit::Password);
    txtContrasena->setStyleSheet(u"lineedit-password-character: 42"_qs);
    lblBaseDeDatos = etiqueta(u"Base de Datos"_qs, 100);
    cmbBaseDeDatos = new KComboBases(this);
    cmbBaseDeDatos->setGeometry(200, 100, 170, 24);
    cmbBaseDeDatos->setEditable(true);
    cmbBaseDeDatos->setInsertPolicy(QComboBox::NoInsert);
    chkGuardar = new KCheck(u"Guardar contraseña"_qs, this);
    chkGuardar->setGeometry(200, 130, 170, 24);
    cmdConectar = new KBoton(kConectar, this);
    cmdConectar->setGeometry(110, 165, 170, 34);
    // Enter is handled by eventFilter, so neither button takes it as a dialog default.
    cmdConectar->setAutoDefault(false);
    cmdSalir = new KBoton(u"Cerrar"_qs, this);
    cmdSalir->setGeometry(290, 165, 80, 34);
    cmdSalir->setAutoDefault(false);
    tmrConectar = new QTimer(this);
    tmrConectar->setInterval(intervaloCuenta_);

    for (QLineEdit* c : {txtServidor, txtUsuario, txtContrasena})
        connect(c, &QLineEdit::textChanged, this, &frmLogin::ActualizarBotones);
    connect(cmbBaseDeDatos, &QComboBox::editTextChanged, this, &frmLogin::ActualizarBotones);
    // Picking the entry already shown changes no text, so the choice itself is listened to as
    // well.
    connect(cmbBaseDeDatos, &QComboBox::activated, this, &frmLogin::ActualizarBotones);
    cmbBaseDeDatos->AlDesplegar = [this] { CargarBasesDeDatos(); };
    connect(cmdConectar, &QPushButton::clicked, this, &frmLogin::AceptarConexion);
    connect(cmdSalir, &QPushButton::clicked, this, &frmLogin::CancelarConexion);
    connect(tmrConectar, &QTimer::timeout, this, &frmLogin::tmrConectar_Timer);

    // The window sees every key before its controls do.
    installEventFilter(this);
    // Runs after all the controls exist; one created later would not be watched. The search is
    // recursive and so reaches the edit box inside the list.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// What loading the window does: a fresh, unopened connection, no database created yet, and the
// controls as new (no countdown left over from an earlier opening).
void frmLogin::Cargar() {
    conexion_ = std::make_shared<ConexionMySQL>();
    nuevaDB_ = false;
    tmrConectar->stop();
    cmdConectar->Tag.clear();
    cmdConectar->setText(kConectar);
    // Clearing the list would otherwise run ActualizarBotones in the middle of the reset.
    const QSignalBlocker bloqueo(cmbBaseDeDatos);
    cmbBaseDeDatos->clear();
}

// Returns whether a connection was accepted and writes cnSQL only then. With blnForzar the window
// opens at once; otherwise the saved values are tried silently, and a failure opens the window
// only if MostrarVentana is set. A missing password opens it in either case.
bool frmLogin::Ejecutar(std::shared_ptr<ConexionMySQL>& cnSQL, const QString& strDB, bool blnForzar,
                        bool MostrarVentana, const QString& Titulo, const QString& strServer, bool Reintentar,
                        bool dblBrenquil) {
    Cargar();
    // Replaces the fresh connection Cargar has just made with the caller's, which may be null.
    conexion_ = cnSQL;
    objDB_ = std::make_unique<clsDB>();
    cmdConectar->setEnabled(false);
    conectado_ = false;
    seccion_ = strDB;
    setWindowTitle(u"Conexión a Base de Datos "_qs + (Titulo.isEmpty() ? strDB : Titulo));
    Paso([&] { LeerValoresGuardados(strServer); });
    // If the saved database is in the list, ActualizarBotones starts the timer here; with an empty
    // Tag its first tick merely stops it.
    if (!cmbBaseDeDatos->currentText().isEmpty()) {
        Paso([&] { CargarBasesDeDatos(); });
        ActualizarBotones();
    }

    if (blnForzar) {
        Mostrar();
    } else {
        // The attempt below connects with the db values, not with the controls, so they must be
        // copied first.
        LeerDatosConexion();
        if (txtContrasena->text().isEmpty()) {
            Mostrar();
        } else if (!ConectarBaseDeDatos() && MostrarVentana) {
            if (Reintentar) {
                // The countdown is armed before Mostrar, which does not return until the dialog is
                // closed.
                cmdConectar->Tag = kCuentaInicial;
                tmrConectar->setInterval(intervaloCuenta_);
                tmrConectar->start();
            }
            Mostrar();
        }
    }

    if (conectado_) {
        cnSQL = conexion_;
        AlConectar(dblBrenquil);
    }
    tmrConectar->stop();
    hide();
    return conectado_;
}

void frmLogin::LeerValoresGuardados(const QString& strServer) {
    std::unique_ptr<QSettings> ajustes = AjustesConexion();
    ajustes->beginGroup(seccion_);
    // A server given by the caller wins over the saved one. With nothing saved the values are
    // "localhost", "root" and "brenquil".
    txtServidor->setText(strServer.isEmpty() ? ajustes->value(u"server"_qs, u"localhost"_qs).toString()
                                             : strServer);
    SeleccionarTexto(txtServidor);
    txtUsuario->setText(ajustes->value(u"user"_qs, u"root"_qs).toString());
    SeleccionarTexto(txtUsuario);
    txtContrasena->setText(LeerClaveGuardada(seccion_));
    SeleccionarTexto(txtContrasena);
    // A saved password ticks the box, so accepting the dialog goes on saving it.
    chkGuardar->SetValue(!txtContrasena->text().isEmpty());
    cmbBaseDeDatos->setEditText(ajustes->value(u"database"_qs, kIdentidad).toString());
}

// Settings, structure and run log of an accepted connection, before the console goes on.
void frmLogin::AlConectar(bool blnBrenquil) {
    // Mostrar releases the database object when the window closes, so after a login through the
    // dialog a new one is needed.
    if (!objDB_) objDB_ = std::make_unique<clsDB>();
    objDB_->SetCon(conexion_, QString());
    if (!blnBrenquil) return;
    Paso([&] { objConfig.GetValoresInicio(conexion_); });
    // The master server is looked up only after the start values were requested; when it is empty
    // the structure step is skipped.
    if (!objConfig.INI_SERVIDOR_SCHEMA.isEmpty()) Paso([&] { SincronizarEstructura(); });
    Paso([&] {
        objArchivo = std::make_unique<clsArchivo>();
        objArchivo->Abrir(objDB_->GetValorDB(u"logs"_qs, nullptr, QString(), QString(), -1).toString(),
                          NombreOrdenador());
    });
}

// Without a complete master account the structure is left alone, as without a master server.
void frmLogin::SincronizarEstructura() {
    const std::optional<CuentaMaestro> maestro = CuentaMaestroInstalada(objConfig.INI_SERVIDOR_SCHEMA);
    if (!maestro) return;
    clsSincro sincro(*objDB_, DatosLocales{dbServer, dbUser, dbPassWord, dbDataBase}, *maestro);
    // The events are passed on to this window's own callbacks, each tested when it is raised, so
    // any of them may be unset. The synchroniser lives only for this call and cannot outlast the
    // window these lambdas capture.
    sincro.SincroInit = [this](QString& a, QString& v) {
        if (SincroInit) SincroInit(a, v);
    };
    sincro.SincroTabla = [this](QString& t) {
        if (SincroTabla) SincroTabla(t);
    };
    sincro.SincroVista = [this](QString& v) {
        if (SincroVista) SincroVista(v);
    };
    sincro.SincroEjecutar = [this](QString& s) {
        if (SincroEjecutar) SincroEjecutar(s);
    };
    sincro.SincronizarEstructura();
}

void frmLogin::Mostrar() {
    exec();
    // Closing the window releases its database object; the session itself stays.
    objDB_.reset();
}

// Both accept and reject end here, so no countdown tick can start another attempt once the dialog
// has closed.
void frmLogin::done(int resultado) {
    tmrConectar->stop();
    QDialog::done(resultado);
}

bool frmLogin::AbrirBaseDeDatos(std::shared_ptr<ConexionMySQL>& cnSQL, const QString& strDB,
                                bool MostrarVentana, bool Forzar, const QString& Titulo,
                                const QString& strServer) {
    // Ejecutar takes Forzar before MostrarVentana, the reverse of this method's order. The two
    // last values turn on the countdown and the preparation in AlConectar.
    const bool abierta = Ejecutar(cnSQL, strDB, Forzar, MostrarVentana, Titulo, strServer, true, true);
    if (abierta) cnSQL = conexion_;
    return abierta;
}

void frmLogin::CerrarBaseDeDatos(bool blnUnSet) {
    Q_EMIT Desconectando();
    if (conexion_) conexion_->Cerrar();
    // With blnUnSet false the closed object stays in conexion_, so its error state can still be
    // consulted.
    if (blnUnSet) conexion_.reset();
    Q_EMIT Desconectado();
}

void frmLogin::ReiniciarBaseDeDatos() {
    CerrarBaseDeDatos(false);
    // A separate pointer is passed because Ejecutar first calls Cargar, which overwrites
    // conexion_; a reference to the member would lose the old connection at that point.
    std::shared_ptr<ConexionMySQL> cn = conexion_;
    // Tries the values saved for the same section silently and shows the window if that fails.
    AbrirBaseDeDatos(cn, seccion_, true, false, QString(), QString());
}

bool frmLogin::EstaConectado() const {
    return conexion_ && conexion_->Abierta();
}

void frmLogin::LeerDatosConexion() {
    dbServer = txtServidor->text().trimmed();
    dbUser = txtUsuario->text().trimmed();
    dbDataBase = cmbBaseDeDatos->currentText().trimmed();
    // The password is taken exactly as typed, since spaces can belong to it; the other values are
    // trimmed, so " root " becomes "root".
    dbPassWord = txtContrasena->text();
}

// Only from the Conectar button or the Enter key: the silent start and the countdown leave the
// stored values as they are. The password is rewritten only while "Guardar contraseña" is ticked.
void frmLogin::GuardarDatosConexion() {
    std::unique_ptr<QSettings> ajustes = AjustesConexion();
    ajustes->beginGroup(seccion_);
    ajustes->setValue(u"server"_qs, dbServer);
    ajustes->setValue(u"user"_qs, dbUser);
    ajustes->setValue(u"database"_qs, dbDataBase);
    ajustes->endGroup();
    ajustes->sync();
    if (chkGuardar->Value()) GuardarClave(seccion_, dbPassWord);
}

bool frmLogin::ConectarBaseDeDatos() {
    CursorEspera reloj;
    if (cmbBaseDeDatos->currentText().isEmpty()) return conectado_;
    // A separate connection is tried, so a failed opening leaves the session's current one
    // untouched.
    auto nueva = std::make_shared<ConexionMySQL>();
    if (!EstaConectado()) Q_EMIT Conectando();
    if (!nueva->Abrir(dbServer, dbUser, dbPassWord, dbDataBase)) return false;

    // The handler may replace "brenquil" with another expected identity; "brenquil main" is
    // accepted in either case.
    QString esperada = kIdentidad;
    if (GetDBName) GetDBName(esperada);
    const QString identidad = IdentidadBase(*nueva);
    // A database created in this login has no identity yet, so nuevaDB_ lets it through.
    if (identidad != esperada && identidad != kIdentidadMaestra && !nuevaDB_) {
        Mensaje(u"ERROR: La Base de Datos seleccionada está dañada o es errónea..."_qs,
                u"Error de conexión"_qs);
        nueva->Cerrar();
        return conectado_;
    }
    // The old connection is closed only now that the new one has been accepted.
    if (conexion_ && conexion_ != nueva) conexion_->Cerrar();
    conexion_ = nueva;
    conectado_ = conexion_->Abierta();
    if (conectado_) {
        EjecutarSQL(u"SET CHARACTER SET LATIN1"_qs);
        // Must follow the statement above: SET CHARACTER SET ties the connection's character set
        // to the database's, and SET NAMES then makes client, connection and results all latin1.
        EjecutarSQL(u"SET NAMES LATIN1"_qs);
        Q_EMIT Conectado();
    }
    return conectado_;
}

// The database's own word of what it is: "" when it has none or cannot say.
QString frmLogin::IdentidadBase(ConexionMySQL& cn) {
    const std::unique_ptr<ResultadoMySQL> rst =
        cn.Ejecutar(u"SELECT valor FROM valores WHERE campo="_qs + TextoSQL(u"basededatos"_qs));
    QString identidad;
    // A failed query, such as one on a missing table, and an empty result both leave the identity
    // empty.
    if (rst && cn.NumeroError() == 0 && !rst->TrasUltima()) {
        try {
            identidad = rst->Campo(u"valor"_qs).toString();
        } catch (const ErrorCampo&) {
        }
    }
    // Cleared so that a failure here is not taken for the error of a later statement.
    cn.LimpiarError();
    return identidad;
}

void frmLogin::CargarBasesDeDatos() {
    CursorEspera reloj;
    const QString texto = cmbBaseDeDatos->currentText();
    {
        // While the list is rebuilt, signals would run ActualizarBotones on a half-filled list and
        // could start or stop the countdown.
        const QSignalBlocker bloqueo(cmbBaseDeDatos);
        cmbBaseDeDatos->clear();
        // A temporary connection without a database leaves the session alone. It uses the
        // controls' text, so the list can be loaded before LeerDatosConexion has run.
        ConexionMySQL temporal;
        const std::unique_ptr<ResultadoMySQL> lista =
            temporal.Abrir(txtServidor->text(), txtUsuario->text(), txtContrasena->text(), QString())
                ? temporal.ListaBasesDeDatos()
                : nullptr;
        // A failure leaves the list as far as it got.
        try {
            for (; lista && !lista->TrasUltima(); lista->MoverSiguiente()) {
                const QString nombre = lista->Campo(u"Database"_qs).toString().trimmed();
                const QString minusculas = nombre.toLower();
                // Compared in lower case, so "MySQL" is skipped too; the names listed keep their
                // own case.
                if (nombre.isEmpty() || minusculas == u"mysql" || minusculas == u"temp") continue;
                cmbBaseDeDatos->addItem(nombre);
            }
        } catch (const ErrorCampo&) {
        }
        temporal.Cerrar();
        // The first name added can become the current text. If it equalled the saved text, putting
        // that back would change nothing and raise no signal, so the box is emptied first.
        cmbBaseDeDatos->setEditText(QString());
    }
    // Putting the text back is the change the buttons follow.
    cmbBaseDeDatos->setEditText(texto);
    // Empty text put back over empty text raises no signal, hence the direct call.
    if (texto.isEmpty()) ActualizarBotones();
}

// The match is exact, case and spaces included: with "ventas" in the list, "Ventas" counts as
// missing.
bool frmLogin::ExisteBaseDeDatos() const {
    const QString texto = cmbBaseDeDatos->currentText();
    for (int i = 0; i < cmbBaseDeDatos->count(); ++i)
        if (cmbBaseDeDatos->itemText(i) == texto) return true;
    return false;
}

void frmLogin::ActualizarBotones() {
    const QString base = cmbBaseDeDatos->currentText();
    cmdConectar->setEnabled(!txtServidor->text().isEmpty() && !txtUsuario->text().isEmpty() &&
                            !txtContrasena->text().isEmpty() && !base.isEmpty());
    cmdConectar->setText(kConectar);
    // Without a database name the timer is left as it is, running or stopped.
    if (base.isEmpty()) return;
    if (ExisteBaseDeDatos()) {
        // Enabling a running timer does not restart its period.
        if (!tmrConectar->isActive()) tmrConectar->start();
    } else {
        cmdConectar->setText(kCrear);
        // An unlisted name offers to create a database, which must wait for the user and not
        // happen through the countdown.
        tmrConectar->stop();
    }
}

// One tick of the countdown, whose remaining count is kept as text in the button's Tag. From "5",
// five ticks show "Conectar (5)" down to "Conectar (1)", and the sixth finds "0" and connects.
void frmLogin::tmrConectar_Timer() {
    const QString cuenta = cmdConectar->Tag;
    // No countdown was armed, or a key press has cancelled it.
    if (cuenta.isEmpty()) {
        tmrConectar->stop();
    } else if (cuenta == u"0") {
        cmdConectar->setText(u"Conectando..."_qs);
        // Painted at once, because the attempt below runs before control returns to the event
        // loop.
        cmdConectar->repaint();
        // Uses the db values last read, not the controls. Success closes the dialog; failure sets
        // the count back to 5 while the timer keeps running.
        if (ConectarBaseDeDatos())
            accept();
        else
            cmdConectar->Tag = kCuentaInicial;
    } else {
        cmdConectar->setText(u"Conectar ("_qs + cuenta + u')');
        cmdConectar->Tag = QString::number(cuenta.toInt() - 1);
    }
}

bool frmLogin::CrearBaseDeDatos() {
    if (!EstaConectado()) {
        if (!conexion_) conexion_ = std::make_shared<ConexionMySQL>();
        // Opened without a database name, since the one wanted does not exist yet. A failure is
        // not tested here: the statement below then fails too and shows the error.
        conexion_->Abrir(dbServer, dbUser, dbPassWord, QString());
    }
    return EjecutarSQL(u"CREATE DATABASE "_qs + IdentificadorSQL(dbDataBase), true) != nullptr;
}

void frmLogin::AceptarConexion() {
    if (cmbBaseDeDatos->currentText().trimmed().isEmpty()) {
        Mensaje(u"Tienes que seleccionar una Base de Datos..."_qs, TituloApp());
        return;
    }
    LeerDatosConexion();
    // A list loaded before the password was typed knows no database at all: ask the server again
    // rather than try to create one that exists.
    if (!ExisteBaseDeDatos()) CargarBasesDeDatos();
    // Assigned only when the name is missing. If creation succeeds but connecting fails, the next
    // try finds the name listed and nuevaDB_ stays true, so the empty database still passes the
    // identity check.
    if (!ExisteBaseDeDatos()) nuevaDB_ = CrearBaseDeDatos();
    if (!ConectarBaseDeDatos()) {
        // Reloading brings the list and buttons up to date, for example with a database that was
        // created before the connection failed.
        CargarBasesDeDatos();
        return;
    }
    // No countdown step may run while the values are being saved.
    tmrConectar->stop();
    GuardarDatosConexion();
    // The handler runs with the new connection already in place and before the dialog closes.
    if (nuevaDB_ && NuevaDB) {
        QString nombre = cmbBaseDeDatos->currentText();
        NuevaDB(nombre);
    }
    accept();
}

void frmLogin::CancelarConexion() {
    // The dialog is closed before the listeners of Salir are told.
    reject();
    Q_EMIT Salir();
}

bool frmLogin::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        // Any key press in the window cancels the countdown; the next tick finds the empty Tag and
        // stops the timer.
        cmdConectar->Tag.clear();
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            AceptarConexion();
            // The key is consumed here and for Escape below, so the dialog's own handling does not
            // act on it a second time.
            return true;
        }
        if (tecla == Qt::Key_Escape) {
            CancelarConexion();
            return true;
        }
    } else if (evento->type() == QEvent::FocusOut) {
        // After the box's own handling, which drops the selection.
        QLineEdit* caja = qobject_cast<QLineEdit*>(objeto);
        // The box is also the timer's context object, so the call is dropped if the box is
        // destroyed first.
        if (caja) QTimer::singleShot(0, caja, [caja] { SeleccionarTexto(caja); });
    }
    return QDialog::eventFilter(objeto, evento);
}

void frmLogin::changeEvent(QEvent* evento) {
    // When the window becomes active with a database named but no password, the cursor goes
    // straight to the missing value.
    if (evento->type() == QEvent::ActivationChange && isActiveWindow() && txtContrasena->text().isEmpty() &&
        !cmbBaseDeDatos->currentText().isEmpty())
        txtContrasena->setFocus();
    QDialog::changeEvent(evento);
}

// Runs the statement once on the current connection, which must not be null. A missing result and
// an error number both come back as null.
std::unique_ptr<ResultadoMySQL> frmLogin::Intento(const QString& strSQL) {
    ConexionMySQL& cn = *conexion_;
    // The error of a failed open stays, so a statement on it tells why.
    if (cn.Abierta()) cn.LimpiarError();
    std::unique_ptr<ResultadoMySQL> rst = cn.Ejecutar(strSQL);
    if (!rst || cn.NumeroError() != 0) return nullptr;
    return rst;
}

std::unique_ptr<ResultadoMySQL> frmLogin::EjecutarSQL(const QString& strSQL, bool VerError) {
    if (!conexion_) return nullptr;
    std::unique_ptr<ResultadoMySQL> rst = Intento(strSQL);
    if (rst) return rst;
    // Number and text are copied before LimpiarError discards them.
    const unsigned numero = conexion_->NumeroError();
    const QString texto = conexion_->TextoError();
    conexion_->LimpiarError();
    if (numero == kErrorConexionPerdida) {
        // The new login may show the window and usually leaves another object in conexion_, so the
        // pointer is tested and read again. The statement is repeated once; a second failure
        // returns null without a message, even with VerError.
        ReiniciarBaseDeDatos();
        if (!conexion_) return nullptr;
        rst = Intento(strSQL);
        conexion_->LimpiarError();
        return rst;
    }
    if (numero != 0) Q_EMIT Desconectado();
    if (VerError)
        Mensaje(u"Error de Base de Datos #"_qs + QString::number(numero) + u'\n' + texto, TituloApp());
    return nullptr;
}

// Gives operations that return a bool the same single retry as EjecutarSQL, but without a message.
// The operation receives the connection as an argument because the login may have replaced it
// between the two calls.
template <typename Operacion>
bool frmLogin::ConReintento(Operacion&& operacion) {
    if (!conexion_) return false;
    if (operacion(*conexion_)) return true;
    const unsigned numero = conexion_->NumeroError();
    conexion_->LimpiarError();
    if (numero == kErrorConexionPerdida) {
        ReiniciarBaseDeDatos();
        return conexion_ && operacion(*conexion_);
    }
    if (numero != 0) Q_EMIT Desconectado();
    return false;
}

// MySQL drops a session's table locks along with its connection, so after a new login the retry
// holds this table only, not those locked earlier.
bool frmLogin::BloquearTablaSQL(const QString& strTabla) {
    return ConReintento([&strTabla](ConexionMySQL& cn) { return cn.BloquearTabla(strTabla); });
}

bool frmLogin::DesBloquearTablasSQL() {
    // After a new login there are no locks left to release, so the retry just runs on the fresh
    // connection.
    return ConReintento([](ConexionMySQL& cn) { return cn.DesbloquearTablas(); });
}
