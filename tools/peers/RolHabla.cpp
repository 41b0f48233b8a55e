// vastel-peers speech [--port N] [--log FILE] [--silent | --stall]: the speech service on loopback.
// GET ?tl=..&q=..&client=.. answers MP3 audio of the text (espeak-ng and lame when installed,
// otherwise a short tone) and logs each text asked for, one line "tl<TAB>client<TAB>q".
// --silent answers without a body; --stall sends the headers and then one byte a second, never
// finishing: the console's bound on the download is what ends it.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <cmath>
#include <cstdio>

#include "Rol.h"
#include "ServidorHttp.h"

namespace {

// Bounds the wait for each tool separately, so a text that is spoken and then encoded can hold its
// answer for up to twice this. The wait blocks the event loop, and other requests stand still
// meanwhile.
constexpr int kLimiteHerramientaMs = 15000;

enum class Modo { Normal, Silencioso, Atascado };

// True only when the tool is installed, starts, ends in time, does not crash and exits with 0.
// Audio treats any false as a cue for its next fallback, so the causes are not told apart.
bool Ejecutar(const QString& programa, const QStringList& argumentos, const QByteArray& entrada = {}) {
    if (QStandardPaths::findExecutable(programa).isEmpty()) return false;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(programa, argumentos);
    if (!p.waitForStarted()) return false;
    p.write(entrada);
    // Ends the tool's standard input once the pending bytes are written. Without it a tool that
    // reads to end of input would wait until the limit runs out.
    p.closeWriteChannel();
    // The exit code means something only after a normal exit, hence both checks. A tool still
    // running at the limit is killed when p is destroyed on return.
    return p.waitForFinished(kLimiteHerramientaMs) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0;
}

// An unreadable file and an empty one look the same here: both give an empty array, which Audio
// passes on as an empty body.
QByteArray Leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Half a second of a 440 Hz tone as a 16-bit mono wave file.
QByteArray TonoWav() {
    constexpr int kMuestrasPorSegundo = 22050;
    constexpr int kMuestras = kMuestrasPorSegundo / 2;
    // Two bytes a sample: 11025 samples make 22050 bytes, all filled by the loop below.
    QByteArray datos(kMuestras * 2, '\0');
    for (int i = 0; i < kMuestras; ++i) {
        // The peak of 8000 is about a quarter of the 16-bit range, so the cast below cannot
        // overflow.
        const double v = 8000.0 * std::sin(2.0 * M_PI * 440.0 * i / kMuestrasPorSegundo);
        qToLittleEndian<qint16>(static_cast<qint16>(v), datos.data() + 2 * i);
    }
    // The four dots hold the place of the RIFF size, which is known only when everything has been
    // appended.
    QByteArray w("RIFF....WAVEfmt ");
    const auto u32 = [&w](quint32 x) {
        // Grows the array first and takes the data pointer afterwards, because the append may move
        // the buffer.
        w.append(4, '\0');
        qToLittleEndian<quint32>(x, w.data() + w.size() - 4);
    };
    const auto u16 = [&w](quint16 x) {
        w.append(2, '\0');
        qToLittleEndian<quint16>(x, w.data() + w.size() - 2);
    };
    // The format chunk: 16 bytes long, PCM, one channel, the sample rate, 44100 bytes a second, 2
    // bytes a frame and 16 bits a sample. The order is fixed by the wave format.
    u32(16);
    u16(1);
    u16(1);
    u32(kMuestrasPorSegundo);
    u32(kMuestrasPorSegundo * 2);
    u16(2);
    u16(16);
    w += "data";
    u32(static_cast<quint32>(datos.size()));
    w += datos;
    // Fills the four dots at offset 4. The RIFF size leaves out its own first 8 bytes: 44 of
    // header plus 22050 of samples is 22094, so 22086 is stored.
    qToLittleEndian<quint32>(static_cast<quint32>(w.size() - 8), w.data() + 4);
    return w;
}

// The text as MP3: spoken when espeak-ng and lame are there, a tone otherwise. The text reaches
// espeak-ng on its standard input, so nothing in it can act as an option.
QByteArray Audio(const QString& idioma, const QString& texto) {
    // The directory and both files go when this function returns, so the result has to be read
    // into memory before that. Each call has its own directory, and the fixed file names cannot
    // clash.
    QTemporaryDir dir;
    if (!dir.isValid()) return TonoWav();
    const QString wav = dir.filePath(QStringLiteral("t.wav"));
    const QString mp3 = dir.filePath(QStringLiteral("t.mp3"));
    static const QRegularExpression voz(QStringLiteral("^[A-Za-z]{2,3}(-[A-Za-z0-9]{1,8})?$"));
    // The language comes from the query and ends up as a tool argument, so only the plain shape
    // passes: "pt" and "es-MX" are kept, while "es_MX" or an empty value becomes "es".
    const QString v = voz.match(idioma).hasMatch() ? idioma : QStringLiteral("es");
    const bool hablado =
        !texto.trimmed().isEmpty() &&
        Ejecutar(QStringLiteral("espeak-ng"),
                 {QStringLiteral("-v"), v, QStringLiteral("--stdin"), QStringLiteral("-w"), wav},
                 texto.toUtf8());
    // Reached for blank text as well as for a failed tool. Opening for writing truncates whatever
    // a failed run left in the file, and the tone then takes the same path through lame as speech
    // does.
    if (!hablado) {
        QFile f(wav);
        if (!f.open(QIODevice::WriteOnly) || f.write(TonoWav()) < 0) return TonoWav();
    }
    if (Ejecutar(QStringLiteral("lame"), {QStringLiteral("--quiet"), wav, mp3})) return Leer(mp3);
    // When lame is absent or fails, the wave bytes are returned unencoded.
    return Leer(wav);
}

// Holds the mode and log target for the whole run. The server is its Qt child, so the handler,
// which captures this object, is not called after the object is gone.
class ServicioHabla : public QObject {
public:
    ServicioHabla(Modo modo, QString registro, QObject* padre)
        : QObject(padre),
          modo_(modo),
          registro_(std::move(registro)),
          http_(new ServidorHttp([this](const PeticionHttp& p) { Atender(p); }, this)) {}
    bool Abrir(quint16 puerto) { return http_->Abrir(QStringLiteral("speech"), puerto); }

private:
    // A request without q gets 400 and is not logged. Any other is logged before the mode is
    // looked at, so silent and stalled runs leave the same record as normal ones. A q that is
    // present but empty is accepted and ends as the tone.
    void Atender(const PeticionHttp& p) {
        if (!p.Tiene(QStringLiteral("q"))) return p.Responder(400, kTipo, {});
        const QString idioma = p.Valor(QStringLiteral("tl"));
        const QString texto = p.Valor(QStringLiteral("q"));
        Registrar(idioma + u'\t' + p.Valor(QStringLiteral("client")) + u'\t' + texto);
        switch (modo_) {
            case Modo::Silencioso:
                return p.Responder(200, kTipo, {});
            case Modo::Atascado:
                return Gotear(p);
            case Modo::Normal:
                break;
        }
        p.Responder(200, kTipo, Audio(idioma, texto));
    }

