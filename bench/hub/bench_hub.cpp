// Fan-out benchmark of the hub, side by side with an MQTT broker, and the cost of cutting a burst of
// received bytes into frames.
//   bench_hub --hub-port N [--mqtt-port M] [--hub-pid P] [--clients N] [--payload 64]
// One client sends to everybody ("*" on the hub, one topic on the broker) while the others receive:
// unpaced, and on a ladder of fixed rates; each payload carries its send time, so every delivery
// gives one latency. Runs of the two servers alternate; 50 and 200 receivers unless --clients.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QByteArray>
#include <QElapsedTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Rutas.h"
#include "common/hub/CortadorTramas.h"
#include "common/hub/modWinSock.h"

namespace {
using Reloj = std::chrono::steady_clock;

qint64 AhoraNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Reloj::now().time_since_epoch()).count();
}

int Conectar(int puerto) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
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

void EnviarTodo(int fd, const QByteArray& bytes) {
    for (qsizetype hecho = 0; hecho < bytes.size();) {
        const ssize_t n =
            ::send(fd, bytes.constData() + hecho, static_cast<size_t>(bytes.size() - hecho), MSG_NOSIGNAL);
        if (n <= 0) return;
        hecho += n;
    }
}

// The time stamp first, padded to the payload size.
QByteArray Carga(qint64 ns, int largo) {
    QByteArray carga = QByteArray::number(ns) + ' ';
    return carga.leftJustified(largo, 'x');
}

// One side of the comparison: how a client says hello, sends one payload to everybody and reads the
// payloads out of what it receives.
class Protocolo {
public:
    virtual ~Protocolo() = default;
    virtual QByteArray Saludo(const QString& cliente, bool emisor) = 0;
    virtual QByteArray Publicar(const QByteArray& carga) = 0;
    // Appends received bytes; returns the payloads complete so far.
    virtual void Recibir(int conexion, const char* bytes, qsizetype n, std::vector<QByteArray>& cargas) = 0;
    // Bytes each receiver expects before it is ready (answers to the hello).
    virtual bool Listo(int conexion) const = 0;
    virtual const char* Nombre() const = 0;
};

class ProtocoloHub : public Protocolo {
public:
    explicit ProtocoloHub(int conexiones)
        : cortadores_(conexiones), listos_(static_cast<size_t>(conexiones), 0) {}
    QByteArray Saludo(const QString& cliente, bool) override {
        // The keep-alive after the name frame tells when the hub has taken it.
        return ArmarTrama({QString(), QString(), QString(), CMD_NOMBRE, cliente}) +
               ArmarTrama({QString(), QString(), QString(), CMD_LATIDO, QStringLiteral("listo")});
    }
    QByteArray Publicar(const QByteArray& carga) override {
        return "<name>BENCH<orig><dest>*<cmd>10<data>" + carga + "<.>";
    }
    void Recibir(int conexion, const char* bytes, qsizetype n, std::vector<QByteArray>& cargas) override {
        CortadorTramas& cortador = cortadores_[conexion];
        cortador.Agregar(QByteArrayView(bytes, n));
        QByteArray trama;
        while (cortador.Siguiente(trama) == CortadorTramas::Corte::Trama) {
            if (trama.contains("<cmd>99<")) {
                listos_[conexion] = 1;
                continue;
            }
            const qsizetype datos = trama.indexOf("<data>");
            if (datos >= 0) cargas.push_back(trama.mid(datos + 6, trama.size() - datos - 9));
        }
    }
    bool Listo(int conexion) const override { return listos_[conexion]; }
    const char* Nombre() const override { return "vastel-hub"; }

private:
    std::vector<CortadorTramas> cortadores_;
    std::vector<char> listos_;  // one byte each: written from several threads
};

