/*
 * Checks a set of general helpers, from number formatting, path clean-up and SQL text to file
 * lookups and the opening of documents. The tests share a temporary folder that initTestCase fills
 * and makes the current directory, so relative names in the rows resolve there. State outside the
 * class, namely the directory, the regional locale, an environment variable and the URL handlers,
 * is set by the tests and put back.
 */
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "common/util/Regional.h"
#include "common/util/modGeneral.h"

// Receives what AbrirDocumento hands to the desktop, so no program is started.
class Escritorio : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival; an empty list means nothing reached the desktop.
    QList<QUrl> abiertas;
public Q_SLOTS:
    // Has to be a slot, because setUrlHandler is given its name as a string and the call is
    // resolved at run time.
    void abrir(const QUrl& url) { abiertas << url; }
};

class TestModGeneral : public QObject {
    Q_OBJECT
    QTemporaryDir carpeta_;
    // Working directory from before the tests, which cleanupTestCase restores.
    QString anterior_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(carpeta_.isValid());
        QDir d(carpeta_.path());
        QVERIFY(d.mkdir(QStringLiteral("sub")));
        // The files stay empty, since the tests need no more than their names. The leading dot
        // makes the second one hidden on Unix.
        for (const char* n : {"a.wav", ".oculto"}) {
            QFile f(d.filePath(QString::fromLatin1(n)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        anterior_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(carpeta_.path()));
    }
    void cleanupTestCase() {
        // carpeta_ deletes its folder when destroyed, and some systems refuse to remove a folder
        // that is the current directory, so the process leaves it first.
        QDir::setCurrent(anterior_);
        QuitarLocaleRegional();
    }

    void versionSigueAlProyecto() {
        // The expected version is read from the project line itself, so a new version there needs
        // no change here. VASTEL_SOURCE_DIR must point at the source tree in the test's
        // environment.
        QFile lista(qEnvironmentVariable("VASTEL_SOURCE_DIR") + QStringLiteral("/CMakeLists.txt"));
        QVERIFY(lista.open(QIODevice::ReadOnly));
        const auto m = QRegularExpression(QStringLiteral("project\\(Vastel VERSION (\\d+)\\.(\\d+)\\.(\\d+)"))
                           .match(QString::fromUtf8(lista.readAll()));
        QVERIFY(m.hasMatch());
        // toInt drops leading zeros, so a component written 03 would be expected as 3.
        const QString esperada = QStringLiteral("%1.%2.%3")
                                     .arg(m.captured(1).toInt())
                                     .arg(m.captured(2).toInt())
                                     .arg(m.captured(3).toInt());
        QCOMPARE(VersionApp(), esperada);
    }

    void formatoNumero_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("valor");
        QTest::addColumn<int>("decimales");
        QTest::addColumn<QString>("texto");
        QTest::newRow("puntos 3 decimales") << "en_US" << 1234.5 << 3 << "1,234.500";
        QTest::newRow("comas 3 decimales") << "es_ES" << 1234.5 << 3 << "1.234,500";
        // 1234.5 rounds up to 1,235, as 2.5 further down gives 3; rounding halves to even would
        // give 1,234 and 2.
        QTest::newRow("puntos sin decimales") << "en_US" << 1234.5 << 0 << "1,235";
        QTest::newRow("comas sin decimales") << "es_ES" << 1234.4 << 0 << "1.234";
        QTest::newRow("cero") << "en_US" << 0.0 << 3 << "0.000";
        QTest::newRow("duracion corta") << "es_ES" << 0.016 << 3 << "0,016";
        QTest::newRow("millones con comas") << "es_ES" << 1234567.5 << 3 << "1.234.567,500";
        QTest::newRow("mas cifras que el patron") << "en_US" << 12345678901.0 << 0 << "12,345,678,901";
        QTest::newRow("negativo") << "en_US" << -1234.5 << 2 << "-1,234.50";
        QTest::newRow("mitad hacia arriba") << "en_US" << 2.5 << 0 << "3";
        // Rounding has to precede grouping: 999.9996 has three whole digits and gains a thousands
        // mark only once it has become 1000.
        QTest::newRow("redondeo que agrupa") << "es_ES" << 999.9996 << 3 << "1.000,000";
    }
    void formatoNumero() {
        QFETCH(QString, locale);
        QFETCH(double, valor);
        QFETCH(int, decimales);
        FijarLocaleRegional(QLocale(locale));
        QTEST(FormatoNumero(valor, static_cast<qint16>(decimales)), "texto");
    }

