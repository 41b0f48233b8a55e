#pragma once
// One client connection of the hub on a plain non-blocking descriptor. Bytes to send are queued and
// go out in one system call when the owner flushes (once per batch of frames, not once per frame);
// what the kernel does not take waits for the socket to be writable. An empty queue holds no memory.
// With a sending thread (Reparto) the flush hands the queue to that thread instead.
#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

class Reparto;
struct Salida;

class Conexion : public QObject {
public:
    Conexion(int fd, Reparto* reparto = nullptr, QObject* parent = nullptr);
    ~Conexion() override;

    // Bytes read into `destino`: > 0 read, 0 nothing there now, -1 the peer closed or failed.
    qsizetype Leer(char* destino, qsizetype maximo);
    void Poner(const QByteArray& bytes) { salida_.append(bytes); }
    // Sends what is queued, or hands it to the sending thread; false when the connection failed.
    bool Vaciar();
    // Bytes not yet taken by the kernel, those with the sending thread included.
    qsizetype Pendientes() const;
    // What the queue holds in memory: its bytes and the room it grew for more (with a sending
    // thread, what that thread keeps because the kernel did not take it).
    qsizetype Memoria() const;
    // Closes the descriptor at once; nothing more is read or sent.
    void Cerrar();
    bool Abierta() const { return fd_ >= 0; }
    Reparto* Repartidor() const { return reparto_; }
    // While paused the peer's bytes wait in the kernel and Legible is not called.
    void PausarLectura(bool pausa) { lectura_.setEnabled(fd_ >= 0 && !pausa); }

    std::function<void()> Legible;
    std::function<void()> Fallo;  // a deferred send failed

private:
    void Escribible();

    int fd_;
    Reparto* reparto_;
    std::shared_ptr<Salida> remota_;  // with a sending thread
    QSocketNotifier lectura_;
    QSocketNotifier escritura_;
    QByteArray salida_;
    qsizetype enviados_ = 0;  // bytes at the front of salida_ already sent
};
