// Fan-out benchmark of the hub, side by side with NATS and an MQTT broker, and the cost of cutting a
// burst of received bytes into frames.
//   bench_hub --hub BIN [--nats BIN] [--mosquitto BIN] [--payload 64] [--rounds 3]
// One client sends to every receiver ("*.Lustrel" on the hub, one subject or topic on the brokers)
// while the others receive: unpaced, on a ladder of fixed rates and at a few fixed rates. Each payload
// carries its send time and a sequence number, so every delivery gives one latency and every receiver
// counts what it missed. Each run gets a server started for it alone; the servers take turns.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QByteArray>
#include <QElapsedTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Rutas.h"
#include "common/hub/CortadorTramas.h"
#include "common/hub/modWinSock.h"

extern char** environ;

namespace {
using Reloj = std::chrono::steady_clock;

qint64 AhoraNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Reloj::now().time_since_epoch()).count();
}

int Conectar(int puerto, bool salirSiFalla = true) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in destino{};
    destino.sin_family = AF_INET;
    destino.sin_port = htons(static_cast<uint16_t>(puerto));
    destino.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&destino), sizeof destino) != 0) {
        ::close(fd);
        if (!salirSiFalla) return -1;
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

// The send time and the sequence number first, padded to the payload size.
QByteArray Carga(qint64 ns, qint64 numero, int largo) {
    QByteArray carga = QByteArray::number(ns) + ' ' + QByteArray::number(numero) + ' ';
    return carga.leftJustified(largo, 'x');
}

enum class Tipo { Hub, Nats, Mqtt };

const char* NombreDe(Tipo tipo) {
    return tipo == Tipo::Hub ? "vastel-hub" : tipo == Tipo::Nats ? "nats" : "mosquitto";
}

// The server running now, stopped when the benchmark is.
std::atomic<pid_t> servidorVivo{-1};

void Interrumpido(int) {
    const pid_t pid = servidorVivo;
    if (pid > 0) ::kill(pid, SIGTERM);
    ::_exit(1);
}

// One server started for one run: a free port on loopback, its log in a folder of its own.
class Servidor {
public:
    Servidor(Tipo tipo, const std::string& programa) : tipo_(tipo) {
        char plantilla[] = "/tmp/vastel-bench-hub.XXXXXX";
        dir_ = ::mkdtemp(plantilla);
        ::chmod(dir_.c_str(), 0755);  // mosquitto reads its configuration as its own user
        puerto_ = PuertoLibre();
        const std::string puerto = std::to_string(puerto_);
        std::vector<std::string> args{programa};
        if (tipo == Tipo::Hub) {
            // Every client of the benchmark comes from 127.0.0.1; the hub's other limits stay as they are.
            args.insert(args.end(), {"--port", puerto, "--max-per-address", "1000"});
        } else if (tipo == Tipo::Nats) {
            args.insert(args.end(), {"-a", "127.0.0.1", "-p", puerto});
        } else {
            const std::string conf = dir_ + "/mosquitto.conf";
            std::ofstream(conf) << "listener " << puerto << " 127.0.0.1\nallow_anonymous true\n"
                                << "max_queued_messages 100000\n";
            ::chmod(conf.c_str(), 0644);
            args.insert(args.end(), {"-c", conf});
        }
        posix_spawn_file_actions_t acciones;
        posix_spawn_file_actions_init(&acciones);
        posix_spawn_file_actions_addopen(&acciones, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&acciones, 2, (dir_ + "/log").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &acciones, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&acciones);
        servidorVivo = pid_;
        for (int i = 0; i < 200 && pid_ > 0; ++i) {  // at most 10 s
            const int fd = Conectar(puerto_, false);
            if (fd >= 0) {
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::fprintf(stderr, "%s did not start on port %d\n", NombreDe(tipo), puerto_);
        std::exit(1);
    }
    ~Servidor() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            servidorVivo = -1;
        }
        std::remove((dir_ + "/log").c_str());
        std::remove((dir_ + "/mosquitto.conf").c_str());
        ::rmdir(dir_.c_str());
    }
    int Puerto() const { return puerto_; }
    int Pid() const { return pid_; }
    // Lines of its log that begin with `inicio` so far.
    int Lineas(const char* inicio) const {
        std::ifstream log(dir_ + "/log");
        int cuenta = 0;
        for (std::string linea; std::getline(log, linea);) cuenta += linea.rfind(inicio, 0) == 0;
        return cuenta;
    }

private:
    static int PuertoLibre() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in dir{};
        dir.sin_family = AF_INET;
        dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof dir;
        ::bind(fd, reinterpret_cast<sockaddr*>(&dir), sizeof dir);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&dir), &largo);
        ::close(fd);
        return ntohs(dir.sin_port);
    }
    Tipo tipo_;
    std::string dir_;
    int puerto_ = 0;
    pid_t pid_ = -1;
};

