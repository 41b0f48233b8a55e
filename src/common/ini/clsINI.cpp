/*
 * Loads the start-up settings into the public fields of clsINI. For most of them Cargar asks the
 * reader objINI_, which looks in the file and calls back objINI_Campo for the database,
 * objINI_ComprobarValor for the check and objINI_ValorPorDefecto for the default; an Asignar
 * overload then converts the result. A few settings are read straight from the database. The order
 * of loading matters: INI_INFO decides whether warnings appear, and INI_CAJA selects the station
 * rows kept in filasCaja_, which later lookups prefer.
 */
#include "common/ini/clsINI.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>

#include "common/db/CajaDB.h"
#include "common/db/TextoSQL.h"
#include "common/db/clsDB.h"
#include "common/ini/ReglasINI.h"
#include "common/ini/ValoresINI.h"
#include "common/ini/clsKEPINI.h"
#include "common/util/Regional.h"
#include "common/util/modGeneral.h"

clsINI objConfig;

namespace {

// Defined after objConfig, so it may not be built yet while that object's constructor runs; the
// constructor must not use it.
const QString kGeneral = QStringLiteral("General");

// The overload is picked by the type of the setting's field, so changing that type in the class
// also changes how the value is read.
void Asignar(bool& variable, const QVariant& valor) {
    variable = ValorASiNo(valor);
}
void Asignar(QString& variable, const QVariant& valor) {
    variable = ValorATexto(valor);
}
void Asignar(qint16& variable, const QVariant& valor) {
    variable = ValorAEntero<qint16>(valor);
}
void Asignar(qint32& variable, const QVariant& valor) {
    variable = ValorAEntero<qint32>(valor);
}

// A number the database keeps as text with a "." (DB2Numero gives it the monetary mark back).
double NumeroDeDB(const QVariant& valor) {
    QString texto = ValorATexto(clsDB::DB2Numero(valor));
    const QString marca = SeparadorDecimalMonetario();
    // ValorANumero reads only "." as the decimal mark, so with "," as the monetary mark "1,5"
    // becomes "1.5". An empty mark is skipped because replacing an empty text would insert a point
    // around every character.
    if (!marca.isEmpty()) texto.replace(marca, QStringLiteral("."));
    return ValorANumero(texto).value_or(0.0);
}

}  // namespace

// Binds the reader's events to the methods that know the database and the rules. The lambdas keep
// `this`, so the object must stay at its address while they are bound.
clsINI::clsINI() : objINI_(std::make_unique<clsKEPINI>()) {
    objINI_->Campo = [this](QString& g, QString& e, QString& c, QVariant& v, bool& encontrado) {
        objINI_Campo(g, e, c, v, encontrado);
    };
    objINI_->ComprobarValor = [this](QString& g, QString& e, QVariant& v, bool& enIni, bool& ok) {
        objINI_ComprobarValor(g, e, v, enIni, ok);
    };
    objINI_->ValorPorDefecto = [this](QString& g, QString& e, QVariant& v, QString& m) {
        objINI_ValorPorDefecto(g, e, v, m);
    };
    objINI_->MostrarMensaje = [this](const QString& texto, qint32 estilo) {
        // Aviso is tested at each message, so a window can bind it long after construction.
        if (Aviso) Aviso(texto, estilo);
    };
    // The database layer reads this station's settings by the id held here.
    FijarProveedorCaja([this] { return CajaDeTexto(INI_CAJA); });
}

clsINI::~clsINI() {
    // The provider set by the constructor captures `this`, so it is replaced before the object is
    // gone.
    FijarProveedorCaja({});
}

// Blanks around the number are accepted. An empty text, a name or a number outside the 16-bit
// range, such as "40000", gives none.
std::optional<qint32> clsINI::CajaDeTexto(const QString& caja) {
    bool ok = false;
    const qint16 id = caja.trimmed().toShort(&ok);
    return ok ? std::optional<qint32>(id) : std::nullopt;
}

QString clsINI::NombreArchivoINI() {
    return QCoreApplication::applicationName().toUpper() + QStringLiteral(".INI");
}

// Made at first use rather than with the object: objConfig is built before main() runs.
clsDB& clsINI::DB() {
    if (!objDB_) {
        objDB_ = std::make_unique<clsDB>();
        objDB_->BeforeActionDB = [this](const QString& n, ResultadoMySQL& rst, qint32 a, bool& cancelar) {
            objDB_BeforeActionDB(n, rst, a, cancelar);
        };
    }
    return *objDB_;
}