    void normalizarRuta_data() {
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<bool>("barraFinal");
        QTest::addColumn<QString>("separador");
        QTest::addColumn<QString>("resultado");
        // A path that already ends in a separator gets no second one when barraFinal is true.
        QTest::newRow("mezcla con barra") << "C:\\datos/estados\\" << true << "/"
                                          << "C:/datos/estados/";
        QTest::newRow("mezcla sin barra") << "C:\\datos/estados\\" << false << "/"
                                          << "C:/datos/estados";
        // An empty path with barraFinal becomes the bare separator, which is the root on Unix; a
        // caller with an empty path must expect that.
        QTest::newRow("vacia con barra") << "" << true << "/"
                                         << "/";
        QTest::newRow("vacia sin barra") << "" << false << "/"
                                         << "";
        // One trailing separator is removed and no more, so a doubled one leaves one behind.
        QTest::newRow("quita solo una") << "a//" << false << "/"
                                        << "a/";
        QTest::newRow("hacia invertida") << "/srv/estados" << true << "\\"
                                         << "\\srv\\estados\\";
        QTest::newRow("sin separadores") << "datos" << false << "/"
                                         << "datos";
    }
    void normalizarRuta() {
        QFETCH(QString, ruta);
        QFETCH(bool, barraFinal);
        QFETCH(QString, separador);
        QTEST(NormalizarRuta(ruta, barraFinal, separador), "resultado");
    }

