/*
 * Finds keys in a settings file of groups and resolves a setting step by step. AbreArchivoINI must
 * succeed first, or file lookups find nothing. GetValorINI and LeerValoresGrupo both read the
 * lines afresh and let RecorridoGrupo tell which belong to the group. AsignarValorCaja builds on
 * GetValorINI and calls the owner's events in turn: database, check, default.
 */
#include "common/ini/clsKEPINI.h"

#include "common/ini/LineaINI.h"
#include "common/util/Texto1252.h"

namespace {

// Walks the lines of a group. A header ends the group; the search for the group then goes on after
// that header, so a later group of the same name continues it.
class RecorridoGrupo {
public:
    explicit RecorridoGrupo(QString grupo) : grupo_(std::move(grupo)) {}

    // True for the lines inside the group.
    bool Dentro(const LineaINI& l) {
        if (l.tipo != LineaINI::Tipo::Grupo) return dentro_;
        // The header that ends the group never reopens it, even under the same name. In [A] [B]
        // [A] the last header opens A again; in [A] [A] the second only closes it.
        dentro_ = !dentro_ && l.nombre == grupo_;
        return false;
    }

private:
    QString grupo_;
    bool dentro_ = false;
};

}  // namespace

bool clsKEPINI::AbreArchivoINI(const QString& Archivo, bool VerError) {
    // Closing first means a failed open leaves no file at all rather than the previous one.
    CierraArchivoINI();
    auto f = std::make_unique<QFile>(Archivo);
    if (!f->open(QIODevice::ReadOnly)) {
        if (VerError)
            Mostrar(QStringLiteral("No se puede abrir el Archivo ") + Archivo + QStringLiteral("..."),
                    ESTILO_CRITICO);
        return false;
    }
    archivo_ = std::move(f);
    return true;
}

void clsKEPINI::CierraArchivoINI() {
    archivo_.reset();
}

void clsKEPINI::ErrorINI(const QString& Grupo, const QString& Elemento, const QString& Texto, qint32 Estilo) {
    Mostrar(QStringLiteral("ERROR del Archivo INI: El Elemento [") + Elemento +
                QStringLiteral("] del Grupo [") + Grupo +
                QStringLiteral("] es erróneo o no está definido...\r\n") + Texto,
            Estilo);
}

// Every lookup reads the file again from its first line: nothing is cached.
QStringList clsKEPINI::LeerLineas() {
    if (!archivo_ || !archivo_->seek(0)) return {};
    return PartirLineasINI(De1252(archivo_->readAll()));
}

QVariant clsKEPINI::GetValorINI(const QString& Grupo, const QString& Elemento) {
    if (Elemento.isEmpty() || !archivo_) return {};
    RecorridoGrupo grupo(Grupo);
    for (const QString& texto : LeerLineas()) {
        const LineaINI l = AnalizaLineaINI(texto);
        // The first match wins, so a repeated key further down is not reached.
        if (grupo.Dentro(l) && l.tipo == LineaINI::Tipo::Clave && l.nombre == Elemento) return l.valor;
    }
    return {};
}

void clsKEPINI::LeerValoresGrupo(const QString& Grupo) {
    RecorridoGrupo grupo(Grupo);
    for (const QString& texto : LeerLineas()) {
        const LineaINI l = AnalizaLineaINI(texto);
        // Lines are not filtered by type, so the listener gets every line inside the group, not
        // only keys.
        if (!grupo.Dentro(l) || !Linea) continue;
        QString g = Grupo;
        QString clave = l.nombre;
        QString valor = l.valor;
        Linea(g, clave, valor);
    }
}

// Uses a reader of its own, so the file this reader has open stays open.
QString clsKEPINI::GetValorINIApp(const QString& strApp, const QString& Grupo, const QString& Elemento,
                                  QString* strError) {
    const QString nombre = strApp.toUpper() + QStringLiteral(".INI");
    clsKEPINI otro;
    QString error;
    QString resultado;
    if (!otro.AbreArchivoINI(nombre)) {
        error = QStringLiteral("No se puede abrir el archivo ") + strApp + QStringLiteral(".INI");
    } else if (const QVariant v = otro.GetValorINI(Grupo, Elemento); !v.isValid()) {
        error = QStringLiteral("No se encuentra el elemento ") + Elemento + QStringLiteral(" del grupo ") +
                Grupo + QStringLiteral(" en el archivo ") + strApp + QStringLiteral(".INI");
    } else {
        resultado = v.toString();
    }
    // Written on success too, as an empty text, so an old message does not linger in the caller's
    // string.
    if (strError) *strError = error;
    return resultado;
}

QVariant clsKEPINI::AsignarValorCaja(const QString& Grupo, const QString& Elemento, const QString& CampoDB) {
    QString grupo = Grupo;
    QString elemento = Elemento;
    QVariant valor = GetValorINI(grupo, elemento);
    // A key that is present but empty counts as missing.
    bool valorEnINI = !valor.toString().isEmpty();
    bool encontrado = valorEnINI;
    if (!valorEnINI && !CampoDB.isEmpty()) {
        // Assumed found unless the listener says otherwise; with no listener the default step is
        // not run for a missing key.
        encontrado = true;
        QString campo = CampoDB;
        if (Campo) Campo(grupo, elemento, campo, valor, encontrado);
    }
    bool correcto = true;
    if (encontrado && ComprobarValor) ComprobarValor(grupo, elemento, valor, valorEnINI, correcto);
    // A rejected value is still in valor when the default is asked for, so it is returned if the
    // listener sets nothing.
    if (!encontrado || !correcto) {
        QString mensaje;
        if (ValorPorDefecto) ValorPorDefecto(grupo, elemento, valor, mensaje);
        if (!mensaje.isEmpty()) Mostrar(mensaje, ESTILO_EXCLAMACION);
    }
    return valor;
}

void clsKEPINI::Mostrar(const QString& texto, qint32 estilo) {
    if (MostrarMensaje) MostrarMensaje(texto, estilo);
}