// MQTT 3.1.1, the few packets a QoS 0 publisher and subscriber need.
class ProtocoloMqtt : public Protocolo {
public:
    explicit ProtocoloMqtt(int conexiones)
        : buffers_(conexiones), listos_(static_cast<size_t>(conexiones), 0) {}
    QByteArray Saludo(const QString& cliente, bool emisor) override {
        QByteArray conectar("\x00\x04MQTT\x04\x02\x00\x3c", 10);
        conectar += Cadena(cliente.toLatin1());
        QByteArray saludo = Paquete(0x10, conectar);
        // The publisher subscribes to a topic of its own, so its SUBACK also marks it ready.
        saludo += Paquete(0x82, QByteArray("\x00\x01", 2) + Cadena(emisor ? "propio" : kTema) + '\0');
        return saludo;
    }
    QByteArray Publicar(const QByteArray& carga) override { return Paquete(0x30, Cadena(kTema) + carga); }
    void Recibir(int conexion, const char* bytes, qsizetype n, std::vector<QByteArray>& cargas) override {
        QByteArray& b = buffers_[conexion];
        b.append(bytes, n);
        qsizetype pos = 0;
        while (true) {
            qsizetype largo = 0, cabecera = 1;
            int desplazamiento = 0;
            bool completo = false;
            for (; pos + cabecera < b.size() && cabecera <= 4; ++cabecera) {
                const auto byte = static_cast<unsigned char>(b[pos + cabecera]);
                largo |= qsizetype(byte & 0x7f) << desplazamiento;
                desplazamiento += 7;
                if (!(byte & 0x80)) {
                    completo = true;
                    ++cabecera;
                    break;
                }
            }
            if (!completo || pos + cabecera + largo > b.size()) break;
            const auto tipo = static_cast<unsigned char>(b[pos]) >> 4;
            if (tipo == 9) listos_[conexion] = 1;
            if (tipo == 3) {
                const char* cuerpo = b.constData() + pos + cabecera;
                const int tema =
                    (static_cast<unsigned char>(cuerpo[0]) << 8) | static_cast<unsigned char>(cuerpo[1]);
                cargas.emplace_back(cuerpo + 2 + tema, largo - 2 - tema);
            }
            pos += cabecera + largo;
        }
        b.remove(0, pos);
    }
    bool Listo(int conexion) const override { return listos_[conexion]; }
    const char* Nombre() const override { return "mosquitto"; }

private:
    static constexpr const char* kTema = "vastel/bench";
    static QByteArray Cadena(const QByteArray& texto) {
        return QByteArray(1, char(texto.size() >> 8)) + char(texto.size() & 0xff) + texto;
    }
    static QByteArray Paquete(unsigned char tipo, const QByteArray& cuerpo) {
        QByteArray paquete(1, char(tipo));
        for (qsizetype resto = cuerpo.size();;) {
            const char byte = char(resto & 0x7f);
            resto >>= 7;
            paquete += resto ? char(byte | 0x80) : byte;
            if (!resto) break;
        }
        return paquete + cuerpo;
    }
    std::vector<QByteArray> buffers_;
    std::vector<char> listos_;  // one byte each: written from several threads
};

struct Resultado {
    qint64 enviados = 0;
    qint64 esperados = 0;
    qint64 entregados = 0;
    double segundos = 0;  // from the first send to the last delivery
    double medianaUs = 0, p99Us = 0, maximoUs = 0;
    double robo = 0;  // share of the machine's processor time the host took meanwhile, in %
    double PorSegundo() const { return segundos > 0 ? entregados / segundos : 0; }
    bool Completo() const { return entregados == esperados; }
};

struct Prueba {
    int puerto = 0;
    int clientes = 50;
    int ritmo = 1000;  // messages per second; 0: as fast as the receivers take them
    double segundos = 5;
    int carga = 64;
};

// Unpaced, the sender stays at most this many messages ahead of the slowest receiver: the servers'
// queues stay small, so the rate is what they deliver, not what they can buffer.
constexpr qint64 kVentana = 500;

// The connections of the receivers, split over a few polling threads so that the measuring side
// keeps up with the server; each thread keeps the latencies of its own connections.
class Receptores {
public:
    // `fds` is filled with `conexiones` descriptors before the first Leer.
    Receptores(Protocolo& protocolo, const std::vector<int>& fds, int conexiones, int emisor)
        : protocolo_(protocolo),
          fds_(fds),
          emisor_(emisor),
          bloque_(static_cast<size_t>(conexiones)),
          cuentas_(static_cast<size_t>(conexiones)) {}

