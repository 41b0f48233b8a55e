// The session dialog, offscreen, against the private database server of the fixture (run inside
// llavero.sh, so saved passwords go to a keyring of the test's own).
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "BaseDatosPrueba.h"
#include "DialogoPrueba.h"
#include "common/ini/clsINI.h"
#include "common/log/clsArchivo.h"
#include "common/util/modGeneral.h"
#include "startup/AlmacenClaves.h"
#include "startup/frmLogin.h"

namespace {
const QString kSeccion = u"Brenquil"_qs;

// Counts the times the dialog was shown.
class Apariciones : public QObject {
public:
    explicit Apariciones(QWidget* w) { w->installEventFilter(this); }
    int veces = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show) ++veces;
        return false;
    }
};

QString Ajuste(const QString& clave) {
    return AjustesConexion()->value(kSeccion + u'/' + clave).toString();
}

QString BaseDe(ConexionMySQL& cn) {
    const std::unique_ptr<ResultadoMySQL> r = cn.Ejecutar(u"SELECT DATABASE() AS d"_qs);
    return r && !r->TrasUltima() ? r->Campo(u"d"_qs).toString() : QString();
}
}  // namespace

class tst_frmLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<BaseDatosPrueba> bd_;
    std::unique_ptr<QTemporaryDir> carpeta_;
    std::shared_ptr<ConexionMySQL> cn_;

    const ServidorPrueba& Servidor() const { return bd_->servidor(); }

    void Guardar(const QString& servidor, const QString& base, const QString& clave) {
        std::unique_ptr<QSettings> a = AjustesConexion();
        a->beginGroup(kSeccion);
        a->setValue(u"server"_qs, servidor);
        a->setValue(u"user"_qs, Servidor().usuario);
        a->setValue(u"database"_qs, base);
        a->endGroup();
        a->sync();
        QVERIFY(GuardarClave(kSeccion, clave));
    }
    void GuardarBuenos(const QString& clave) { Guardar(Servidor().servidor(), bd_->nombre(), clave); }

