/*
 * Prepares a pass test's surroundings and reads back what the console did in them. IniciarPases
 * must run first: it starts the services and the speech process, then stores the settings and
 * loads the catalogue. PonVenta and PonTurnos then replace the passes and turns, building SQL from
 * compact text entries. Dicho, Pase and Rejilla return results as plain strings for comparison;
 * Dicho reads the log the speech process was told to write.
 */
#include "PistaPases.h"

#include "common/media/modSpeak.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>

#include "common/util/modGeneral.h"

namespace {

QString Hoy() {
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

// The value goes into the SQL without quotes, so this suits numeric columns; text such as a turn
// has to be quoted by the caller.
QString Nulo(const QString& v) {
    return v.isEmpty() ? QStringLiteral("NULL") : v;
}

}  // namespace

// The seconds are added before the date is taken, so -7200 at 01:00 gives yesterday; `dias` then
// moves that date. Pass HoraConsola the same seconds to keep both halves on one moment.
QString FechaConsola(qint64 segundos, int dias) {
    return u'\'' + QDateTime::currentDateTime().addSecs(segundos).date().addDays(dias).toString(QStringLiteral("yyyy-MM-dd")) + u'\'';
}

QString HoraConsola(qint64 segundos) {
    return u'\'' + QDateTime::currentDateTime().addSecs(segundos).toString(QStringLiteral("HH:mm:ss")) + u'\'';
}

bool PistaPases::IniciarPases(bool silencioso) {
    if (!Iniciar() || !programa_.isValid()) return false;
    FijarCarpetaPrograma(programa_.path());
    registro_ = programa_.filePath(QStringLiteral("habla.log"));
    // Port 0 lets the system pick a free port, so the real one is known only from the line the
    // process prints.
    QStringList argumentos = {QStringLiteral("speech"), QStringLiteral("--port"), QStringLiteral("0"),
                              QStringLiteral("--log"), registro_};
    if (silencioso) argumentos << QStringLiteral("--silent");
    if (!habla_.Iniciar(ProcesoPrueba::Ejecutable("VASTEL_PEERS", QStringLiteral("vastel-peers")),
                        argumentos))
        return false;
    static const QRegularExpression escucha(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    const QString puerto = escucha.match(habla_.EsperarLinea(QStringLiteral("listening"))).captured(1);
    // Without a match the port is empty and the start fails before any setting is written.
    return !puerto.isEmpty() &&
           PonValor(QStringLiteral("speak_url"),
                    QStringLiteral("http://127.0.0.1:%1/translate_tts").arg(puerto)) &&
           PonValor(QStringLiteral("minutos_max_en_espera"), QStringLiteral("30")) && Catalogo();
}

void PistaPases::PararPases() {
    habla_.Parar();
    Parar();
}

QStringList PistaPases::Dicho() {
    // Announcements are made after the read that asked them: every one asked is waited for.
    EsperarAnuncios(30000);
    QFile f(registro_);
    QStringList todo;
    if (f.open(QIODevice::ReadOnly)) todo = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QStringList nuevos;
    // The whole log is read again each time, and leidos_ counts the lines already returned: with 3
    // counted and 5 present, entries 3 and 4 are new. The first two tab-separated fields are
    // dropped; tabs inside the text survive.
    for (qsizetype i = leidos_; i < todo.size(); ++i) nuevos.append(todo[i].section(u'\t', 2));
    leidos_ = todo.size();
    return nuevos;
}

bool PistaPases::ConSonido(const QString& nombre, int ms) {
    const QString ruta = programa_.filePath(nombre + QStringLiteral(".wav"));
    // sox does not create folders, and a name like "audio/x" needs one.
    QDir().mkpath(QFileInfo(ruta).path());
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("22050"), QStringLiteral("-c"),
               QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), ruta, QStringLiteral("synth"),
               QString::number(ms / 1000.0), QStringLiteral("sine"), QStringLiteral("440")});
    return sox.waitForFinished(10000) && sox.exitCode() == 0 && QFile::exists(ruta);
}

