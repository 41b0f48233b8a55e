// vastel-peers update --port N --version X.Y.Z --installer FILE [--module NAME] [odd answers]: the
// maker's update service on loopback. GET on any path but /descargas/ answers one query:
//   ?version=MODULE  the version given      ?enlace=MODULE  the URL of the installer download
//   ?sha256=MODULE   the installer's SHA-256 (64 lowercase hexadecimal digits)
//   ?id=servidor     the service's address   ?info=MODULE    a small information page
// and GET /descargas/NAME sends the installer file. A module other than the one given gets an
// empty answer. Every request is logged on standard error as "GET target".
// Odd answers for the tests: --page answers every query with a web page, --mute never answers,
// --digest TEXT publishes TEXT in place of the digest, --no-length sends the installer without
// its size, --missing links to an installer the download then does not find (404), --link URL
// answers the link query with URL in place of the download's.
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "Rol.h"
#include "ServidorHttp.h"

namespace {

const QString kQuien = QStringLiteral("update");
const QString kRutaDescargas = QStringLiteral("/descargas/");

const QString kOpcionPuerto = QStringLiteral("port");
const QString kOpcionVersion = QStringLiteral("version");
const QString kOpcionInstalador = QStringLiteral("installer");
const QString kOpcionModulo = QStringLiteral("module");
const QString kOpcionPagina = QStringLiteral("page");
const QString kOpcionMudo = QStringLiteral("mute");
const QString kOpcionDigesto = QStringLiteral("digest");
const QString kOpcionSinTamano = QStringLiteral("no-length");
const QString kOpcionPerdido = QStringLiteral("missing");
const QString kOpcionEnlace = QStringLiteral("link");

struct Configuracion {
    QString version;
    QString modulo;
    QString instalador;  // path of the file served
    QByteArray digesto;  // published for the installer
    QByteArray enlace;   // answered in place of the download's link, when given
    bool pagina = false;
    bool mudo = false;
    bool sinTamano = false;
    bool perdido = false;
};

struct Respuesta {
    int estado = 200;
    QByteArray tipo = "text/plain; charset=utf-8";
    QByteArray cuerpo;
    bool conTamano = true;
};

Respuesta Pagina(const QString& titulo) {
    return {200, "text/html; charset=utf-8",
            "<!DOCTYPE html>\n<html><head><title>" + titulo.toHtmlEscaped().toUtf8() +
                "</title></head><body><h1>" + titulo.toHtmlEscaped().toUtf8() + "</h1></body></html>\n"};
}

const Respuesta kNoEncontrado{404, "text/plain", "not found\n"};

class ServicioActualizacion : public QObject {
public:
    ServicioActualizacion(Configuracion c, QObject* padre)
        : QObject(padre),
          c_(std::move(c)),
          http_(new ServidorHttp([this](const PeticionHttp& p) { Atender(p); }, this)) {}
    bool Abrir(quint16 puerto) { return http_->Abrir(kQuien, puerto); }

private:
    void Atender(const PeticionHttp& p) const {
        Anotar(kQuien, QStringLiteral("GET ") + QString::fromLatin1(p.Destino()));
        if (c_.mudo) return;  // the connection stays open and silent
        const Respuesta r = Contestar(p);
        p.Responder(r.estado, r.tipo, r.cuerpo, r.conTamano);
    }

    Respuesta Contestar(const PeticionHttp& p) const {
        const QString ruta = p.Url().path();
        if (ruta.startsWith(kRutaDescargas)) return Descarga(ruta.mid(kRutaDescargas.size()));
        if (c_.pagina) return Pagina(QStringLiteral("Servicio no disponible"));
        if (p.Tiene(QStringLiteral("id"))) {
            return {.cuerpo = p.Valor(QStringLiteral("id")) == u"servidor"
                                  ? p.DireccionLocal().toString().toUtf8()
                                  : QByteArray()};
        }
        for (const QString& clave : {QStringLiteral("version"), QStringLiteral("enlace"),
                                     QStringLiteral("sha256"), QStringLiteral("info")}) {
            if (!p.Tiene(clave)) continue;
            if (p.Valor(clave) != c_.modulo) return {};
            if (clave == u"version") return {.cuerpo = c_.version.toUtf8()};
            if (clave == u"enlace") return {.cuerpo = Enlace(p)};
            if (clave == u"sha256") return {.cuerpo = c_.digesto};
            return Pagina(QStringLiteral("Novedades de ") + c_.modulo + QStringLiteral(" ") + c_.version);
        }
        return kNoEncontrado;
    }

