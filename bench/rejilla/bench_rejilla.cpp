// The kart grid's start-up on a track of 90 karts with a year of history: the console process from
// its start until the grid is painted (seen in its run log, where the first query after the grid,
// the lights' setting, appears), against the same statements run alone through the database layer
// in this process; the console's resident memory once up; and the one-second tick over the 1,000
// cells against a plain loop over the same marks. Prints medians; nothing fails on them.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "BaseDatosPrueba.h"
#include "ConsolaProceso.h"
#include "common/db/ConexionMySQL.h"
#include "common/db/clsDB.h"
#include "common/log/clsArchivo.h"
#include "console/principal/frmPrincipal.h"
#include "console/rejilla/RejillaKarts.h"

namespace {

constexpr int kVueltas = 5;
constexpr int kTics = 2000;
const QString kMarca = QStringLiteral("semaforo_apagado");

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QString Leer(const QString& archivo) {
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// The statements of a run log up to the mark, in order.
QStringList Sentencias(const QString& log) {
    static const QRegularExpression linea(
        QStringLiteral("^.*? - [\\d.,]+sg -> \\[[^\\]]*\\](?: \\([^)]*\\))? : (.*)$"));
    QStringList sql;
    for (const QString& l : log.split(QStringLiteral("\r\n"))) {
        const auto m = linea.match(l);
        if (!m.hasMatch()) continue;
        if (m.captured(1).contains(kMarca)) break;
        sql << m.captured(1);
    }
    return sql;
}

qint64 MemoriaKB(qint64 pid) {
    const QString estado = Leer(QStringLiteral("/proc/%1/status").arg(pid));
    static const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+) kB"));
    return rss.match(estado).captured(1).toLongLong();
}

struct Arranque {
    double ms = 0;
    double carga = 0;
    qint64 kb = 0;
    QString log;
};

class Banco {
public:
    bool Preparar();
    Arranque Consola();
    BaseDatosPrueba& Base() { return *bd_; }

private:
    std::unique_ptr<BaseDatosPrueba> bd_;
    QString dir_;
};

bool Banco::Preparar() {
    dir_ = QDir(qEnvironmentVariable("VASTEL_TEST_RUN")).filePath(QStringLiteral("bench_rejilla"));
    QDir(dir_).removeRecursively();
    QDir().mkpath(dir_ + QStringLiteral("/programa"));
    if (!EscribirArchivo(dir_ + QStringLiteral("/programa/VASTEL.INI"), "[General]\r\nCaja=2\r\n")) return false;
    bd_ = std::make_unique<BaseDatosPrueba>(QStringLiteral("bench_rejilla"));
    if (!bd_->crear() || !bd_->cargar(QStringLiteral("data/track.sql")) ||
        !bd_->cargar(QStringLiteral("bench/rejilla/historia.sql"))) {
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(bd_->error()));
        return false;
    }
    // No lights controller and no hub: nothing but the database takes time.
    if (!bd_->ejecutar(
            QStringLiteral("DELETE FROM valores WHERE campo IN ('logs','estados','puerto_winsock',"
                           "'servidor_winsock') OR campo LIKE 'semaforo%'; "
                           "INSERT INTO valores (campo, valor, caja) VALUES ('logs', '%1/logs', 0), "
                           "('estados', '%1', 0), ('servidor_winsock', '127.0.0.1', 0), "
                           "('puerto_winsock', '1', 0)")
                .arg(dir_)))
        return false;
    return GuardarConexion(*bd_);
}

// One start of the console process, until the mark shows in its run log; then it is stopped.
Arranque Banco::Consola() {
    QDir(dir_ + QStringLiteral("/logs")).removeRecursively();
    QDir().mkpath(dir_ + QStringLiteral("/logs"));
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("VASTEL_ORDENADOR"), QStringLiteral("BANCO"));
    e.insert(QStringLiteral("VASTEL_CARPETA"), dir_ + QStringLiteral("/programa"));
    e.insert(QStringLiteral("VASTEL_APAGAR_CMD"), QStringLiteral("/bin/true"));
    e.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Arranque a;
    QElapsedTimer reloj;
    reloj.start();
    p.start(qEnvironmentVariable("VASTEL_CONSOLA"), {});
    QString log;
    while (reloj.elapsed() < 60000) {
        const QStringList archivos = QDir(dir_ + QStringLiteral("/logs")).entryList(QDir::Files);
        if (!archivos.isEmpty()) {
            log = Leer(dir_ + QStringLiteral("/logs/") + archivos.first());
            if (a.carga == 0 && log.contains(QStringLiteral("Form_Load()")))
                a.carga = static_cast<double>(reloj.nsecsElapsed()) / 1e6;
            if (log.contains(kMarca)) break;
        }
        QThread::msleep(2);
    }
    a.ms = static_cast<double>(reloj.nsecsElapsed()) / 1e6;
    a.log = log;
    // Once up: the splash gone and the window shown.
    QThread::msleep(1500);
    a.kb = MemoriaKB(p.processId());
    p.kill();
    p.waitForFinished(5000);
    return a;
}