// One side of the comparison: how a client says hello, sends one payload to every receiver and reads
// the payloads out of what it receives.
class Protocolo {
public:
    virtual ~Protocolo() = default;
    virtual QByteArray Saludo(const QString& cliente, bool emisor) = 0;
    virtual QByteArray Publicar(const QByteArray& carga) = 0;
    // Appends received bytes; the payloads complete so far go to `cargas`.
    virtual void Recibir(int conexion, const char* bytes, qsizetype n, std::vector<QByteArray>& cargas) = 0;
    // The server has answered the hello: the receiver is subscribed.
    virtual bool Listo(int conexion) const = 0;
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
    // To the receivers only, as on the brokers, where the sender subscribes to nothing.
    QByteArray Publicar(const QByteArray& carga) override {
        return "<name>BENCH<orig><dest>*.Lustrel<cmd>10<data>" + carga + "<.>";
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

private:
    std::vector<CortadorTramas> cortadores_;
    std::vector<char> listos_;  // one byte each: written from several threads
};

// NATS's text protocol: CONNECT, SUB and a PING whose PONG says the subscription is in place; PUB to
// send, MSG received.
class ProtocoloNats : public Protocolo {
public:
    explicit ProtocoloNats(int conexiones)
        : buffers_(conexiones), listos_(static_cast<size_t>(conexiones), 0) {}
    QByteArray Saludo(const QString& cliente, bool emisor) override {
        QByteArray saludo =
            "CONNECT {\"verbose\":false,\"pedantic\":false,\"name\":\"" + cliente.toLatin1() + "\"}\r\n";
        if (!emisor) saludo += QByteArray("SUB ") + kAsunto + " 1\r\n";
        return saludo + "PING\r\n";
    }
    QByteArray Publicar(const QByteArray& carga) override {
        return QByteArray("PUB ") + kAsunto + ' ' + QByteArray::number(carga.size()) + "\r\n" + carga +
               "\r\n";
    }
    void Recibir(int conexion, const char* bytes, qsizetype n, std::vector<QByteArray>& cargas) override {
        QByteArray& b = buffers_[conexion];
        b.append(bytes, n);
        qsizetype pos = 0;
        while (true) {
            const qsizetype fin = b.indexOf("\r\n", pos);
            if (fin < 0) break;
            const QByteArrayView linea(b.constData() + pos, fin - pos);
            if (linea.startsWith("MSG ")) {
                const qsizetype espacio = linea.lastIndexOf(' ');
                const qsizetype largo = linea.sliced(espacio + 1).toLongLong();
                if (fin + 2 + largo + 2 > b.size()) break;
                cargas.emplace_back(b.constData() + fin + 2, largo);
                pos = fin + 2 + largo + 2;
                continue;
            }
            if (linea == "PONG") listos_[conexion] = 1;
            if (linea.startsWith("-ERR"))
                std::fprintf(stderr, "nats: %.*s\n", int(linea.size()), linea.data());
            pos = fin + 2;
        }
        b.remove(0, pos);
    }
    bool Listo(int conexion) const override { return listos_[conexion]; }

private:
    static constexpr const char* kAsunto = "vastel.bench";
    std::vector<QByteArray> buffers_;
    std::vector<char> listos_;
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

std::unique_ptr<Protocolo> NuevoProtocolo(Tipo tipo, int conexiones) {
    if (tipo == Tipo::Nats) return std::make_unique<ProtocoloNats>(conexiones);
    if (tipo == Tipo::Mqtt) return std::make_unique<ProtocoloMqtt>(conexiones);
    return std::make_unique<ProtocoloHub>(conexiones);
}

struct Resultado {
    qint64 planeados = -1;  // messages the rate asked for (-1 unpaced)
    qint64 enviados = 0;
    qint64 esperados = 0;
    qint64 entregados = 0;
    qint64 desordenados = 0;  // deliveries whose sequence number was not the next one of their receiver
    double segundos = 0;      // from the first send to the last delivery
    double medianaUs = 0, p99Us = 0, maximoUs = 0;
    double robo = 0;     // share of the machine's processor time the host took meanwhile, in %
    double carga = 0;    // the machine's one-minute load average at the start
    int expulsados = 0;  // receivers the server dropped
    double PorSegundo() const { return segundos > 0 ? entregados / segundos : 0; }
    qint64 Perdidos() const { return esperados - entregados; }
    // The sender could not send at the rate asked for.
    bool Atascado() const { return planeados >= 0 && enviados < planeados; }
    bool Completo() const { return entregados == esperados && desordenados == 0 && !Atascado(); }
};

struct Prueba {
    int clientes = 50;
    int ritmo = 1000;  // messages per second; 0: as fast as the receivers take them
    double segundos = 2;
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
          cuentas_(static_cast<size_t>(conexiones)),
          siguiente_(static_cast<size_t>(conexiones), 0) {}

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
                ++expulsados_;
                continue;
            }
            protocolo_.Recibir(i, bloque_[i].data(), n, cargas);
            if (i == emisor_) cargas.clear();  // the publisher's own copies, if any
            const qint64 ahora = AhoraNs();
            for (const QByteArray& c : cargas) {
                char* resto = nullptr;
                latencias.push_back(ahora - std::strtoll(c.constData(), &resto, 10));
                const qint64 numero = std::strtoll(resto, nullptr, 10);
                if (numero != siguiente_[i]) ++desordenados_;
                siguiente_[i] = numero + 1;
            }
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
    qint64 Desordenados() const { return desordenados_; }
    int Expulsados() const { return expulsados_; }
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
    std::vector<qint64> siguiente_;             // the sequence number each connection expects next
    std::atomic<qint64> entregados_{0};
    std::atomic<qint64> desordenados_{0};
    std::atomic<int> expulsados_{0};
    std::atomic<qint64> ultimaNs_{0};
};

constexpr int kHilos = 8;

// Connects the receivers and the sender and waits until the server has taken every hello.
bool Saludar(Protocolo& protocolo, int puerto, int clientes, Receptores& receptores, std::vector<int>& fds) {
    const int total = clientes + 1;
    for (int i = 0; i < total; ++i) {
        fds.push_back(Conectar(puerto));
        const bool emisor = i == clientes;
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
    return todosListos();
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

double CargaMedia() {
    double uno = 0;
    FILE* f = std::fopen("/proc/loadavg", "r");
    if (f) {
        if (std::fscanf(f, "%lf", &uno) != 1) uno = 0;
        std::fclose(f);
    }
    return uno;
}

Resultado Correr(Tipo tipo, int puerto, const Prueba& prueba) {
    const int total = prueba.clientes + 1;
    auto protocolo = NuevoProtocolo(tipo, total);
    std::vector<int> fds;
    fds.reserve(static_cast<size_t>(total));
    Receptores receptores(*protocolo, fds, total, prueba.clientes);
    Resultado r;
    r.carga = CargaMedia();
    if (!Saludar(*protocolo, puerto, prueba.clientes, receptores, fds))
        std::fprintf(stderr, "%s: not every client was ready after 10 s\n", NombreDe(tipo));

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
    const int emisor = fds[prueba.clientes];
    qint64 mensajes = 0;
    if (prueba.ritmo > 0) {
        const qint64 cuantos = static_cast<qint64>(prueba.ritmo * prueba.segundos);
        r.planeados = cuantos;
        // A server that does not take the messages holds the sender back: 2 s behind, it stops.
        for (; mensajes < cuantos && Reloj::now() < fin + std::chrono::seconds(2); ++mensajes) {
            std::this_thread::sleep_until(
                inicio + std::chrono::nanoseconds(mensajes * 1'000'000'000LL / prueba.ritmo));
            EnviarTodo(emisor, protocolo->Publicar(Carga(AhoraNs(), mensajes, prueba.carga)));
        }
    } else {
        r.planeados = -1;
        for (qint64 minimo = 0; Reloj::now() < fin; ++mensajes) {
            while (mensajes - minimo >= kVentana && Reloj::now() < fin) {
                minimo = receptores.Minimo();
                if (mensajes - minimo >= kVentana) std::this_thread::yield();
            }
            EnviarTodo(emisor, protocolo->Publicar(Carga(AhoraNs(), mensajes, prueba.carga)));
        }
    }
    esperados = mensajes * prueba.clientes;
    finEnvioNs = AhoraNs();
    terminado = true;
    for (std::thread& hilo : hilos) hilo.join();
    for (int fd : fds) ::close(fd);

    std::vector<qint64> todas;
    for (const auto& l : latencias) todas.insert(todas.end(), l.begin(), l.end());
    r.enviados = mensajes;
    r.esperados = esperados;
    r.entregados = static_cast<qint64>(todas.size());
    r.desordenados = receptores.Desordenados();
    r.expulsados = receptores.Expulsados();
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

void Informar(Tipo tipo, const Prueba& p, const Resultado& r) {
    const QByteArray ritmo = p.ritmo ? QByteArray::number(p.ritmo) + " msg/s" : QByteArray("unpaced");
    char atasco[64] = "";
    if (r.Atascado())
        std::snprintf(atasco, sizeof atasco, "sent only %lld of %lld, ", static_cast<long long>(r.enviados),
                      static_cast<long long>(r.planeados));
    std::printf(
        "%-10s %3d subs %12s %1.0f s: %sdelivered %lld/%lld (lost %lld, out of order %lld), %8.0f "
        "deliveries/s, latency p50 %.0f us, p99 %.0f us, max %.0f us; steal %.1f%%, load %.1f\n",
        NombreDe(tipo), p.clientes, ritmo.constData(), p.segundos, atasco,
        static_cast<long long>(r.entregados), static_cast<long long>(r.esperados),
        static_cast<long long>(r.Perdidos()), static_cast<long long>(r.desordenados), r.PorSegundo(),
        r.medianaUs, r.p99Us, r.maximoUs, r.robo, r.carga);
    std::fflush(stdout);
}

// The programs of the servers compared; the hub first.
struct Servidores {
    std::vector<std::pair<Tipo, std::string>> lista;
};

// Every run of every server, for the losses and the steal of the summary.
struct Registro {
    int corridas = 0, incompletas = 0;
    qint64 perdidos = 0, desordenados = 0;
    double roboMaximo = 0;
    std::map<Tipo, int> incompletasDe;
};

// One run of each server on a server of its own, in turns: round `vez` starts with the `vez`-th.
std::map<Tipo, Resultado> Ronda(const Servidores& servidores, const Prueba& prueba, int vez,
                                Registro& registro, const std::vector<Tipo>& solo = {}) {
    std::map<Tipo, Resultado> r;
    const size_t n = servidores.lista.size();
    for (size_t k = 0; k < n; ++k) {
        const auto& [tipo, programa] = servidores.lista[(k + static_cast<size_t>(vez)) % n];
        if (!solo.empty() && std::find(solo.begin(), solo.end(), tipo) == solo.end()) continue;
        Servidor servidor(tipo, programa);
        r[tipo] = Correr(tipo, servidor.Puerto(), prueba);
        Informar(tipo, prueba, r[tipo]);
        ++registro.corridas;
        registro.roboMaximo = std::max(registro.roboMaximo, r[tipo].robo);
        registro.perdidos += r[tipo].Perdidos();
        registro.desordenados += r[tipo].desordenados;
        if (!r[tipo].Completo()) {
            ++registro.incompletas;
            ++registro.incompletasDe[tipo];
        }
        if (tipo == Tipo::Hub && servidor.Lineas("vastel-hub: drop") > 0)
            std::printf("vastel-hub dropped %d receivers in that run\n", servidor.Lineas("vastel-hub: drop"));
    }
    return r;
}

double Mediana(std::vector<double> valores) {
    std::sort(valores.begin(), valores.end());
    return valores.empty() ? 0 : valores[valores.size() / 2];
}

// One line of the summary table: the figure of each server, its steal, and the hub's ratio to NATS.
struct Fila {
    Fila(int n, std::string que) : clientes(n), figura(std::move(que)) {}
    int clientes = 0;
    std::string figura;
    std::map<Tipo, std::string> texto;
    std::map<Tipo, double> valor;  // for the ratio, when it has one
    double roboMaximo = 0;
    bool menorEsMejor = false;
};

std::string Texto(const char* formato, double a, double b = 0, double c = 0) {
    char linea[128];
    std::snprintf(linea, sizeof linea, formato, a, b, c);
    return linea;
}

// 20000 -> "20,000".
std::string ConMiles(qint64 n) {
    std::string s = std::to_string(n);
    for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<size_t>(i), ",");
    return s;
}

void Tabla(const std::vector<Fila>& filas, const Servidores& servidores) {
    std::printf("\n| subscribers | figure |");
    for (const auto& s : servidores.lista) std::printf(" %s |", NombreDe(s.first));
    std::printf(" hub / NATS | highest steal of its runs |\n|---|---|");
    for (size_t i = 0; i < servidores.lista.size(); ++i) std::printf("---|");
    std::printf("---|---|\n");
    for (const Fila& f : filas) {
        std::printf("| %d | %s |", f.clientes, f.figura.c_str());
        for (const auto& s : servidores.lista) {
            const auto t = f.texto.find(s.first);
            std::printf(" %s |", t == f.texto.end() ? "-" : t->second.c_str());
        }
        const auto hub = f.valor.find(Tipo::Hub), nats = f.valor.find(Tipo::Nats);
        std::string razon = "-";
        if (hub != f.valor.end() && nats != f.valor.end() && nats->second > 0)
            razon = Texto("%.2f", hub->second / nats->second) + (f.menorEsMejor ? " (lower is better)" : "");
        std::printf(" %s | %.1f %% |\n", razon.c_str(), f.roboMaximo);
    }
    std::fflush(stdout);
}

// Unpaced, `rondas` times each, in turns: the median deliveries per second of each.
Fila SinRitmo(const Servidores& servidores, Prueba prueba, int rondas, Registro& registro) {
    prueba.ritmo = 0;
    prueba.segundos = 3;
    std::printf("\n%d subscribers, unpaced (sender at most %lld messages ahead of the slowest receiver):\n",
                prueba.clientes, static_cast<long long>(kVentana));
    std::map<Tipo, std::vector<double>> figuras;
    Fila fila{prueba.clientes, "unpaced deliveries/s, median of " + std::to_string(rondas)};
    for (int vez = 0; vez < rondas; ++vez) {
        for (const auto& [tipo, r] : Ronda(servidores, prueba, vez, registro)) {
            figuras[tipo].push_back(r.PorSegundo());
            fila.roboMaximo = std::max(fila.roboMaximo, r.robo);
        }
    }
    for (const auto& [tipo, v] : figuras) {
        fila.valor[tipo] = Mediana(v);
        fila.texto[tipo] = Texto("%.2f M", Mediana(v) / 1e6);
    }
    return fila;
}

// The ladder of rates at which every message reaches every receiver with a p99 under 1 ms (a failed
// step is run once more), then the p99 at a few of its rates: two lines of the summary.
std::array<Fila, 2> Escalera(const Servidores& servidores, Prueba prueba, Registro& registro) {
    prueba.segundos = 2;
    std::printf("\n%d subscribers, rate ladder (%.0f s each):\n", prueba.clientes, prueba.segundos);
    const std::vector<int> fijos{5000, 10000, 20000};
    std::map<Tipo, std::map<int, Resultado>> medidas;
    std::map<Tipo, int> mejor;
    std::vector<Tipo> siguen;
    for (const auto& s : servidores.lista) siguen.push_back(s.first);
    std::array<Fila, 2> filas{Fila{prueba.clientes, "highest rate with p99 under 1 ms"},
                              Fila{prueba.clientes, "p99 at 5,000 / 10,000 / 20,000 msg/s"}};
    const auto bueno = [](const Resultado& x) { return x.Completo() && x.p99Us < 1000; };
    int vez = 0;
    for (int ritmo :
         {1000, 2000, 5000, 10000, 15000, 20000, 30000, 40000, 50000, 75000, 100000, 150000, 200000}) {
        if (siguen.empty()) break;
        prueba.ritmo = ritmo;
        auto r = Ronda(servidores, prueba, vez++, registro, siguen);
        std::vector<Tipo> otraVez;
        for (const auto& [tipo, x] : r)
            if (!bueno(x)) otraVez.push_back(tipo);
        std::map<Tipo, Resultado> repetido;
        if (!otraVez.empty()) repetido = Ronda(servidores, prueba, vez++, registro, otraVez);
        for (const auto& [tipo, x] : repetido) r[tipo] = x;
        std::vector<Tipo> quedan;
        for (const auto& [tipo, x] : r) {
            medidas[tipo][ritmo] = x;
            filas[0].roboMaximo = std::max(filas[0].roboMaximo, x.robo);
            if (!bueno(x)) continue;
            mejor[tipo] = ritmo;
            quedan.push_back(tipo);
        }
        siguen = quedan;
    }
    for (const auto& s : servidores.lista) {
        const Tipo tipo = s.first;
        const int m = mejor.count(tipo) ? mejor[tipo] : 0;
        filas[0].valor[tipo] = m;
        filas[0].texto[tipo] =
            m ? ConMiles(m) + " msg/s (p99 " + Texto("%.0f", medidas[tipo][m].p99Us) + " us)"
              : "below 1,000 msg/s";
    }
    // The rates of the second line that a ladder did not reach are run on their own.
    for (int ritmo : fijos) {
        std::vector<Tipo> faltan;
        for (const auto& s : servidores.lista)
            if (!medidas[s.first].count(ritmo)) faltan.push_back(s.first);
        if (faltan.empty()) continue;
        prueba.ritmo = ritmo;
        for (const auto& [tipo, x] : Ronda(servidores, prueba, vez++, registro, faltan))
            medidas[tipo][ritmo] = x;
    }
    for (const auto& s : servidores.lista) {
        std::string texto;
        for (int ritmo : fijos) {
            const Resultado& x = medidas[s.first][ritmo];
            texto += (texto.empty() ? "" : " / ") + Texto("%.2f", x.p99Us / 1000) + (x.Completo() ? "" : "*");
            filas[1].roboMaximo = std::max(filas[1].roboMaximo, x.robo);
        }
        filas[1].texto[s.first] = texto + " ms";
        filas[1].valor[s.first] = medidas[s.first][fijos.back()].p99Us;
    }
    filas[1].menorEsMejor = true;
    return filas;
}

// A fixed rate, `rondas` times each in turns; the run of median p99 of each server stands for it.
std::map<Tipo, Resultado> Fijo(const Servidores& servidores, Prueba prueba, int rondas, Registro& registro,
                               double& roboMaximo) {
    std::printf("\n%d subscribers at %d msg/s (%.0f s each):\n", prueba.clientes, prueba.ritmo,
                prueba.segundos);
    std::map<Tipo, std::vector<Resultado>> todas;
    for (int vez = 0; vez < rondas; ++vez)
        for (const auto& [tipo, r] : Ronda(servidores, prueba, vez, registro)) {
            todas[tipo].push_back(r);
            roboMaximo = std::max(roboMaximo, r.robo);
        }
    std::map<Tipo, Resultado> medianas;
    for (auto& [tipo, v] : todas) {
        std::sort(v.begin(), v.end(),
                  [](const Resultado& a, const Resultado& b) { return a.p99Us < b.p99Us; });
        medianas[tipo] = v[v.size() / 2];
    }
    return medianas;
}

// The hub's processor time while 200 named clients sit idle for 3 s.
void Ocioso(const std::string& hub) {
    Servidor servidor(Tipo::Hub, hub);
    std::vector<int> fds;
    for (int i = 0; i < 200; ++i) {
        fds.push_back(Conectar(servidor.Puerto()));
        EnviarTodo(fds.back(), ArmarTrama({QString(), QString(), QString(), CMD_NOMBRE,
                                           QStringLiteral("OCIO%1.Lustrel").arg(i)}));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto ticks = [&] {
        std::ifstream stat("/proc/" + std::to_string(servidor.Pid()) + "/stat");
        std::string linea;
        std::getline(stat, linea);
        // Fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
        std::istringstream resto(linea.substr(linea.rfind(')') + 2));
        std::string campo;
        long long utime = 0, stime = 0;
        for (int i = 1; i <= 13 && resto >> campo; ++i) {
            if (i == 12) utime = std::stoll(campo);
            if (i == 13) stime = std::stoll(campo);
        }
        return utime + stime;
    };
    const long long antes = ticks();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long long despues = ticks();
    std::printf("\nhub processor time with 200 idle clients over 3 s: %lld ticks of %ld per second\n",
                despues - antes, ::sysconf(_SC_CLK_TCK));
    for (int fd : fds) ::close(fd);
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

std::string Cadena(char** desde, char** hasta, const char* opcion) {
    for (char** a = desde; a + 1 < hasta; ++a)
        if (std::strcmp(*a, opcion) == 0) return a[1];
    return {};
}

int Entero(char** desde, char** hasta, const char* opcion, int omision) {
    const std::string valor = Cadena(desde, hasta, opcion);
    return valor.empty() ? omision : std::atoi(valor.c_str());
}
}  // namespace

int main(int argc, char* argv[]) {
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGTERM, Interrumpido);
    ::signal(SIGINT, Interrumpido);
    const std::string hub = Cadena(argv, argv + argc, "--hub");
    Servidores servidores;
    servidores.lista.push_back({Tipo::Hub, hub});
    if (const std::string nats = Cadena(argv, argv + argc, "--nats"); !nats.empty())
        servidores.lista.push_back({Tipo::Nats, nats});
    if (const std::string mqtt = Cadena(argv, argv + argc, "--mosquitto"); !mqtt.empty())
        servidores.lista.push_back({Tipo::Mqtt, mqtt});
    Prueba prueba;
    prueba.carga = Entero(argv, argv + argc, "--payload", 64);
    const int rondas = Entero(argv, argv + argc, "--rounds", 3);
    // One part alone: idle (memory and processor), unpaced, ladder, slow (200 at 1,000 msg/s) or fast
    // (200 at 50,000 msg/s).
    const std::string solo = Cadena(argv, argv + argc, "--only");
    const auto parte = [&](const char* nombre) { return solo.empty() || solo == nombre; };

    if (solo.empty()) Cortes();
    if (hub.empty()) return 0;
    if (solo.empty()) {
        Servidor servidor(Tipo::Hub, hub);
        RafagaPorElHub(servidor.Puerto());
    }
    if (parte("idle")) {
        {
            Servidor servidor(Tipo::Hub, hub);
            Memoria(servidor.Puerto(), servidor.Pid());
        }
        Ocioso(hub);
    }

    Registro registro;
    std::vector<Fila> filas;
    for (int n : {50, 200}) {
        prueba.clientes = n;
        if (parte("unpaced")) filas.push_back(SinRitmo(servidores, prueba, rondas, registro));
    }
    prueba.clientes = 50;
    if (parte("ladder"))
        for (Fila& f : Escalera(servidores, prueba, registro)) filas.push_back(f);

    prueba.clientes = 200;
    prueba.ritmo = 1000;
    prueba.segundos = 3;
    Fila lenta{200, "p50 / p99 at 1,000 msg/s"};
    for (const auto& [tipo, r] : parte("slow") ? Fijo(servidores, prueba, rondas, registro, lenta.roboMaximo)
                                               : std::map<Tipo, Resultado>{}) {
        lenta.texto[tipo] = Texto("%.2f / %.2f ms", r.medianaUs / 1000, r.p99Us / 1000);
        lenta.valor[tipo] = r.p99Us;
    }
    lenta.menorEsMejor = true;
    if (parte("slow")) filas.push_back(lenta);

    prueba.ritmo = 50000;
    prueba.segundos = 2;
    Fila rapida{200, "at 50,000 msg/s (10 M deliveries/s offered)"};
    for (const auto& [tipo, r] : parte("fast") ? Fijo(servidores, prueba, rondas, registro, rapida.roboMaximo)
                                               : std::map<Tipo, Resultado>{}) {
        const double ofrecido = double(prueba.ritmo) * prueba.clientes;
        const bool alDia = r.Completo() && r.PorSegundo() >= 0.97 * ofrecido;
        rapida.texto[tipo] = std::string(alDia ? "keeps up" : "falls behind") +
                             Texto(" (%.2f M/s, p99 %.1f ms", r.PorSegundo() / 1e6, r.p99Us / 1000) +
                             (r.Perdidos() ? ", lost " + ConMiles(r.Perdidos()) : std::string()) + ")";
        rapida.valor[tipo] = r.PorSegundo();
    }
    if (parte("fast")) filas.push_back(rapida);

    std::printf(
        "\nsummary (one sender, %d-byte payloads, a server of its own for each run, runs in turns; "
        "* a run that missed deliveries):\n",
        prueba.carga);
    Tabla(filas, servidores);
    std::printf(
        "\nruns: %d, of which %d did not deliver everything in order (%lld deliveries lost, %lld out "
        "of order); vastel-hub runs among them: %d; highest steal of a run %.1f %%\n",
        registro.corridas, registro.incompletas, static_cast<long long>(registro.perdidos),
        static_cast<long long>(registro.desordenados), registro.incompletasDe[Tipo::Hub],
        registro.roboMaximo);
    return registro.incompletasDe[Tipo::Hub] == 0 ? 0 : 1;
}
