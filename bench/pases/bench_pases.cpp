// A pass scan at the pit gate on a day of 2,000 passes over 10 models, with every announcement's
// sound file present: from the Enter to TICKET_BOXES at another hub client; and the recount alone.
// The baseline is the same statements replayed alone through the database layer, alternating with
// the real runs. Prints medians; nothing here fails on them.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "ClientePrueba.h"
#include "PistaPases.h"
#include "common/db/clsDB.h"
#include "common/hub/clsCliente.h"

namespace {

// Number of measured turns. The loop in main runs one more and throws the first away. An odd count
// gives the median a true middle element: with 101 values, index 50 has fifty on each side.
constexpr int kVueltas = 101;

// Takes the vector by value, so sorting leaves the caller's samples in turn order. It needs at
// least one value.
double Mediana(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// The day: 10 models, 700 tickets of today, one line each, 2,000 passes in 10 turns (some without),
// mostly waiting, some in the pit, on the track or used.
const char* kDia =
    "SET SESSION max_recursive_iterations = 100000;"
    "DELETE FROM vehiculos; DELETE FROM elementos; DELETE FROM tickets; DELETE FROM lineas; DELETE FROM "
    "pases;"
    "DELETE FROM pases_turnos;"
    "INSERT INTO vehiculos (id, vehiculo, nombre_corto, color, visible) WITH RECURSIVE s(n) AS (SELECT 1 "
    "UNION ALL "
    "  SELECT n + 1 FROM s WHERE n < 10) SELECT n, CONCAT('Modelo ', n), CONCAT('M', n), n MOD 16, 1 FROM s;"
    "INSERT INTO elementos (id, vehiculo_id) SELECT id, id FROM vehiculos;"
    "INSERT INTO tickets (id, numero, fecha, hora, anulado) WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL "
    "  SELECT n + 1 FROM s WHERE n < 700) SELECT n, n, CURDATE(), "
    "  TIME(GREATEST(NOW() - INTERVAL (700 - n) MINUTE, CURDATE())), n MOD 50 = 0 FROM s;"
    "INSERT INTO lineas (id, ticket_id, elemento_id) SELECT id, id, 1 + id MOD 10 FROM tickets;"
    "INSERT INTO pases (id, estado, usado, linea_id, vehiculo_id, turno) WITH RECURSIVE s(n) AS (SELECT 1 "
    "UNION ALL "
    "  SELECT n + 1 FROM s WHERE n < 2000) SELECT n, CASE WHEN n MOD 5 = 0 THEN 1 WHEN n MOD 7 = 0 THEN 2 "
    "ELSE 0 END,"
    "  n MOD 11 = 0, 1 + n MOD 700, 1 + (1 + n MOD 700) MOD 10,"
    "  IF(n MOD 13 = 0, NULL, CONCAT(DATE_FORMAT(CURDATE(), '%Y%m%d'), LPAD(1 + n DIV 200, 2, '0'))) FROM s;"
    "INSERT INTO pases_turnos (turno, bloqueo, pantalla_id) SELECT DISTINCT turno, 0, 1 FROM pases "
    "  WHERE turno IS NOT NULL;";

// The console linked to the hub directly, without the tests' recording proxy.
struct ConsolaDirecta {
    std::unique_ptr<frmPrincipal> w = std::make_unique<frmPrincipal>();
    explicit ConsolaDirecta(quint16 puerto) {
        w->CreaObjetos();
        w->objDB->SetCon(cnPrincipal, QString());
        w->objCliente->Conectar(w->tcpCliente, QStringLiteral("127.0.0.1"), puerto, w->tmrCliente);
        // Serves events for up to 5 seconds while the link comes up. The outcome is not kept here,
        // so main asks EstaConectado() again before measuring.
        QTest::qWaitFor([this] { return w->objCliente->EstaConectado(); }, 5000);
    }
};

// Waits (serving the event queue, without sleeping) for the next TICKET_BOXES at the client.
bool Espera(ClientePrueba& otro) {
    // Polls in a tight loop because a sleep would be added to the time being measured. Gives up
    // after 5 seconds and returns false.
    QElapsedTimer limite;
    limite.start();
    while (limite.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        for (const tMensaje& m : otro.Tomar())
            if (m.name == u"TICKET_BOXES") return true;
    }
    return false;
}

// Starts from nanoseconds to keep the fraction: 2,500,000 ns gives 2.5, where elapsed() would give
// whole milliseconds.
double Ms(const QElapsedTimer& reloj) {
    return static_cast<double>(reloj.nsecsElapsed()) / 1e6;
}

// CPU time taken by the hypervisor, in clock ticks summed over all processors since boot. Only the
// difference between two calls is useful. Returns 0 when the figure cannot be read.
quint64 Robado() {
    QFile f(QStringLiteral("/proc/stat"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // The first line starts with "cpu" and two spaces. simplified() makes them one, so the label
    // is c[0] and steal, the eighth figure, is c[8].
    const QList<QByteArray> c = f.readLine().simplified().split(' ');
    return c.size() > 8 ? c[8].toULongLong() : 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    PistaPases pista;
    if (!pista.IniciarPases(true) || !pista.Base().ejecutar(QString::fromLatin1(kDia))) {
        std::fprintf(stderr, "setup failed: %s %s\n", qPrintable(pista.Error()),
                     qPrintable(pista.Base().error()));
        return 1;
    }
    for (const char* nombre : {"pase_error", "ticket_anulado", "pase_usado", "pase_ok", "pase_en_boxes",
                               "pase_en_pista", "nuevos_clientes", "tanda_inicio", "tanda_fin"})
        pista.ConSonido(QStringLiteral("audio/") + QLatin1String(nombre), 150);
    // The numbers 1 to 10 match the vehicle ids that kDia inserts.
    for (int m = 1; m <= 10; ++m) pista.ConSonido(QStringLiteral("audio/modelos/%1").arg(m), 150);

    ConsolaDirecta consola(pista.PuertoHub());
    frmPrincipal& w = *consola.w;
    w.cmdInicioParo->Tag = QStringLiteral("0");
    ClientePrueba otro;
    if (!w.objCliente->EstaConectado() || !otro.Conectar(pista.PuertoHub(), QStringLiteral("OTRO.Caja"))) {
        std::fprintf(stderr, "hub link failed\n");
        return 1;
    }
    QStringList sentencias;
    // Records the text of each statement reported by the window's own database object. The list is
    // cleared before each measured step, so it holds that step's statements.
    w.objDB->TiempoSQL = [&sentencias](const QString&, qint32, qint32, const QString& sql, const QString&) {
        sentencias.append(sql);
    };
    // A second database object on the same connection, without the recording hook. Replays through
    // it do not add to the list they are reading.
    clsDB plana;
    plana.SetCon(cnPrincipal);
    // Runs the list in its recorded order and returns the total milliseconds. Any statement that
    // writes takes effect again.
    const auto repetir = [&plana](const QStringList& lista) {
        QElapsedTimer reloj;
        reloj.start();
        for (const QString& sql : lista) plana.EjecutarSQL(sql);
        return Ms(reloj);
    };
    const QStringList esperando = pista.Base().consultar(QStringLiteral(
        "SELECT p.id FROM pases p JOIN lineas l ON l.id = p.linea_id JOIN tickets t ON "
        "t.id = l.ticket_id WHERE p.estado = 0 AND p.usado = 0 AND t.anulado = 0 ORDER BY p.id"));
    // Each turn scans a different pass, warm-up included, so 102 are needed.
    if (esperando.size() < kVueltas + 1) return 1;

    std::vector<double> lectura, lecturaPlana, recuento, recuentoPlano;
    int sinRespuesta = 0;
    const quint64 robadoAntes = Robado();
    for (int i = 0; i <= kVueltas; ++i) {
        // Messages left from the previous turn must go first, or an old TICKET_BOXES would end the
        // wait at once.
        otro.Tomar();
        sentencias.clear();
        // The id is padded to eight digits: pass 13 is typed as P00000013. The clock starts after
        // this, so filling the box is not measured.
        w.txtCodBarras->setText(QStringLiteral("P%1").arg(esperando[i].toInt(), 8, 10, QChar(u'0')));
        QElapsedTimer reloj;
        reloj.start();
        int tecla = 13;
        w.Form_KeyPress(tecla);
        // A scan that times out is counted, and its wait of about 5 seconds still enters the
        // samples. The count includes the warm-up turn.
        if (!Espera(otro)) ++sinRespuesta;
        const double t = Ms(reloj);
        // Copied because the list is cleared for the recount, while the report below still needs
        // the size of the scan's list.
        const QStringList deLectura = sentencias;
        const double tp = repetir(deLectura);

        sentencias.clear();
        reloj.restart();
        w.ActualizaPases(false);
        const double r = Ms(reloj);
        const double rp = repetir(sentencias);
        if (i == 0) continue;  // warm-up
        lectura.push_back(t);
        lecturaPlana.push_back(tp);
        recuento.push_back(r);
        recuentoPlano.push_back(rp);
        // Reported once, on the first measured turn. Each recount statement is replayed singly,
        // and those above 1 ms are printed, cut to 110 characters.
        if (i == 1) {
            std::printf("one scan runs %lld statements, one recount %lld; the slowest of the recount:\n",
                        static_cast<long long>(deLectura.size()), static_cast<long long>(sentencias.size()));
            for (const QString& sql : sentencias)
                if (const double ms = repetir({sql}); ms > 1.0)
                    std::printf("  %6.2f ms  %s\n", ms, qPrintable(sql.left(110)));
        }
    }
    // A high steal figure means the machine was short of CPU during the run, so the times are less
    // reliable.
    std::printf("scans: %d, without TICKET_BOXES: %d, CPU steal meanwhile: %llu ticks\n", kVueltas,
                sinRespuesta, static_cast<unsigned long long>(Robado() - robadoAntes));
    // The ratio divides the two medians; it is not the median of the per-turn ratios.
    std::printf("%-46s %8.2f ms   baseline %8.2f ms   ratio %.2f\n",
                "Enter -> TICKET_BOXES at another client", Mediana(lectura), Mediana(lecturaPlana),
                Mediana(lectura) / Mediana(lecturaPlana));
    std::printf("%-46s %8.2f ms   baseline %8.2f ms   ratio %.2f\n", "recount alone (ActualizaPases)",
                Mediana(recuento), Mediana(recuentoPlano), Mediana(recuento) / Mediana(recuentoPlano));
    std::printf(
        "pass states after the run: %s\n",
        qPrintable(pista.Base()
                       .consultar(QStringLiteral("SELECT CONCAT(estado, ':', COUNT(*)) FROM pases WHERE "
                                                 "usado = 0 GROUP BY estado"))
                       .join(u' ')));
    pista.PararPases();
    return 0;
}
