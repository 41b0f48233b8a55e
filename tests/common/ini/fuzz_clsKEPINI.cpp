// libFuzzer target: any bytes as a settings file. The reader must never crash, and every key that
// LeerValoresGrupo reports in a group must be found again by GetValorINI in that group.
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

#include "common/ini/clsKEPINI.h"

namespace {

// The scratch file is removed when the fuzzer exits.
struct ArchivoTemporal {
    QString ruta =
        QDir::tempPath() + QStringLiteral("/fuzz_ini_") + QString::number(getpid()) + QStringLiteral(".INI");
    ~ArchivoTemporal() { QFile::remove(ruta); }
};

const QString& RutaArchivo() {
    static const ArchivoTemporal archivo;
    return archivo.ruta;
}

bool Escribir(const uint8_t* data, size_t size) {
    QFile f(RutaArchivo());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

void ComprobarGrupo(clsKEPINI& ini, const QString& grupo) {
    QStringList claves;
    ini.Linea = [&](QString&, QString& e, QString&) {
        if (!e.isEmpty()) claves << e;
    };
    ini.LeerValoresGrupo(grupo);
    for (const QString& c : claves)
        if (!ini.GetValorINI(grupo, c).isValid()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Escribir(data, size)) return 0;
    clsKEPINI ini;
    if (!ini.AbreArchivoINI(RutaArchivo())) return 0;
    ComprobarGrupo(ini, QStringLiteral("General"));
    ComprobarGrupo(ini, QStringLiteral("Decoder"));
    ini.ComprobarValor = [](QString&, QString&, QVariant&, bool&, bool& ok) { ok = false; };
    ini.AsignarValorCaja(QStringLiteral("General"), QStringLiteral("Caja"), QStringLiteral("caja"));
    ini.GetValorINI(QStringLiteral("Decoder"), QString::fromUtf8("TiempoMínimo"));
    return 0;
}
