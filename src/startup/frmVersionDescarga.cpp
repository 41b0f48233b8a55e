// The update window's unattended install: the installer's download, its digest check and its start.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <limits>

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

void frmVersion::InetDescarga_StateChanged(qint32 State) {
    if (cerrado_) return;
    if (State == TransferenciaWeb::kRespuestaCompleta) {
        Descargado();
    } else if (State == TransferenciaWeb::kError) {
        // A failed download is no installer; a cancelled one only closes the window.
        if (cmdIniciar->Tag.isEmpty())
            ArchivoDanado();
        else
            Cerrar();
    }
}

void frmVersion::Descargado() {
    bool conTamano = false;
    const qint64 tamano = InetDescarga->GetHeader(u"Content-length"_qs).trimmed().toLongLong(&conTamano);
    const QString nombre = NombreArchivoURL(ProgressBar1->Tag);
    if (!conTamano || tamano <= 0 || !NombreUtil(nombre)) return ArchivoDanado();
    ProgressBar1->setMaximum(static_cast<int>(std::min<qint64>(tamano, std::numeric_limits<int>::max())));

    const QString carpeta = CarpetaTemporal().isEmpty() ? CarpetaPrograma() : CarpetaTemporal();
    const QString destino = carpeta + u'/' + nombre;
    const QString temporal = destino + u".tmp"_qs;
    QFile::remove(destino);
    QFile::remove(temporal);
    if (!Copiar(temporal)) {
        QFile::remove(temporal);
        return ArchivoDanado();
    }
    // Cancelled (or closed): what came in stays in the ".tmp" file.
    if (Detenida()) return Cerrar();

    if (!QFile::rename(temporal, destino)) return ArchivoDanado();
    ProgressBar1->hide();
    lblEstado->setText(u"Actualizando..."_qs);
    const bool correcto = DigestoCorrecto(destino);
    if (!correcto) QFile::remove(destino);
    // The digest's query serves the event queue: a "Cancelar", or the program's end, meanwhile
    // still means no install.
    if (Detenida()) return Cerrar();
    if (!correcto) return ArchivoDanado();
    Instalar(destino);
}

// Created anew, never through a name somebody else left in a shared folder.
bool frmVersion::Copiar(const QString& temporal) {
    QFile archivo(temporal);
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    archivo.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QByteArray trozo = InetDescarga->GetChunk(kTrozo);
    ServirEventos();
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    while (!trozo.isEmpty() && !Detenida()) {
        if (archivo.write(trozo) != trozo.size()) return false;
        ProgressBar1->setValue(static_cast<int>(
            std::min<qint64>(ProgressBar1->value() + trozo.size(), ProgressBar1->maximum())));
        trozo = InetDescarga->GetChunk(kTrozo);
        ServirEventos();
    }
    return archivo.flush();
}

// The service publishes the digest of the installer it links to; a file that does not match it
// (or without a published one) is never run.
bool frmVersion::DigestoCorrecto(const QString& archivo) {
    strDigesto_.clear();
    objVersionWeb->GetDigesto(strModulo_);
    static const QRegularExpression hex(u"^[0-9a-fA-F]{64}$"_qs);
    const QString publicado = strDigesto_.trimmed();
    if (!hex.match(publicado).hasMatch()) return false;
    const QByteArray calculado = Sha256(archivo);
    return !calculado.isEmpty() && calculado == publicado.toLower().toLatin1();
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

bool frmVersion::Detenida() const {
    return !cmdIniciar->Tag.isEmpty() || cerrado_ || !ProgramaEnMarcha();
}

void frmVersion::ArchivoDanado() {
    Mensaje(kArchivoDanado);
    Cerrar();
}
