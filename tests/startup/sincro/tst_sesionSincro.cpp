// The session as the console opens it, with an installation that names a master server: a database
// created from the dialog gets its whole structure from the master before Ejecutar returns.
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "../login/DialogoPrueba.h"
#include "BaseDatosPrueba.h"
#include "MaestroPrueba.h"
#include "common/ini/clsINI.h"
#include "common/log/clsArchivo.h"
#include "common/util/modGeneral.h"
#include "startup/AlmacenClaves.h"
#include "startup/frmLogin.h"

class tst_sesionSincro : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setApplicationName(u"Vastel"_qs); }

    void nuevaBaseRecibeEstructura() {
        const MaestroPrueba maestro = LeerMaestro();
        QVERIFY2(!maestro.puerto.isEmpty(), "no master server (run the tests through ctest)");
        std::unique_ptr<BaseDatosPrueba> master = ClienteMaestro(maestro);
        QVERIFY2(CargarMaestro(*master), qPrintable(master->error()));

        // The installation: master server and account user in the INI file, its password saved.
        QTemporaryDir carpeta;
        QFile ini(carpeta.filePath(u"VASTEL.INI"_qs));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(
            u"[General]\r\nServidor=%1\r\nUsuarioSchema=copia\r\n"_qs.arg(maestro.servidor()).toLatin1());
        ini.close();
        FijarCarpetaPrograma(carpeta.path());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"no secret store"_qs));
        QVERIFY(GuardarClave(QString::fromUtf16(kSeccionMaestro), maestro.copia));

        BaseDatosPrueba sitio(u"sesion"_qs);  // only for the server's address and the clean-up
        const ServidorPrueba& s = sitio.servidor();
        const QString nueva = sitio.nombre();
        frmLogin f;
        frmLogin::FijarMensajesPrueba(true);
        QStringList tablas;
        QString programa;
        f.SincroInit = [&](QString& app, QString&) {
            app = u"vastel"_qs;
            programa = app;
        };
        f.SincroTabla = [&](QString& t) { tablas << t; };
        QStringList nuevas;
        f.NuevaDB = [&](QString& n) { nuevas << n; };
        AlMostrarse(f, [&] {
            f.txtServidor->setText(s.servidor());
            f.txtUsuario->setText(s.usuario);
            f.txtContrasena->setText(s.clave);
            f.cmbBaseDeDatos->setEditText(nueva);
            QTest::keyClick(f.txtContrasena, Qt::Key_Return);
        });
        auto cn = std::make_shared<ConexionMySQL>();
        const bool conectado = f.Ejecutar(cn, u"Brenquil"_qs, true);
        // The schema was made by the dialog: drop it with the test's own client.
        sitio.ejecutar(u"USE information_schema"_qs);
        const QStringList locales = sitio.consultar(
            u"SELECT table_name FROM information_schema.tables WHERE table_schema='%1'"_qs.arg(nueva));
        const QString identidad =
            sitio.valor(u"SELECT valor FROM `%1`.valores WHERE campo='basededatos'"_qs.arg(nueva));
        sitio.ejecutar(u"DROP DATABASE IF EXISTS `%1`"_qs.arg(nueva));
        GuardarClave(QString::fromUtf16(kSeccionMaestro), QString());

        QVERIFY(conectado);
        QCOMPARE(nuevas, QStringList{nueva});
        QCOMPARE(frmLogin::MensajesPrueba(), QStringList());
        QCOMPARE(programa, u"vastel"_qs);
        QVERIFY(tablas.size() > 30);
        QVERIFY(locales.contains(u"karts"_qs) && locales.contains(u"karts_resumen"_qs));
        QCOMPARE(identidad, u"brenquil"_qs);
        QCOMPARE(objConfig.INI_SERVIDOR_SCHEMA, maestro.servidor());
        QVERIFY(objArchivo != nullptr);
        objArchivo.reset();
    }
};

QTEST_MAIN(tst_sesionSincro)
#include "tst_sesionSincro.moc"
