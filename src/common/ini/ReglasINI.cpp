/*
 * Holds the rules for individual settings: one function checks a value and converts it to the form
 * the program uses, the other supplies a default with its warning text. Both write through the
 * caller's Valor. Defaults are stored already converted, for instance as booleans or milliseconds,
 * so they need no second pass through the check. A setting without a rule leaves both Valor and
 * Correcto as the caller passed them, so Correcto must hold a meaningful value beforehand.
 */
#include "common/ini/ReglasINI.h"

#include <QHash>
#include <QStringList>

#include "common/ini/ValoresINI.h"

namespace {

const QString kGeneral = QStringLiteral("General");

// Group and key must both match exactly, including case.
bool Es(const QString& grupo, const QString& elemento, const QString& enGrupo, const QStringList& claves) {
    return grupo == enGrupo && claves.contains(elemento);
}

// Turns a yes/no text into a boolean, ignoring case. "No" gives false and is correct; "quizas"
// also gives false but is marked incorrect, so Correcto has to be read before Valor is relied on.
// A value that did not come from the INI is left alone, because a default is already a boolean and
// would fail the text comparison.
void ComprobarSiNo(QVariant& Valor, bool ValorEnINI, bool& Correcto) {
    if (!ValorEnINI) return;
    const QString texto = ValorATexto(Valor).toUpper();
    Correcto = texto == u"SI" || texto == u"NO";
    Valor = texto == u"SI";
}

// The table fills these members by position, so their order must match its entries.
struct Defecto {
    QString grupo;  // "" for any group
    QVariant valor;
    QString aviso;  // %1 the INI file's name, %2 the application title
};

// Built on the first call and kept for the rest of the program. The key name alone is the index,
// so a name can have just one default, whichever group it belongs to; a group in the entry
// restricts it, as "WebCam" does for "Archivo".
const QHash<QString, Defecto>& Defectos() {
    static const QHash<QString, Defecto> tabla = {
        {QStringLiteral("Info"), {{}, false, {}}},
        {QStringLiteral("ActualizarVersion"), {{}, true, {}}},
        {QStringLiteral("AnchoTicket"),
         {{}, 42, QStringLiteral("En Ancho del Ticket TIENE que ser numérico. Ancho por defecto: 42")}},
        {QStringLiteral("ApagarPC"), {{}, false, {}}},
        {QStringLiteral("Boxes"), {{}, false, {}}},
        {QStringLiteral("Carrera"), {{}, false, {}}},
        {QStringLiteral("ColumnasBotones"),
         {{},
          8,
          QStringLiteral("El número de columnas de botones en pantalla en %1 NO está especificado o NO es "
                         "correcto.\nUsando el número de columnas de botones por Defecto: 8")}},
        {QStringLiteral("Palvor"), {{}, true, {}}},
        {QStringLiteral("FilasBotones"),
         {{},
          8,
          QStringLiteral("El número de filas de botones en pantalla en %1 NO está especificado o NO es "
                         "correcto.\nUsando el número de filas de botones por Defecto: 8")}},
        {QStringLiteral("Idioma"), {{}, QStringLiteral("es"), {}}},
        {QStringLiteral("ImpresoraTermica"),
         {{},
          true,
          QStringLiteral("El Valor de Impresora Termica es incorrecto en %1\nPor defecto se trata de una "
                         "Impresora Térmica %2")}},
        {QStringLiteral("Imprimir"),
         {{},
          QString(),
          QStringLiteral("Puerto de la impresora desconocido, no se puede utilizar impresora")}},
        {QStringLiteral("PagoRapido"), {{}, false, {}}},
        {QStringLiteral("Socios"), {{}, true, {}}},
        {QStringLiteral("TabSize"),
         {{},
          14,
          QStringLiteral(
              "No se ha definido el tamaño de la fuente de las pestañas. Tamaño por defecto: 14")}},
        {QStringLiteral("TarjetasGarras"), {{}, false, {}}},
        {QStringLiteral("Teclado"),
         {{},
          false,
          QStringLiteral("El Valor de Teclado es incorrecto en %1\nNO se activará el modo Teclado %2")}},
        {QStringLiteral("VentanaPago"),
         {{},
          false,
          QStringLiteral(
              "El Valor de Ventana de Pago es incorrecto en %1\nNO saldrá la Ventana de Pago %2")}},
        {QStringLiteral("VerCursor"), {{}, true, {}}},
        {QStringLiteral("VerPases"), {{}, false, {}}},
        {QStringLiteral("VerIdiomas"), {{}, true, {}}},
        // Keys of the suite's other programs.
        {QStringLiteral("RefrescoRecords"), {{}, 10000, {}}},
        {QStringLiteral("TandaAut"), {{}, 300000, {}}},
        {QStringLiteral("EsperaAut"), {{}, 60000, {}}},
        {QStringLiteral("COMBilletero"), {{}, -1, {}}},
        {QStringLiteral("Maestro"), {{}, true, {}}},
        {QStringLiteral("CodBarras"),
         {{},
          false,
          QStringLiteral(
              "El Valor de Códigos de Barras es incorrecto en %1\nNO se activará el modo de Códigos "
              "de Barras %2")}},
        {QStringLiteral("Archivo"), {QStringLiteral("WebCam"), QStringLiteral("WebCam.JPG"), {}}},
    };
    return tabla;
}

}  // namespace