    // Expects single quotes and backslashes doubled, the form they take inside a quoted SQL
    // literal that uses backslash escapes. C++ also writes a backslash twice, so the text of the
    // barra final row is three characters long and its result four.
    void dobleComilla_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("resultado");
        QTest::newRow("vacio") << ""
                               << "";
        QTest::newRow("sin comillas") << "sin comillas"
                                      << "sin comillas";
        QTest::newRow("todo comillas") << "''''"
                                       << "''''''''";
        QTest::newRow("en medio") << "O'Brien"
                                  << "O''Brien";
        QTest::newRow("barra final") << "C:\\"
                                     << "C:\\\\";
        QTest::newRow("barra y comilla") << "\\'"
                                         << "\\\\''";
    }
    void dobleComilla() {
        QFETCH(QString, texto);
        QTEST(DobleComilla(texto), "resultado");
    }

    // hora adds the time, sinFecha leaves the date out, and comillas puts single quotes round the
    // result. For 5 March 2024 at 14:05:09 the flags true, true, false leave 14:05:09.
    void fechaSQL_data() {
        QTest::addColumn<QDateTime>("fecha");
        QTest::addColumn<bool>("hora");
        QTest::addColumn<bool>("sinFecha");
        QTest::addColumn<bool>("comillas");
        QTest::addColumn<QString>("texto");
        const QDateTime tarde(QDate(2024, 3, 5), QTime(14, 5, 9));
        const QDateTime manana(QDate(2024, 12, 31), QTime(9, 7, 3));
        QTest::newRow("fecha") << tarde << false << false << true << "'2024-03-05'";
        QTest::newRow("fecha y hora") << tarde << true << false << true << "'2024-03-05 14:05:09'";
        QTest::newRow("sin comillas") << tarde << true << false << false << "2024-03-05 14:05:09";
        QTest::newRow("solo hora") << tarde << true << true << false << "14:05:09";
        QTest::newRow("solo hora con comillas") << tarde << true << true << true << "'14:05:09'";
        // Single-digit hours, minutes and seconds are padded, so 9, 7 and 3 become 09:07:03.
        QTest::newRow("dos cifras") << manana << true << false << false << "2024-12-31 09:07:03";
    }
    void fechaSQL() {
        QFETCH(QDateTime, fecha);
        QFETCH(bool, hora);
        QFETCH(bool, sinFecha);
        QFETCH(bool, comillas);
        QFETCH(QString, texto);
        // The database reads the text: the regional marks must not reach it.
        for (const char* l : {"es_ES", "en_US", "de_DE"}) {
            FijarLocaleRegional(QLocale(QString::fromLatin1(l)));
            QCOMPARE(FechaSQL(fecha, hora, sinFecha, comillas), texto);
        }
    }

    // Files and folders are kept apart: neither function accepts the other's kind, and an empty
    // name is neither.
    void existe_data() {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<bool>("carpeta");
        QTest::addColumn<bool>("archivo");
        QTest::newRow("vacio") << "" << false << false;
        QTest::newRow("carpeta") << "sub" << true << false;
        QTest::newRow("carpeta con barra") << "sub/" << true << false;
        QTest::newRow("archivo") << "a.wav" << false << true;
        // The file is there, yet a hidden name counts as not existing.
        QTest::newRow("archivo oculto") << ".oculto" << false << false;
        QTest::newRow("no existe") << "falta" << false << false;
        // carpeta_ can be used in a data function because initTestCase has already run by then.
        QTest::newRow("ruta completa") << carpeta_.filePath(QStringLiteral("a.wav")) << false << true;
    }
    void existe() {
        QFETCH(QString, nombre);
        QTEST(ExisteCarpeta(nombre), "carpeta");
        QTEST(ExisteArchivo(nombre), "archivo");
    }

    // The variable takes precedence over the host name, and both are cut to 31 characters. Its
    // value is looked up anew on each call, as the differing results within one process show.
    void nombreOrdenador() {
        qputenv("VASTEL_ORDENADOR", "PC01");
        QCOMPARE(NombreOrdenador(), QStringLiteral("PC01"));
        qputenv("VASTEL_ORDENADOR", QByteArray(40, 'N'));
        QCOMPARE(NombreOrdenador(), QString(31, u'N'));
        qunsetenv("VASTEL_ORDENADOR");
        QCOMPARE(NombreOrdenador(), QSysInfo::machineHostName().left(31));
        QVERIFY(!NombreOrdenador().isEmpty());
    }

    void abrirDocumento_data() {
        QTest::addColumn<QString>("documento");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QUrl>("abierta");
        QTest::newRow("web") << "https://example.org/info?info=vastel" << int(kAbrirDocumentoHecho)
                             << QUrl(QStringLiteral("https://example.org/info?info=vastel"));
        QTest::newRow("archivo relativo") << "a.wav" << int(kAbrirDocumentoHecho)
                                          << QUrl::fromLocalFile(carpeta_.filePath(QStringLiteral("a.wav")));
        // A missing local file is reported through the code and is not passed to the desktop; the
        // empty QUrl in the row stands for no call.
        QTest::newRow("archivo que falta") << "falta.pdf" << int(kAbrirDocumentoNoEncontrado) << QUrl();
        QTest::newRow("vacio") << "" << int(kAbrirDocumentoNoEncontrado) << QUrl();
    }
    void abrirDocumento() {
        QFETCH(QString, documento);
        QFETCH(int, codigo);
        QFETCH(QUrl, abierta);
        Escritorio escritorio;
        for (const char* e : {"https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(e), &escritorio, "abrir");
        const qint16 r = AbrirDocumento(this, documento, 1);
        // The handlers go before the comparisons, because a failed QCOMPARE returns at once and
        // would skip their removal.
        for (const char* e : {"https", "file"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(e));
        QCOMPARE(int(r), codigo);
        QCOMPARE(escritorio.abiertas, abierta.isEmpty() ? QList<QUrl>() : QList<QUrl>{abierta});
    }

    void reemplazaCaracter_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<int>("reemplazo");
        QTest::addColumn<QString>("resultado");
        QTest::newRow("tabuladores") << "a\tb\t" << 9 << 32 << "a b ";
        QTest::newRow("ñ por su codigo") << "año" << 241 << 110 << "ano";
        // Codes are those of the 1252 page, not Unicode: the euro is 128 here, while its Unicode
        // value is 8364.
        QTest::newRow("euro por su codigo") << "5€" << 128 << 36 << "5$";
        QTest::newRow("a un codigo alto") << "a$" << 36 << 128 << "a€";
        // 300 is beyond the 256 codes of the page, so the text comes back unchanged.
        QTest::newRow("reemplazo imposible") << "x" << 120 << 300 << "x";
        QTest::newRow("codigo ausente") << "abc" << 0 << 65 << "abc";
    }
    void reemplazaCaracter() {
        QFETCH(QString, texto);
        QFETCH(int, codigo);
        QFETCH(int, reemplazo);
        QTEST(ReemplazaCaracter(texto, static_cast<qint16>(codigo), static_cast<qint16>(reemplazo)),
              "resultado");
    }
};

// Unlike a guiless main, this one can create the GUI application that QDesktopServices, a part of
// Qt Gui, relies on.
QTEST_MAIN(TestModGeneral)
#include "tst_modGeneral.moc"