    // Reads the connections [desde, hasta) once; the latencies of the payloads go to `latencias`.
    void Leer(int desde, int hasta, std::vector<pollfd>& sondeo, std::vector<qint64>& latencias,
              int esperaMs) {
        if (::poll(sondeo.data(), sondeo.size(), esperaMs) <= 0) return;
        std::vector<QByteArray> cargas;
        for (int i = desde; i < hasta; ++i) {
            pollfd& p = sondeo[i - desde];
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::recv(fds_[i], bloque_[i].data(), bloque_[i].size(), 0);
            if (n <= 0) {
                p.fd = -1;  // dropped by the server: it counts as missed deliveries
                cuentas_[i] = std::numeric_limits<qint64>::max();  // holds back no sender
                continue;
            }
            protocolo_.Recibir(i, bloque_[i].data(), n, cargas);
            if (i == emisor_) cargas.clear();  // the publisher's own copies
            const qint64 ahora = AhoraNs();
            for (const QByteArray& c : cargas)
                latencias.push_back(ahora - c.left(c.indexOf(' ')).toLongLong());
            entregados_ += static_cast<qint64>(cargas.size());
            cuentas_[i] += static_cast<qint64>(cargas.size());
            if (!cargas.empty()) ultimaNs_ = ahora;
            cargas.clear();
        }
    }
    static std::vector<pollfd> Sondeo(const std::vector<int>& fds, int desde, int hasta) {
        std::vector<pollfd> sondeo;
        for (int i = desde; i < hasta; ++i) sondeo.push_back({fds[i], POLLIN, 0});
        return sondeo;
    }
    qint64 Entregados() const { return entregados_; }
    qint64 UltimaNs() const { return ultimaNs_; }
    // Payloads received by the receiver that has received the fewest.
    qint64 Minimo() const {
        qint64 minimo = std::numeric_limits<qint64>::max();
        for (size_t i = 0; i < cuentas_.size(); ++i)
            if (static_cast<int>(i) != emisor_) minimo = std::min<qint64>(minimo, cuentas_[i]);
        return minimo;
    }

private:
    Protocolo& protocolo_;
    const std::vector<int>& fds_;
    int emisor_;
    std::vector<std::array<char, 1 << 16>> bloque_;
    std::vector<std::atomic<qint64>> cuentas_;  // payloads per connection
    std::atomic<qint64> entregados_{0};
    std::atomic<qint64> ultimaNs_{0};
};

constexpr int kHilos = 4;

// Connects the receivers and the sender and waits until the server has taken every hello.
void Saludar(Protocolo& protocolo, const Prueba& prueba, Receptores& receptores, std::vector<int>& fds) {
    const int total = prueba.clientes + 1;
    for (int i = 0; i < total; ++i) {
        fds.push_back(Conectar(prueba.puerto));
        const bool emisor = i == prueba.clientes;
        EnviarTodo(fds.back(), protocolo.Saludo(emisor ? QStringLiteral("BENCH.Vastel")
                                                       : QStringLiteral("BENCH%1.Lustrel").arg(i),
                                                emisor));
    }
    std::vector<pollfd> sondeo = Receptores::Sondeo(fds, 0, total);
    std::vector<qint64> nada;
    auto todosListos = [&] {
        for (int i = 0; i < total; ++i)
            if (!protocolo.Listo(i)) return false;
        return true;
    };
    QElapsedTimer espera;
    espera.start();
    while (!todosListos() && espera.elapsed() < 10000) receptores.Leer(0, total, sondeo, nada, 10);
}

// The machine's processor ticks: all of them and those the host took (steal), from /proc/stat.
std::pair<long long, long long> Ticks() {
    FILE* stat = std::fopen("/proc/stat", "r");
    if (!stat) return {0, 0};
    long long v[8] = {};
    const int leidos = std::fscanf(stat, "cpu %lld %lld %lld %lld %lld %lld %lld %lld", &v[0], &v[1], &v[2],
                                   &v[3], &v[4], &v[5], &v[6], &v[7]);
    std::fclose(stat);
    if (leidos != 8) return {0, 0};
    long long total = 0;
    for (long long x : v) total += x;
    return {total, v[7]};
}

