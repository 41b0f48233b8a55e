// The database layer against a plain libmariadb loop doing the same work in the same run: a named
// search over 10,000 rows with a trivial row handler, and 1,000 setting reads. Prints the medians
// and their ratio; the figures are for the notes, nothing here fails on them.
#include <mysql.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "BaseDatosPrueba.h"
#include "common/db/clsDB.h"
#include "common/db/CajaDB.h"
#include "common/log/clsArchivo.h"

namespace {
// Builds a small test database, then times pairs of lambdas, one going through the database layer
// and one using the MySQL C API on its own connection. Medir runs each pair and reduces the
// timings to two medians, which Informar prints. The lambdas leave their sums or last value in
// variables of main, which compares them to confirm both sides did the same work. A mismatch only
// prints to stderr; failed setup or connection returns 1.
constexpr int kFilas = 10000;
constexpr int kLecturas = 1000;
// An odd count gives Mediana a true middle: with 15 timings it picks index 7, the eighth smallest.
constexpr int kVueltas = 15;

struct CerrarMySQL {
    void operator()(MYSQL* m) const { mysql_close(m); }
};
using Plano = std::unique_ptr<MYSQL, CerrarMySQL>;

// Returns null when the connection fails; the handle is then closed as `m` goes out of scope.
Plano AbrirPlano(const BaseDatosPrueba& bd) {
    Plano m(mysql_init(nullptr));
    // Must come before the connect, which applies it. Text then arrives as latin1, hence the
    // fromLatin1 in main's comparison.
    mysql_options(m.get(), MYSQL_SET_CHARSET_NAME, "latin1");
    const ServidorPrueba& s = bd.servidor();
    if (!mysql_real_connect(m.get(), s.host.toUtf8().constData(), s.usuario.toUtf8().constData(),
                            s.clave.toUtf8().constData(), bd.nombre().toUtf8().constData(),
                            static_cast<unsigned>(s.puerto), nullptr, CLIENT_FOUND_ROWS))
        return nullptr;
    return m;
}

// Runs a statement and walks its rows, handing each to `fila`.
void Consultar(MYSQL* m, const char* sql, const std::function<void(MYSQL_ROW)>& fila) {
    // A failed query ends the program, since a timing without its rows would mean nothing.
    if (mysql_query(m, sql) != 0) std::abort();
    // Buffers the whole result on the client. The row pointers die with mysql_free_result, so
    // `fila` must copy what it keeps.
    MYSQL_RES* r = mysql_store_result(m);
    while (MYSQL_ROW f = mysql_fetch_row(r)) fila(f);
    mysql_free_result(r);
}

struct Medianas {
    double capa, plano;
};

// Takes a copy, so sorting leaves the caller's order alone. `t` must not be empty.
double Mediana(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

double Ms(const std::function<void()>& trabajo) {
    QElapsedTimer reloj;
    reloj.start();
    trabajo();
    return static_cast<double>(reloj.nsecsElapsed()) / 1e6;
}

// One warm-up run each, then the two alternate, so caches and the server treat them alike.
Medianas Medir(const std::function<void()>& capa, const std::function<void()>& plano) {
    // The warm-up is untimed but still has its side effects, so each job runs 16 times in all.
    capa();
    plano();
    std::vector<double> tc, tp;
    for (int i = 0; i < kVueltas; ++i) {
        tc.push_back(Ms(capa));
        tp.push_back(Ms(plano));
    }
    return {Mediana(tc), Mediana(tp)};
}

// A ratio above 1 means the layer is slower: 6 ms against 4 ms prints 1.50.
void Informar(const char* que, Medianas m) {
    std::printf("%-38s layer %8.2f ms   plain %8.2f ms   ratio %.2f\n", que, m.capa, m.plano,
                m.capa / m.plano);
}
}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    BaseDatosPrueba bd(QStringLiteral("bench"));
    // The recursion limit is raised above the kFilas steps the number series needs.
    // 'semaforo_verde' has caja = 1, which sends the plain read on to its valores_cajas row for
    // caja_id 3.
    if (!bd.crear() ||
        !bd.ejecutar(
            QStringLiteral(
                "SET SESSION max_recursive_iterations = 100000;"
                "CREATE TABLE filas (id INT PRIMARY KEY AUTO_INCREMENT, numero INT, nombre VARCHAR(40));"
                "INSERT INTO filas (numero, nombre) WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                "FROM s"
                " WHERE n < %1) SELECT n, CONCAT('kart ', n) FROM s;"
                "CREATE TABLE valores (id INT PRIMARY KEY AUTO_INCREMENT, campo VARCHAR(60), valor "
                "VARCHAR(255), caja INT);"
                "CREATE TABLE valores_cajas (id INT PRIMARY KEY AUTO_INCREMENT, caja_id INT, campo "
                "VARCHAR(60),"
                " valor VARCHAR(255));"
                "INSERT INTO valores (campo, valor, caja) VALUES ('logs', '/tmp', 0), ('semaforo_verde', "
                "'http://v', 1);"
                "INSERT INTO valores_cajas (caja_id, campo, valor) VALUES (3, 'semaforo_verde', "
                "'http://v3');")
                .arg(kFilas))) {
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(bd.error()));
        return 1;
    }
    auto cn = std::make_shared<ConexionMySQL>();
    const ServidorPrueba& s = bd.servidor();
    Plano plano = AbrirPlano(bd);
    if (!cn->Abrir(s.servidor(), s.usuario, s.clave, bd.nombre()) || !plano) {
        std::fprintf(stderr, "connect failed\n");
        return 1;
    }
    clsDB db;
    db.SetCon(cn);
    // This 3 matches the caja_id of the inserted row and of the plain query; change them together.
    FijarProveedorCaja([] { return std::optional<qint32>(3); });

    long long suma = 0;
    db.BeforeActionDB = [&suma](const QString&, ResultadoMySQL& rst, qint32, bool&) {
        suma += rst.Campo(QStringLiteral("numero")).toInt();
    };
    // Numbers 1 to 10,000 add up to 50,005,000, so 16 runs give 800,080,000.
    long long sumaPlana = 0;
    const Medianas busqueda = Medir(
        [&] {
            db.SearchDB_SQL(QStringLiteral("SELECT * FROM filas"), QStringLiteral("filas"),
                            QStringLiteral("Bench"));
        },
        [&] {
            // Column 1 is `numero`, by the table's column order.
            Consultar(plano.get(), "SELECT * FROM filas",
                      [&sumaPlana](MYSQL_ROW f) { sumaPlana += std::atoi(f[1]); });
        });
    if (suma != sumaPlana) std::fprintf(stderr, "the two searches disagree: %lld / %lld\n", suma, sumaPlana);
    Informar("search over 10,000 rows", busqueda);

    QString valor;
    QByteArray leido;
    auto lecturasCapa = [&] {
        for (int i = 0; i < kLecturas; ++i)
            valor = db.GetValorDB(QStringLiteral("semaforo_verde")).toString();
    };
    auto lecturasPlanas = [&] {
        for (int i = 0; i < kLecturas; ++i) {
            bool porCaja = false;
            Consultar(plano.get(), "SELECT * FROM valores WHERE campo='semaforo_verde'", [&](MYSQL_ROW f) {
                // Assigning to the QByteArray copies the text, so it outlives the freed result.
                leido = f[2];
                // `caja` can be NULL, which arrives as a null pointer that atoi must not get.
                porCaja = f[3] && std::atoi(f[3]) == 1;
            });
            // Both branches query, so a read always costs two statements. If no row matches,
            // `leido` keeps the value from `valores`.
            Consultar(plano.get(),
                      porCaja ? "SELECT valor FROM valores_cajas WHERE caja_id=3 AND campo='semaforo_verde'"
                              : "SELECT valor FROM valores_cajas WHERE caja_id=0 AND campo='semaforo_verde'",
                      [&](MYSQL_ROW f) { leido = f[0]; });
        }
    };
    Informar("1,000 GetValorDB reads", Medir(lecturasCapa, lecturasPlanas));
    // Each read overwrites the previous one, so only the last values are compared.
    if (valor != QString::fromLatin1(leido)) std::fprintf(stderr, "the two reads disagree\n");

    // The same reads with the run log on: two lines per read, each its own open-append-close.
    QTemporaryDir carpeta;
    objArchivo = std::make_unique<clsArchivo>();
    objArchivo->Abrir(carpeta.path(), QStringLiteral("BENCH"));
    Informar("1,000 GetValorDB reads, run log on", Medir(lecturasCapa, lecturasPlanas));
    // Drops the log before `carpeta` is destroyed and removes its directory; objArchivo is not
    // local to main and would otherwise outlive it.
    objArchivo.reset();
    return 0;
}
