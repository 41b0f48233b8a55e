#include "startup/modAnimateWindow.h"

#include <QGuiApplication>
#include <QPointer>
#include <QRegion>
#include <QVariantAnimation>

#include "common/util/EsperaEventos.h"

namespace {

constexpr int kHolguraMs = 2000;

// What shows of the window at one moment: where its contents stand relative to their final place,
// and which part of them is visible (in the window's own coordinates).
struct Fotograma {
    QPoint desplazamiento;
    QRegion visible;
};

int Sentido(qint32 flags, qint32 positivo, qint32 negativo) {
    if (flags & positivo) return 1;
    if (flags & negativo) return -1;
    return 0;
}

// The frame of an opening animation at progress p (0 nothing shown, 1 all of it). The moving edge
// travels in the direction of the flags; a slide carries the contents along with it.
Fotograma Apertura(const QSize& t, qint32 flags, double p) {
    if (flags & kAnimarCentro) {
        const int w = qRound(t.width() * p);
        const int h = qRound(t.height() * p);
        return {{}, QRegion((t.width() - w) / 2, (t.height() - h) / 2, w, h)};
    }
    int dx = Sentido(flags, kAnimarHorizontalPositivo, kAnimarHorizontalNegativo);
    int dy = Sentido(flags, kAnimarVerticalPositivo, kAnimarVerticalNegativo);
    if (dx == 0 && dy == 0) dy = 1;
    const int ox = dx == 0 ? 0 : qRound(t.width() * (1.0 - p));
    const int oy = dy == 0 ? 0 : qRound(t.height() * (1.0 - p));
    // The part of the final rectangle already reached by the edge.
    const QRect alcanzado(dx < 0 ? ox : 0, dy < 0 ? oy : 0, t.width() - ox, t.height() - oy);
    // ox and oy are 0 along an axis without movement.
    const QPoint d = (flags & kAnimarDeslizar) ? QPoint(dx > 0 ? -ox : ox, dy > 0 ? -oy : oy) : QPoint();
    return {d, QRegion(alcanzado.translated(-d))};
}

// Closing in one direction is opening in the other one, played backwards.
qint32 Invertida(qint32 flags) {
    const qint32 direcciones = kAnimarHorizontalPositivo | kAnimarHorizontalNegativo |
                               kAnimarVerticalPositivo | kAnimarVerticalNegativo;
    qint32 r = flags & ~direcciones;
    if (flags & kAnimarHorizontalPositivo) r |= kAnimarHorizontalNegativo;
    if (flags & kAnimarHorizontalNegativo) r |= kAnimarHorizontalPositivo;
    if (flags & kAnimarVerticalPositivo) r |= kAnimarVerticalNegativo;
    if (flags & kAnimarVerticalNegativo) r |= kAnimarVerticalPositivo;
    if (!(flags & direcciones)) r |= kAnimarVerticalNegativo;
    return r;
}

// Platforms that show nothing (tests) take neither masks nor opacity, and say so at every frame:
// there the animation only takes its time.
bool PlataformaConEfectos() {
    const QString p = QGuiApplication::platformName();
    return p != u"offscreen"_qs && p != u"minimal"_qs;
}

class Animacion {
public:
    Animacion(QWidget* ventana, qint32 flags)
        : ventana_(ventana),
          flags_(flags),
          ocultar_(flags & kAnimarOcultar),
          origen_(ventana->pos()),
          opacidad_(ventana->windowOpacity()),
          efectos_(PlataformaConEfectos()) {}

    // Progress 0 is the start of the animation, 1 its end, whether it opens or closes the window.
    void Aplicar(double progreso) {
        if (!ventana_ || !efectos_) return;
        const double p = ocultar_ ? 1.0 - progreso : progreso;
        if (flags_ & kAnimarFundido) {
            ventana_->setWindowOpacity(opacidad_ * p);
            return;
        }
        const Fotograma f = Apertura(ventana_->size(), ocultar_ ? Invertida(flags_) : flags_, p);
        ventana_->move(origen_ + f.desplazamiento);
        // An empty mask would mean no mask at all: a region outside the window hides all of it.
        ventana_->setMask(f.visible.isEmpty() ? QRegion(-1, -1, 1, 1) : f.visible);
    }

    void Terminar() {
        if (!ventana_) return;
        if (ocultar_) ventana_->hide();
        if (efectos_) {
            ventana_->clearMask();
            ventana_->move(origen_);
            ventana_->setWindowOpacity(opacidad_);
        }
        ventana_->update();
    }

private:
    QPointer<QWidget> ventana_;
    qint32 flags_;
    bool ocultar_;
    QPoint origen_;
    double opacidad_;
    bool efectos_;
};

ObservadorAnimacion& observador() {
    static ObservadorAnimacion o;
    return o;
}

// The animation ends on its own clock. The bound only guards against a clock that stopped moving:
// it starts again while the animation moves on (however slowly a busy machine lets it) or is held
// paused (a test looking at one frame).
bool EsperarFin(const QVariantAnimation& reloj, const QPointer<QWidget>& ventana, int tiempo) {
    const auto acabada = [&] { return reloj.state() == QAbstractAnimation::Stopped || !ventana; };
    const auto retenida = [&] { return reloj.state() == QAbstractAnimation::Paused; };
    for (;;) {
        const int visto = reloj.currentTime();
        const bool retenidaAntes = retenida();
        if (!EsperarSirviendoEventos(acabada, tiempo + kHolguraMs)) return false;
        if (acabada()) return true;
        if (!retenidaAntes && !retenida() && reloj.currentTime() == visto) return true;
    }
}

}  // namespace

bool AnimarVentana(QWidget* ventana, qint32 tiempo, qint32 flags) {
    if (!ventana) return false;
    QPointer<QWidget> guardada(ventana);
    Animacion animacion(ventana, flags);
    animacion.Aplicar(0.0);
    if (!(flags & kAnimarOcultar)) {
        ventana->show();
        if (flags & kAnimarActivar) ventana->activateWindow();
    }
    bool sigue = true;
    if (tiempo > 0) {
        QVariantAnimation reloj;
        reloj.setStartValue(0.0);
        reloj.setEndValue(1.0);
        reloj.setDuration(tiempo);
        QObject::connect(&reloj, &QVariantAnimation::valueChanged,
                         [&animacion](const QVariant& v) { animacion.Aplicar(v.toDouble()); });
        reloj.start();
        if (observador()) observador()(ventana, flags, reloj);
        sigue = EsperarFin(reloj, guardada, tiempo);
        reloj.stop();
    }
    animacion.Terminar();
    return sigue;
}

void FijarObservadorAnimaciones(ObservadorAnimacion observador_) {
    observador() = std::move(observador_);
}
