// What a save's whole-or-nothing costs: the kart window's state save (the kart's row and its
// history row, two named actions) inside the transaction the workshop uses (its tables locked
// together, MyISAM rows journalled for their undo), against the same two actions between a plain
// START TRANSACTION and COMMIT, in the same run, on InnoDB and on MyISAM tables. Prints the
// medians; nothing here fails on them.
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "BaseDatosPrueba.h"
#include "common/db/ConexionMySQL.h"
#include "common/db/Transaccion.h"
#include "common/db/clsDB.h"

namespace {

constexpr int kVueltas = 300;

double Mediana(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// The two actions of a state save, as the window runs them.
bool Guarda(clsDB& db, int vuelta) {
    db.BeforeActionDB = [vuelta](const QString& nombre, ResultadoMySQL& rst, qint32, bool&) {
        const QVariant estado = vuelta % 2 == 0 ? QVariant() : QVariant(2);
        if (nombre == u"GuardarEstado") {
            rst.FijarCampo(u"estado_id"_qs, estado);
            rst.FijarCampo(u"nota"_qs, u"nota de la vuelta "_qs + QString::number(vuelta));
        } else {
            rst.FijarCampo(u"fechahora"_qs, QDateTime::currentDateTime());
            rst.FijarCampo(u"kart_id"_qs, 1);
            rst.FijarCampo(u"estado_id"_qs, estado);
        }
    };
    return db.EditDB(u"*"_qs, u"karts"_qs, u"id=1"_qs, u"GuardarEstado"_qs) &&
           db.AddNewDB(u"karts_estados"_qs, u"HistorialEstado"_qs);
}

double Medir(const std::function<void(int)>& paso) {
    std::vector<double> t;
    for (int i = 0; i < kVueltas; ++i) {
        QElapsedTimer reloj;
        reloj.start();
        paso(i);
        t.push_back(static_cast<double>(reloj.nsecsElapsed()) / 1e6);
    }
    return Mediana(t);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    BaseDatosPrueba bd(u"bguardado"_qs);
    if (!bd.crear() || !bd.cargar(u"data/track.sql"_qs) ||
        !bd.ejecutar(u"INSERT INTO karts (id, numero) VALUES (1, 1)"_qs)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(bd.error()));
        return 1;
    }
    auto cn = std::make_shared<ConexionMySQL>();
    const ServidorPrueba& s = bd.servidor();
    if (!cn->Abrir(s.servidor(), s.usuario, s.clave, bd.nombre())) {
        std::fprintf(stderr, "connection: %s\n", qPrintable(cn->TextoError()));
        return 1;
    }
    clsDB db;
    db.SetCon(cn);
    bool bien = true;
    for (const char* motor : {"InnoDB", "MyISAM"}) {
        bd.ejecutar(u"ALTER TABLE karts ENGINE="_qs + QLatin1String(motor) + u"; ALTER TABLE karts_estados ENGINE="_qs +
                    QLatin1String(motor));
        const double plana = Medir([&](int i) {
            db.EjecutarSQL(u"START TRANSACTION"_qs);
            bien = Guarda(db, i) && bien;
            db.EjecutarSQL(u"COMMIT"_qs);
        });
        const double entera = Medir([&](int i) {
            Transaccion t(db, {u"karts"_qs, u"karts_estados"_qs});
            t.Comprobar(Guarda(db, i));
            bien = t.Confirmar() && bien;
        });
        std::printf("%s: state save, median of %d: %.3f ms whole or nothing, %.3f ms plain transaction "
                    "(baseline)\n",
                    motor, kVueltas, entera, plana);
    }
    return bien ? 0 : 1;
}