void PistaPases::SinSonidos() {
    QDir(programa_.filePath(QStringLiteral("audio"))).removeRecursively();
}

// The old rows go first because the ids are fixed. Passes and turns are left alone.
bool PistaPases::Catalogo() {
    // The sales' moments by the console's clock, as a cash desk on its machine writes them.
    return Base().ejecutar(QStringLiteral(
        "DELETE FROM vehiculos; DELETE FROM elementos; DELETE FROM tickets; DELETE FROM lineas; "
        "INSERT INTO vehiculos (id, vehiculo, nombre_corto, color, visible) VALUES "
        "  (3, 'Kart biplaza', 'BIPLAZA', 15, 1), (7, 'Kart negro', 'NEGRO', 0, 1), "
        "  (8, 'Kart ''rápido''', 'O''RAPIDO', 12, 1); "
        "INSERT INTO elementos (id, vehiculo_id) VALUES (1, 3), (2, 7), (3, NULL), (4, 8); "
        "INSERT INTO tickets (id, numero, fecha, hora, anulado) VALUES "
        "  (1, 1, %1, %2, 0), (2, 2, %3, %4, 1), (3, 3, %3, %4, 0); "
        "INSERT INTO lineas (id, ticket_id, elemento_id) VALUES (1, 1, 2), (2, 2, 1), (3, 3, 1), (4, 3, 4)")
        .arg(FechaConsola(-7200), HoraConsola(-7200), FechaConsola(), HoraConsola()));
}

// Each entry needs all six fields, so the last comma stays even without a turn: "301,20,3,0,0,"
// has an empty sixth field, stored as NULL.
bool PistaPases::PonVenta(const QStringList& pases) {
    if (!Base().ejecutar(QStringLiteral("DELETE FROM pases"))) return false;
    for (const QString& p : pases) {
        const QStringList c = p.split(u',');
        const QString turno = c[5].isEmpty() ? QStringLiteral("NULL") : u'\'' + Hoy() + c[5] + u'\'';
        if (!Base().ejecutar(
                QStringLiteral("INSERT INTO pases (id, linea_id, vehiculo_id, estado, usado, turno) "
                               "VALUES (%1, %2, %3, %4, %5, %6)")
                    .arg(c[0], Nulo(c[1]), Nulo(c[2]), c[3], c[4], turno)))
            return false;
    }
    return true;
}

// "01::2" stores a NULL block and page 2; an empty list just clears the table.
bool PistaPases::PonTurnos(const QStringList& turnos) {
    if (!Base().ejecutar(QStringLiteral("DELETE FROM pases_turnos"))) return false;
    for (const QString& t : turnos) {
        const QStringList c = t.split(u':');
        if (!Base().ejecutar(QStringLiteral("INSERT INTO pases_turnos (turno, bloqueo, pantalla_id) "
                                            "VALUES ('%1', %2, %3)")
                                 .arg(Hoy() + c[0], Nulo(c[1]), Nulo(c[2]))))
            return false;
    }
    return true;
}

QString PistaPases::Pase(int id) {
    return Base().valor(QStringLiteral("SELECT CONCAT(estado, '/', usado) FROM pases WHERE id=%1").arg(id));
}

QStringList Rejilla(const frmPrincipal& w) {
    QStringList filas;
    const QTableWidget* t = w.lstPases;
    for (int f = 0; f < t->rowCount(); ++f) {
        QStringList celdas;
        for (int c = 0; c < t->columnCount(); ++c) {
            if (t->isColumnHidden(c)) continue;
            const QTableWidgetItem* i = t->item(f, c);
            // A missing item still adds an empty text, so later cells keep their place between the
            // bars.
            celdas.append(i ? i->text() : QString());
        }
        filas.append(celdas.join(u'|'));
    }
    return filas;
}
