/*
 * Moves one client's bytes in both directions over its socket. Without a Reparto, Vaciar sends
 * here and leaves the rest to the write notifier, which calls it again through Escribible. With
 * one, the queued bytes and the closing of the descriptor pass to the sending thread through the
 * shared Salida. A failure found outside a direct call reaches the owner through Fallo.
 */
#include "Conexion.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "Reparto.h"

namespace {
constexpr int kBufferEnvio = 64 * 1024;
}  // namespace

Conexion::Conexion(int fd, Reparto* reparto, QObject* parent)
    : QObject(parent),
      fd_(fd),
      reparto_(reparto),
      lectura_(fd, QSocketNotifier::Read),
      escritura_(fd, QSocketNotifier::Write) {
    const int uno = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
    // The kernel would otherwise grow a slow reader's send buffer to megabytes, out of the reach of
    // the hub's own limits on unsent bytes.
    const int envio = kBufferEnvio;
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &envio, sizeof envio);
    // Enabled only while bytes are left over: a socket with room in its buffer counts as writable,
    // and the notifier would keep firing.
    escritura_.setEnabled(false);
    connect(&lectura_, &QSocketNotifier::activated, this, [this] {
        if (Legible) Legible();
    });
    connect(&escritura_, &QSocketNotifier::activated, this, &Conexion::Escribible);
    if (reparto_) {
        remota_ = std::make_shared<Salida>(fd_);
        remota_->Fallo = [this] {
            if (Fallo) Fallo();
        };
    }
}

Conexion::~Conexion() {
    Cerrar();
}

// A recv of 0 means the peer closed and ends as -1. `maximo` must be above 0, as a zero-length
// recv also returns 0.
qsizetype Conexion::Leer(char* destino, qsizetype maximo) {
    if (fd_ < 0) return -1;
    while (true) {
        const ssize_t n = ::recv(fd_, destino, static_cast<size_t>(maximo), 0);
        if (n > 0) return n;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        return -1;
    }
}

qsizetype Conexion::Pendientes() const {
    return salida_.size() - enviados_ + (remota_ ? remota_->pendientes.load(std::memory_order_relaxed) : 0);
}

qsizetype Conexion::Memoria() const {
    return salida_.capacity() + (remota_ ? remota_->retenidos.load(std::memory_order_relaxed) : 0);
}

bool Conexion::Vaciar() {
    if (remota_) {
        if (fd_ >= 0 && !salida_.isEmpty()) reparto_->Encargar(remota_, std::exchange(salida_, {}));
        // Tells only of a failure already noticed; a later one arrives through Fallo.
        return fd_ >= 0 && !remota_->fallida;
    }
    while (fd_ >= 0 && Pendientes() > 0) {
        const ssize_t n = ::send(fd_, salida_.constData() + enviados_, static_cast<size_t>(Pendientes()),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0) return false;
        enviados_ += n;
    }
    if (Pendientes() == 0) {
        salida_ = QByteArray();
        enviados_ = 0;
    } else if (enviados_ * 2 > salida_.size()) {
        // Cut only when over half is sent: of 100 bytes, 50 sent stay in place, 60 sent are cut
        // and leave 40.
        salida_.remove(0, enviados_);
        enviados_ = 0;
    }
    escritura_.setEnabled(fd_ >= 0 && Pendientes() > 0);
    return fd_ >= 0;
}

void Conexion::Escribible() {
    if (!Vaciar() && Fallo) Fallo();
}

void Conexion::Cerrar() {
    if (fd_ < 0) return;
    lectura_.setEnabled(false);
    escritura_.setEnabled(false);
    if (remota_) {
        // The sending thread may be in the middle of a send on it: that thread closes it.
        remota_->Fallo = nullptr;
        reparto_->Encargar(remota_, {}, true);
        // Releases the close now instead of at the next flush, behind requests queued earlier.
        reparto_->Soltar();
        remota_.reset();
    } else {
        ::close(fd_);
    }
    fd_ = -1;
    salida_ = QByteArray();
    enviados_ = 0;
}