Resultado Correr(Protocolo& protocolo, const Prueba& prueba) {
    const int total = prueba.clientes + 1;
    std::vector<int> fds;
    fds.reserve(static_cast<size_t>(total));
    Receptores receptores(protocolo, fds, total, prueba.clientes);
    Saludar(protocolo, prueba, receptores, fds);

    std::atomic<bool> terminado{false};
    std::atomic<qint64> finEnvioNs{0};
    std::atomic<qint64> esperados{std::numeric_limits<qint64>::max()};
    std::vector<std::vector<qint64>> latencias(kHilos);
    std::vector<std::thread> hilos;
    for (int h = 0; h < kHilos; ++h) {
        hilos.emplace_back([&, h] {
            const int desde = total * h / kHilos, hasta = total * (h + 1) / kHilos;
            std::vector<pollfd> sondeo = Receptores::Sondeo(fds, desde, hasta);
            // Late deliveries count as lost; unpaced, a server may still be emptying its queues.
            const qint64 plazoNs = prueba.ritmo ? 2'000'000'000LL : 10'000'000'000LL;
            while (!terminado || (receptores.Entregados() < esperados && AhoraNs() - finEnvioNs < plazoNs))
                receptores.Leer(desde, hasta, sondeo, latencias[h], 5);
        });
    }
    const auto ticks = Ticks();
    const auto inicio = Reloj::now();
    const qint64 inicioNs = AhoraNs();
    const auto fin = inicio + std::chrono::nanoseconds(static_cast<qint64>(prueba.segundos * 1e9));
    qint64 mensajes = 0;
    if (prueba.ritmo > 0) {
        const qint64 total = static_cast<qint64>(prueba.ritmo * prueba.segundos);
        for (; mensajes < total; ++mensajes) {
            std::this_thread::sleep_until(
                inicio + std::chrono::nanoseconds(mensajes * 1'000'000'000LL / prueba.ritmo));
            EnviarTodo(fds[prueba.clientes], protocolo.Publicar(Carga(AhoraNs(), prueba.carga)));
        }
    } else {
        for (qint64 minimo = 0; Reloj::now() < fin; ++mensajes) {
            while (mensajes - minimo >= kVentana && Reloj::now() < fin) {
                minimo = receptores.Minimo();
                if (mensajes - minimo >= kVentana) std::this_thread::yield();
            }
            EnviarTodo(fds[prueba.clientes], protocolo.Publicar(Carga(AhoraNs(), prueba.carga)));
        }
    }
    esperados = mensajes * prueba.clientes;
    finEnvioNs = AhoraNs();
    terminado = true;
    for (std::thread& hilo : hilos) hilo.join();
    for (int fd : fds) ::close(fd);

    std::vector<qint64> todas;
    for (const auto& l : latencias) todas.insert(todas.end(), l.begin(), l.end());
    Resultado r;
    r.enviados = mensajes;
    r.esperados = esperados;
    r.entregados = static_cast<qint64>(todas.size());
    r.segundos = (receptores.UltimaNs() - inicioNs) / 1e9;
    const auto ticksFin = Ticks();
    if (ticksFin.first > ticks.first)
        r.robo = 100.0 * double(ticksFin.second - ticks.second) / double(ticksFin.first - ticks.first);
    if (!todas.empty()) {
        std::sort(todas.begin(), todas.end());
        r.medianaUs = todas[todas.size() / 2] / 1000.0;
        r.p99Us = todas[todas.size() * 99 / 100] / 1000.0;
        r.maximoUs = todas.back() / 1000.0;
    }
    return r;
}

std::unique_ptr<Protocolo> Nuevo(bool mqtt, int conexiones) {
    if (mqtt) return std::make_unique<ProtocoloMqtt>(conexiones);
    return std::make_unique<ProtocoloHub>(conexiones);
}

void Informar(const char* quien, const Prueba& p, const Resultado& r) {
    const QByteArray ritmo = p.ritmo ? QByteArray::number(p.ritmo) + " msg/s" : QByteArray("unpaced");
    std::printf(
        "%-11s %3d clients %13s %2.0f s %3d B: delivered %lld/%lld, %8.0f deliveries/s, latency median %.0f "
        "us, p99 %.0f us, max %.0f us, steal %.0f%%\n",
        quien, p.clientes, ritmo.constData(), p.segundos, p.carga, static_cast<long long>(r.entregados),
        static_cast<long long>(r.esperados), r.PorSegundo(), r.medianaUs, r.p99Us, r.maximoUs, r.robo);
    std::fflush(stdout);
}

// One run of each server asked for, in alternating order; the hub's result first.
std::array<Resultado, 2> Par(const Prueba& hub, const Prueba& mqtt, bool mqttPrimero,
                             std::array<bool, 2> correr) {
    std::array<Resultado, 2> r;
    for (int vez = 0; vez < 2; ++vez) {
        const bool esMqtt = (vez == 0) == mqttPrimero;
        if (!correr[esMqtt]) continue;
        const Prueba& prueba = esMqtt ? mqtt : hub;
        auto protocolo = Nuevo(esMqtt, prueba.clientes + 1);
        r[esMqtt] = Correr(*protocolo, prueba);
        Informar(protocolo->Nombre(), prueba, r[esMqtt]);
    }
    return r;
}

double Mediana(std::vector<double> valores) {
    std::sort(valores.begin(), valores.end());
    return valores.empty() ? 0 : valores[valores.size() / 2];
}

struct Comparacion {
    double hub = 0, mqtt = 0;  // the hub's and the broker's figure
    void Informar(const char* que, int clientes, const char* unidad) const {
        const QByteArray razon = mqtt > 0 ? QByteArray::number(hub / mqtt, 'f', 1) : QByteArray("-");
        std::printf("%-34s %3d clients: vastel-hub %9.0f, mosquitto %9.0f %s, ratio %s\n", que, clientes, hub,
                    mqtt, unidad, razon.constData());
    }
};

// Unpaced, three times each, alternated: the median deliveries per second of each. `perdidas` counts
// the hub's runs that did not deliver everything.
Comparacion SinRitmo(Prueba hub, Prueba mqtt, bool conMqtt, int& perdidas) {
    hub.ritmo = mqtt.ritmo = 0;
    hub.segundos = mqtt.segundos = 3;
    std::vector<double> deHub, deMqtt;
    for (int ronda = 0; ronda < 3; ++ronda) {
        const auto r = Par(hub, mqtt, ronda % 2, {true, conMqtt});
        deHub.push_back(r[0].PorSegundo());
        deMqtt.push_back(r[1].PorSegundo());
        perdidas += !r[0].Completo();
    }
    return {Mediana(deHub), Mediana(deMqtt)};
}

// The rate ladder, each step run for both, alternated: the highest rate that delivers everything with
// a p99 under 10 ms (a failed step tried twice), in deliveries per second.
Comparacion Sostenido(Prueba hub, Prueba mqtt, bool conMqtt) {
    hub.segundos = mqtt.segundos = 2;
    std::array<int, 2> mejor{0, 0};
    std::array<bool, 2> sigue{true, conMqtt};
    int paso = 0;
    for (int ritmo : {100, 200, 300, 500, 1000, 1500, 2000, 3000, 4000, 5000, 7500, 10000, 15000, 20000,
                      30000, 40000, 50000, 75000, 100000}) {
        if (!sigue[0] && !sigue[1]) break;
        hub.ritmo = mqtt.ritmo = ritmo;
        auto r = Par(hub, mqtt, ++paso % 2, sigue);
        const auto bueno = [](const Resultado& x) { return x.Completo() && x.p99Us <= 10000; };
        // One noisy step does not end a ladder: a failed step is run once more.
        const std::array<bool, 2> otraVez{sigue[0] && !bueno(r[0]), sigue[1] && !bueno(r[1])};
        if (otraVez[0] || otraVez[1]) {
            const auto repetido = Par(hub, mqtt, ++paso % 2, otraVez);
            for (int i : {0, 1})
                if (otraVez[i]) r[i] = repetido[i];
        }
        for (int i : {0, 1}) {
            if (!sigue[i]) continue;
            sigue[i] = bueno(r[i]);
            if (sigue[i]) mejor[i] = ritmo;
        }
    }
    return {double(mejor[0]) * hub.clientes, double(mejor[1]) * mqtt.clientes};
}

QByteArray Rafaga(qsizetype bytes) {
    const QByteArray trama("<name>PASE<orig>PC01.Palvor<dest>*.Vastel<cmd>10<data>12<.>");
    QByteArray rafaga;
    rafaga.reserve(bytes + trama.size());
    while (rafaga.size() < bytes) rafaga += trama;
    return rafaga;
}

// Cutting (and reading every frame, as the hub does) of bursts of growing size, fed in the hub's
// read size.
void Cortes() {
    for (qsizetype megas : {10, 20, 40}) {
        const QByteArray rafaga = Rafaga(megas << 20);
        QElapsedTimer reloj;
        reloj.start();
        CortadorTramas cortador;
        QByteArray trama;
        qint64 tramas = 0, leidas = 0;
        for (qsizetype desde = 0; desde < rafaga.size(); desde += 64 * 1024) {
            cortador.Agregar(
                QByteArrayView(rafaga).sliced(desde, std::min<qsizetype>(64 * 1024, rafaga.size() - desde)));
            while (cortador.Siguiente(trama) == CortadorTramas::Corte::Trama) {
                ++tramas;
                leidas += LeerTrama(trama).has_value();
            }
        }
        const double ms = reloj.nsecsElapsed() / 1e6;
        std::printf(
            "cut and read %3lld MB in 64 KiB reads: %lld frames (%lld read) in %.1f ms, %.2f ns/byte\n",
            static_cast<long long>(megas), static_cast<long long>(tramas), static_cast<long long>(leidas), ms,
            ms * 1e6 / rafaga.size());
        reloj.restart();
        CortadorTramas entero(rafaga.size());
        entero.Agregar(rafaga);
        tramas = 0;
        while (entero.Siguiente(trama) == CortadorTramas::Corte::Trama) ++tramas;
        const double msEntero = reloj.nsecsElapsed() / 1e6;
        std::printf("cut only     %3lld MB in one piece:    %lld frames in %.1f ms, %.2f ns/byte\n",
                    static_cast<long long>(megas), static_cast<long long>(tramas), msEntero,
                    msEntero * 1e6 / rafaga.size());
    }
}

// The same bursts through the running hub: from the first byte sent to the answer of a keep-alive
// sent after them (the frames go to nobody, so the time is the hub's receive path alone).
void RafagaPorElHub(int puerto) {
    for (qsizetype megas : {10, 20, 40}) {
        QByteArray rafaga = Rafaga(megas << 20);
        rafaga.replace("*.Vastel", "*.Nadie.");
        const int fd = Conectar(puerto);
        EnviarTodo(
            fd, ArmarTrama({QString(), QString(), QString(), CMD_NOMBRE, QStringLiteral("RAFAGA.Vastel")}));
        QElapsedTimer reloj;
        reloj.start();
        std::thread emisor([&] {
            EnviarTodo(fd, rafaga);
            EnviarTodo(fd, ArmarTrama({QString(), QString(), QString(), CMD_LATIDO, QStringLiteral("fin")}));
        });
        QByteArray recibido;
        char bloque[4096];
        while (!recibido.contains("fin<.>")) {
            const ssize_t n = ::recv(fd, bloque, sizeof bloque, 0);
            if (n <= 0) break;
            recibido.append(bloque, n);
        }
        const double ms = reloj.nsecsElapsed() / 1e6;
        emisor.join();
        ::close(fd);
        std::printf("hub receive path, %3lld MB burst of %lld-byte frames: %.1f ms, %.2f ns/byte\n",
                    static_cast<long long>(megas), static_cast<long long>(Rafaga(1).size()), ms,
                    ms * 1e6 / rafaga.size());
    }
}

long RssKb(int pid) {
    FILE* estado = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!estado) return -1;
    char linea[256];
    long kb = -1;
    while (std::fgets(linea, sizeof linea, estado))
        if (std::sscanf(linea, "VmRSS: %ld kB", &kb) == 1) break;
    std::fclose(estado);
    return kb;
}

// What the hub holds for each client: 200 clients join, get 100 frames of 1 KB each, sit idle, and
// leave; three times over. Differences of the hub's resident memory against its size before.
void Memoria(int puerto, int pid) {
    constexpr int kClientes = 200, kTramas = 100;
    const long antes = RssKb(pid);
    std::printf("\nhub memory before: %ld KB\n", antes);
    for (int vez = 1; vez <= 3; ++vez) {
        std::vector<int> fds;
        for (int i = 0; i < kClientes; ++i) {
            fds.push_back(Conectar(puerto));
            EnviarTodo(fds.back(), ArmarTrama({QString(), QString(), QString(), CMD_NOMBRE,
                                               QStringLiteral("MEM%1.Lustrel").arg(i)}));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const QByteArray trama = ArmarTrama(
            {QStringLiteral("M"), QString(), QStringLiteral("*"), CMD_MENSAJE, QString(1000, u'x')});
        for (int k = 0; k < kTramas; ++k) EnviarTodo(fds[0], trama);
        const qsizetype esperado = kTramas * (trama.size() + 12);  // with the sender's name stamped
        for (int fd : fds) {
            std::vector<char> bloque(1 << 16);
            for (qsizetype leido = 0; leido < esperado;) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 2000) <= 0) break;
                const ssize_t n = ::recv(fd, bloque.data(), bloque.size(), 0);
                if (n <= 0) break;
                leido += n;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const long ociosos = RssKb(pid);
        for (int fd : fds) ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        const long despues = RssKb(pid);
        std::printf("round %d: %d idle clients after traffic %+.1f KB each; after they left %+.1f KB each\n",
                    vez, kClientes, double(ociosos - antes) / kClientes, double(despues - antes) / kClientes);
    }
    std::fflush(stdout);
}

int Entero(char** desde, char** hasta, const char* opcion, int omision) {
    for (char** a = desde; a + 1 < hasta; ++a)
        if (std::strcmp(*a, opcion) == 0) return std::atoi(a[1]);
    return omision;
}
}  // namespace

