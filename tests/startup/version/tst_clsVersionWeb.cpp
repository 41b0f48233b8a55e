// The update service's queries against the real stand-in service, and the helpers of the update
// window that need no service: version comparison, the installer's file name, the temporary folder.
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include "ServicioPrueba.h"
#include "startup/TransferenciaWeb.h"
#include "startup/clsVersionWeb.h"
#include "startup/frmVersion.h"

namespace {

// What one query raised, in order: "estado N texto" lines and "evento: texto" lines.
struct Registro {
    QStringList eventos;

    // The handlers capture this, so the record has to stay at the same address for as long as the
    // query object can raise events. Order of arrival is kept in one list, which lets a test check
    // both what was raised and what came before it.
    void Escuchar(clsVersionWeb& v) {
        v.EstadoWeb = [this](qint32& n, QString& t) { eventos << u"estado %1 %2"_qs.arg(n).arg(t); };
        // The error's text is dropped, so comparisons rest on its number alone: a missing page is
        // recorded as "ErrorWeb: 404".
        v.ErrorWeb = [this](qint32& n, QString&) { eventos << u"ErrorWeb: %1"_qs.arg(n); };
        // Builds one handler for each event name. Only the pointer to the name is captured, which
        // is enough because the names passed are string literals.
        const auto texto = [this](const char* nombre) {
            return [this, nombre](QString& t) { eventos << QString::fromLatin1(nombre) + u": "_qs + t; };
        };
        v.VersionWeb = texto("VersionWeb");
        v.Enlace = texto("Enlace");
        v.Digesto = texto("Digesto");
        v.ServerIP = texto("ServerIP");
        v.InfoVersionWeb = texto("InfoVersionWeb");
    }

    // The answer events only, without the states.
    QStringList Respuestas() const {
        QStringList r;
        for (const QString& e : eventos) {
            // State lines are the ones starting with "estado " in lower case; the other lines
            // begin with their event's name, so an error stays among the answers.
            if (!e.startsWith(u"estado "_qs)) r << e;
        }
        return r;
    }
};

// A service of its own, and a query object on a transfer of its own pointed at it.
struct Consulta {
    // Members are destroyed in reverse order, so the service outlives its clients and the transfer
    // outlives the query object that was given its address.
    ServicioPrueba servicio;
    TransferenciaWeb inet;
    clsVersionWeb web;
    Registro registro;

    bool Iniciar(const QStringList& argumentos) {
        if (!servicio.Iniciar(argumentos)) return false;
        // Listening starts before Abrir, so anything raised from then on is in the record.
        registro.Escuchar(web);
        web.strURLInit = servicio.Base();
        web.Abrir(&inet);
        return true;
    }
    // Scheme, host and port of the service.
    QString Raiz() const { return servicio.Base().section(u'/', 0, 2); }
};

}  // namespace

class tst_clsVersionWeb : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void versionMasNueva_data();
    void versionMasNueva();
    void nombreArchivo_data();
    void nombreArchivo();
    void carpetaTemporal();
    void respuestas_data();
    void respuestas();
    void estadosAntesDeLaRespuesta();
    void respuestaLarga();
    void infoSinPeticion();
    void errorHttpEsperaElLimite();

private:
    // Lives as long as the test object, because the installer in it is served to several tests.
    QTemporaryDir carpeta_;
    QString instalador_;
};

void tst_clsVersionWeb::initTestCase() {
    QVERIFY(carpeta_.isValid());
    instalador_ = carpeta_.filePath(u"instalador.sh"_qs);
    QFile f(instalador_);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file is closed, and so written out, when f goes out of scope, before any service is
    // started on it.
    f.write("#!/bin/sh\nexit 0\n");
}

