#pragma once
// The hub's listening socket. It stops accepting while the process has no file descriptor left
// (instead of being woken again and again by a connection it cannot take) and while its owner asks
// it to; the connections meanwhile wait in the kernel's queue.
#include <QHostAddress>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <memory>

class Escucha : public QObject {
public:
    explicit Escucha(QObject* parent = nullptr);
    ~Escucha() override;

    bool Abrir(const QHostAddress& direccion, quint16 puerto);
    void Cerrar();
    quint16 Puerto() const { return puerto_; }
    QString Error() const { return error_; }

    // The owner's own reason to stop accepting for a while.
    void Pausar(bool pausa);
    // A descriptor was closed: accepting may succeed again.
    void DescriptorLibre();

    // Each accepted connection: its descriptor (non-blocking, owned by the callee) and peer.
    std::function<void(int fd, const QHostAddress& direccion, quint16 puerto)> Nueva;
    // Accepting stops (true) or resumes (false) for lack of descriptors.
    std::function<void(bool agotado, const QString& error)> Agotado;

private:
    void Aceptar();
    void Actualizar();

    int fd_ = -1;
    quint16 puerto_ = 0;
    QString error_;
    std::unique_ptr<QSocketNotifier> aviso_;
    QTimer reintento_;  // descriptors may free elsewhere than in the owner's hands
    bool pausada_ = false;
    bool agotada_ = false;  // paused for lack of descriptors
    bool avisada_ = false;  // the lack was reported and not yet its end
};
