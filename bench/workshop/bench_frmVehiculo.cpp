// The kart window's load time for a kart with a year of history, from its creation until it shows,
// against the same statements run alone through the database layer in the same run (what the
// window adds is its controls and lists). Prints the medians; nothing here fails on them.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "BaseDatosPrueba.h"
#include "common/db/ConexionMySQL.h"
#include "common/db/clsDB.h"
#include "common/ini/clsINI.h"
#include "workshop/vehiculo/frmVehiculo.h"

namespace {

constexpr int kVueltas = 15;
constexpr qint32 kKart = 1;

struct Sentencia {
    QString nombre;
    QString sql;
};

double Mediana(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Creation, loading and the first show: the time the operator waits after touching the cell.
double AbrirVentana(std::vector<Sentencia>* sentencias) {
    QElapsedTimer reloj;
    reloj.start();
    double ms = 0;
    frmVehiculo v;
    if (sentencias) {
        v.Form_Load();
        v.objDB->TiempoSQL = [sentencias](const QString& n, qint32, qint32, const QString& sql,
                                          const QString&) {
            sentencias->push_back({n, sql});
        };
    }
    frmVehiculo::ProximaRespuesta = [&](frmVehiculo& w) {
        w.repaint();
        ms = static_cast<double>(reloj.nsecsElapsed()) / 1e6;
    };
    v.Ejecutar(kKart);
    return ms;
}

// Each statement the window ran, once, in the order they ended: searches as searches with a row
// handler that reads a field, single reads as statements whose result is read whole.
double SoloConsultas(clsDB& db, const std::vector<Sentencia>& sentencias) {
    QElapsedTimer reloj;
    reloj.start();
    for (const Sentencia& s : sentencias) {
        if (s.nombre == u"GetCampoDB" || s.nombre == u"GetValorDB" || s.nombre == u"EjecutarSQL") {
            db.EjecutarSQL(s.sql);
        } else {
            db.SearchDB_SQL(s.sql, QString(), s.nombre);
        }
    }
    return static_cast<double>(reloj.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    BaseDatosPrueba bd(QStringLiteral("bvehiculo"));
    if (!bd.crear() || !bd.cargar(QStringLiteral("data/track.sql")) ||
        !bd.cargar(QStringLiteral("data/demo.sql")) ||
        !bd.cargar(QStringLiteral("bench/workshop/anio.sql"))) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(bd.error()));
        return 1;
    }
    cnPrincipal = std::make_shared<ConexionMySQL>();
    const ServidorPrueba& s = bd.servidor();
    if (!cnPrincipal->Abrir(s.servidor(), s.usuario, s.clave, bd.nombre())) return 1;
    objConfig.INI_CAJA = QStringLiteral("2");

    std::vector<Sentencia> sentencias;
    AbrirVentana(&sentencias);
    clsDB db;
    db.SetCon(cnPrincipal);
    db.BeforeActionDB = [](const QString&, ResultadoMySQL& rst, qint32, bool&) {
        rst.Campo(QStringLiteral("id"));
    };

    std::vector<double> ventana, consultas;
    for (int i = 0; i < kVueltas; ++i) {
        ventana.push_back(AbrirVentana(nullptr));
        consultas.push_back(SoloConsultas(db, sentencias));
    }
    std::printf("kart %d: %s karts_averias, %s motores_averias, %s karts_estados rows; %s session results\n",
                kKart,
                qPrintable(bd.valor(QStringLiteral("SELECT COUNT(*) FROM karts_averias WHERE kart_id=1"))),
                qPrintable(bd.valor(QStringLiteral("SELECT COUNT(*) FROM motores_averias WHERE motor_id=1"))),
                qPrintable(bd.valor(QStringLiteral("SELECT COUNT(*) FROM karts_estados WHERE kart_id=1"))),
                qPrintable(bd.valor(QStringLiteral("SELECT COUNT(*) FROM tandas_pilotos"))));
    const double mv = Mediana(ventana), mc = Mediana(consultas);
    std::printf("kart window, created until shown (%d runs): median %8.2f ms\n", kVueltas, mv);
    std::printf("its %zu statements alone through clsDB:        median %8.2f ms   ratio %.2f\n",
                sentencias.size(), mc, mv / mc);
    cnPrincipal.reset();
    return 0;
}
