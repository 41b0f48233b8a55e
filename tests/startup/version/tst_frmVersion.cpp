// The update window against the real stand-in service, its two settings in the test server's
// database: what it shows for older, equal and newer versions, no answer, the unattended download
// with its digest check, the cancelled download and the information page. The installer is a
// script that records its arguments; ending the program is recorded, never done.
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include "BaseDatosPrueba.h"
#include "ServicioPrueba.h"
#include "common/db/ConexionMySQL.h"
#include "startup/FinProcesos.h"
#include "startup/frmVersion.h"

namespace {

const QString kDanado = u"El archivo de instalación está dañado o no existe..."_qs;
const QString kSinConexion = u"No se ha podido establecer conexión con el proveedor..."_qs;

// The counter lives in the test object, because FijarFinProcesos takes ownership of this one. The
// int must outlive it, which is why cleanupTestCase puts nullptr in its place.
class FinProcesosPrueba : public FinProcesos {
public:
    explicit FinProcesosPrueba(int* llamadas) : llamadas_(llamadas) {}
    void TerminarPrograma() override { ++*llamadas_; }

private:
    int* llamadas_;
};

// Counts the times a window is shown.
class Muestras : public QObject {
public:
    // The watched widget becomes the parent, so a Muestras on the stack must be declared after its
    // window: it is then destroyed first and the window does not try to delete it.
    explicit Muestras(QWidget* w) : QObject(w) { w->installEventFilter(this); }
    int n = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show) ++n;
        // False lets the event go on to the window, so counting changes nothing in its behaviour.
        return false;
    }
};

// A window still open after the bound is closed, so a failing test cannot hang.
void Vigilar(frmVersion& v) {
    // The window is the context of the timer, so the call is dropped if the window is destroyed
    // within the 20 seconds.
    QTimer::singleShot(20000, &v, [&v] {
        if (v.isVisible()) v.reject();
    });
}

// Runs `accion` from inside the window's modal loop once it shows.
void AlMostrarse(frmVersion& v, std::function<void()> accion) {
    // Ejecutar does not return while the window is open, so the action has to come from a timer
    // served by the window's own event loop. If the window never shows, the action never runs and
    // the timer dies with its parent.
    auto* t = new QTimer(&v);
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, &v, [&v, t, accion] {
        if (!v.isVisible()) return;
        // Stopped before the action, so an action that runs an event loop of its own cannot be
        // started again.
        t->stop();
        accion();
    });
    t->start();
    Vigilar(v);
}

// Runs `accion` once, the first time the widget is hidden after it was shown.
class Ocultada : public QObject {
public:
    Ocultada(QWidget* w, std::function<void()> accion) : QObject(w), accion_(std::move(accion)) {
        w->installEventFilter(this);
    }
    bool vista = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show) mostrada_ = true;
        // A hide before the first show does not count. `vista` is set before the call, so a second
        // hide caused by the action does not repeat it; tests also read it to know that the moment
        // came.
        if (e->type() == QEvent::Hide && mostrada_ && !vista) {
            vista = true;
            accion_();
        }
        return false;
    }

private:
    std::function<void()> accion_;
    bool mostrada_ = false;
};

// A missing or unreadable file reads as empty, so a test can poll a file that another process has
// yet to write.
QByteArray Leer(const QString& archivo) {
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The pointer the application puts over every window, -1 for none.
int Puntero() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? static_cast<int>(c->shape()) : -1;
}

// Where the n-th request holding the text stands (1 = first), -1 when there are fewer.
qsizetype Posicion(const QStringList& peticiones, const QString& texto, int n) {
    for (qsizetype i = 0; i < peticiones.size(); ++i) {
        // The count goes down only on a match, since && skips it otherwise. With n = 2 and matches
        // at 0 and 3, n becomes 1 at 0 and 0 at 3, so 3 is returned.
        if (peticiones[i].contains(texto) && --n == 0) return i;
    }
    return -1;
}

int Cuenta(const QStringList& peticiones, const QString& texto) {
    int n = 0;
    // Each request adds 0 or 1, however often the text occurs in it.
    for (const QString& p : peticiones) n += p.contains(texto);
    return n;
}

}  // namespace