    // Never finishes: promises a body and sends one byte of it a second.
    static void Gotear(const PeticionHttp& p) {
        // Promises 1048576 bytes, which at one a second would take about twelve days.
        p.EmpezarRespuesta(200, kTipo, 1 << 20);
        // The connection owns the timer, so the dripping stops when the client leaves. The lambda
        // keeps its own copy of the request, since p is only borrowed for this call.
        auto* reloj = new QTimer(p.Conexion());
        connect(reloj, &QTimer::timeout, p.Conexion(), [p] { p.Enviar(QByteArray("\xff", 1)); });
        reloj->start(1000);
    }

    void Registrar(const QString& linea) {
        const QByteArray bytes = linea.toUtf8() + '\n';
        if (registro_.isEmpty()) {
            std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
            // Standard output is usually block buffered when it is a pipe or file; the flush lets
            // a reader see the line at once.
            std::fflush(stdout);
            return;
        }
        // Opened and closed for each line, so a line is on file before its request is answered.
        // Appending keeps what earlier runs wrote.
        QFile f(registro_);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append)) f.write(bytes);
    }

    static constexpr char kTipo[] = "audio/mpeg";
    Modo modo_;
    QString registro_;
    ServidorHttp* http_;
};

const QString kOpcionPuerto = QStringLiteral("port");
const QString kOpcionRegistro = QStringLiteral("log");
const QString kOpcionSilencio = QStringLiteral("silent");
const QString kOpcionAtasco = QStringLiteral("stall");

void AgregarOpciones(QCommandLineParser& opciones) {
    opciones.addOption({kOpcionPuerto, QStringLiteral("TCP port on 127.0.0.1 (0 picks a free one)."),
                        QStringLiteral("port"), QStringLiteral("17040")});
    opciones.addOption({kOpcionRegistro,
                        QStringLiteral("File that gets each text asked for (default: standard output)."),
                        QStringLiteral("file")});
    opciones.addOption({kOpcionSilencio, QStringLiteral("Answer without any audio.")});
    opciones.addOption({kOpcionAtasco, QStringLiteral("Never finish an answer.")});
}

class RolHabla : public Rol {
public:
    bool Iniciar(const QCommandLineParser& opciones) override {
        const auto puerto = ServidorHttp::LeerPuerto(QStringLiteral("speech"), opciones.value(kOpcionPuerto));
        if (!puerto) return false;
        // With both options given, --stall wins over --silent.
        const Modo modo = opciones.isSet(kOpcionAtasco)     ? Modo::Atascado
                          : opciones.isSet(kOpcionSilencio) ? Modo::Silencioso
                                                            : Modo::Normal;
        // The role is the parent of the service and keeps it alive while the event loop runs.
        // False, from here or from a bad port, makes main exit with 1.
        return (new ServicioHabla(modo, opciones.value(kOpcionRegistro), this))->Abrir(*puerto);
    }
};

const RegistroRol registro({QStringLiteral("speech"),
                            QStringLiteral("the speech service (MP3 of each text, logged)"), AgregarOpciones,
                            [] { return std::make_unique<RolHabla>(); }});

}  // namespace
