// vastel-peers update --port N --version X.Y.Z --installer FILE [--module NAME] [odd answers]: the
// maker's update service on loopback. GET on any path but /descargas/ answers one query:
//   ?version=MODULE  the version given      ?enlace=MODULE  the URL of the installer download
//   ?sha256=MODULE   the installer's SHA-256 (64 lowercase hexadecimal digits)
//   ?id=servidor     the service's address   ?info=MODULE    a small information page
// and GET /descargas/NAME sends the installer file. A module other than the one given gets an
// empty answer. Every request is logged on standard error as "GET target".
// Odd answers for the tests: --page answers every query with a web page, --mute never answers,
// --digest TEXT publishes TEXT in place of the digest, --no-length sends the installer without
// its size, --missing links to an installer the download then does not find (404).
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include "Rol.h"

namespace {

constexpr qsizetype kMaximoCabecera = 16 * 1024;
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

struct Configuracion {
    QString version;
    QString modulo;
    QString instalador;  // path of the file served
    QByteArray digesto;  // published for the installer
    bool pagina = false;
    bool mudo = false;
    bool sinTamano = false;
    bool perdido = false;
};

QByteArray Respuesta(int estado, const QByteArray& razon, const QByteArray& tipo, const QByteArray& cuerpo,
                     bool conTamano = true) {
    QByteArray r = "HTTP/1.1 " + QByteArray::number(estado) + ' ' + razon + "\r\nContent-Type: " + tipo +
                   "\r\nConnection: close\r\n";
    if (conTamano) r += "Content-Length: " + QByteArray::number(cuerpo.size()) + "\r\n";
    return r + "\r\n" + cuerpo;
}

QByteArray Texto(const QByteArray& cuerpo) {
    return Respuesta(200, "OK", "text/plain; charset=utf-8", cuerpo);
}

QByteArray Pagina(const QString& titulo) {
    return Respuesta(200, "OK", "text/html; charset=utf-8",
                     "<!DOCTYPE html>\n<html><head><title>" + titulo.toHtmlEscaped().toUtf8() +
                         "</title></head><body><h1>" + titulo.toHtmlEscaped().toUtf8() +
                         "</h1></body></html>\n");
}

const QByteArray kNoEncontrado = Respuesta(404, "Not Found", "text/plain", "not found\n");

class ServicioActualizacion : public QObject {
public:
    ServicioActualizacion(Configuracion c, QObject* padre) : QObject(padre), c_(std::move(c)) {
        connect(&servidor_, &QTcpServer::newConnection, this, &ServicioActualizacion::Aceptar);
    }
    bool Escuchar(quint16 puerto) { return servidor_.listen(QHostAddress::LocalHost, puerto); }
    quint16 Puerto() const { return servidor_.serverPort(); }
    QString Error() const { return servidor_.errorString(); }

private:
    void Aceptar() {
        while (QTcpSocket* s = servidor_.nextPendingConnection()) {
            s->setParent(this);
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QTcpSocket::readyRead, this, [this, s] { Leer(s); });
        }
    }

    void Leer(QTcpSocket* s) {
        if (s->property("atendido").toBool()) {
            s->readAll();
            return;
        }
        const QByteArray pedido = s->property("pedido").toByteArray() + s->readAll();
        if (pedido.indexOf("\r\n\r\n") < 0) {
            if (pedido.size() > kMaximoCabecera)
                s->abort();
            else
                s->setProperty("pedido", pedido);
            return;
        }
        s->setProperty("atendido", true);
        const QList<QByteArray> linea = pedido.left(pedido.indexOf("\r\n")).split(' ');
        if (linea.size() != 3 || linea[0] != "GET") {
            return Responder(s, Respuesta(405, "Method Not Allowed", "text/plain", {}));
        }
        Anotar(kQuien, QStringLiteral("GET ") + QString::fromLatin1(linea[1]));
        if (c_.mudo) return;  // the connection stays open and silent
        Responder(s, Atender(QUrl::fromEncoded(linea[1]), *s));
    }

