// The saved passwords: in the secret store when one runs (run through llavero.sh), scrambled in the
// user-only settings file when none does (run without a session bus). VASTEL_ALMACEN tells which.
#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <sys/stat.h>

#include "common/util/modGeneral.h"
#include "startup/AlmacenClaves.h"
#include "startup/clsSincro.h"

namespace {
const QString kSeccion = u"Brenquil"_qs;

bool ConLlavero() {
    return qEnvironmentVariable("VASTEL_ALMACEN") == u"llavero";
}

// The store as any other client of it sees it: service "Vastel", entry "<section>/password".
bool Terminar(QKeychain::Job& job, const QString& entrada) {
    job.setAutoDelete(false);
    job.setKey(entrada);
    QEventLoop espera;
    QObject::connect(&job, &QKeychain::Job::finished, &espera, &QEventLoop::quit);
    QTimer::singleShot(10000, &espera, &QEventLoop::quit);
    job.start();
    espera.exec();
    return job.error() == QKeychain::NoError;
}

std::optional<QString> LeerDelLlavero(const QString& entrada) {
    QKeychain::ReadPasswordJob job(u"Vastel"_qs);
    return Terminar(job, entrada) ? std::optional<QString>(job.textData()) : std::nullopt;
}

bool EscribirEnLlavero(const QString& entrada, const QString& clave) {
    QKeychain::WritePasswordJob job(u"Vastel"_qs);
    job.setTextData(clave);
    return Terminar(job, entrada);
}

QVariant EnArchivo(const QString& clave) {
    return AjustesConexion()->value(clave);
}

QByteArray Archivo() {
    QFile f(AjustesConexion()->fileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

constexpr QFile::Permissions kOtros = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;

// Only the fallback warns; with a store, any warning fails the test.
void AvisoEsperado(int veces = 1) {
    if (ConLlavero()) {
        QTest::failOnWarning(QRegularExpression(u".*"_qs));
        return;
    }
    for (int i = 0; i < veces; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"no secret store"_qs));
}

// Warnings of the code under test, to check what they say and what they do not.
QStringList avisos;
void Capturar(QtMsgType tipo, const QMessageLogContext&, const QString& texto) {
    if (tipo == QtWarningMsg) avisos << texto;
}
}  // namespace

class tst_AlmacenClaves : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        std::unique_ptr<QSettings> a = AjustesConexion();
        a->clear();
        a->sync();
        GuardarClave(kSeccion, QString());
        avisos.clear();
    }

    // An older version stored the reversed password through the scrambler; "ab" gave "\x16&".
    void formaCifradaAntigua() {
        QCOMPARE(ClaveDescifrada(u"\x16&"_qs), u"ab"_qs);
        QCOMPARE(ClaveCifrada(u"ab"_qs), u"\x16&"_qs);
    }

    void cifradaVuelveEntera_data() {
        QTest::addColumn<QString>("clave");
        QTest::newRow("simple") << u"s3cr3t"_qs;
        QTest::newRow("latin1") << u"contraseña€"_qs;
        QTest::newRow("comillas") << u"a'b\\c\"d"_qs;
    }
    void cifradaVuelveEntera() {
        QFETCH(QString, clave);
        QVERIFY(ClaveCifrada(clave) != clave);
        QCOMPARE(ClaveDescifrada(ClaveCifrada(clave)), clave);
    }

    void guardadaSeLee() {
        const QtMessageHandler anterior = qInstallMessageHandler(Capturar);
        const bool guardada = GuardarClave(kSeccion, u"s3cr3t"_qs);
        qInstallMessageHandler(anterior);
        QVERIFY(guardada);
        QCOMPARE(LeerClaveGuardada(kSeccion), u"s3cr3t"_qs);
        const QVariant archivo = EnArchivo(u"Brenquil/password"_qs);
        if (ConLlavero()) {
            QCOMPARE(LeerDelLlavero(u"Brenquil/password"_qs), std::optional<QString>(u"s3cr3t"_qs));
            QVERIFY(!archivo.isValid());
            QVERIFY(avisos.isEmpty());
        } else {
            QCOMPARE(ClaveDescifrada(archivo.toString()), u"s3cr3t"_qs);
            QVERIFY(Archivo().contains("password"));
            QVERIFY(!Archivo().contains("s3cr3t"));
            QCOMPARE(QFile::permissions(AjustesConexion()->fileName()) & kOtros, QFile::Permissions());
            QCOMPARE(avisos.size(), 1);
            QVERIFY(avisos[0].contains(u"scrambled"_qs));
            QVERIFY(!avisos[0].contains(u"s3cr3t"_qs));
        }
    }

    // The settings file is the user's alone from its first write, whatever the umask lets through,
    // so no password saved into it later is ever readable by others.
    void archivoDelUsuarioDesdeElPrincipio() {
        const QString archivo = AjustesConexion()->fileName();
        QFile::remove(archivo);
        const mode_t anterior = umask(0);
        {
            std::unique_ptr<QSettings> a = AjustesConexion();
            a->setValue(u"Brenquil/server"_qs, u"pista1"_qs);
            a->sync();
        }
        umask(anterior);
        QVERIFY(QFile::exists(archivo));
        QCOMPARE(QFile::permissions(archivo) & kOtros, QFile::Permissions());
    }

    // A value left by an older version reads back, and the next save moves it to the store.
    void antiguaSeLeeYSeMueve() {
        {
            std::unique_ptr<QSettings> a = AjustesConexion();
            a->setValue(u"Brenquil/password"_qs, ClaveCifrada(u"vieja"_qs));
            a->setValue(u"Brenquil/server"_qs, u"pista1"_qs);
        }
        QCOMPARE(LeerClaveGuardada(kSeccion), u"vieja"_qs);
        AvisoEsperado();
        QVERIFY(GuardarClave(kSeccion, u"nueva"_qs));
        QCOMPARE(LeerClaveGuardada(kSeccion), u"nueva"_qs);
        QCOMPARE(EnArchivo(u"Brenquil/server"_qs).toString(), u"pista1"_qs);
        if (ConLlavero()) {
            QVERIFY(!EnArchivo(u"Brenquil/password"_qs).isValid());
            QCOMPARE(LeerDelLlavero(u"Brenquil/password"_qs), std::optional<QString>(u"nueva"_qs));
        } else {
            QCOMPARE(ClaveDescifrada(EnArchivo(u"Brenquil/password"_qs).toString()), u"nueva"_qs);
        }
    }

    void vaciaOlvida() {
        AvisoEsperado();
        QVERIFY(GuardarClave(kSeccion, u"algo"_qs));
        QVERIFY(GuardarClave(kSeccion, QString()));
        QCOMPARE(LeerClaveGuardada(kSeccion), QString());
        QVERIFY(!EnArchivo(u"Brenquil/password"_qs).isValid());
        if (ConLlavero()) QCOMPARE(LeerDelLlavero(u"Brenquil/password"_qs), std::nullopt);
    }

    void seccionesAparte() {
        AvisoEsperado(2);
        QVERIFY(GuardarClave(kSeccion, u"una"_qs));
        QVERIFY(GuardarClave(u"Otra"_qs, u"dos"_qs));
        QCOMPARE(LeerClaveGuardada(kSeccion), u"una"_qs);
        QCOMPARE(LeerClaveGuardada(u"Otra"_qs), u"dos"_qs);
        GuardarClave(u"Otra"_qs, QString());
    }

    // The master account: user in the INI file, password under "Maestro/password" of the store.
    void cuentaMaestro_data() {
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<bool>("completa");
        const QString conUsuario = u"[General]\r\nServidor=m1\r\nUsuarioSchema=copia\r\n"_qs;
        QTest::newRow("completa") << u"m1:3307"_qs << conUsuario << u"k1"_qs << true;
        QTest::newRow("sin servidor") << QString() << conUsuario << u"k1"_qs << false;
        QTest::newRow("sin usuario") << u"m1"_qs << u"[General]\r\nServidor=m1\r\n"_qs << u"k1"_qs << false;
        QTest::newRow("sin clave") << u"m1"_qs << conUsuario << QString() << false;
        QTest::newRow("sin archivo") << u"m1"_qs << QString() << u"k1"_qs << false;
    }
    void cuentaMaestro() {
        QFETCH(QString, servidor);
        QFETCH(QString, ini);
        QFETCH(QString, clave);
        QFETCH(bool, completa);
        QTemporaryDir carpeta;
        if (!ini.isNull()) {
            QFile f(carpeta.filePath(u"VASTEL.INI"_qs));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini.toLatin1());
        }
        FijarCarpetaPrograma(carpeta.path());
        // With a store, written as any other client would, under the documented entry.
        if (ConLlavero() && !clave.isEmpty()) {
            QVERIFY(EscribirEnLlavero(u"Maestro/password"_qs, clave));
        } else if (!clave.isEmpty()) {
            AvisoEsperado();
            QVERIFY(GuardarClave(u"Maestro"_qs, clave));
        }
        const std::optional<CuentaMaestro> cuenta = CuentaMaestroInstalada(servidor);
        GuardarClave(u"Maestro"_qs, QString());
        QCOMPARE(cuenta.has_value(), completa);
        if (completa) {
            QCOMPARE(cuenta->servidor, servidor);
            QCOMPARE(cuenta->usuario, u"copia"_qs);
            QCOMPARE(cuenta->clave, clave);
        }
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"Vastel"_qs);
    tst_AlmacenClaves t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_AlmacenClaves.moc"