// A missing file only means that every key falls through to the database and the defaults.
bool clsINI::AbrirArchivo() {
    const QString carpeta = CarpetaPrograma();
    // Changes the folder of the whole process, so file names without a path, such as the one
    // GetValorINIApp opens, are also looked for in the program folder.
    QDir::setCurrent(carpeta);
    return objINI_->AbreArchivoINI(QDir(carpeta).filePath(NombreArchivoINI()), false);
}

// Runs one key through the reader and converts what comes back. With an empty CampoDB the database
// field step is skipped, so a key missing from the file goes straight to its default, as with Caja
// and Servidor.
template <typename T>
void clsINI::Cargar(T& variable, const QString& Elemento, const QString& CampoDB, const QString& Grupo) {
    Asignar(variable, objINI_->AsignarValorCaja(Grupo, Elemento, CampoDB));
}

void clsINI::GetValoresInicio(std::shared_ptr<ConexionMySQL> cnConexion) {
    cnConexion_ = std::move(cnConexion);
    // The connection must be set before the first Cargar, since even that key may fall through to
    // the database.
    DB().SetCon(cnConexion_, QString());
    AbrirArchivo();
    // Station rows are only ever appended, and objINI_Campo takes the first match, so rows left
    // from an earlier load would win over the new ones.
    filasCaja_.clear();

    // Loaded first because objINI_ValorPorDefecto passes on the warnings of the keys below only
    // when this is on.
    Cargar(INI_INFO, QStringLiteral("Info"), QStringLiteral("info"));
    // The station must be known before LeerValoresCaja, which filters by it, and its rows must be
    // in memory before the keys that follow are looked up.
    Cargar(INI_CAJA, QStringLiteral("Caja"), QString());
    LeerValoresCaja();
    Cargar(INI_ACTUALIZAR_VERSION, QStringLiteral("ActualizarVersion"), QStringLiteral("actualizar_version"));
    Cargar(INI_ANCHO_TICKET, QStringLiteral("AnchoTicket"), QStringLiteral("ancho_ticket"));
    Cargar(INI_APAGARPC, QStringLiteral("ApagarPC"), QStringLiteral("apagar"));
    Cargar(INI_BOXES, QStringLiteral("Boxes"), QStringLiteral("tpv_boxes"));
    Cargar(INI_CARRERA, QStringLiteral("Carrera"), QStringLiteral("tpv_carrera"));
    Cargar(INI_RESERVAS, QStringLiteral("Reservas"), QStringLiteral("tpv_reservas"));
    Cargar(INI_COLUMNAS_BOTONES, QStringLiteral("ColumnasBotones"), QStringLiteral("columnas_botones"));
    Cargar(INI_PALVOR, QStringLiteral("Palvor"), QStringLiteral("palvor"));
    INI_CUERDA = NumeroDeDB(DB().GetValorDB(QStringLiteral("cuerda"), nullptr, QString(), QString()));
    Cargar(INI_EMAILS, QStringLiteral("EMails"), QStringLiteral("emails"));
    Cargar(INI_FILAS_BOTONES, QStringLiteral("FilasBotones"), QStringLiteral("filas_botones"));
    Cargar(INI_IDIOMA, QStringLiteral("Idioma"), QStringLiteral("idioma"));
    // Depends on INI_IDIOMA, loaded just above. That value may come from the file, so it enters
    // the query through TextoSQL.
    INI_IDIOMA_TABLA = ValorATexto(DB().GetCampoDB(
        QStringLiteral("tabla"), QStringLiteral("SELECT tabla FROM idiomas WHERE id=") + TextoSQL(INI_IDIOMA),
        0, nullptr, QString(), QString()));
    Cargar(INI_IMPRESORA_TERMICA, QStringLiteral("ImpresoraTermica"), QStringLiteral("impresora_termica"));
    Cargar(INI_IMPRIMIR, QStringLiteral("Imprimir"), QStringLiteral("impresora"));
    Cargar(INI_LOGS, QStringLiteral("Logs"), QStringLiteral("logs"));
    Cargar(INI_PAGO_RAPIDO, QStringLiteral("PagoRapido"), QStringLiteral("pago_rapido"));
    Cargar(INI_PASES, QStringLiteral("Pases"), QStringLiteral("pases"));
    Cargar(INI_PASSWORD, QStringLiteral("Password"), QStringLiteral("password_apagar"));
    // Anything that is not a number from 0 to 65535 ends as 0.
    INI_PUERTO_WINSOCK =
        ValorAEntero<quint16>(DB().GetValorDB(QStringLiteral("puerto_winsock"), nullptr, 0, 0));
    Cargar(INI_SERVIDOR_SCHEMA, QStringLiteral("Servidor"), QString());
    INI_SERVIDOR_WINSOCK =
        ValorATexto(DB().GetValorDB(QStringLiteral("servidor_winsock"), nullptr, QString(), QString()));
    Cargar(INI_SKINS, QStringLiteral("Skins"), QStringLiteral("skins"));
    Cargar(INI_SOCIOS, QStringLiteral("Socios"), QStringLiteral("socios"));
    Cargar(INI_TAB_SIZE, QStringLiteral("TabSize"), QStringLiteral("tab_size"));
    Cargar(INI_TARJETAS_GARRAS, QStringLiteral("TarjetasGarras"), QStringLiteral("tarjetas_garras"));
    Cargar(INI_TECLADO, QStringLiteral("Teclado"), QStringLiteral("teclado"));
    // The only key loaded here from a group other than General.
    Cargar(INI_TIEMPO_MINIMO, QStringLiteral("TiempoMínimo"), QStringLiteral("tiempo_minimo_vuelta"),
           QStringLiteral("Decoder"));
    Cargar(INI_VENTANA_PAGO, QStringLiteral("VentanaPago"), QStringLiteral("ventana_pago"));
    Cargar(INI_VERCURSOR, QStringLiteral("VerCursor"), QStringLiteral("ver_puntero"));
    Cargar(INI_VERPASES, QStringLiteral("VerPases"), QStringLiteral("ver_pases"));
    Cargar(INI_VERIDIOMAS, QStringLiteral("VerIdiomas"), QStringLiteral("ver_idiomas"));
    Cargar(INI_VIDEO_BLOQUEADO, QStringLiteral("VideoBloqueado"), QStringLiteral("video_bloqueado"));
    Cargar(INI_X1, QStringLiteral("MargenIzquierdo"), QStringLiteral("margen_izquierdo"));
    Cargar(INI_X2, QStringLiteral("MargenDerecho"), QStringLiteral("margen_derecho"));
    Cargar(INI_Y1, QStringLiteral("MargenSuperior"), QStringLiteral("margen_superior"));
    Cargar(INI_Y2, QStringLiteral("MargenInferior"), QStringLiteral("margen_inferior"));

    // From here on the reader finds nothing in the file until it is opened again.
    objINI_->CierraArchivoINI();
}

