// The update window's unattended install: the installer's download, streamed into its ".tmp" file
// as it comes in, its digest check and its start.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <limits>

#include "common/util/DireccionWeb.h"
#include "common/util/EsperaEventos.h"
#include "common/util/modGeneral.h"
#include "startup/FinProcesos.h"
#include "startup/frmVersion.h"

namespace {
constexpr qint64 kTrozo = 1024;
const QString kArchivoDanado = u"El archivo de instalación está dañado o no existe..."_qs;

// A name that can only be a file inside the target folder.
bool NombreUtil(const QString& nombre) {
    return !nombre.isEmpty() && nombre != u"."_qs && nombre != u".."_qs;
}

QByteArray Sha256(const QString& archivo) {
    QFile f(archivo);
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !h.addData(&f)) return {};
    return h.result().toHex();
}
}  // namespace

void frmVersion::objVersionWeb_Enlace(QString& strEnlace) {
    if (ProgressBar1->Tag.isEmpty()) return;
    ProgressBar1->Tag = strEnlace.trimmed();
    // The link is the service's word only: nothing but a web address is fetched, let alone run.
    const QUrl enlace(ProgressBar1->Tag, QUrl::TolerantMode);
    if (!EsDireccionWeb(enlace) || !AbrirTemporal()) return ArchivoDanado();
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    InetDescarga->Execute(enlace);
}

// Created anew, owner-only, never through a name somebody else left in a shared folder.
bool frmVersion::AbrirTemporal() {
    const QString nombre = NombreArchivoURL(ProgressBar1->Tag);
    if (!NombreUtil(nombre)) return false;
    const QString carpeta = CarpetaTemporal().isEmpty() ? CarpetaPrograma() : CarpetaTemporal();
    destino_ = carpeta + u'/' + nombre;
    QFile::remove(destino_);
    QFile::remove(destino_ + u".tmp"_qs);
    temporal_ = std::make_unique<QFile>(destino_ + u".tmp"_qs);
    recibidos_ = 0;
    completa_ = false;
    return temporal_->open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner);
}

void frmVersion::InetDescarga_StateChanged(qint32 State) {
    if (cerrado_ || !temporal_) return;
    if (State == TransferenciaWeb::kRecibiendoRespuesta) {
        Cabeceras();
    } else if (State == TransferenciaWeb::kRespuestaCompleta) {
        completa_ = true;
        ProgramarTrozo();
    } else if (State == TransferenciaWeb::kError) {
        // A failed download is no installer; a cancelled one only closes the window.
        if (cmdIniciar->Tag.isEmpty())
            DescargaFallida();
        else
            DescargaCancelada();
    }
}

// An installer announced larger than we take is not fetched at all.
void frmVersion::Cabeceras() {
    bool conTamano = false;
    const qint64 tamano = InetDescarga->GetHeader(u"Content-length"_qs).trimmed().toLongLong(&conTamano);
    if (conTamano && tamano > MaximoDescarga) return DescargaFallida();
    if (conTamano && tamano > 0)
        ProgressBar1->setMaximum(static_cast<int>(std::min<qint64>(tamano, std::numeric_limits<int>::max())));
}

void frmVersion::ProgramarTrozo() {
    if (trozoPendiente_) return;
    trozoPendiente_ = true;
    QTimer::singleShot(0, this, &frmVersion::CopiarTrozo);
}

// One piece a turn of the event queue, so a "Cancelar" is seen between two pieces; the transfer
// holds no more than its buffer meanwhile.
void frmVersion::CopiarTrozo() {
    trozoPendiente_ = false;
    if (cerrado_ || !temporal_) return;
    if (Detenida()) return DescargaCancelada();
    const QByteArray trozo = InetDescarga->GetChunk(kTrozo);
    if (trozo.isEmpty()) {
        if (completa_) Descargado();
        return;
    }
    recibidos_ += trozo.size();
    if (recibidos_ > MaximoDescarga || temporal_->write(trozo) != trozo.size()) return DescargaFallida();
    ProgressBar1->setValue(static_cast<int>(std::min<qint64>(recibidos_, ProgressBar1->maximum())));
    ProgramarTrozo();
}

void frmVersion::Descargado() {
    const bool escrito = temporal_->flush();
    temporal_.reset();
    bool conTamano = false;
    const qint64 tamano = InetDescarga->GetHeader(u"Content-length"_qs).trimmed().toLongLong(&conTamano);
    const QString temporal = destino_ + u".tmp"_qs;
    if (!escrito || !conTamano || tamano <= 0) {
        QFile::remove(temporal);
        return ArchivoDanado();
    }
    if (!QFile::rename(temporal, destino_)) return ArchivoDanado();
    ProgressBar1->hide();
    lblEstado->setText(u"Actualizando..."_qs);
    const bool correcto = DigestoCorrecto(destino_);
    if (!correcto) QFile::remove(destino_);
    // The digest's query serves the event queue: a "Cancelar", or the program's end, meanwhile
    // still means no install.
    if (Detenida()) return Cerrar();
    if (!correcto) return ArchivoDanado();
    Instalar(destino_);
}

// What came in stays in the ".tmp" file.
void frmVersion::DescargaCancelada() {
    if (temporal_) temporal_->flush();
    temporal_.reset();
    Cerrar();
}

void frmVersion::DescargaFallida() {
    InetDescarga->Soltar();
    temporal_.reset();
    QFile::remove(destino_ + u".tmp"_qs);
    ArchivoDanado();
}

// The service publishes the digest of the installer it links to; a file that does not match it
// (or without a published one) is never run.
bool frmVersion::DigestoCorrecto(const QString& archivo) {
    strDigesto_.clear();
    objVersionWeb->GetDigesto(strModulo_);
    const QByteArray publicado = DigestoPublicado(strDigesto_);
    if (publicado.isEmpty()) return false;
    const QByteArray calculado = Sha256(archivo);
    return !calculado.isEmpty() && calculado == publicado;
}

QByteArray DigestoPublicado(const QString& respuesta) {
    static const QRegularExpression hex(u"^[0-9a-fA-F]{64}$"_qs);
    const QString publicado = respuesta.trimmed();
    return hex.match(publicado).hasMatch() ? publicado.toLower().toLatin1() : QByteArray();
}

void frmVersion::Instalar(const QString& destino) {
    QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!QProcess::startDetached(destino, {u"/silent"_qs})) return ArchivoDanado();
    lblEstado->setText(u"Ejecutando..."_qs);
    // The installer runs already: the program goes, whether or not it ended meanwhile.
    ServirEventos();
    FinProcesosActual().TerminarPrograma();
    // Reached only when nothing was ended.
    Cerrar();
}

void frmVersion::ArchivoDanado() {
    Mensaje(kArchivoDanado);
    Cerrar();
}

bool frmVersion::Detenida() const {
    return !cmdIniciar->Tag.isEmpty() || cerrado_ || !ProgramaEnMarcha();
}
