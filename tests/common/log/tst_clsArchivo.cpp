// The run log: where the file goes, its name, header and line format, and that an earlier run's
// file of the same minute is kept.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "common/log/clsArchivo.h"
#include "common/util/Regional.h"
#include "common/util/Texto1252.h"
#include "common/util/modGeneral.h"

namespace {
QByteArray Leer(const QString& archivo) {
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString NombreDelMinuto(const QString& carpeta, const QDateTime& t) {
    return carpeta + u"/PC01_Vastel_"_qs + t.toString(u"yyyyMMddHHmm"_qs) + u".txt"_qs;
}

// "<date and time> - <message>" for every line, CR LF ended; the messages in order.
QStringList Mensajes(const QByteArray& bytes) {
    QStringList r;
    static const QRegularExpression linea(u"^\\S.* - (.*)$"_qs);
    for (const QString& l : De1252(bytes).split(u"\r\n"_qs, Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = linea.match(l);
        r << (m.hasMatch() ? m.captured(1) : u"<mal formada> "_qs + l);
    }
    return r;
}

const QString kCabecera =
    u"Registro del programa Vastel v"_qs + VersionApp() + u" desde el ordenador PC01"_qs;
}  // namespace

class tst_clsArchivo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { FijarLocaleRegional(QLocale(QLocale::Spanish, QLocale::Spain)); }
    void cleanup() { QuitarLocaleRegional(); }

    void sinCarpetaNoHayRegistro() {
        QTemporaryDir base;
        const QString antes = QDir::currentPath();
        QDir::setCurrent(base.path());
        clsArchivo a;
        a.Abrir(QString(), u"PC01"_qs);
        a.Escribe(u"hola"_qs);
        QDir::setCurrent(antes);
        QCOMPARE(a.NombreArchivo(), QString());
        QVERIFY(QDir(base.path()).isEmpty());
    }

    void carpetaNuevaCabeceraYLineas() {
        QTemporaryDir base;
        const QString carpeta = base.filePath(u"logs"_qs);
        clsArchivo a;
        a.Abrir(carpeta, u"PC01"_qs);
        const QDateTime antes = QDateTime::currentDateTime();
        a.Escribe(u"Form_Load()"_qs);
        const QDateTime despues = QDateTime::currentDateTime();
        a.Escribe(u"ñ € fin"_qs);

        QVERIFY(QFileInfo(carpeta).isDir());
        QVERIFY(a.NombreArchivo() == NombreDelMinuto(carpeta, antes) ||
                a.NombreArchivo() == NombreDelMinuto(carpeta, despues));
        const QByteArray bytes = Leer(a.NombreArchivo());
        QCOMPARE(bytes.count("\r\n"), 3);
        QVERIFY(bytes.endsWith("\r\n"));
        QVERIFY(bytes.contains("\xf1 \x80 fin\r\n"));  // Windows-1252 on disk
        QCOMPARE(Mensajes(bytes), (QStringList{kCabecera, u"Form_Load()"_qs, u"ñ € fin"_qs}));
        // The line starts with the regional general date and time of its moment, whatever the date.
        const QString fecha = De1252(bytes).section(u"\r\n"_qs, 1, 1).section(u" - "_qs, 0, 0);
        QVERIFY2(fecha == TextoFechaGeneral(antes) || fecha == TextoFechaGeneral(despues), qPrintable(fecha));
    }

    void barraFinalEnLaCarpeta() {
        QTemporaryDir base;
        clsArchivo a;
        a.Abrir(base.path() + u'/', u"PC01"_qs);
        a.Escribe(u"x"_qs);
        QVERIFY(a.NombreArchivo().startsWith(base.path() + u"//PC01_Vastel_"_qs));
        QVERIFY(QFile::exists(a.NombreArchivo()));
    }

    void archivoDelMismoMinutoSeConserva() {
        // A restart within the same minute: the earlier run's trace stays, the new run follows it.
        QTemporaryDir base;
        const QDateTime ahora = QDateTime::currentDateTime();
        for (const QDateTime& t : {ahora, ahora.addSecs(60)}) {
            QFile f(NombreDelMinuto(base.path(), t));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(A1252(u"01/01/2026 10:00:00 - ejecución anterior\r\n"_qs));
        }
        clsArchivo a;
        a.Abrir(base.path(), u"PC01"_qs);
        a.Escribe(u"nueva"_qs);
        QCOMPARE(Mensajes(Leer(a.NombreArchivo())),
                 (QStringList{u"ejecución anterior"_qs, kCabecera, u"nueva"_qs}));
        // Abrir again starts a file again: within the minute, the same one, header first.
        a.Abrir(base.path(), u"PC01"_qs);
        a.Escribe(u"otra"_qs);
        QCOMPARE(Mensajes(Leer(a.NombreArchivo())).mid(3), (QStringList{kCabecera, u"otra"_qs}));
    }

    void carpetaImposible() {
        // The line is lost without notice, and so is every later one on the same name.
        QTemporaryDir base;
        QFile bloqueo(base.filePath(u"archivo"_qs));
        QVERIFY(bloqueo.open(QIODevice::WriteOnly));
        bloqueo.close();
        clsArchivo a;
        a.Abrir(base.filePath(u"archivo/logs"_qs), u"PC01"_qs);
        a.Escribe(u"x"_qs);
        a.Escribe(u"y"_qs);
        QVERIFY(!a.NombreArchivo().isEmpty());
        QVERIFY(!QFile::exists(a.NombreArchivo()));
    }
};

QTEST_GUILESS_MAIN(tst_clsArchivo)
#include "tst_clsArchivo.moc"
