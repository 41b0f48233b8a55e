#pragma once
// The whole console as the staff use it: the real program on the test's X server against the demo
// track, the hub and the stand-in screen and timing program, driven from outside with X mouse and
// key events (xdotool) and looked at in screenshots.
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

#include "BaseDatosPrueba.h"
#include "ProcesoPrueba.h"

// The design rectangle (640 x 480) of cell i of the grid: the frame at 4, 154, the cells' area 2, 16
// inside it, 516 x 304, ten cells to a row.
inline QRectF CeldaDiseno(int i) {
    const double ancho = 516.0 / 10, alto = 304.0 / 9;
    return QRectF(4 + 2 + ancho * (i % 10), 154 + 16 + alto * (i / 10), ancho, alto);
}

class ConsolaEnX {
public:
    ~ConsolaEnX();

    // Folder `nombre` of the test run; schema with the track and the demo; hub, screen and timing
    // program. The test may change the schema before it starts the console. False with Error().
    bool Iniciar(const QString& nombre);
    // Starts the console once the track is up; true when its main window shows and the timing
    // program has been asked for its state.
    bool Arrancar();
    // Esc on the main window, then the end of the program.
    void Parar();
    bool Corriendo() const { return consola_.state() == QProcess::Running; }
    const QString& Error() const { return error_; }

    BaseDatosPrueba& Base() { return *bd_; }
    quint16 PuertoHub() const { return hub_.Puerto(); }
    const QString& Carpeta() const { return dir_; }
    // The arguments that reach the demo track's hub and database, for the peers.
    QStringList ArgumentosBase() const;

    // The id of the shown window whose title is exactly `titulo` ("" when none shows in `ms`).
    static QString BuscaVentana(const QString& titulo, int ms = 10000);
    static QRect Geometria(const QString& ventana);
    static QString Xdotool(const QStringList& argumentos);
    // A click at a point of a window given in its design size (the main window's 640 x 480 unless
    // told otherwise).
    static void Clic(const QString& ventana, const QRect& geometria, int x, int y, int ancho = 640,
                     int alto = 480);
    void Clic(int x, int y) { Clic(ventana_, geometria_, x, y); }
    // The rectangle of the main window's design (640 x 480) on the screen.
    QRect EnPantalla(const QRect& diseno) const;
    // The whole screen now; saved under the test's folder when `archivo` is given.
    QImage Pantalla(const QString& archivo = QString());
    const QRect& GeometriaPrincipal() const { return geometria_; }

private:
    std::unique_ptr<BaseDatosPrueba> bd_;
    CentralPrueba hub_;
    ProcesoPrueba pantalla_, tiempos_;
    QProcess consola_;
    QString dir_, ventana_, error_;
    QRect geometria_;
};
