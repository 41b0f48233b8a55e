#include "common/media/modSpeak.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSoundEffect>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <memory>

#include "common/db/ConexionMySQL.h"
#include "common/db/LeerValorDB.h"
#include "common/media/DuracionAudio.h"
#include "common/util/DireccionWeb.h"
#include "common/util/EsperaEventos.h"
#include "common/util/modGeneral.h"

namespace {

constexpr int kMaximoCaracteres = 100;
// A stalled service must not hold every announcement for ever.
constexpr int kLimiteDescargaMs = 10000;
// A few seconds of speech are a few kilobytes; anything far larger is not an answer to us.
constexpr qint64 kMaximoBytes = 16 * 1024 * 1024;
constexpr int kLimiteAperturaMs = 5000;
// Over the audio's own length: the sound server takes a second or two to start a stream, and a
// player that stalls still lets the wait end.
constexpr int kMargenReproduccionMs = 5000;

bool hablando = false;

// Marks a text in progress for as long as it lasts, whichever way it ends.
struct Hablando {
    Hablando() { hablando = true; }
    ~Hablando() { hablando = false; }
    Hablando(const Hablando&) = delete;
    Hablando& operator=(const Hablando&) = delete;
};

QString EnUnaLinea(QString texto) {
    texto.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // Line breaks of this system are a bare line feed: they count as one blank too.
    texto.replace(u'\n', u' ');
    texto.replace(u'\r', u' ');
    return texto;
}

QUrl UrlHabla(const QString& base, const QString& idioma, const QString& texto) {
    const QByteArray url = base.trimmed().toUtf8() + "?tl=" + QUrl::toPercentEncoding(idioma) +
                           "&q=" + QUrl::toPercentEncoding(texto) + "&client=tw-ob";
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

// The setting as read now; while the database cannot be read, the address read last, so that an
// announcement that the database is lost (a pass not recorded) is still made.
QString UrlServicio() {
    static QString ultima;
    const QVariant valor = LeerValorDB(QString::fromLatin1(kAjusteUrlHabla), QVariant(), QString());
    if (valor.isValid()) return ultima = valor.toString();
    if (cnPrincipal && cnPrincipal->NumeroError() != 0) return ultima;
    return ultima = QString();
}

// Downloads the answer into the open file.
bool Descargar(const QUrl& url, QFile& archivo, bool ceder) {
    QNetworkAccessManager red;
    std::unique_ptr<QNetworkReply> respuesta(red.get(QNetworkRequest(url)));
    qint64 recibidos = 0;
    bool fallo = false;
    QObject::connect(respuesta.get(), &QNetworkReply::readyRead, respuesta.get(), [&] {
        const QByteArray trozo = respuesta->readAll();
        recibidos += trozo.size();
        if (recibidos > kMaximoBytes || archivo.write(trozo) != trozo.size()) {
            fallo = true;
            respuesta->abort();
        }
    });
    const QNetworkReply* r = respuesta.get();
    if (!EsperarSirviendoEventos([r] { return r->isFinished(); }, kLimiteDescargaMs, ceder) ||
        !r->isFinished()) {
        respuesta->abort();
        return false;
    }
    const QByteArray resto = respuesta->readAll();
    if (fallo || respuesta->error() != QNetworkReply::NoError || archivo.write(resto) != resto.size()) {
        return false;
    }
    return archivo.flush();
}

// Plays the file to its end; true only when the end of an audio with a length was reached.
bool Reproducir(const QString& ruta, bool ceder) {
    QMediaPlayer jugador;
    QAudioOutput salida;
    jugador.setAudioOutput(&salida);
    jugador.setSource(QUrl::fromLocalFile(ruta));
    const auto abierto = [&jugador] {
        const QMediaPlayer::MediaStatus s = jugador.mediaStatus();
        return s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::InvalidMedia ||
               jugador.error() != QMediaPlayer::NoError;
    };
    if (!EsperarSirviendoEventos(abierto, kLimiteAperturaMs, ceder) ||
        jugador.mediaStatus() != QMediaPlayer::LoadedMedia) {
        return false;
    }
    // The player reports an MP3's length late, and a short one's not at all: read it from the file.
    const qint64 largo = DuracionAudioMs(ruta);
    if (largo <= 0) return false;

    bool alFinal = false;
    bool sonando = false;
    QObject::connect(&jugador, &QMediaPlayer::mediaStatusChanged, &jugador, [&alFinal](auto s) {
        if (s == QMediaPlayer::EndOfMedia) alFinal = true;
    });
    QObject::connect(&jugador, &QMediaPlayer::positionChanged, &jugador, [&alFinal, largo](qint64 p) {
        if (p >= largo) alFinal = true;
    });
    QObject::connect(&jugador, &QMediaPlayer::playbackStateChanged, &jugador, [&sonando](auto s) {
        if (s == QMediaPlayer::PlayingState) sonando = true;
    });
    jugador.play();
    const auto terminado = [&] {
        return alFinal || jugador.error() != QMediaPlayer::NoError ||
               (sonando && jugador.playbackState() != QMediaPlayer::PlayingState);
    };
    const bool sigue = EsperarSirviendoEventos(terminado, static_cast<int>(largo) + kMargenReproduccionMs, ceder);
    jugador.stop();
    return sigue && alFinal;
}

// Over a wave's own length, what its wait allows: without an audio server the effect never ends.
constexpr int kMargenWavMs = 2000;

// A wave of its own effect, so the click of a key never cuts an announcement short.
void ReproducirWav(const QString& ruta, qint64 largo) {
    QSoundEffect efecto;
    efecto.setSource(QUrl::fromLocalFile(ruta));
    efecto.play();
    QElapsedTimer inicio;
    inicio.start();
    EsperarSirviendoEventos([&] { return !efecto.isPlaying() && inicio.elapsed() >= largo; },
                            static_cast<int>(largo) + kMargenWavMs);
    efecto.stop();
}

struct Anuncio {
    QString wav;
    QString texto;
    QString idioma;
    QElapsedTimer pedido;
    bool operator==(const Anuncio& o) const { return wav == o.wav && texto == o.texto && idioma == o.idioma; }
};

struct Cola {
    std::deque<Anuncio> espera;
    bool sonando = false;
    bool programada = false;
    QString enCurso;
    ReproductorAnuncio reproductor;
    int maximo = kMaximoAnunciosEnEspera;
    int edadMs = kEdadMaximaAnuncioMs;
};

Cola& cola() {
    static Cola c;
    return c;
}

void Reproducir(const Anuncio& a) {
    Cola& c = cola();
    if (c.reproductor) return c.reproductor(a.wav, a.texto, a.idioma);
    if (!a.wav.isEmpty()) {
        const QString ruta = CarpetaPrograma() + u'/' + a.wav;
        if (const std::optional<qint64> largo = DuracionWavMs(ruta)) return ReproducirWav(ruta, *largo);
    }
    if (!a.texto.isEmpty()) HablarTexto(a.texto, a.idioma, true);
}

// Runs from the event loop, never inside the caller that asked: one announcement after another
// until none waits. Those asked meanwhile (from events served while one plays) join the queue.
void VaciarCola() {
    Cola& c = cola();
    c.programada = false;
    if (c.sonando) return;
    c.sonando = true;
    while (!c.espera.empty() && ProgramaEnMarcha()) {
        const Anuncio a = c.espera.front();
        c.espera.pop_front();
        if (a.pedido.elapsed() > c.edadMs) continue;
        c.enCurso = a.wav.isEmpty() ? a.texto : a.wav;
        Reproducir(a);
        c.enCurso.clear();
    }
    c.sonando = false;
}

}  // namespace

bool Anunciar(const QString& archivoWav, const QString& strTexto, const QString& strIdioma) {
    Cola& c = cola();
    Anuncio a{archivoWav, strTexto, strIdioma, {}};
    if (a.wav.isEmpty() && a.texto.isEmpty()) return false;
    for (const Anuncio& esperando : c.espera)
        if (esperando == a) return false;
    if (static_cast<int>(c.espera.size()) >= c.maximo) return false;
    a.pedido.start();
    c.espera.push_back(a);
    if (!c.sonando && !c.programada) {
        c.programada = true;
        QTimer::singleShot(0, QCoreApplication::instance(), &VaciarCola);
    }
    return true;
}

bool EsperarAnuncios(int limiteMs) {
    const Cola& c = cola();
    EsperarSirviendoEventos([&c] { return c.espera.empty() && !c.sonando && !c.programada; }, limiteMs);
    return c.espera.empty() && !c.sonando && !c.programada;
}

QString AnuncioEnCurso() {
    return cola().enCurso;
}

void FijarReproductorAnuncios(ReproductorAnuncio reproductor, int maximo, int edadMs) {
    Cola& c = cola();
    c.reproductor = std::move(reproductor);
    c.maximo = maximo;
    c.edadMs = edadMs > 0 ? edadMs : kEdadMaximaAnuncioMs;
}

bool Hablar(const QString& strTexto, const QString& strIdioma) {
    return HablarTexto(strTexto, strIdioma, true);
}

bool HablarTexto(const QString& strTexto, const QString& strIdioma, bool ceder) {
    // Asked again from an event served while a text plays: that text goes on undisturbed.
    if (hablando) return false;
    const Hablando ocupado;
    const QString texto = EnUnaLinea(strTexto);
    if (texto.size() > kMaximoCaracteres) return false;
    const QString base = UrlServicio();
    if (base.trimmed().isEmpty()) return false;
    const QUrl url = UrlHabla(base, strIdioma, texto);
    if (!EsDireccionWeb(url)) return false;

    // A file of this request's own, so two stations on one machine never share one: made anew under
    // a name nobody can foresee (a link planted in the shared folder is never followed), and
    // removed however the request ends.
    QTemporaryFile archivo(QDir(QDir::tempPath()).filePath(QStringLiteral("TempMP3-XXXXXX.MP3")));
    if (!archivo.open()) return false;
    return Descargar(url, archivo, ceder) && Reproducir(archivo.fileName(), ceder);
}
