// The hub flooded while some of its clients never read: one client sends to everybody ("*") as fast
// as the hub takes it, N slow clients (spread over a few source addresses, as machines would be)
// never read, and a normal reader measures the round trip of a frame to itself meanwhile. Each run
// starts its own hub; the run with no slow clients is the baseline of the others.
//   bench_hub_limites [--hub PATH] [--slow 0,20,60,200] [--frames 20000] [--probes 400] [--rate 10000]
// --rate is the source's frames per second (0: as fast as the hub takes them, which also outruns a
// normal reader: the hub then drops it as it drops any client that falls 4 MiB behind).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Rutas.h"
#include "common/hub/CortadorTramas.h"

namespace {
using Reloj = std::chrono::steady_clock;

struct Hub {
    pid_t pid = -1;
    int puerto = 0;
    FILE* errores = nullptr;
    std::thread lector;           // drains the log, so that a full pipe never stalls the hub
    std::atomic<int> expulsados{0};
};

void Arrancar(const std::string& ruta, bool sinPresupuesto, Hub& hub) {
    int tubo[2];
    if (::pipe(tubo) != 0) std::exit(1);
    hub.pid = ::fork();
    if (hub.pid == 0) {
        ::dup2(tubo[1], 2);
        ::close(tubo[0]);
        if (sinPresupuesto)
            ::execl(ruta.c_str(), ruta.c_str(), "--port", "0", "--max-unsent-total", "4000000000", "--max-per-address",
                    "1000", static_cast<char*>(nullptr));
        else
            ::execl(ruta.c_str(), ruta.c_str(), "--port", "0", static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(tubo[1]);
    hub.errores = ::fdopen(tubo[0], "r");
    char linea[512];
    while (std::fgets(linea, sizeof linea, hub.errores)) {
        if (const char* p = std::strstr(linea, "listening on ")) {
            hub.puerto = std::atoi(std::strrchr(p, ':') + 1);
            break;
        }
    }
    if (hub.puerto == 0) {
        std::fprintf(stderr, "the hub did not start\n");
        std::exit(1);
    }
    hub.lector = std::thread([&hub] {
        char linea[1024];
        while (std::fgets(linea, sizeof linea, hub.errores))
            if (std::strstr(linea, "slowest reader")) ++hub.expulsados;
    });
}

// The slow readers the hub dropped for its budget.
int Parar(Hub& hub) {
    ::kill(hub.pid, SIGTERM);
    ::waitpid(hub.pid, nullptr, 0);
    hub.lector.join();
    std::fclose(hub.errores);
    return hub.expulsados;
}

long Kb(pid_t pid, const char* campo) {
    std::ifstream estado("/proc/" + std::to_string(pid) + "/status");
    std::string linea;
    while (std::getline(estado, linea))
        if (linea.rfind(campo, 0) == 0) return std::atol(linea.c_str() + std::strlen(campo));
    return -1;
}

int Conectar(int puerto, const char* desde, int bufferRecibir = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (bufferRecibir > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bufferRecibir, sizeof bufferRecibir);
    sockaddr_in origen{};
    origen.sin_family = AF_INET;
    ::inet_pton(AF_INET, desde, &origen.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&origen), sizeof origen);
    sockaddr_in destino{};
    destino.sin_family = AF_INET;
    destino.sin_port = htons(static_cast<uint16_t>(puerto));
    destino.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&destino), sizeof destino) != 0) {
        std::perror("connect");
        std::exit(1);
    }
    const int uno = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
    return fd;
}

bool EnviarTodo(int fd, const QByteArray& bytes) {
    for (qsizetype hecho = 0; hecho < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.constData() + hecho, static_cast<size_t>(bytes.size() - hecho), MSG_NOSIGNAL);
        if (n <= 0) return false;
        hecho += n;
    }
    return true;
}

QByteArray Trama(const QString& name, const QString& dest, qint32 cmd, const QString& data) {
    return ArmarTrama({name, QString(), dest, cmd, data});
}

