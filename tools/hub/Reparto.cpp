/*
 * Sends the bytes of many connections from a thread of its own. Encargar collects requests on the
 * caller's side without a lock, and Soltar moves them together into entrada_ under mutex_ and
 * wakes Bucle. Each round of Bucle gathers writable sockets and new requests, then calls Enviar
 * once for each connection concerned. Failures travel back through fallidas_ and avisar_ to
 * Fallidas, which calls each connection's Fallo from the Qt notifier rather than from the sending
 * thread. Nothing collected is sent until Soltar is called.
 */
#include "Reparto.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace {
void Senal(int fd) {
    const uint64_t uno = 1;
    while (::write(fd, &uno, sizeof uno) < 0 && errno == EINTR) {
    }
}

// One read sets the eventfd's count back to zero, however many signals it holds: after three of
// them it reads 3 and the descriptor is quiet again.
void Consumir(int fd) {
    uint64_t cuenta = 0;
    while (::read(fd, &cuenta, sizeof cuenta) < 0 && errno == EINTR) {
    }
}
}  // namespace

Reparto::Reparto()
    : epoll_(::epoll_create1(EPOLL_CLOEXEC)),
      despertar_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      avisar_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    epoll_event evento{};
    evento.events = EPOLLIN;
    evento.data.ptr = nullptr;  // the wake-up, not a connection
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, despertar_, &evento);
    aviso_ = std::make_unique<QSocketNotifier>(avisar_, QSocketNotifier::Read);
    connect(aviso_.get(), &QSocketNotifier::activated, this, &Reparto::Fallidas);
    // Started last, since Bucle waits on epoll_ from its first step.
    hilo_ = std::thread([this] { Bucle(); });
}

Reparto::~Reparto() {
    // Must come before parar_ is set: Bucle takes entrada_ and parar_ under one lock, so the
    // requests released here are still handled in its last round.
    Soltar();
    {
        std::lock_guard<std::mutex> cerrojo(mutex_);
        parar_ = true;
    }
    Senal(despertar_);
    hilo_.join();
    aviso_.reset();
    ::close(epoll_);
    ::close(despertar_);
    ::close(avisar_);
}

void Reparto::Encargar(const std::shared_ptr<Salida>& salida, QByteArray bytes, bool cerrar) {
    // Counted before the thread sees them, so bytes that leave the connection's own queue do not
    // vanish from Pendientes, and the thread never subtracts bytes not yet added.
    salida->pendientes += bytes.size();
    porSoltar_.push_back({salida, std::move(bytes), cerrar});
}

void Reparto::Soltar() {
    if (porSoltar_.empty()) return;
    bool dormido = false;
    {
        std::lock_guard<std::mutex> cerrojo(mutex_);
        dormido = entrada_.empty();
        if (dormido)
            entrada_.swap(porSoltar_);
        else
            entrada_.insert(entrada_.end(), std::make_move_iterator(porSoltar_.begin()),
                            std::make_move_iterator(porSoltar_.end()));
    }
    porSoltar_.clear();
    // A thread with work already queued has not taken it yet and needs no second wake-up.
    if (dormido) Senal(despertar_);
}

