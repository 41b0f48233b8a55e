#include "startup/AlmacenClaves.h"

#include <qt6keychain/keychain.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "common/util/EsperaEventos.h"
#include "common/util/modEncriptar.h"

namespace {
const QString kServicio = u"Vastel"_qs;
const QString kClave = u"password"_qs;
// A locked keyring may ask the operator to unlock it; past this the store counts as absent.
constexpr int kEsperaAlmacenMs = 20000;

enum class Respuesta { Hecho, NoEncontrado, SinAlmacen };

QString Entrada(const QString& seccion) {
    return seccion + u'/' + kClave;
}

// Runs one job of the secret store to its end. Operator input waits meanwhile, so the dialog's own
// handlers cannot run again in the middle of a save.
Respuesta Esperar(QKeychain::Job* job, QString* texto = nullptr) {
    Respuesta respuesta = Respuesta::SinAlmacen;
    bool terminado = false;
    // The job deletes itself when it ends, even after the wait gave up on it; the answer then goes
    // nowhere, since the context ends with this call.
    QObject contexto;
    QObject::connect(job, &QKeychain::Job::finished, &contexto, [&respuesta, &terminado, texto](QKeychain::Job* hecho) {
        terminado = true;
        if (hecho->error() == QKeychain::NoError) {
            respuesta = Respuesta::Hecho;
            if (texto) *texto = static_cast<QKeychain::ReadPasswordJob*>(hecho)->textData();
        } else if (hecho->error() == QKeychain::EntryNotFound) {
            respuesta = Respuesta::NoEncontrado;
        }
    });
    job->setAutoDelete(true);
    job->start();
    EsperarSirviendoEventos([&terminado] { return terminado; }, kEsperaAlmacenMs, false);
    return respuesta;
}

Respuesta LeerSecreto(const QString& entrada, QString& texto) {
    auto* job = new QKeychain::ReadPasswordJob(kServicio);
    job->setKey(entrada);
    return Esperar(job, &texto);
}

Respuesta EscribirSecreto(const QString& entrada, const QString& texto) {
    auto* job = new QKeychain::WritePasswordJob(kServicio);
    job->setKey(entrada);
    job->setTextData(texto);
    return Esperar(job);
}

Respuesta BorrarSecreto(const QString& entrada) {
    auto* job = new QKeychain::DeletePasswordJob(kServicio);
    job->setKey(entrada);
    return Esperar(job);
}

QString Invertida(QString texto) {
    std::reverse(texto.begin(), texto.end());
    return texto;
}

constexpr QFile::Permissions kSoloUsuario = QFile::ReadOwner | QFile::WriteOwner;

// The settings file is rewritten with the permissions it already has: made owner-only before its
// first write, it never holds a password others could read.
bool CreadoSoloUsuario(const QString& archivo) {
    QDir().mkpath(QFileInfo(archivo).absolutePath());
    QFile f(archivo);
    return f.exists() || f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kSoloUsuario);
}

// A file an older version made readable by others is narrowed before a password goes into it.
bool SoloUsuario(const QString& archivo) {
    return CreadoSoloUsuario(archivo) && QFile::setPermissions(archivo, kSoloUsuario);
}

bool GuardarCifrada(const QString& seccion, const QString& clave) {
    std::unique_ptr<QSettings> ajustes = AjustesConexion();
    if (!SoloUsuario(ajustes->fileName())) return false;
    ajustes->setValue(Entrada(seccion), ClaveCifrada(clave));
    ajustes->sync();
    qWarning(
        "Vastel: no secret store is available; the saved password is kept scrambled in %s "
        "(readable by this user only)",
        qPrintable(ajustes->fileName()));
    return ajustes->status() == QSettings::NoError;
}

void OlvidarCifrada(const QString& seccion) {
    std::unique_ptr<QSettings> ajustes = AjustesConexion();
    if (!ajustes->contains(Entrada(seccion))) return;
    ajustes->remove(Entrada(seccion));
    ajustes->sync();
}
}  // namespace

std::unique_ptr<QSettings> AjustesConexion() {
    auto ajustes = std::make_unique<QSettings>(kServicio, kServicio);
    CreadoSoloUsuario(ajustes->fileName());
    return ajustes;
}

QString ClaveCifrada(const QString& clave) {
    return Encriptar(Invertida(clave), true);
}

QString ClaveDescifrada(const QString& texto) {
    return Invertida(Encriptar(texto, false));
}

QString LeerClaveGuardada(const QString& seccion) {
    QString clave;
    if (LeerSecreto(Entrada(seccion), clave) == Respuesta::Hecho) return clave;
    return ClaveDescifrada(AjustesConexion()->value(Entrada(seccion)).toString());
}

bool GuardarClave(const QString& seccion, const QString& clave) {
    if (clave.isEmpty()) {
        BorrarSecreto(Entrada(seccion));
        OlvidarCifrada(seccion);
        return true;
    }
    if (EscribirSecreto(Entrada(seccion), clave) != Respuesta::Hecho) return GuardarCifrada(seccion, clave);
    // Saved in the secret store: an older scrambled copy must not outlive it.
    OlvidarCifrada(seccion);
    return true;
}