// Reads until a frame named `name` comes; false after `ms` without one.
bool Esperar(int fd, CortadorTramas& cortador, const QString& name, int ms) {
    const auto limite = Reloj::now() + std::chrono::milliseconds(ms);
    char bloque[65536];
    QByteArray trama;
    while (Reloj::now() < limite) {
        while (cortador.Siguiente(trama) == CortadorTramas::Corte::Trama) {
            const auto m = LeerTrama(trama);
            if (m && m->name == name) return true;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::recv(fd, bloque, sizeof bloque, 0);
        if (n <= 0) return false;
        cortador.Agregar(QByteArrayView(bloque, n));
    }
    return false;
}

struct Resultado {
    int lentos;
    long rssPicoKb, rssFinKb;
    double p50, p99, maximo;
    int perdidas, expulsados;
};

Resultado Correr(const std::string& ruta, bool sinPresupuesto, int lentos, int tramas, int sondas, int ritmo) {
    Hub hub;
    Arrancar(ruta, sinPresupuesto, hub);
    const long base = Kb(hub.pid, "VmRSS:");
    const int lector = Conectar(hub.puerto, "127.0.0.1");
    CortadorTramas cortador(1 << 20);
    EnviarTodo(lector, Trama({}, {}, 1, "PC01.Vastel") + Trama("LISTO", {}, 99, "x"));
    Esperar(lector, cortador, "", 5000);
    std::vector<int> quietos;
    for (int i = 0; i < lentos; ++i) {
        // Up to 16 from each of several addresses of the loopback network.
        const std::string desde = "127.0.1." + std::to_string(1 + i / 16);
        quietos.push_back(Conectar(hub.puerto, desde.c_str(), 4096));
        EnviarTodo(quietos.back(), Trama({}, {}, 1, QStringLiteral("LENTO%1.Lustrel").arg(i)));
    }
    const int fuente = Conectar(hub.puerto, "127.0.0.2");
    EnviarTodo(fuente, Trama({}, {}, 1, "FUENTE.Vastel"));
    ::usleep(200000);

    std::atomic<bool> fin{false};
    std::thread inundar([&] {
        const QByteArray trama = Trama("RIADA", "*", 10, QString(1000, u'x'));
        // The source reads what comes back to it too, or it would be one more slow client.
        char bloque[65536];
        const auto inicio = Reloj::now();
        for (int i = 0; i < tramas && !fin; ++i) {
            if (ritmo > 0 && i % 10 == 0)
                std::this_thread::sleep_until(inicio + std::chrono::microseconds(1000000LL * i / ritmo));
            if (!EnviarTodo(fuente, trama)) break;
            while (::recv(fuente, bloque, sizeof bloque, MSG_DONTWAIT) > 0) {
            }
        }
    });
    std::vector<double> ms;
    int perdidas = 0;
    long pico = base;
    for (int i = 0; i < sondas; ++i) {
        const auto antes = Reloj::now();
        EnviarTodo(lector, Trama("ECO", "PC01.Vastel", 10, QString::number(i)));
        if (!Esperar(lector, cortador, "ECO", 5000)) ++perdidas;
        ms.push_back(std::chrono::duration<double, std::milli>(Reloj::now() - antes).count());
        pico = std::max(pico, Kb(hub.pid, "VmRSS:"));
        ::usleep(5000);
    }
    fin = true;
    inundar.join();
    ::usleep(1500000);  // the hub gives freed memory back a second after the drops
    const long final = Kb(hub.pid, "VmRSS:");
    std::sort(ms.begin(), ms.end());
    const auto percentil = [&](double p) { return ms[static_cast<size_t>(p * double(ms.size() - 1))]; };
    for (int fd : quietos) ::close(fd);
    ::close(fuente);
    ::close(lector);
    const int expulsados = Parar(hub);
    return {lentos, pico, final, percentil(0.5), percentil(0.99), ms.back(), perdidas, expulsados};
}
}  // namespace

int main(int argc, char* argv[]) {
    std::string ruta = std::getenv("VASTEL_HUB") ? std::getenv("VASTEL_HUB") : "vastel-hub";
    std::vector<int> grupos{0, 20, 60, 200};
    int tramas = 20000, sondas = 400, ritmo = 10000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opcion = argv[i];
        if (opcion == "--hub") ruta = argv[i + 1];
        if (opcion == "--frames") tramas = std::atoi(argv[i + 1]);
        if (opcion == "--probes") sondas = std::atoi(argv[i + 1]);
        if (opcion == "--rate") ritmo = std::atoi(argv[i + 1]);
        if (opcion == "--slow") {
            grupos.clear();
            for (const QByteArray& n : QByteArray(argv[i + 1]).split(',')) grupos.push_back(n.toInt());
        }
    }
    ::signal(SIGPIPE, SIG_IGN);
    std::printf("flood of %d frames of 1 KiB to \"*\" at %d a second (0: unpaced); %d round trips of a normal "
                "reader meanwhile\n",
                tramas, ritmo, sondas);
    // Each count with the hub's limits as they stand, then with no total budget (each client still
    // capped at 4 MiB unsent, as before the budget): the difference is the budget's work.
    std::printf("%-10s %6s %14s %14s %9s %9s %9s %6s %8s\n", "hub", "slow", "peak RSS MB", "after MB", "p50 ms",
                "p99 ms", "max ms", "lost", "dropped");
    for (const bool sinPresupuesto : {false, true}) {
        for (int lentos : grupos) {
            const Resultado r = Correr(ruta, sinPresupuesto, lentos, tramas, sondas, ritmo);
            std::printf("%-10s %6d %14.1f %14.1f %9.2f %9.2f %9.2f %6d %8d\n", sinPresupuesto ? "no budget" : "limits",
                        r.lentos, r.rssPicoKb / 1024.0, r.rssFinKb / 1024.0, r.p50, r.p99, r.maximo, r.perdidas,
                        r.expulsados);
            std::fflush(stdout);
        }
    }
    return 0;
}