    QByteArray Atender(const QUrl& url, const QTcpSocket& s) const {
        if (url.path().startsWith(kRutaDescargas)) return Descarga(url.path().mid(kRutaDescargas.size()));
        const QUrlQuery q(url.query(QUrl::FullyEncoded));
        if (c_.pagina) return Pagina(QStringLiteral("Servicio no disponible"));
        const auto valor = [&q](const QString& clave) { return q.queryItemValue(clave, QUrl::FullyDecoded); };
        if (q.hasQueryItem(QStringLiteral("id"))) {
            return Texto(valor(QStringLiteral("id")) == u"servidor" ? s.localAddress().toString().toUtf8()
                                                                    : QByteArray());
        }
        for (const QString& clave : {QStringLiteral("version"), QStringLiteral("enlace"),
                                     QStringLiteral("sha256"), QStringLiteral("info")}) {
            if (!q.hasQueryItem(clave)) continue;
            if (valor(clave) != c_.modulo) return Texto({});
            if (clave == u"version") return Texto(c_.version.toUtf8());
            if (clave == u"enlace") return Texto(Enlace(s));
            if (clave == u"sha256") return Texto(c_.digesto);
            return Pagina(QStringLiteral("Novedades de ") + c_.modulo + QStringLiteral(" ") + c_.version);
        }
        return kNoEncontrado;
    }

    QByteArray Enlace(const QTcpSocket& s) const {
        if (c_.instalador.isEmpty()) return {};
        return "http://" + s.localAddress().toString().toUtf8() + ':' + QByteArray::number(s.localPort()) +
               kRutaDescargas.toUtf8() + QUrl::toPercentEncoding(QFileInfo(c_.instalador).fileName());
    }

    // Only the installer itself is served, whatever name is asked for beside it.
    QByteArray Descarga(const QString& nombre) const {
        if (c_.instalador.isEmpty() || c_.perdido ||
            QUrl::fromPercentEncoding(nombre.toUtf8()) != QFileInfo(c_.instalador).fileName()) {
            return kNoEncontrado;
        }
        QFile f(c_.instalador);
        if (!f.open(QIODevice::ReadOnly)) return kNoEncontrado;
        return Respuesta(200, "OK", "application/octet-stream", f.readAll(), !c_.sinTamano);
    }

    static void Responder(QTcpSocket* s, const QByteArray& respuesta) {
        s->write(respuesta);
        s->disconnectFromHost();
    }

    Configuracion c_;
    QTcpServer servidor_;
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
}

class RolActualizar : public Rol {
public:
    bool Iniciar(const QCommandLineParser& opciones) override {
        bool valido = false;
        const uint puerto = opciones.value(kOpcionPuerto).toUInt(&valido);
        if (!valido || puerto > 65535) {
            Anotar(kQuien, QStringLiteral("bad --port"));
            return false;
        }
        Configuracion c;
        c.version = opciones.value(kOpcionVersion);
        c.modulo = opciones.value(kOpcionModulo);
        c.instalador = opciones.value(kOpcionInstalador);
        c.pagina = opciones.isSet(kOpcionPagina);
        c.mudo = opciones.isSet(kOpcionMudo);
        c.sinTamano = opciones.isSet(kOpcionSinTamano);
        c.perdido = opciones.isSet(kOpcionPerdido);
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

        auto* servicio = new ServicioActualizacion(std::move(c), this);
        if (!servicio->Escuchar(static_cast<quint16>(puerto))) {
            Anotar(kQuien, QStringLiteral("cannot listen: ") + servicio->Error());
            return false;
        }
        Anotar(kQuien, QStringLiteral("listening on 127.0.0.1:") + QString::number(servicio->Puerto()));
        return true;
    }
};

const RegistroRol registro({QStringLiteral("update"),
                            QStringLiteral("the update service (version, installer link, digest, download)"),
                            AgregarOpciones, [] { return std::make_unique<RolActualizar>(); }});

}  // namespace