class tst_frmVersion : public QObject {
    Q_OBJECT

public Q_SLOTS:
    // Kept out of the private slots because Qt Test takes those as test functions. It must still
    // be a slot, since QDesktopServices calls it by name.
    void AbrirUrl(const QUrl& url) { abiertas_ << url.toString(QUrl::FullyEncoded); }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void sinDireccion();
    void comparacion_data();
    void comparacion();
    void sinRespuesta();
    void instalacionDesatendida();
    void instaladorRechazado_data();
    void instaladorRechazado();
    void descargaCancelada();
    void canceladaAlComprobar();
    void paginaInformacion();

private:
    bool Ajustes(const QString& url, bool desatendida);
    // A service of the test's own, and the settings pointing at it.
    bool Servicio(const QStringList& argumentos, bool desatendida);
    QString Descargado(const QString& sufijo = QString()) const;
    // The script creates this file when it runs, and init() removes it before each test, so its
    // existence means that the installer ran in the current one.
    bool InstaladorEjecutado() const { return QFile::exists(argumentos_); }

    std::unique_ptr<BaseDatosPrueba> bd_;
    QTemporaryDir carpeta_;
    QString instalador_;
    QString argumentos_;
    QString descargas_;
    int finales_ = 0;
    QStringList abiertas_;
    std::unique_ptr<ServicioPrueba> servicio_;
};

void tst_frmVersion::initTestCase() {
    QCoreApplication::setApplicationName(u"Vastel"_qs);
    QVERIFY(carpeta_.isValid());
    descargas_ = carpeta_.filePath(u"tmp"_qs);
    QVERIFY(QDir().mkpath(descargas_));
    // Points the temporary folder of the process into carpeta_, where Descargado() looks for the
    // installer and its ".tmp" file.
    qputenv("TMPDIR", QFile::encodeName(descargas_));

    // Several chunks long, so a download can be cancelled half-way.
    argumentos_ = carpeta_.filePath(u"argumentos"_qs);
    instalador_ = carpeta_.filePath(u"instalador.sh"_qs);
    QFile f(instalador_);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The script writes one argument per line, so a lone "/silent" gives "/silent\n". The 8000
    // letters sit behind a "#", where the shell ignores them; they also put the file above the
    // 4096 byte limit of the "demasiado grande" row.
    f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(argumentos_) + "'\n# " +
            QByteArray(8000, 'x') + "\n");
    f.close();

    bd_ = std::make_unique<BaseDatosPrueba>(u"version"_qs);
    QVERIFY2(bd_->crear(), qPrintable(bd_->error()));
    QVERIFY2(bd_->ejecutar(u"CREATE TABLE valores (id INT AUTO_INCREMENT PRIMARY KEY, campo VARCHAR(64), "
                           "valor VARCHAR(255) NULL, caja INT NULL);"
                           "CREATE TABLE valores_cajas (id INT AUTO_INCREMENT PRIMARY KEY, caja_id INT, "
                           "campo VARCHAR(64), valor VARCHAR(255) NULL);"_qs),
             qPrintable(bd_->error()));
    // The window reads its settings through this connection, while the tests write them through
    // the separate one of bd_.
    cnPrincipal = std::make_shared<ConexionMySQL>();
    const ServidorPrueba& s = bd_->servidor();
    QVERIFY2(cnPrincipal->Abrir(s.servidor(), s.usuario, s.clave, bd_->nombre()),
             qPrintable(cnPrincipal->TextoError()));

    FijarFinProcesos(std::make_unique<FinProcesosPrueba>(&finales_));
    // Pages opened over http land in abiertas_ and no browser starts.
    QDesktopServices::setUrlHandler(u"http"_qs, this, "AbrirUrl");
}

void tst_frmVersion::cleanupTestCase() {
    QDesktopServices::unsetUrlHandler(u"http"_qs);
    FijarFinProcesos(nullptr);
    cnPrincipal.reset();
}