void tst_clsVersionWeb::versionMasNueva_data() {
    QTest::addColumn<QString>("ofrecida");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<bool>("nueva");
    // The first differing part decides: 1 equals 1, then 1 is less than 2, and the 9 against 0 is
    // not reached.
    QTest::newRow("revision menor, minor mayor") << "1.1.9"
                                                 << "1.2.0" << false;
    QTest::newRow("mayor gana") << "2.0.0"
                                << "1.9.9" << true;
    QTest::newRow("igual") << "1.9.9"
                           << "1.9.9" << false;
    QTest::newRow("vacia") << ""
                           << "1.0.0" << false;
    // As text "1.10.0" would sort before "1.9.0"; as numbers 10 is greater than 9.
    QTest::newRow("numeros, no texto") << "1.10.0"
                                       << "1.9.0" << true;
    QTest::newRow("revision mayor") << "1.2.10"
                                    << "1.2.9" << true;
    QTest::newRow("mas antigua") << "0.9.9"
                                 << "1.0.0" << false;
    // Reads as 1.0.5 against 1.0.4, so the last part decides.
    QTest::newRow("parte ilegible cuenta 0") << "1.x.5"
                                             << "1.0.4" << true;
    QTest::newRow("partes que faltan cuentan 0") << "2"
                                                 << "1.9.9" << true;
}

void tst_clsVersionWeb::versionMasNueva() {
    QFETCH(QString, ofrecida);
    QFETCH(QString, actual);
    QFETCH(bool, nueva);
    QCOMPARE(EsVersionMasNueva(ofrecida, actual), nueva);
    frmVersion v;
    // HayVersionNueva takes the running version from this field, so it is set first; its result
    // has to agree with the free function's.
    v.VersionActual = actual;
    QCOMPARE(v.HayVersionNueva(ofrecida), nueva);
}

void tst_clsVersionWeb::nombreArchivo_data() {
    QTest::addColumn<QString>("enlace");
    QTest::addColumn<QString>("nombre");
    QTest::newRow("barras") << "http://h/descargas/setup-2.0.exe"
                            << "setup-2.0.exe";
    // With the C++ escapes resolved, the link is http:\\h\descargas\setup.exe.
    QTest::newRow("barras invertidas") << "http:\\\\h\\descargas\\setup.exe"
                                       << "setup.exe";
    QTest::newRow("mezcladas") << "http://h/a\\b/setup.exe"
                               << "setup.exe";
    QTest::newRow("sin barra") << "setup.exe"
                               << "setup.exe";
    QTest::newRow("acaba en barra") << "http://h/descargas/"
                                    << "";
}

void tst_clsVersionWeb::nombreArchivo() {
    QFETCH(QString, enlace);
    QFETCH(QString, nombre);
    QCOMPARE(NombreArchivoURL(enlace), nombre);
}

// Both results are collected and TMPDIR put back before anything is compared, because a failing
// QCOMPARE returns at once and would leave the changed variable to the later tests.
void tst_clsVersionWeb::carpetaTemporal() {
    const QByteArray antes = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(carpeta_.path()));
    const QString dada = CarpetaTemporal();
    qputenv("TMPDIR", QFile::encodeName(carpeta_.filePath(u"no-existe"_qs)));
    const QString sinCarpeta = CarpetaTemporal();
    qputenv("TMPDIR", antes);
    QCOMPARE(QDir(dada).canonicalPath(), QDir(carpeta_.path()).canonicalPath());
    QCOMPARE(sinCarpeta, QString());
}

// The {base} and {sha256} marks are filled in by the test itself, since the port is only known
// once the service runs and the digest comes from the installer file.
void tst_clsVersionWeb::respuestas_data() {
    QTest::addColumn<QString>("consulta");
    QTest::addColumn<QString>("modulo");
    QTest::addColumn<QString>("esperada");
    QTest::newRow("version") << "version"
                             << "vastel"
                             << "VersionWeb: 3.1.4";
    QTest::newRow("enlace") << "enlace"
                            << "vastel"
                            << "Enlace: {base}/descargas/instalador.sh";
    QTest::newRow("digesto") << "digesto"
                             << "vastel"
                             << "Digesto: {sha256}";
    QTest::newRow("servidor") << "servidor"
                              << "vastel"
                              << "ServerIP: 127.0.0.1";
    // A module the service was not started with still gets an answer event, with an empty version.
    QTest::newRow("otro modulo") << "version"
                                 << "otro"
                                 << "VersionWeb: ";
    // Only a percent-encoded name reaches the service whole.
    QTest::newRow("nombre codificado") << "version"
                                       << "mi módulo&x=1"
                                       << "VersionWeb: 3.1.4";
}

