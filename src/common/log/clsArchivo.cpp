/*
 * Appends time-stamped lines to the run's log file. Abrir only stores the texts; the first Escribe
 * makes Crear choose the file name and write the header, and Anadir does all the writing.
 */
#include "common/log/clsArchivo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "common/util/Regional.h"
#include "common/util/Texto1252.h"
#include "common/util/modGeneral.h"

std::unique_ptr<clsArchivo> objArchivo;

namespace {
const QString kTitulo = u"Vastel"_qs;
}

void clsArchivo::Abrir(const QString& Directorio, const QString& NombrePC) {
    directorio_ = Directorio;
    nombrePC_ = NombrePC;
    archivo_.clear();
}

void clsArchivo::Escribe(const QString& strMensaje) {
    if (archivo_.isEmpty()) Crear();
    // Without a folder Crear leaves the name empty, and the message is dropped.
    if (archivo_.isEmpty()) return;
    Anadir(strMensaje);
}

void clsArchivo::Crear() {
    if (directorio_.isEmpty()) return;
    // Makes only the last folder of the path; its parent must exist.
    if (!ExisteCarpeta(directorio_)) QDir().mkdir(directorio_);
    archivo_ = directorio_ + u'/' + nombrePC_ + u'_' + kTitulo + u'_' +
               QDateTime::currentDateTime().toString(u"yyyyMMddHHmm"_qs) + u".txt"_qs;
    // A file of the same minute is an earlier run's trace: it is kept and this run appended.
    Anadir(u"Registro del programa "_qs + kTitulo + u" v"_qs + VersionApp() + u" desde el ordenador "_qs +
           nombrePC_);
}

void clsArchivo::Anadir(const QString& strMensaje) {
    QFile f(archivo_);
    // A line that cannot be written is lost without notice to the caller.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    f.write(A1252(TextoFechaGeneral(QDateTime::currentDateTime()) + u" - "_qs + strMensaje + u"\r\n"_qs));
}