// Runs before every test function and every data row. The download folder is emptied, so a file
// left by an earlier row cannot satisfy or break a check on what was downloaded.
void tst_frmVersion::init() {
    finales_ = 0;
    abiertas_.clear();
    servicio_.reset();
    QFile::remove(argumentos_);
    QDir(descargas_).removeRecursively();
    QVERIFY(QDir().mkpath(descargas_));
    frmVersion::FijarRespuestaPrueba(QMessageBox::Ok);
}

bool tst_frmVersion::Ajustes(const QString& url, bool desatendida) {
    // Old rows go first, so there is one row per setting, both with caja 0. The unattended setting
    // is stored as the text '1' or '0'.
    return bd_->ejecutar(
        u"DELETE FROM valores; INSERT INTO valores (campo, valor, caja) VALUES "
        "('actualizar_url', '%1', 0), ('instalacion_desatendida', '%2', 0);"_qs.arg(url)
            .arg(desatendida ? 1 : 0));
}

bool tst_frmVersion::Servicio(const QStringList& argumentos, bool desatendida) {
    // The service must be running before the settings are written, because Base() supplies the
    // address stored in them. If it does not start, && leaves the settings alone and the caller's
    // QVERIFY fails.
    servicio_ = std::make_unique<ServicioPrueba>();
    return servicio_->Iniciar(QStringList{u"--installer"_qs, instalador_} + argumentos) &&
           Ajustes(servicio_->Base(), desatendida);
}

QString tst_frmVersion::Descargado(const QString& sufijo) const {
    return QDir(descargas_).filePath(u"instalador.sh"_qs + sufijo);
}

void tst_frmVersion::sinDireccion() {
    QVERIFY(Ajustes(QString(), true));
    frmVersion v;
    Muestras muestras(&v);
    QElapsedTimer reloj;
    reloj.start();
    v.Ejecutar(cnPrincipal, u"vastel"_qs);
    // Nothing to ask: the query's limit is not waited out.
    QVERIFY2(reloj.elapsed() < clsVersionWeb::kEsperaMs, qPrintable(QString::number(reloj.elapsed())));
    QCOMPARE(muestras.n, 0);
    QCOMPARE(v.lblVersionActual->text(), u"Comprobando versión..."_qs);
    QCOMPARE(v.cmdWeb->BackColor(), 0x0000FFu);
}

void tst_frmVersion::comparacion_data() {
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QStringList>("servicio");
    QTest::addColumn<bool>("nuevaVersion");
    QTest::addColumn<QString>("textoNueva");  // "" when the window must not show
    QTest::addColumn<int>("enlaces");
    const QString ultima = u"Tienes la última versión"_qs;
    // Here the last part alone would mislead: 9 is greater than 0, yet 1.1.9 is older than 1.2.0
    // because the middle part decides first.
    QTest::newRow("mas antigua") << "1.2.0" << QStringList{u"--version"_qs, u"1.1.9"_qs} << false << ultima
                                 << 0;
    QTest::newRow("igual") << "1.9.9" << QStringList{u"--version"_qs, u"1.9.9"_qs} << false << ultima << 0;
    QTest::newRow("mas nueva") << "1.9.9" << QStringList{u"--version"_qs, u"2.0.0"_qs} << false
                               << u"Nueva versión:\n2.0.0"_qs << 1;
    QTest::newRow("pagina web") << "1.0.0" << QStringList{u"--page"_qs} << false << ultima << 0;
    // Same versions as the first row, but with nuevaVersion true an up-to-date program shows no
    // window at all.
    QTest::newRow("al dia, sin mostrar")
        << "1.2.0" << QStringList{u"--version"_qs, u"1.1.9"_qs} << true << "" << 0;
    // Unattended installs need NuevaVersion: this one only informs.
    QTest::newRow("mas nueva, desatendida sin NuevaVersion")
        << "1.9.9" << QStringList{u"--version"_qs, u"2.0.0"_qs} << false << u"Nueva versión:\n2.0.0"_qs << 1;
}