// Opens and closes the file itself because GetValoresInicio leaves it closed. The other settings
// keep their values.
void clsINI::GetServidores() {
    AbrirArchivo();
    Cargar(INI_SERVIDOR_SCHEMA, QStringLiteral("Servidor"), QString());
    objINI_->CierraArchivoINI();
}

// The station's id is always one the database gave or one registered here, so it enters SQL as a
// parsed number.
void clsINI::LeerValoresCaja() {
    bool ok = false;
    const qint32 caja = INI_CAJA.toInt(&ok);
    // Without a numeric station no rows are read, and the lookups go on to the shared settings.
    if (!ok) return;
    // The rows arrive through objDB_BeforeActionDB, which recognises them by this search name; the
    // two texts must stay equal.
    DB().SearchDB(QStringLiteral("*"), QStringLiteral("valores_cajas"), QString(),
                  QStringLiteral("caja_id=") + QString::number(caja), QString(),
                  QStringLiteral("LeerValoresCaja"), clsDB::kBuscar);
}

void clsINI::objDB_BeforeActionDB(const QString& strName, ResultadoMySQL& rst, qint32, bool&) {
    // This handler is bound to the clsDB object that serves all queries here, so other searches
    // must be let through without touching filasCaja_.
    if (strName != u"LeerValoresCaja") return;
    filasCaja_.append(
        {ValorATexto(rst.Campo(QStringLiteral("campo"))), ValorATexto(rst.Campo(QStringLiteral("valor")))});
}