// The same statements on a connection of this process, through the database layer; with
// `carpetaLog`, the layer also writes its run-log line per statement, as the console must.
double Replica(const BaseDatosPrueba& bd, const QStringList& sql, const QString& carpetaLog = QString()) {
    if (!carpetaLog.isEmpty()) {
        QDir(carpetaLog).removeRecursively();
        QDir().mkpath(carpetaLog);
        objArchivo = std::make_unique<clsArchivo>();
        objArchivo->Abrir(carpetaLog, QStringLiteral("BANCO"));
    }
    struct Fin {
        ~Fin() { objArchivo.reset(); }
    } fin;
    QElapsedTimer reloj;
    reloj.start();
    auto cn = std::make_shared<ConexionMySQL>();
    const ServidorPrueba& s = bd.servidor();
    if (!cn->Abrir(s.servidor(), s.usuario, s.clave, bd.nombre())) return -1;
    clsDB db;
    db.SetCon(cn, QString());
    for (const QString& q : sql) db.EjecutarSQL(q);
    return static_cast<double>(reloj.nsecsElapsed()) / 1e6;
}

// The grid's preparation alone, in this process, against its own statements run alone.
void Preparacion(const BaseDatosPrueba& bd) {
    cnPrincipal = std::make_shared<ConexionMySQL>();
    const ServidorPrueba& s = bd.servidor();
    if (!cnPrincipal->Abrir(s.servidor(), s.usuario, s.clave, bd.nombre())) return;
    std::vector<double> grid, solas;
    qsizetype n = 0;
    for (int v = 0; v < kVueltas; ++v) {
        frmPrincipal w;
        w.CreaObjetos();
        w.objDB->SetCon(cnPrincipal, QString());
        QStringList sql;
        w.objDB->TiempoSQL = [&sql](const QString&, qint32, qint32, const QString& q, const QString&) {
            sql << q;
        };
        QElapsedTimer reloj;
        reloj.start();
        w.CreaBotones();
        w.PreparaKarts(true);
        grid.push_back(static_cast<double>(reloj.nsecsElapsed()) / 1e6);
        n = sql.size();
        solas.push_back(Replica(bd, sql));
    }
    cnPrincipal.reset();
    std::printf(
        "grid creation and preparation in-process: %.0f ms   its %lld statements alone %.0f ms   ratio "
        "%.2f\n",
        Mediana(grid), static_cast<long long>(n), Mediana(solas),
        Mediana(grid) / std::max(Mediana(solas), 1e-9));
}

// The tick over 1,000 cells with every wear part marked, against a plain loop over the same marks.
void Tic() {
    frmPrincipal w;
    w.CreaBotones();
    RejillaKarts& r = w.Rejilla();
    for (int i = 0; i < RejillaKarts::kCeldas; ++i)
        for (CapaForma CeldaRejilla::*p : kPiezasDesgaste) (r[i].*p).Tag = QStringLiteral("1");
    struct Marca {
        QString tag;
        bool visible = false;
    };
    std::vector<Marca> plano(static_cast<std::size_t>(RejillaKarts::kCeldas) * kPiezasDesgaste.size(),
                             Marca{QStringLiteral("1"), false});
    std::vector<double> tic, base;
    for (int v = 0; v < kVueltas; ++v) {
        QElapsedTimer reloj;
        reloj.start();
        for (int t = 0; t < kTics; ++t) w.tmrReloj_Timer();
        tic.push_back(static_cast<double>(reloj.nsecsElapsed()) / 1e3 / kTics);
        reloj.restart();
        for (int t = 0; t < kTics; ++t)
            for (Marca& m : plano)
                if (m.tag == QLatin1String("1")) m.visible = !m.visible;
        base.push_back(static_cast<double>(reloj.nsecsElapsed()) / 1e3 / kTics);
        QCoreApplication::processEvents();
    }
    std::printf(
        "one-second tick, 1,000 cells, 5,000 marked parts: %.1f us   plain loop %.1f us   ratio %.2f\n",
        Mediana(tic), Mediana(base), Mediana(tic) / std::max(Mediana(base), 1e-9));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Banco banco;
    if (!banco.Preparar()) return 1;
    std::vector<double> consola, carga, replica, replicaLog, memoria;
    qsizetype sentencias = 0;
    for (int v = 0; v < kVueltas; ++v) {
        const Arranque a = banco.Consola();
        const QStringList sql = Sentencias(a.log);
        if (sql.isEmpty()) {
            std::fprintf(stderr, "the console's run log has no statements\n");
            return 1;
        }
        sentencias = sql.size();
        consola.push_back(a.ms);
        carga.push_back(a.carga);
        memoria.push_back(static_cast<double>(a.kb) / 1024.0);
        replica.push_back(Replica(banco.Base(), sql));
        replicaLog.push_back(Replica(banco.Base(), sql, QDir::tempPath() + QStringLiteral("/vastel-banco-log")));
    }
    std::printf(
        "start-up until the grid is painted: %.0f ms   the same %lld statements alone %.0f ms   ratio %.2f\n",
        Mediana(consola), static_cast<long long>(sentencias), Mediana(replica),
        Mediana(consola) / std::max(Mediana(replica), 1e-9));
    std::printf("the same statements alone with their run-log lines: %.0f ms   ratio %.2f\n", Mediana(replicaLog),
                Mediana(consola) / std::max(Mediana(replicaLog), 1e-9));
    std::printf("of which before the main window's own start (process, session, settings): %.0f ms\n",
                Mediana(carga));
    std::printf("resident memory once up: %.1f MB\n", Mediana(memoria));
    Preparacion(banco.Base());
    Tic();
    return 0;
}