void tst_frmVersion::comparacion() {
    QFETCH(QString, actual);
    QFETCH(QStringList, servicio);
    QFETCH(bool, nuevaVersion);
    QFETCH(QString, textoNueva);
    QFETCH(int, enlaces);
    // The row's name sets the unattended option: only a tag containing "desatendida" turns it on,
    // so renaming a row can change what it tests.
    QVERIFY(Servicio(servicio, QByteArray(QTest::currentDataTag()).contains("desatendida")));

    frmVersion v;
    v.VersionActual = actual;
    Muestras muestras(&v);
    QString vistaNueva;
    bool webVisible = false;
    int puntero = -1;
    // The start-up shows a busy pointer; the window puts the normal one up while it shows.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The texts and visibility are taken while the window is open, as the click closes it. A
    // failed QCOMPARE in here leaves only the lambda, so the click is skipped and Vigilar closes
    // the window later.
    AlMostrarse(v, [&] {
        vistaNueva = v.lblVersionNueva->text();
        webVisible = v.cmdWeb->isVisible();
        puntero = Puntero();
        QCOMPARE(v.cmdIniciar->text(), u"Ir al programa"_qs);
        v.cmdIniciar->click();
    });
    v.Ejecutar(cnPrincipal, u"vastel"_qs, nuevaVersion);
    // Read first and restored before any QCOMPARE, because a failed comparison returns from the
    // function and would leave the busy pointer on for the next row.
    const int despues = Puntero();
    QGuiApplication::restoreOverrideCursor();

    QCOMPARE(despues, static_cast<int>(Qt::WaitCursor));
    QCOMPARE(v.lblVersionActual->text(), u"Versión actual:\n"_qs + actual);
    QCOMPARE(v.cmdWeb->Tag, servicio_->Base() + u"?info=vastel"_qs);
    QCOMPARE(v.cmdWeb->BackColor(), 0x00FF00u);
    if (textoNueva.isEmpty()) {
        QCOMPARE(muestras.n, 0);
    } else {
        QCOMPARE(muestras.n, 1);
        QCOMPARE(vistaNueva, textoNueva);
        QVERIFY(webVisible);
        QCOMPARE(puntero, static_cast<int>(Qt::ArrowCursor));
        // The window keeps the shape of the pointer it replaced in its Tag, as a number in text
        // form.
        QCOMPARE(v.Tag, QString::number(Qt::WaitCursor));
        QVERIFY(!v.isVisible());
    }
    const QStringList peticiones = servicio_->Peticiones();
    QCOMPARE(Cuenta(peticiones, u"version=vastel"_qs), 1);
    // The link is asked for only when the service has a newer version; just informing never starts
    // a download.
    QCOMPARE(Cuenta(peticiones, u"enlace=vastel"_qs), enlaces);
    QCOMPARE(Cuenta(peticiones, u"/descargas/"_qs), 0);
    QCOMPARE(finales_, 0);
}

void tst_frmVersion::sinRespuesta() {
    QVERIFY(Servicio({u"--mute"_qs}, true));
    frmVersion v;
    Muestras muestras(&v);
    QElapsedTimer reloj;
    reloj.start();
    v.Ejecutar(cnPrincipal, u"vastel"_qs);
    const qint64 espera = reloj.elapsed();
    QVERIFY2(espera >= clsVersionWeb::kEsperaMs - 50, qPrintable(QString::number(espera)));
    QCOMPARE(v.lblVersionActual->text(), kSinConexion);
    QCOMPARE(muestras.n, 0);
}

// Nobody clicks here: the window shows once, downloads, checks, starts the installer and asks for
// the program to end, all within Ejecutar.
void tst_frmVersion::instalacionDesatendida() {
    QVERIFY(Servicio({u"--version"_qs, u"2.0.0"_qs}, true));
    frmVersion v;
    v.VersionActual = u"1.9.9"_qs;
    Muestras muestras(&v);
    Vigilar(v);
    v.Ejecutar(cnPrincipal, u"vastel"_qs);

    QCOMPARE(muestras.n, 1);
    // The installer is a process of its own and may write its arguments after Ejecutar has
    // returned, so the file is polled for up to 5 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(Leer(argumentos_), QByteArray("/silent\n"), 5000);
    QCOMPARE(finales_, 1);
    QCOMPARE(v.lblEstado->text(), u"Ejecutando..."_qs);
    QCOMPARE(v.cmdIniciar->text(), u"Cancelar"_qs);
    QVERIFY(v.cmdWeb->isHidden());
    QVERIFY(!v.isVisible());

    QCOMPARE(Leer(Descargado()), Leer(instalador_));
    QVERIFY(!QFile::exists(Descargado(u".tmp"_qs)));

    // The first link answer came before a download was wanted; the download follows the second.
    const QStringList p = servicio_->Peticiones();
    QCOMPARE(Cuenta(p, u"enlace=vastel"_qs), 2);
    QCOMPARE(Cuenta(p, u"/descargas/"_qs), 1);
    QCOMPARE(Cuenta(p, u"sha256=vastel"_qs), 1);
    // Posicion gives -1 for an absent request, which would pass as the smaller side, so the counts
    // above must be checked first.
    QVERIFY(Posicion(p, u"enlace=vastel"_qs, 2) < Posicion(p, u"/descargas/"_qs, 1));
}

