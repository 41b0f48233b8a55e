// Which processes ending the program would reach: those of the executable and of the user, read
// from the process table. Nothing is ended here but the child this test starts itself.
#include <unistd.h>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "startup/FinProcesos.h"

class tst_FinProcesos : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void porEjecutableYUsuario();
    void ejecutableSustituido();
};

void tst_FinProcesos::porEjecutableYUsuario() {
    const QString sleep = QFileInfo(QStandardPaths::findExecutable(u"sleep"_qs)).canonicalFilePath();
    QVERIFY(!sleep.isEmpty());
    QProcess hijo;
    hijo.start(sleep, {u"30"_qs});
    QVERIFY(hijo.waitForStarted());
    const pid_t pid = static_cast<pid_t>(hijo.processId());
    const QString propio = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();

    const QList<pid_t> deSleep = ProcesosDelEjecutable(sleep, getuid());
    const QList<pid_t> propios = ProcesosDelEjecutable(propio, getuid());
    const QList<pid_t> deOtro = ProcesosDelEjecutable(sleep, getuid() + 1);
    hijo.kill();
    hijo.waitForFinished();

    QVERIFY(deSleep.contains(pid));
    QVERIFY(!deSleep.contains(getpid()));
    QVERIFY(propios.contains(getpid()));
    QVERIFY(!propios.contains(pid));
    QVERIFY(!deOtro.contains(pid));
    QVERIFY(ProcesosDelEjecutable(QString(), getuid()).isEmpty());
}

// An instance whose executable an installer already replaced is still one of the program's.
void tst_FinProcesos::ejecutableSustituido() {
    QTemporaryDir carpeta;
    QVERIFY(carpeta.isValid());
    const QString copia = QDir(QFileInfo(carpeta.path()).canonicalFilePath()).filePath(u"programa"_qs);
    QVERIFY(QFile::copy(QStandardPaths::findExecutable(u"sleep"_qs), copia));
    QProcess hijo;
    hijo.start(copia, {u"30"_qs});
    QVERIFY(hijo.waitForStarted());
    const pid_t pid = static_cast<pid_t>(hijo.processId());
    QVERIFY(QFile::remove(copia));
    const QList<pid_t> encontrados = ProcesosDelEjecutable(copia, getuid());
    hijo.kill();
    hijo.waitForFinished();
    QCOMPARE(encontrados, QList<pid_t>{pid});
}

QTEST_GUILESS_MAIN(tst_FinProcesos)
#include "tst_FinProcesos.moc"
