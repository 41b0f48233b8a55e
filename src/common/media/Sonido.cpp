#include "common/media/Sonido.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>
#include <algorithm>
#include <optional>

#include "common/media/DuracionAudio.h"
#include "common/util/EsperaEventos.h"
#include "common/util/modGeneral.h"

namespace {

// Over the sound's own length, what a synchronous wait allows before it gives up: without an audio
// server the effect never reports its end.
constexpr int kMargenEsperaMs = 2000;

struct Reproductor {
    QPointer<QSoundEffect> efecto;
    QString archivo;
    QElapsedTimer inicio;  // of the last sound started
    qint64 largo = 0;      // its length in milliseconds
};

Reproductor& reproductor() {
    static Reproductor r;
    return r;
}

// The one effect of the program, owned by the application object.
QSoundEffect* Efecto() {
    Reproductor& r = reproductor();
    if (!r.efecto) r.efecto = new QSoundEffect(QCoreApplication::instance());
    return r.efecto;
}

}  // namespace

bool Sonido(const QString& archivo, bool esperar) {
    const QString ruta = CarpetaPrograma() + u'/' + archivo;
    if (!QFileInfo(ruta).isFile()) return false;
    const std::optional<qint64> duracion = DuracionWavMs(ruta);
    if (!duracion) return false;

    QSoundEffect* efecto = Efecto();
    efecto->stop();
    efecto->setSource(QUrl::fromLocalFile(ruta));
    efecto->play();
    Reproductor& r = reproductor();
    r.archivo = ruta;
    r.inicio.start();
    r.largo = *duracion;
    if (esperar) EsperarFinSonido();
    return true;
}

void EsperarFinSonido() {
    Reproductor& r = reproductor();
    if (!r.efecto || !r.inicio.isValid()) return;
    // The effect stops once it has handed its last samples over, while the sound server may still
    // be playing them: the sound's own length counts too.
    const qint64 resta = std::max<qint64>(0, r.largo - r.inicio.elapsed());
    QSoundEffect* efecto = r.efecto;
    EsperarSirviendoEventos([&] { return !efecto->isPlaying() && r.inicio.elapsed() >= r.largo; },
                            static_cast<int>(resta) + kMargenEsperaMs);
}

bool SonidoSonando() {
    const Reproductor& r = reproductor();
    return r.efecto && r.efecto->isPlaying();
}

QString SonidoArchivo() {
    return reproductor().archivo;
}