void tst_frmVersion::instaladorRechazado_data() {
    QTest::addColumn<QStringList>("servicio");
    QTest::addColumn<bool>("descargado");  // the file came in before it was refused
    QTest::addColumn<int>("descargas");    // downloads asked of the service
    QTest::addColumn<qint64>("maximo");    // the largest installer taken
    const qint64 m = frmVersion::kMaximoDescarga;
    QTest::newRow("digesto equivocado") << QStringList{u"--digest"_qs, QString(64, u'0')} << true << 1 << m;
    QTest::newRow("sin digesto") << QStringList{u"--digest="_qs} << true << 1 << m;
    QTest::newRow("pagina por digesto") << QStringList{u"--digest"_qs, u"<!DOCTYPE html>"_qs} << true << 1 << m;
    QTest::newRow("sin tamano") << QStringList{u"--no-length"_qs} << false << 1 << m;
    QTest::newRow("descarga fallida") << QStringList{u"--missing"_qs} << false << 1 << m;
    // The service behaves normally in this row; the installer is over 8000 bytes and the limit
    // alone refuses it. The download is requested but never completed, hence 1 download and
    // `descargado` false.
    QTest::newRow("demasiado grande") << QStringList{} << false << 1 << qint64(4096);
    // Links to the very installer whose digest the service publishes, but not over the web.
    QFile f(instalador_);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString datos = u"data:application/octet-stream;base64,"_qs + QString::fromLatin1(f.readAll().toBase64());
    // The first four characters name the rows: "enlace file", "enlace data" and "enlace ftp:". No
    // download is expected of the service, as the link itself is refused.
    for (const QString& enlace : {QUrl::fromLocalFile(instalador_).toString(), datos, u"ftp://127.0.0.1/i.sh"_qs})
        QTest::newRow(qPrintable(u"enlace "_qs + enlace.left(4))) << QStringList{u"--link"_qs, enlace} << false << 0 << m;
}

// The installer never runs: the file is deleted, the operator told, and the start-up goes on.
void tst_frmVersion::instaladorRechazado() {
    QFETCH(QStringList, servicio);
    QFETCH(bool, descargado);
    QFETCH(int, descargas);
    QFETCH(qint64, maximo);
    QVERIFY(Servicio(QStringList{u"--version"_qs, u"2.0.0"_qs} + servicio, true));
    frmVersion v;
    v.VersionActual = u"1.0.0"_qs;
    v.MaximoDescarga = maximo;
    Vigilar(v);
    v.Ejecutar(cnPrincipal, u"vastel"_qs);

    QCOMPARE(frmVersion::UltimoMensaje(), kDanado);
    QVERIFY(!v.isVisible());
    QCOMPARE(finales_, 0);
    // A body without its size ends only at the service's close; on a busy machine that close can
    // reach the client's HTTP layer first, which then sends the same GET once more by itself.
    const int pedidas = Cuenta(servicio_->Peticiones(), u"/descargas/"_qs);
    const bool sinTamano = servicio.contains(u"--no-length"_qs);
    QVERIFY2(pedidas == descargas || (sinTamano && pedidas == descargas + 1), qPrintable(QString::number(pedidas)));
    QCOMPARE(Cuenta(servicio_->Peticiones(), u"sha256=vastel"_qs), descargado ? 1 : 0);
    QVERIFY(!QFile::exists(Descargado()));
    QVERIFY(!QFile::exists(Descargado(u".tmp"_qs)));
    QTest::qWait(300);
    QVERIFY(!InstaladorEjecutado());
}