private Q_SLOTS:
    void initTestCase() {
        QCoreApplication::setApplicationName(u"Vastel"_qs);
        frmLogin::FijarMensajesPrueba(true);
    }

    void init() {
        bd_ = std::make_unique<BaseDatosPrueba>(u"login"_qs);
        QVERIFY2(bd_->crear() && bd_->cargar(u"data/track.sql"_qs), qPrintable(bd_->error()));
        // No INI file: no master server, so no structure copy.
        carpeta_ = std::make_unique<QTemporaryDir>();
        FijarCarpetaPrograma(carpeta_->path());
        std::unique_ptr<QSettings> a = AjustesConexion();
        a->clear();
        a->sync();
        GuardarClave(kSeccion, QString());
        frmLogin::FijarMensajesPrueba(true);
        cn_ = std::make_shared<ConexionMySQL>();
    }
    void cleanup() {
        cn_.reset();
        objArchivo.reset();
        bd_.reset();
    }

    // No saved password: the dialog at once, no countdown, the focus in the password box; Enter
    // then connects with what was typed.
    void sinClaveMuestraDialogo() {
        GuardarBuenos(QString());
        frmLogin f;
        QWidget* foco = nullptr;
        QString cuenta = u"?"_qs;
        AlMostrarse(f, [&] {
            QTRY_VERIFY(f.txtContrasena->hasFocus());
            foco = QApplication::focusWidget();
            cuenta = f.cmdConectar->Tag;
            QVERIFY(!f.tmrConectar->isActive());
            QVERIFY(!f.chkGuardar->Value());
            f.txtContrasena->setText(Servidor().clave);
            QTest::keyClick(f.txtContrasena, Qt::Key_Return);
        });
        QSignalSpy conectado(&f, &frmLogin::Conectado);
        QVERIFY(f.Ejecutar(cn_, kSeccion));
        QCOMPARE(foco, f.txtContrasena);
        QCOMPARE(cuenta, QString());
        QCOMPARE(conectado.count(), 1);
        // The list read without a password was empty: the database is not taken for a new one.
        QCOMPARE(frmLogin::MensajesPrueba(), QStringList());
        QVERIFY(cn_ == f.ConexionSesion() && cn_->Abierta());
        QCOMPARE(BaseDe(*cn_), bd_->nombre());
        // Unticked: the password typed is not kept.
        QCOMPARE(LeerClaveGuardada(kSeccion), QString());
        QVERIFY(!objConfig.INI_CAJA.isEmpty());
        QVERIFY(objArchivo != nullptr);
    }

    // A saved password that works: no window, and the stored values stay exactly as they were.
    void claveGuardadaConectaEnSilencio() {
        const QString servidor = u"  "_qs + Servidor().servidor() + u" "_qs;
        Guardar(servidor, bd_->nombre(), Servidor().clave);
        frmLogin f;
        Apariciones apariciones(&f);
        QVERIFY(f.Ejecutar(cn_, kSeccion));
        QCOMPARE(apariciones.veces, 0);
        QCOMPARE(BaseDe(*cn_), bd_->nombre());
        QCOMPARE(f.dbServer, Servidor().servidor());
        QCOMPARE(Ajuste(u"server"_qs), servidor);
        QVERIFY(frmLogin::MensajesPrueba().isEmpty());
    }

    // A failing silent attempt starts the countdown: five captions a step apart, then an attempt,
    // again and again with the values copied when Ejecutar ran, until one connects.
    void cuentaAtrasReintenta() {
        GuardarBuenos(u"mala"_qs);
        frmLogin f;
        f.FijarIntervaloCuenta(20);
        QStringList rotulos;
        connect(f.tmrConectar, &QTimer::timeout, &f, [&] {
            rotulos << f.cmdConectar->text();
            // After the first failed attempt the right password reaches the session's values.
            if (rotulos.size() == 7) f.dbPassWord = Servidor().clave;
        });
        QSignalSpy conectando(&f, &frmLogin::Conectando);
        QVERIFY(f.Ejecutar(cn_, kSeccion));
        const QStringList vuelta = {u"Conectar (5)"_qs, u"Conectar (4)"_qs, u"Conectar (3)"_qs,
                                    u"Conectar (2)"_qs, u"Conectar (1)"_qs, u"Conectando..."_qs};
        QCOMPARE(rotulos, vuelta + vuelta);
        QCOMPARE(conectando.count(), 3);
        QVERIFY(!f.isVisible());
        QCOMPARE(BaseDe(*cn_), bd_->nombre());
        // The countdown's connection rewrites nothing.
        QCOMPARE(LeerClaveGuardada(kSeccion), u"mala"_qs);
    }

    // Any key stops the countdown; one that changes no box leaves the last caption.
    void teclaDetieneCuenta() {
        GuardarBuenos(u"mala"_qs);
        frmLogin f;
        f.FijarIntervaloCuenta(50);
        QString antes;
        QString despues;
        bool activo = true;
        AlMostrarse(f, [&] {
            QTRY_VERIFY(f.cmdConectar->text().startsWith(u"Conectar ("_qs));
            antes = f.cmdConectar->text();
            QTest::keyClick(f.txtServidor, Qt::Key_Left);
            QTest::qWait(300);
            despues = f.cmdConectar->text();
            activo = f.tmrConectar->isActive();
            QTest::keyClick(f.txtServidor, Qt::Key_Escape);
        });
        QSignalSpy salir(&f, &frmLogin::Salir);
        QVERIFY(!f.Ejecutar(cn_, kSeccion));
        QVERIFY(!antes.isEmpty());
        QCOMPARE(despues, antes);
        QVERIFY(!activo);
        QCOMPARE(salir.count(), 1);
    }

    // A countdown left by a dialog closed with the mouse does not come back with the next opening.
    void cuentaNoSobreviveAlCierre() {
        GuardarBuenos(u"mala"_qs);
        frmLogin f;
        f.FijarIntervaloCuenta(50);
        AlMostrarse(f, [&] {
            QTRY_VERIFY(f.cmdConectar->text().startsWith(u"Conectar ("_qs));
            QTest::mouseClick(f.cmdSalir, Qt::LeftButton);
        });
        QVERIFY(!f.Ejecutar(cn_, kSeccion));
        GuardarBuenos(Servidor().clave);
        QString rotulo;
        AlMostrarse(f, [&] {
            QTest::qWait(400);
            rotulo = f.cmdConectar->text();
            f.reject();
        });
        QVERIFY(!f.Ejecutar(cn_, kSeccion, true));
        QCOMPARE(rotulo, u"Conectar"_qs);
    }

    // Nothing shown at all when asked not to, and a server that never answers holds the start only
    // for the connect timeout of its two tries (the database list, then the connection).
    void servidorMudoNoCongela() {
        QTcpServer mudo;
        QVERIFY(mudo.listen(QHostAddress::LocalHost));
        Guardar(u"127.0.0.1:"_qs + QString::number(mudo.serverPort()), bd_->nombre(), u"x"_qs);
        frmLogin f;
        Apariciones apariciones(&f);
        QElapsedTimer reloj;
        reloj.start();
        QVERIFY(!f.Ejecutar(cn_, kSeccion, false, false));
        // Each try may take the layer's connect and read waits (5 s and 10 s), no more.
        QVERIFY2(reloj.elapsed() < 2 * (5 + 10) * 1000, qPrintable(QString::number(reloj.elapsed())));
        QCOMPARE(apariciones.veces, 0);
    }

    // A new name is created (as a quoted identifier), connected without the identity check,
    // announced through NuevaDB and remembered. "mysql" and "temp" are never listed; the first
    // entry of the list counts as listed.
    void nuevaBaseSeCrea() {
        const QString nueva = bd_->nombre() + u"_n`x"_qs;
        QVERIFY(bd_->ejecutar(u"CREATE DATABASE IF NOT EXISTS `Temp`"_qs));
        GuardarBuenos(QString());
        frmLogin f;
        QStringList lista;
        QString primero;
        QString rotulo;
        bool cuentaActiva = true;
        AlMostrarse(f, [&] {
            f.txtContrasena->setText(Servidor().clave);
            f.cmbBaseDeDatos->showPopup();
            f.cmbBaseDeDatos->hidePopup();
            for (int i = 0; i < f.cmbBaseDeDatos->count(); ++i) lista << f.cmbBaseDeDatos->itemText(i);
            if (lista.isEmpty()) return;
            f.cmbBaseDeDatos->setEditText(lista.first());
            primero = f.cmdConectar->text();
            f.cmbBaseDeDatos->setEditText(nueva);
            rotulo = f.cmdConectar->text();
            cuentaActiva = f.tmrConectar->isActive();
            QTest::mouseClick(f.cmdConectar, Qt::LeftButton);
        });
        QStringList nuevas;
        f.NuevaDB = [&](QString& nombre) { nuevas << nombre; };
        const bool conectado = f.Ejecutar(cn_, kSeccion);
        bd_->ejecutar(u"DROP DATABASE IF EXISTS `Temp`"_qs);
        bd_->ejecutar(u"DROP DATABASE IF EXISTS `"_qs + QString(nueva).replace(u"`"_qs, u"``"_qs) + u'`');
        QVERIFY(conectado);
        QVERIFY(lista.contains(bd_->nombre()));
        QVERIFY(lista.contains(u"information_schema"_qs));
        QCOMPARE(primero, u"Conectar"_qs);
        for (const QString& n : lista)
            QVERIFY2(n.toLower() != u"mysql" && n.toLower() != u"temp", qPrintable(n));
        QCOMPARE(rotulo, u"Crear NUEVA Base de Datos"_qs);
        QVERIFY(!cuentaActiva);
        QCOMPARE(nuevas, QStringList{nueva});
        QCOMPARE(BaseDe(*cn_), nueva);
        QCOMPARE(Ajuste(u"database"_qs), nueva);
    }

    // A database of another identity is refused with the message; the connection held before
    // stays the session's.
    void identidadErroneaConservaConexion() {
        BaseDatosPrueba otra(u"otra"_qs);
        QVERIFY(otra.crear() && otra.cargar(u"data/track.sql"_qs));
        QVERIFY(otra.ejecutar(u"UPDATE valores SET valor='otra cosa' WHERE campo='basededatos'"_qs));
        GuardarBuenos(Servidor().clave);
        frmLogin f;
        QVERIFY(f.Ejecutar(cn_, kSeccion));
        const std::shared_ptr<ConexionMySQL> antes = f.ConexionSesion();

        QStringList mensajes;
        AlMostrarse(f, [&] {
            f.cmbBaseDeDatos->setEditText(otra.nombre());
            QTest::keyClick(f.cmbBaseDeDatos, Qt::Key_Return);
            mensajes = frmLogin::MensajesPrueba();
            QVERIFY(f.isVisible());
            QTest::keyClick(f.cmbBaseDeDatos, Qt::Key_Escape);
        });
        frmLogin::FijarMensajesPrueba(true);
        QVERIFY(!f.Ejecutar(cn_, kSeccion, true));
        QCOMPARE(
            mensajes,
            QStringList{
                u"Error de conexión|ERROR: La Base de Datos seleccionada está dañada o es errónea..."_qs});
        QVERIFY(f.ConexionSesion() == antes && f.EstaConectado());
        QCOMPARE(BaseDe(*f.ConexionSesion()), bd_->nombre());

        // The silent start shows the same message; not asked to show the window, it ends there.
        frmLogin::FijarMensajesPrueba(true);
        Guardar(Servidor().servidor(), otra.nombre(), Servidor().clave);
        frmLogin g;
        QVERIFY(!g.Ejecutar(cn_, kSeccion, false, false));
        QCOMPARE(frmLogin::MensajesPrueba().size(), 1);
    }

    // The "brenquil main" identity of the master database is accepted like "brenquil".
    void identidadMaestraAceptada() {
        QVERIFY(bd_->ejecutar(u"UPDATE valores SET valor='brenquil main' WHERE campo='basededatos'"_qs));
        GuardarBuenos(Servidor().clave);
        frmLogin f;
        QVERIFY(f.Ejecutar(cn_, kSeccion, false, false, QString(), QString(), true, false));
    }

    // Conectar without a database name says so and stays.
    void sinNombreDeBase() {
        GuardarBuenos(Servidor().clave);
        frmLogin f;
        QStringList mensajes;
        AlMostrarse(f, [&] {
            f.cmbBaseDeDatos->setEditText(u"  "_qs);
            QTest::keyClick(f.txtUsuario, Qt::Key_Return);
            mensajes = frmLogin::MensajesPrueba();
            QVERIFY(f.isVisible());
            QTest::keyClick(f.txtUsuario, Qt::Key_Escape);
        });
        QVERIFY(!f.Ejecutar(cn_, kSeccion, true));
        QCOMPARE(mensajes, QStringList{u"Vastel|Tienes que seleccionar una Base de Datos..."_qs});
    }

    // Connecting from the dialog rewrites server, user and database; the password only while
    // "Guardar contraseña" is ticked.
    void guardarContrasena_data() {
        QTest::addColumn<bool>("marcada");
        QTest::newRow("desmarcada") << false;
        QTest::newRow("marcada") << true;
    }
    void guardarContrasena() {
        QFETCH(bool, marcada);
        Guardar(u" "_qs + Servidor().servidor(), bd_->nombre(), u"guardada-antes"_qs);
        frmLogin f;
        bool marcadaAlAbrir = false;
        AlMostrarse(f, [&] {
            marcadaAlAbrir = f.chkGuardar->Value();
            f.txtContrasena->setText(Servidor().clave);
            f.chkGuardar->SetValue(marcada);
            QTest::keyClick(f.txtContrasena, Qt::Key_Enter);
        });
        QVERIFY(f.Ejecutar(cn_, kSeccion, true));
        QVERIFY(marcadaAlAbrir);
        QCOMPARE(Ajuste(u"server"_qs), Servidor().servidor());
        QCOMPARE(LeerClaveGuardada(kSeccion), marcada ? Servidor().clave : u"guardada-antes"_qs);
    }

    // The statement runner and the locks survive the server killing the session's connection: the
    // connection finds the loss before sending and reopens itself, so the session goes on as it was.
    void ejecutorSobreviveKill() {
        GuardarBuenos(Servidor().clave);
        frmLogin f;
        QVERIFY(f.Ejecutar(cn_, kSeccion));
        auto idConexion = [&f] {
            const std::unique_ptr<ResultadoMySQL> r = f.EjecutarSQL(u"SELECT CONNECTION_ID() AS id"_qs);
            return r && !r->TrasUltima() ? r->Campo(u"id"_qs).toString() : QString();
        };
        const QString primera = idConexion();
        QVERIFY(!primera.isEmpty());
        QVERIFY(bd_->ejecutar(u"KILL "_qs + primera));
        QSignalSpy desconectado(&f, &frmLogin::Desconectado);
        QSignalSpy conectado(&f, &frmLogin::Conectado);
        const QString segunda = idConexion();
        QVERIFY(!segunda.isEmpty() && segunda != primera);
        QCOMPARE(desconectado.count(), 0);
        QCOMPARE(conectado.count(), 0);
        QCOMPARE(BaseDe(*f.ConexionSesion()), bd_->nombre());

        QVERIFY(bd_->ejecutar(u"KILL "_qs + segunda));
        QVERIFY(f.BloquearTablaSQL(u"karts"_qs));
        QVERIFY(f.DesBloquearTablasSQL());
        QVERIFY(idConexion() != segunda);
    }

    // A rejected statement gives nothing, and with messages on says why.
    void errorDeSentencia() {
        GuardarBuenos(Servidor().clave);
        frmLogin f;
        QVERIFY(f.Ejecutar(cn_, kSeccion));
        QSignalSpy desconectado(&f, &frmLogin::Desconectado);
        frmLogin::FijarMensajesPrueba(true);
        QVERIFY(f.EjecutarSQL(u"SELECT * FROM no_existe"_qs, true) == nullptr);
        QCOMPARE(desconectado.count(), 1);
        QCOMPARE(frmLogin::MensajesPrueba().size(), 1);
        QVERIFY(frmLogin::MensajesPrueba()[0].startsWith(u"Vastel|Error de Base de Datos #1146\n"_qs));
        QVERIFY(f.EjecutarSQL(u"SELECT 1"_qs) != nullptr);
    }
};

QTEST_MAIN(tst_frmLogin)
#include "tst_frmLogin.moc"