void Reparto::Bucle() {
    std::array<epoll_event, 64> eventos{};
    std::vector<Pedido> pedidos;
    while (true) {
        const int n = ::epoll_wait(epoll_, eventos.data(), static_cast<int>(eventos.size()), -1);
        for (int i = 0; i < n; ++i) {
            auto* salida = static_cast<Salida*>(eventos[i].data.ptr);
            if (!salida) {
                Consumir(despertar_);
                continue;
            }
            // The flag keeps a connection out of sucias_ a second time when it is both writable
            // and has new bytes.
            if (!salida->sucia) sucias_.push_back(salida);
            salida->sucia = true;
        }
        bool parar = false;
        {
            std::lock_guard<std::mutex> cerrojo(mutex_);
            pedidos.swap(entrada_);
            parar = parar_;
        }
        vivas_.clear();
        for (Pedido& pedido : pedidos) {
            Salida& salida = *pedido.salida;
            if (pedido.cerrar) {
                if (salida.esperando) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, salida.fd, nullptr);
                if (!salida.cerrada) ::close(salida.fd);
                salida.cerrada = true;
                salida.esperando = false;
                salida.cola = QByteArray();
                salida.enviados = 0;
                salida.pendientes = 0;
                salida.retenidos = 0;
                // sucias_ holds bare pointers and may already list this connection from an event
                // above; vivas_ keeps it alive until the round ends.
                vivas_.push_back(std::move(salida.propia));
                vivas_.push_back(std::move(pedido.salida));
                continue;
            }
            if (salida.cerrada || salida.fallida) {
                // Encargar counted these bytes, but they will not be sent.
                salida.pendientes -= pedido.bytes.size();
                continue;
            }
            salida.cola.append(pedido.bytes);  // the first one shares the bytes instead of copying them
            if (!salida.sucia) sucias_.push_back(&salida);
            salida.sucia = true;
            vivas_.push_back(std::move(pedido.salida));
        }
        pedidos.clear();
        for (Salida* salida : sucias_) {
            salida->sucia = false;
            if (!salida->cerrada) Enviar(*salida);
        }
        sucias_.clear();
        vivas_.clear();
        if (parar) return;
    }
}

// As much as the kernel takes; the rest waits for the socket to be writable.
void Reparto::Enviar(Salida& salida) {
    std::shared_ptr<Salida> suelta;  // its hold on the connection goes at the end, not halfway
    bool fallo = false;
    while (salida.enviados < salida.cola.size()) {
        const ssize_t n =
            ::send(salida.fd, salida.cola.constData() + salida.enviados,
                   static_cast<size_t>(salida.cola.size() - salida.enviados), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0) {
            fallo = true;
            break;
        }
        salida.enviados += n;
        salida.pendientes -= n;
    }
    const bool espera = !fallo && salida.enviados < salida.cola.size();
    if (!espera) {
        // Takes back what a failure leaves unsent: of 100 bytes with 30 sent, the loop subtracted
        // 30 and this subtracts 70. After a full send it subtracts 0.
        salida.pendientes -= salida.cola.size() - salida.enviados;
        salida.cola = QByteArray();
        salida.enviados = 0;
    } else if (salida.enviados * 2 > salida.cola.size()) {
        salida.cola.remove(0, salida.enviados);
        salida.enviados = 0;
    }
    salida.retenidos = espera ? salida.cola.capacity() : 0;
    // The socket is registered or removed only when the need to wait changes.
    if (espera != salida.esperando) {
        epoll_event evento{};
        evento.events = EPOLLOUT;
        evento.data.ptr = &salida;
        ::epoll_ctl(epoll_, espera ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, salida.fd, &evento);
        salida.esperando = espera;
        // epoll_ keeps only a bare pointer, so the connection holds itself while registered,
        // whoever else lets go of it.
        if (espera)
            salida.propia = salida.shared_from_this();
        else
            suelta = std::move(salida.propia);
    }
    if (fallo) {
        salida.fallida = true;
        {
            std::lock_guard<std::mutex> cerrojo(mutex_);
            fallidas_.push_back(salida.shared_from_this());
        }
        Senal(avisar_);
    }
}

void Reparto::Fallidas() {
    Consumir(avisar_);
    std::vector<std::shared_ptr<Salida>> fallidas;
    {
        std::lock_guard<std::mutex> cerrojo(mutex_);
        // Taken out under the lock and called without it: a Fallo that closes its connection comes
        // back to Soltar, which locks mutex_ again.
        fallidas.swap(fallidas_);
    }
    for (const auto& salida : fallidas)
        if (salida->Fallo) salida->Fallo();
}
