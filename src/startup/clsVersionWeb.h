#pragma once
// The queries to the maker's update service, sent through a transfer lent by the owner; the answers
// come back as events, raised inside the call that waits for them.
//
// The service answers GET requests on its base URL:
//   ?version=MODULE   the current version of the module, "major.minor.revision"
//   ?enlace=MODULE    the URL of the module's installer
//   ?sha256=MODULE    the SHA-256 digest of that installer, 64 hexadecimal digits
//   ?id=servidor      the service's server address
//   ?info=MODULE      the module's information page, for the browser
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGlobal>
#include <functional>

#include "startup/TransferenciaWeb.h"

class clsVersionWeb : public QObject {
public:
    // The longest a waiting query waits for its answer.
    static constexpr int kEsperaMs = 30000;
    // Only this much of an answer is read.
    static constexpr qint64 kBytesRespuesta = 1024;

    explicit clsVersionWeb(QObject* parent = nullptr) : QObject(parent) {}

    QString strURLInit;

    // Events; unset means nobody listens.
    std::function<void(qint32& lngError, QString& strError)> ErrorWeb;
    std::function<void(qint32& intEstado, QString& strEstado)> EstadoWeb;
    std::function<void(QString& strInfo)> InfoVersionWeb;
    std::function<void(QString& strVersion)> VersionWeb;
    std::function<void(QString& strHost)> Host;
    std::function<void(QString& strIP)> WanIP;
    std::function<void(QString& strIP)> ServerIP;
    std::function<void(QString& strEnlace)> Enlace;
    std::function<void(QString& strDigesto)> Digesto;

    // The transfer whose states this object handles from now on.
    void Abrir(TransferenciaWeb* Inet1);

    void GetVersionWeb(const QString& Modulo);
    void GetEnlace(const QString& Modulo);
    void GetDigesto(const QString& Modulo);
    // No request: raises InfoVersionWeb with the information page's URL.
    void GetInfoWeb(const QString& Modulo);
    void GetIPServidor();
    // These two do not wait for their answer.
    void GetHost(const QString& strURL);
    void GetWanIP(const QString& strGetIpUrl);

    // The state's text, "iNet: ..." ("" for a number without one).
    static QString TextoEstado(qint32 intEstado);

private:
    enum class Respuesta { Ninguna, Numero, Enlace, Digesto, Servidor, Host, Ip };

    // Sends the query on the base URL and serves the event queue until its answer came or the
    // time ran out.
    void ConsultaWeb(Respuesta esperada, const QString& clave, const QString& valor);
    void Pedir(Respuesta esperada, const QUrl& url);
    void iInternet_StateChanged(qint32 State);
    void Completada();

    QPointer<TransferenciaWeb> iInternet;
    QMetaObject::Connection conexion_;
    Respuesta esperada_ = Respuesta::Ninguna;
};
