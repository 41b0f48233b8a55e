#include "common/media/Sonido.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>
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
    reproductor().archivo = ruta;
    if (esperar) {
        // The effect stops once it has handed its last samples over, while the sound server may
        // still be playing them: the sound's own length counts too.
        QElapsedTimer reloj;
        reloj.start();
        const qint64 largo = *duracion;
        EsperarSirviendoEventos([&] { return !efecto->isPlaying() && reloj.elapsed() >= largo; },
                                static_cast<int>(largo) + kMargenEsperaMs);
    }
    return true;
}

bool SonidoSonando() {
    const Reproductor& r = reproductor();
    return r.efecto && r.efecto->isPlaying();
}

QString SonidoArchivo() {
    return reproductor().archivo;
}
