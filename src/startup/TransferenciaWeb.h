#pragma once
// An HTTP transfer with one request at a time, reporting its progress as state numbers: the transfer
// control the update window lends to its helpers. Every request is bounded: a transfer that receives
// nothing for Timeout milliseconds fails.
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkReply;

class TransferenciaWeb : public QObject {
    Q_OBJECT

public:
    // The states the handlers know by number; the others (resolving, disconnecting...) are not
    // reported by this transfer.
    static constexpr qint32 kConectando = 3;
    static constexpr qint32 kPeticionEnviada = 6;
    static constexpr qint32 kRecibiendoRespuesta = 7;
    static constexpr qint32 kError = 11;
    static constexpr qint32 kRespuestaCompleta = 12;

    explicit TransferenciaWeb(QObject* parent = nullptr);
    ~TransferenciaWeb() override;

    QString Tag;
    int Timeout = 30000;
    // Body bytes held in memory until read: a transfer whose reader falls behind waits for it, so
    // an endless answer cannot fill the memory.
    qint64 LimiteBuffer = 64 * 1024;

    // GET of the URL; a transfer still running is dropped first, silently.
    void Execute(const QUrl& url);
    bool StillExecuting() const;
    // Drops the running transfer and reports it as failed with that text (code 0).
    void Abandonar(const QString& motivo);
    // Drops the transfer without a word.
    void Soltar();

    // Up to `bytes` bytes of the body not read yet; empty at its end.
    QByteArray GetChunk(qint64 bytes);
    // A header of the last response ("" when missing); the name in any case.
    QString GetHeader(const QString& nombre) const;
    // The HTTP status of the last response, or the network error number when there was none.
    qint32 ResponseCode() const { return codigo_; }
    QString ResponseInfo() const { return info_; }

Q_SIGNALS:
    void StateChanged(qint32 State);
    // More of the body can be read with GetChunk.
    void DatosRecibidos();

private:
    void Terminada(QNetworkReply* r);

    QNetworkAccessManager red_;
    QPointer<QNetworkReply> respuesta_;
    qint32 codigo_ = 0;
    QString info_;
};