int main(int argc, char* argv[]) {
    Prueba prueba;
    prueba.puerto = Entero(argv, argv + argc, "--hub-port", 0);
    const int puertoMqtt = Entero(argv, argv + argc, "--mqtt-port", 0);
    const int pidHub = Entero(argv, argv + argc, "--hub-pid", 0);
    const int clientes = Entero(argv, argv + argc, "--clients", 0);
    prueba.carga = Entero(argv, argv + argc, "--payload", 64);

    Cortes();
    if (prueba.puerto == 0) return 0;
    RafagaPorElHub(prueba.puerto);
    if (pidHub) Memoria(prueba.puerto, pidHub);
    Prueba mqtt = prueba;
    mqtt.puerto = puertoMqtt;
    int perdidas = 0;
    std::vector<std::pair<int, std::array<Comparacion, 2>>> resumen;
    for (int n : clientes ? std::vector<int>{clientes} : std::vector<int>{50, 200}) {
        prueba.clientes = mqtt.clientes = n;
        std::printf(
            "\n%d subscribers, unpaced (sender at most %lld messages ahead of the slowest receiver):\n", n,
            static_cast<long long>(kVentana));
        const Comparacion sinRitmo = SinRitmo(prueba, mqtt, puertoMqtt != 0, perdidas);
        std::printf("\n%d subscribers, rate ladder (2 s each):\n", n);
        const Comparacion sostenido = Sostenido(prueba, mqtt, puertoMqtt != 0);
        resumen.push_back({n, {sinRitmo, sostenido}});
    }
    std::printf("\nsummary (one sender, %d-byte payloads, runs alternated):\n", prueba.carga);
    for (const auto& [n, c] : resumen) {
        c[0].Informar("unpaced deliveries/s, median of 3", n, "/s");
        c[1].Informar("highest rate with p99 < 10 ms", n, "deliveries/s");
    }
    std::printf("unpaced hub runs that did not deliver everything: %d\n", perdidas);
    return perdidas == 0 ? 0 : 1;
}