    QByteArray Enlace(const PeticionHttp& p) const {
        if (!c_.enlace.isEmpty()) return c_.enlace;
        if (c_.instalador.isEmpty()) return {};
        return "http://" + p.DireccionLocal().toString().toUtf8() + ':' +
               QByteArray::number(p.PuertoLocal()) + kRutaDescargas.toUtf8() +
               QUrl::toPercentEncoding(QFileInfo(c_.instalador).fileName());
    }

    // Only the installer itself is served, whatever name is asked for beside it.
    Respuesta Descarga(const QString& nombre) const {
        if (c_.instalador.isEmpty() || c_.perdido ||
            DecodificarPorciento(nombre) != QFileInfo(c_.instalador).fileName()) {
            return kNoEncontrado;
        }
        QFile f(c_.instalador);
        if (!f.open(QIODevice::ReadOnly)) return kNoEncontrado;
        return {200, "application/octet-stream", f.readAll(), !c_.sinTamano};
    }

    Configuracion c_;
    ServidorHttp* http_;
};

void AgregarOpciones(QCommandLineParser& opciones) {
    opciones.addOption({kOpcionPuerto, QStringLiteral("TCP port on 127.0.0.1 (0 picks a free one)."),
                        QStringLiteral("port"), QStringLiteral("17050")});
    opciones.addOption({kOpcionVersion, QStringLiteral("The module's current version."),
                        QStringLiteral("x.y.z"), QStringLiteral("1.0.0")});
    opciones.addOption(
        {kOpcionInstalador, QStringLiteral("The installer file to serve."), QStringLiteral("file")});
    opciones.addOption({kOpcionModulo, QStringLiteral("The module name the service knows."),
                        QStringLiteral("name"), QStringLiteral("vastel")});
    opciones.addOption({kOpcionPagina, QStringLiteral("Answer every query with a web page.")});
    opciones.addOption({kOpcionMudo, QStringLiteral("Never answer.")});
    opciones.addOption({kOpcionDigesto, QStringLiteral("Publish this text as the installer's digest."),
                        QStringLiteral("text")});
    opciones.addOption({kOpcionSinTamano, QStringLiteral("Send the installer without its size.")});
    opciones.addOption({kOpcionPerdido, QStringLiteral("Link to an installer the download does not find.")});
    opciones.addOption({kOpcionEnlace, QStringLiteral("Answer the link query with this URL."), QStringLiteral("url")});
}

class RolActualizar : public Rol {
public:
    bool Iniciar(const QCommandLineParser& opciones) override {
        const auto puerto = ServidorHttp::LeerPuerto(kQuien, opciones.value(kOpcionPuerto));
        if (!puerto) return false;
        Configuracion c;
        c.version = opciones.value(kOpcionVersion);
        c.modulo = opciones.value(kOpcionModulo);
        c.instalador = opciones.value(kOpcionInstalador);
        c.pagina = opciones.isSet(kOpcionPagina);
        c.mudo = opciones.isSet(kOpcionMudo);
        c.sinTamano = opciones.isSet(kOpcionSinTamano);
        c.perdido = opciones.isSet(kOpcionPerdido);
        c.enlace = opciones.value(kOpcionEnlace).toUtf8();
        if (!c.instalador.isEmpty()) {
            QFile f(c.instalador);
            QCryptographicHash h(QCryptographicHash::Sha256);
            if (!f.open(QIODevice::ReadOnly) || !h.addData(&f)) {
                Anotar(kQuien, QStringLiteral("cannot read the installer ") + c.instalador);
                return false;
            }
            c.digesto = h.result().toHex();
        }
        if (opciones.isSet(kOpcionDigesto)) c.digesto = opciones.value(kOpcionDigesto).toUtf8();

        return (new ServicioActualizacion(std::move(c), this))->Abrir(*puerto);
    }
};

const RegistroRol registro({QStringLiteral("update"),
                            QStringLiteral("the update service (version, installer link, digest, download)"),
                            AgregarOpciones, [] { return std::make_unique<RolActualizar>(); }});

}  // namespace
