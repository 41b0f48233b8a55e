#pragma once
// What the session keeps for every kart cell, all 1,000 of them, whether or not the grid shows a
// widget for it: the kart's clock (started at its first crossing), its bold number and the text of
// its clock. The grid paints from here; CambioCelda tells it which cell to repaint, and RefrescaKart
// which kart's wear colours and contents to read again.
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

struct EstadoCelda {
    std::optional<std::uint32_t> inicio;  // millisecond tick of the first crossing; none = not started
    bool relojActivo = false;
    bool negrita = false;
    QString crono;
    bool cronoVisible = false;
};

class CeldasKart : public QObject {
    Q_OBJECT
public:
    static constexpr int kCeldas = 1000;
    static constexpr int kPeriodoRelojMs = 90;

    explicit CeldasKart(QObject* parent = nullptr);

    // Cell i (0-based, the kart number minus 1); false outside 0..kCeldas-1.
    static bool Valida(int i) { return i >= 0 && i < kCeldas; }
    const EstadoCelda& operator[](int i) const { return celdas_[static_cast<std::size_t>(i)]; }

    // Starts the kart's clock at this tick and marks its number bold.
    void Arranca(int i, std::uint32_t tick);
    void PonCrono(int i, const QString& texto);
    // The clock texts are cleared and hidden; the clocks keep running.
    void LimpiaCronos();
    // Every clock stopped and forgotten, so each kart starts again at its next first crossing.
    void ReiniciaRelojes();
    // The cells whose clock runs, in order.
    std::vector<int> ConRelojActivo() const;

    // Unset means nobody listens.
    std::function<void(int i)> CambioCelda;
    std::function<void(int i)> RefrescaKart;

Q_SIGNALS:
    // Every 90 ms while any clock runs.
    void Tic();

private:
    void Cambio(int i);

    std::array<EstadoCelda, kCeldas> celdas_;
    QTimer reloj_;
};