// Cancelled between two chunks: what came in stays in the ".tmp" file and the start-up goes on.
void tst_frmVersion::descargaCancelada() {
    QVERIFY(Servicio({u"--version"_qs, u"2.0.0"_qs}, true));
    frmVersion v;
    v.VersionActual = u"1.0.0"_qs;
    bool pedido = false;
    // The first value above 0 means that data has arrived. The click is queued so that it runs
    // from the event loop and not inside the progress update; `pedido` keeps it to one click.
    connect(v.ProgressBar1, &QProgressBar::valueChanged, &v, [&v, &pedido](int valor) {
        if (valor <= 0 || pedido) return;
        pedido = true;
        QMetaObject::invokeMethod(v.cmdIniciar, &QPushButton::click, Qt::QueuedConnection);
    });
    Vigilar(v);
    v.Ejecutar(cnPrincipal, u"vastel"_qs);

    QVERIFY(pedido);
    QVERIFY(!v.isVisible());
    QCOMPARE(v.cmdIniciar->Tag, u"Cancelar"_qs);
    const QFileInfo parcial(Descargado(u".tmp"_qs));
    QVERIFY(parcial.exists());
    // At least 1024 bytes and less than the full size: proof that the cancel fell in the middle of
    // the download.
    QVERIFY(parcial.size() >= 1024 && parcial.size() < QFileInfo(instalador_).size());
    QVERIFY(!QFile::exists(Descargado()));
    QCOMPARE(finales_, 0);
    QCOMPARE(Cuenta(servicio_->Peticiones(), u"sha256=vastel"_qs), 0);
    QCOMPARE(frmVersion::UltimoMensaje(), QString());
    QTest::qWait(300);
    QVERIFY(!InstaladorEjecutado());
}

// Cancelled while the installer's digest is being asked for: nothing is installed, nothing ends.
void tst_frmVersion::canceladaAlComprobar() {
    QVERIFY(Servicio({u"--version"_qs, u"2.0.0"_qs}, true));
    frmVersion v;
    v.VersionActual = u"1.0.0"_qs;
    // The progress bar hiding marks the end of the download and the start of the digest check. The
    // queued click is then handled while the window waits for the digest.
    Ocultada ocultada(v.ProgressBar1, [&v] {
        QMetaObject::invokeMethod(v.cmdIniciar, &QPushButton::click, Qt::QueuedConnection);
    });
    Vigilar(v);
    v.Ejecutar(cnPrincipal, u"vastel"_qs);

    // Without this the test could pass although the click was never sent.
    QVERIFY(ocultada.vista);
    QCOMPARE(v.cmdIniciar->Tag, u"Cancelar"_qs);
    QVERIFY(!v.isVisible());
    QCOMPARE(Cuenta(servicio_->Peticiones(), u"sha256=vastel"_qs), 1);
    QCOMPARE(finales_, 0);
    QTest::qWait(300);
    QVERIFY(!InstaladorEjecutado());
}

void tst_frmVersion::paginaInformacion() {
    QVERIFY(Servicio({u"--version"_qs, u"2.0.0"_qs}, false));
    frmVersion v;
    v.VersionActual = u"1.0.0"_qs;
    // With the unattended setting off, the window stays open until a button is used. Opening the
    // information page also closes it and ends the program, so finales_ is 1.
    AlMostrarse(v, [&v] { v.cmdWeb->click(); });
    v.Ejecutar(cnPrincipal, u"vastel"_qs);

    QCOMPARE(abiertas_, QStringList{servicio_->Base() + u"?info=vastel"_qs});
    QCOMPARE(finales_, 1);
    QVERIFY(!v.isVisible());
    QCOMPARE(Cuenta(servicio_->Peticiones(), u"/descargas/"_qs), 0);
}

// Builds a QApplication, which the widgets need. The .moc include below is required because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_frmVersion)
#include "tst_frmVersion.moc"