void tst_clsVersionWeb::respuestas() {
    QFETCH(QString, consulta);
    QFETCH(QString, modulo);
    QFETCH(QString, esperada);
    // For the "otro" row the service is started knowing only vastel, so the query names a module
    // it does not have.
    const QString conocido = modulo == u"otro"_qs ? u"vastel"_qs : modulo;
    Consulta c;
    QVERIFY(
        c.Iniciar({u"--version"_qs, u"3.1.4"_qs, u"--installer"_qs, instalador_, u"--module"_qs, conocido}));
    // Started once the service is up, so that its start-up does not count against the query's
    // limit.
    QElapsedTimer reloj;
    reloj.start();
    if (consulta == u"version"_qs)
        c.web.GetVersionWeb(modulo);
    else if (consulta == u"enlace"_qs)
        c.web.GetEnlace(modulo);
    else if (consulta == u"digesto"_qs)
        c.web.GetDigesto(modulo);
    else
        c.web.GetIPServidor();
    QVERIFY2(reloj.elapsed() < clsVersionWeb::kEsperaMs, "an answered query returns with its answer, before its limit");

    QFile f(instalador_);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray sha256 = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
    esperada.replace(u"{sha256}"_qs, QString::fromLatin1(sha256));
    esperada.replace(u"{base}"_qs, c.Raiz());
    // Comparing the whole list also proves that no error and no second answer was raised.
    QCOMPARE(c.registro.Respuestas(), QStringList{esperada});
}

void tst_clsVersionWeb::estadosAntesDeLaRespuesta() {
    Consulta c;
    QVERIFY(c.Iniciar({u"--version"_qs, u"2.0.0"_qs}));
    c.web.GetVersionWeb(u"vastel"_qs);
    const QStringList& e = c.registro.eventos;
    QVERIFY(e.contains(u"estado 3 iNet: Connecting"_qs));
    const qsizetype completa = e.indexOf(u"estado 12 iNet: ResponseCompleted"_qs);
    QVERIFY(completa >= 0);
    // The answer comes directly after state 12, with no other event between them.
    QCOMPARE(e.indexOf(u"VersionWeb: 2.0.0"_qs), completa + 1);
    QCOMPARE(c.inet.Tag, QString());
}

void tst_clsVersionWeb::respuestaLarga() {
    const QString larga = QString(u'9').repeated(3000);
    Consulta c;
    QVERIFY(c.Iniciar({u"--version"_qs, larga}));
    c.web.GetVersionWeb(u"vastel"_qs);
    // Of the 3000 digits the first 1024 are delivered and the remaining 1976 dropped, without an
    // error.
    QCOMPARE(c.registro.Respuestas(), QStringList{u"VersionWeb: "_qs + larga.left(1024)});
}

// GetInfoWeb only raises the address to open, with the module percent-encoded as UTF-8: the space
// becomes %20 and ó becomes %C3%B3. The complete event list is compared, so a state would fail the
// test too.
void tst_clsVersionWeb::infoSinPeticion() {
    Consulta c;
    QVERIFY(c.Iniciar({}));
    c.web.GetInfoWeb(u"mi módulo"_qs);
    QCOMPARE(c.registro.eventos,
             QStringList{u"InfoVersionWeb: "_qs + c.servicio.Base() + u"?info=mi%20m%C3%B3dulo"_qs});
    // Gives a request sent late the time to reach the service's log before the log is checked for
    // being empty.
    QTest::qWait(200);
    QCOMPARE(c.servicio.Peticiones(), QStringList());
}

// An HTTP error is reported, and the query still waits out its whole time.
void tst_clsVersionWeb::errorHttpEsperaElLimite() {
    Consulta c;
    QVERIFY(c.Iniciar({u"--installer"_qs, instalador_}));
    // Replaces the base set by Iniciar with a path the service answers with 404.
    c.web.strURLInit = c.Raiz() + u"/descargas/no-existe"_qs;
    QElapsedTimer reloj;
    reloj.start();
    c.web.GetVersionWeb(u"vastel"_qs);
    const qint64 espera = reloj.elapsed();
    QCOMPARE(c.registro.Respuestas(), QStringList{u"ErrorWeb: 404"_qs});
    // The 50 ms of margin allow for a timer that fires slightly early.
    QVERIFY2(espera >= clsVersionWeb::kEsperaMs - 50, qPrintable(QString::number(espera)));
}

QTEST_MAIN(tst_clsVersionWeb)
#include "tst_clsVersionWeb.moc"
