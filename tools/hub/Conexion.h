#pragma once
// One client connection of the hub on a plain non-blocking descriptor. Bytes to send are queued and
// go out in one system call when the owner flushes (once per batch of frames, not once per frame);
// what the kernel does not take waits for the socket to be writable. An empty queue holds no memory.
#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QSocketNotifier>
#include <functional>

class Conexion : public QObject {
public:
    Conexion(int fd, QObject* parent = nullptr);
    ~Conexion() override;

    // Bytes read into `destino`: > 0 read, 0 nothing there now, -1 the peer closed or failed.
    qsizetype Leer(char* destino, qsizetype maximo);
    void Poner(QByteArrayView bytes) { salida_.append(bytes.data(), bytes.size()); }
    // Sends what is queued; false when the connection failed.
    bool Vaciar();
    qsizetype Pendientes() const { return salida_.size() - enviados_; }
    // What the queue holds in memory: its bytes and the room it grew for more.
    qsizetype Memoria() const { return salida_.capacity(); }
    // Closes the descriptor at once; nothing more is read or sent.
    void Cerrar();
    bool Abierta() const { return fd_ >= 0; }
    // While paused the peer's bytes wait in the kernel and Legible is not called.
    void PausarLectura(bool pausa) { lectura_.setEnabled(fd_ >= 0 && !pausa); }

    std::function<void()> Legible;
    std::function<void()> Fallo;  // a deferred send failed

private:
    void Escribible();

    int fd_;
    QSocketNotifier lectura_;
    QSocketNotifier escritura_;
    QByteArray salida_;
    qsizetype enviados_ = 0;  // bytes at the front of salida_ already sent
};