// This station's own row wins, even over a setting the shared table marks as shared.
void clsINI::objINI_Campo(QString&, QString&, QString& CampoDB, QVariant& Valor, bool& Encontrado) {
    const auto fila = std::find_if(filasCaja_.cbegin(), filasCaja_.cend(),
                                   [&](const QPair<QString, QString>& f) { return f.first == CampoDB; });
    const QString propio = fila == filasCaja_.cend() ? QString() : fila->second;
    // An empty own value counts as no row, so the shared setting is used instead.
    Valor = propio.isEmpty() ? DB().GetValorDBn(CampoDB) : QVariant(propio);
    // A -1 means not found even when it comes from the station's own row: the key then goes to the
    // default step, not to the shared setting.
    Encontrado = !EsMenosUno(Valor);
}

void clsINI::objINI_ComprobarValor(QString& Grupo, QString& Elemento, QVariant& Valor, bool& ValorEnINI,
                                   bool& Correcto) {
    Caption(QStringLiteral("Comprobando valor: ") + Elemento + QStringLiteral("..."));
    // The file gives the station by its name in cajas, while INI_CAJA holds its id, so the value
    // is swapped here. With Caja=TPV1 the id of the row named TPV1 is kept; an unknown name gives
    // -1, is marked incorrect and leads to the default step, which finds the station by computer
    // name.
    if (Grupo == kGeneral && Elemento == u"Caja") {
        Valor =
            DB().GetCampoDB(QStringLiteral("id"),
                            QStringLiteral("SELECT id FROM cajas WHERE caja=") + TextoSQL(ValorATexto(Valor)),
                            0, nullptr, -1, -1);
        Correcto = !EsMenosUno(Valor);
        return;
    }
    ComprobarRegla(Grupo, Elemento, Valor, ValorEnINI, Correcto);
}

void clsINI::objINI_ValorPorDefecto(QString& Grupo, QString& Elemento, QVariant& Valor, QString& Mensaje) {
    Caption(QStringLiteral("Estableciendo valor por defecto de ") + Elemento + QStringLiteral("..."));
    if (Grupo == kGeneral && Elemento == u"Caja") {
        Valor = EstacionDeEsteOrdenador();
        return;
    }
    // Called whether or not warnings are wanted, because it also sets the default in Valor.
    const QString aviso =
        DefectoRegla(Grupo, Elemento, Valor, NombreArchivoINI(), QCoreApplication::applicationName());
    if (INI_INFO) Mensaje = aviso;
}

// The station whose "ordenador" row names this computer; a computer without one is registered
// as a new station. Its id is counted past the highest of both tables, so it never takes the id of
// a station that cajas already holds under another name.
QVariant clsINI::EstacionDeEsteOrdenador() {
    const QString nombre = NombreOrdenador();
    const QVariant id = DB().GetCampoDB(
        QStringLiteral("caja_id"),
        QStringLiteral("SELECT caja_id FROM valores_cajas WHERE campo='ordenador' AND valor=") +
            TextoSQL(nombre),
        0, nullptr, -1, -1);
    if (!EsMenosUno(id)) return id;
    // With 4 as the highest caja_id and 7 as the highest id in cajas, the new station is 8. Empty
    // tables count as 0, so the first station is 1.
    const qint32 n = std::max(UltimaCajaId(QStringLiteral("caja_id"), QStringLiteral("valores_cajas")),
                              UltimaCajaId(QStringLiteral("id"), QStringLiteral("cajas"))) +
                     1;
    const QString caja = QString::number(n);
    // IGNORE makes MySQL skip a row that clashes with an existing unique key instead of failing.
    DB().EjecutarSQL(QStringLiteral("INSERT IGNORE INTO cajas (id, caja) VALUES (") + caja +
                     QStringLiteral(", ") + TextoSQL(nombre) + u')');
    // This "ordenador" row is what the query above finds at the next start, so the computer is not
    // registered again.
    DB().EjecutarSQL(QStringLiteral("INSERT INTO valores_cajas (caja_id, campo, valor) VALUES (") + caja +
                     QStringLiteral(", 'ordenador', ") + TextoSQL(nombre) + u')');
    return n;
}

// Both names are joined into the SQL as they are, so they must be fixed names, as in the calls
// above. No maximum, as in an empty table, gives 0.
qint32 clsINI::UltimaCajaId(const QString& columna, const QString& tabla) {
    return ValorAEntero<qint32>(DB().GetCampoDB(
        QStringLiteral("ultima_caja_id"),
        QStringLiteral("SELECT MAX(") + columna + QStringLiteral(") AS ultima_caja_id FROM ") + tabla, 0,
        nullptr, 0, 0));
}

void clsINI::Caption(const QString& texto) {
    if (Progreso) Progreso(texto);
}
