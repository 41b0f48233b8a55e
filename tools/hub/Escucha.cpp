/*
 * Opens a non-blocking listening socket and hands each accepted connection to Nueva, driven by a
 * read notifier. Two independent flags, pausada_ and agotada_, hold that notifier off, and
 * Actualizar turns it on only when both are clear. A shortage found in Aceptar sets agotada_ and
 * starts the timer; the timer or the owner then calls DescriptorLibre, which lets accepting be
 * tried again. avisada_ outlives those retries, so Agotado reports one shortage once, however many
 * attempts fail.
 */
#include "Escucha.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
constexpr int kReintentoMs = 1000;
// Serves both as the kernel's backlog and as the most accept attempts made per wake-up.
constexpr int kCola = 128;

QString TextoError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The limits of the process and of the system, and want of kernel memory, are all treated as
// passing shortages worth a retry.
bool SinDescriptores(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

quint16 PuertoDe(const sockaddr_storage& dir) {
    return ntohs(dir.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(&dir)->sin6_port
                                           : reinterpret_cast<const sockaddr_in*>(&dir)->sin_port);
}
}  // namespace

Escucha::Escucha(QObject* parent) : QObject(parent) {
    reintento_.setInterval(kReintentoMs);
    connect(&reintento_, &QTimer::timeout, this, &Escucha::DescriptorLibre);
}

Escucha::~Escucha() {
    Cerrar();
}

bool Escucha::Abrir(const QHostAddress& direccion, quint16 puerto) {
    Cerrar();
    sockaddr_storage dir{};
    socklen_t largo = 0;
    if (direccion.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&dir);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(puerto);
        const Q_IPV6ADDR bytes = direccion.toIPv6Address();
        std::memcpy(&v6->sin6_addr, &bytes, sizeof bytes);
        largo = sizeof *v6;
    } else {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&dir);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(puerto);
        // toIPv4Address gives the number in host order, hence htonl; the IPv6 bytes above are in
        // network order already and are copied as they are.
        v4->sin_addr.s_addr = htonl(direccion.toIPv4Address());
        largo = sizeof *v4;
    }
    fd_ = ::socket(dir.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int uno = 1;
    // getsockname comes last because port 0 makes bind pick a free one; `dir` then holds the real
    // port that Puerto() reports.
    if (fd_ < 0 || ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno) != 0 ||
        ::bind(fd_, reinterpret_cast<sockaddr*>(&dir), largo) != 0 || ::listen(fd_, kCola) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&dir), &largo) != 0) {
        // The text is taken before Cerrar, whose close() may overwrite errno.
        error_ = TextoError();
        Cerrar();
        return false;
    }
    puerto_ = PuertoDe(dir);
    aviso_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(aviso_.get(), &QSocketNotifier::activated, this, &Escucha::Aceptar);
    return true;
}

void Escucha::Cerrar() {
    // The notifier goes before the descriptor it watches is closed.
    aviso_.reset();
    reintento_.stop();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void Escucha::Pausar(bool pausa) {
    pausada_ = pausa;
    Actualizar();
}

void Escucha::DescriptorLibre() {
    if (!agotada_) return;
    agotada_ = false;
    reintento_.stop();
    Actualizar();
}

void Escucha::Actualizar() {
    if (aviso_) aviso_->setEnabled(!pausada_ && !agotada_);
}

void Escucha::Aceptar() {
    // A bounded batch, so that a stream of new connections cannot starve the clients already in.
    for (int i = 0; i < kCola && fd_ >= 0 && !pausada_ && !agotada_; ++i) {
        sockaddr_storage dir{};
        socklen_t largo = sizeof dir;
        const int fd =
            ::accept4(fd_, reinterpret_cast<sockaddr*>(&dir), &largo, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // An interrupted call or a client that gave up while queued says nothing about the
            // next connection, so the loop goes on.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (SinDescriptores(errno)) {
                // Saved at once, as the calls that follow may change errno.
                const QString error = TextoError();
                agotada_ = true;
                reintento_.start();
                Actualizar();
                if (!avisada_ && Agotado) Agotado(true, error);
                avisada_ = true;
            }
            return;
        }
        // Only a successful accept proves the shortage over; the timer clearing agotada_ does not.
        if (avisada_ && Agotado) Agotado(false, QString());
        avisada_ = false;
        QHostAddress direccion(reinterpret_cast<sockaddr*>(&dir));
        // A client of IPv4 on a dual-stack socket is known by its IPv4 address.
        bool esV4 = false;
        const quint32 v4 = direccion.toIPv4Address(&esV4);
        if (esV4) direccion = QHostAddress(v4);
        if (Nueva)
            Nueva(fd, direccion, PuertoDe(dir));
        else
            ::close(fd);
    }
}
