/*
 * Runs one GET at a time and turns the signals of its reply into numbered states. Execute puts a
 * new reply in respuesta_, the body is pulled with GetChunk as DatosRecibidos announces it, and
 * Terminada settles code and text before the closing state. Whatever is not the reply in
 * respuesta_ no longer counts.
 */
#include "startup/TransferenciaWeb.h"

#include <QNetworkReply>
#include <QNetworkRequest>

TransferenciaWeb::TransferenciaWeb(QObject* parent) : QObject(parent) {}

TransferenciaWeb::~TransferenciaWeb() {
    Soltar();
}

// The finished reply stays readable until the next transfer starts; a running one is cut loose
// first, so it can no longer report anything.
void TransferenciaWeb::Soltar() {
    if (!respuesta_) return;
    QNetworkReply* r = respuesta_;
    respuesta_.clear();
    r->disconnect(this);
    if (r->isRunning()) r->abort();
    // Later: the handler of its own completion may be the caller.
    r->deleteLater();
}

void TransferenciaWeb::Execute(const QUrl& url) {
    Soltar();
    codigo_ = 0;
    info_.clear();
    QNetworkRequest peticion(url);
    peticion.setTransferTimeout(Timeout);
    QNetworkReply* r = red_.get(peticion);
    r->setReadBufferSize(LimiteBuffer);
    respuesta_ = r;
    connect(r, &QNetworkReply::socketStartedConnecting, this, [this] { Q_EMIT StateChanged(kConectando); });
    connect(r, &QNetworkReply::requestSent, this, [this] { Q_EMIT StateChanged(kPeticionEnviada); });
    connect(r, &QNetworkReply::metaDataChanged, this, [this] { Q_EMIT StateChanged(kRecibiendoRespuesta); });
    connect(r, &QIODevice::readyRead, this, &TransferenciaWeb::DatosRecibidos);
    connect(r, &QNetworkReply::finished, this, [this, r] { Terminada(r); });
}

void TransferenciaWeb::Terminada(QNetworkReply* r) {
    // A reply that was dropped or replaced must not overwrite the code and text of the current
    // transfer.
    if (r != respuesta_) return;
    const QVariant estado = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An HTTP status wins even when Qt also reports an error: a missing page gives 404. With no
    // answer at all, as with a refused connection, Qt's own error number (1 there) takes its
    // place.
    codigo_ = estado.isValid() ? estado.toInt() : static_cast<qint32>(r->error());
    info_ = r->error() == QNetworkReply::NoError
                ? r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()
                : r->errorString();
    // Last, so a handler already finds the final ResponseCode and ResponseInfo.
    Q_EMIT StateChanged(r->error() == QNetworkReply::NoError ? kRespuestaCompleta : kError);
}

bool TransferenciaWeb::StillExecuting() const {
    return respuesta_ && respuesta_->isRunning();
}

void TransferenciaWeb::Abandonar(const QString& motivo) {
    Soltar();
    codigo_ = 0;
    info_ = motivo;
    // Soltar has cut the reply's signals, so the failure is reported by hand, and once.
    Q_EMIT StateChanged(kError);
}

QByteArray TransferenciaWeb::GetChunk(qint64 bytes) {
    if (!respuesta_ || bytes <= 0) return {};
    return respuesta_->read(bytes);
}

QString TransferenciaWeb::GetHeader(const QString& nombre) const {
    if (!respuesta_) return {};
    return QString::fromLatin1(respuesta_->rawHeader(nombre.toLatin1()));
}