void ComprobarRegla(const QString& Grupo, const QString& Elemento, QVariant& Valor, bool ValorEnINI,
                    bool& Correcto) {
    static const QStringList siNo{
        QStringLiteral("Info"),       QStringLiteral("Teclado"),  QStringLiteral("ApagarPC"),
        QStringLiteral("VerCursor"),  QStringLiteral("Socios"),   QStringLiteral("Palvor"),
        QStringLiteral("VerIdiomas"), QStringLiteral("VerPases"), QStringLiteral("CodBarras")};
    static const QStringList noVacio{QStringLiteral("Imprimir"), QStringLiteral("AnchoTicket")};
    static const QStringList carpetas{QStringLiteral("Skins"), QStringLiteral("Logs"),
                                      QStringLiteral("Videos"), QStringLiteral("Botones")};
    static const QStringList segundos{QStringLiteral("RefrescoRecords"), QStringLiteral("TandaAut"),
                                      QStringLiteral("EsperaAut")};
    static const QStringList puertosDecoder{QStringLiteral("COMDecoder"), QStringLiteral("COMDecoderAux")};
    static const QStringList puertosPulsador{QStringLiteral("COMPulsador"), QStringLiteral("COMBloquear")};

    // Taken before any branch changes Valor, so the tests below see the value as it arrived.
    const QString texto = ValorATexto(Valor);
    // The first matching branch is the one that runs, so a key should be listed under a single
    // rule for its group.
    if (Es(Grupo, Elemento, kGeneral, siNo)) {
        ComprobarSiNo(Valor, ValorEnINI, Correcto);
    } else if (Es(Grupo, Elemento, kGeneral, noVacio)) {
        Correcto = !texto.isEmpty();
    } else if (Grupo == kGeneral && Elemento == u"VentanaPago") {
        // Only tests that the value reads as a number; Valor keeps its original form.
        Correcto = ValorANumero(Valor).has_value();
    } else if (Es(Grupo, Elemento, kGeneral, carpetas)) {
        // Ensures a trailing slash so that a file name can be appended directly: "Logs" becomes
        // "Logs/", and "Logs/" stays as it is.
        if (!texto.endsWith(u'/')) Valor = texto + u'/';
    } else if (Es(Grupo, Elemento, kGeneral, segundos)) {
        const std::optional<double> n = ValorANumero(Valor);
        Correcto = n.has_value();
        // The file gives seconds and the program gets milliseconds: 10 becomes 10000, the same
        // unit as the defaults in the table. Multiplying before converting to an integer keeps
        // fractions, so 1.5 becomes 1500. A value that is not a number stays unchanged and is
        // marked incorrect.
        if (n) Valor = ValorAEntero<qint32>(*n * 1000);
    } else if (Es(Grupo, Elemento, QStringLiteral("Decoder"), puertosDecoder) ||
               Es(Grupo, Elemento, QStringLiteral("Pulsador"), puertosPulsador)) {
        // An empty port becomes the number -1, the same value the table gives "COMBilletero";
        // other text is kept.
        if (texto.isEmpty()) Valor = -1;
    }
}

// Returns the warning to show and puts the default in Valor. An unknown key, or one restricted to
// another group, leaves Valor untouched and returns an empty text. A default without a warning
// also returns an empty text, so the result does not tell whether a default was found.
QString DefectoRegla(const QString& Grupo, const QString& Elemento, QVariant& Valor, const QString& archivo,
                     const QString& titulo) {
    const auto d = Defectos().constFind(Elemento);
    if (d == Defectos().cend() || (!d->grupo.isEmpty() && d->grupo != Grupo)) return {};
    Valor = d->valor;
    // Some warnings name the file, some the title too, some neither: fill only the places they have.
    QString aviso = d->aviso;
    // A replacement does nothing when its marker is absent, whereas QString::arg would log a
    // warning for a text without places.
    aviso.replace(QStringLiteral("%1"), archivo);
    return aviso.replace(QStringLiteral("%2"), titulo);
}
