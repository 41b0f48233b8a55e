#pragma once
// Threads that send for the hub. On this kind of machine one send costs microseconds, so one frame to
// a few hundred receivers made from one thread keeps the last of them waiting a millisecond; each
// thread here owns the sending side of some connections and sends their bytes meanwhile. The hub's
// own thread still reads, routes and decides; it hands each connection's bytes over once per batch.
#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class Reparto;

// The sending side of one connection, shared by its connection and the thread that sends for it.
struct Salida : std::enable_shared_from_this<Salida> {
    explicit Salida(int descriptor) : fd(descriptor) {}
    const int fd;
    std::atomic<qint64> pendientes{0};  // bytes handed over that the kernel has not taken yet
    std::atomic<qint64> retenidos{0};   // memory of the bytes the kernel refused, kept for later
    std::atomic<bool> fallida{false};
    std::function<void()> Fallo;  // hub thread only; cleared when the connection goes

    // The sending thread's own.
    QByteArray cola;
    qsizetype enviados = 0;
    bool esperando = false;  // waiting for the socket to be writable
    bool sucia = false;      // has bytes to send in this round
    bool cerrada = false;
    std::shared_ptr<Salida> propia;  // keeps it alive while it waits for the socket
};

class Reparto : public QObject {
public:
    Reparto();
    ~Reparto() override;  // sends what was handed over, closes what was asked, and stops

    // Hub thread: the bytes go to the connection after those handed over before; `cerrar` closes
    // its descriptor once they are out of the way. Nothing moves until Soltar.
    void Encargar(const std::shared_ptr<Salida>& salida, QByteArray bytes, bool cerrar = false);
    // Hub thread: wakes the sending thread for what was handed over since the last call.
    void Soltar();

private:
    struct Pedido {
        std::shared_ptr<Salida> salida;
        QByteArray bytes;
        bool cerrar = false;
    };
    void Bucle();
    void Enviar(Salida& salida);
    void Fallidas();

    std::vector<Pedido> porSoltar_;  // hub thread only
    std::mutex mutex_;
    std::vector<Pedido> entrada_;                    // under mutex_
    std::vector<std::shared_ptr<Salida>> fallidas_;  // under mutex_
    bool parar_ = false;                             // under mutex_
    int epoll_ = -1;
    int despertar_ = -1;  // eventfd: work for the sending thread
    int avisar_ = -1;     // eventfd: failed connections for the hub thread
    std::unique_ptr<QSocketNotifier> aviso_;
    std::vector<Salida*> sucias_;                 // sending thread only
    std::vector<std::shared_ptr<Salida>> vivas_;  // sending thread: held until a round's sends are done
    std::thread hilo_;
};
