#include "common/ui/frmTexto.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "common/media/modPrincipal.h"
#include "common/ui/Controles.h"

// Ejecutar takes this hook out before using it, so it answers one window only.
std::function<void(frmTexto&)> frmTexto::ProximaRespuesta;

namespace {

// The two layers of a key: caption starts as its text and simbolo as its Tag, and PonTeclas swaps
// the two.
struct Tecla {
    const char16_t* caption;
    const char16_t* simbolo;  // of the symbol layer; empty when the key has none
};

// Four rows of the Spanish layout and the space bar, in the order of cmdChar.
// clang-format off
constexpr std::array<Tecla, frmTexto::kTeclas> kDisposicion = {{
    {u"1", u"ª"}, {u"2", u"º"}, {u"3", u"#"}, {u"4", u"$"}, {u"5", u"-"}, {u"6", u"_"},
    {u"7", u"/"}, {u"8", u"+"}, {u"9", u"("}, {u"0", u")"}, {u"´", u"¡"}, {u"¨", u"!"},
    {u"Q", u""}, {u"W", u""}, {u"E", u"€"}, {u"R", u""}, {u"T", u""},
    {u"Y", u""}, {u"U", u""}, {u"I", u""}, {u"O", u"="}, {u"P", u"%"},
    {u"A", u""}, {u"S", u"$"}, {u"D", u""}, {u"F", u""}, {u"G", u""},
    {u"H", u""}, {u"J", u""}, {u"K", u""}, {u"L", u"¿"}, {u"Ñ", u"?"},
    {u"Z", u""}, {u"X", u""}, {u"C", u"ç"}, {u"V", u""}, {u"B", u""},
    {u"N", u""}, {u"M", u""}, {u",", u";"}, {u".", u":"}, {u"@", u"*"},
    {u" ", u""},
}};
// clang-format on
constexpr int kPrimeraDeFila[] = {0, 12, 22, 32, 42};

// Keys of 54 pixels (about 14 mm on a 96 dpi screen): a fingertip fits.
constexpr int kMargen = 12;
constexpr int kLado = 54;
constexpr int kHueco = 6;
constexpr int kPaso = kLado + kHueco;
constexpr int kArribaTexto = kMargen + 30;
constexpr int kAltoTexto = 44;
constexpr int kArribaTeclas = kArribaTexto + kAltoTexto + 14;
constexpr int kAncho = 2 * kMargen + 12 * kPaso - kHueco;
constexpr int kAlto = kArribaTeclas + 5 * kPaso - kHueco + kMargen;

constexpr std::uint32_t kColorFondo = 0x383838;
constexpr std::uint32_t kColorTecla = 0xF4F4F4;
constexpr std::uint32_t kColorEspecial = 0xB8B8B8;
constexpr std::uint32_t kColorAceptar = 0x30A030;
constexpr std::uint32_t kColorBorde = 0x00FFFF;

// The key at column and row of the key grid, spanning columnas keys and filas rows.
QRect Casilla(double columna, int fila, double columnas = 1, int filas = 1) {
    // The accept key, Casilla(10, 2, 2, 3), starts at x = 12 + 600 = 612 and y = 100 + 120 = 220
    // and measures 114 x 174: it covers the gaps between the cells it spans but not the one after
    // them.
    return QRect(kMargen + qRound(columna * kPaso), kArribaTeclas + fila * kPaso,
                 qRound(columnas * kPaso) - kHueco, filas * kPaso - kHueco);
}

QRect CasillaDeTecla(int i) {
    // The space bar is handled first because the search below relies on the final 42 to stop and
    // would run past it. Key 25 is beyond 12 and 22 but not 32, so it gets row 2, column 25 - 22 =
    // 3.
    if (i == frmTexto::kTeclas - 1) return Casilla(1.5, 4, 7);
    int fila = 0;
    while (i >= kPrimeraDeFila[fila + 1]) ++fila;
    return Casilla(i - kPrimeraDeFila[fila], fila);
}

QFont Fuente(double puntos, bool negrita) {
    QFont f;
    f.setPointSizeF(puntos);
    f.setBold(negrita);
    return f;
}

// The vowel under a dead key, or the character unchanged.
QString ConAcento(const QString& caracter, const QString& acentuadas) {
    // The index found here is used in acentuadas, so both strings must list the vowels in the same
    // order: "E" is at 1 and gives "É".
    static const QString kVocales = QStringLiteral("AEIOUaeiou");
    const qsizetype i = caracter.size() == 1 ? kVocales.indexOf(caracter) : -1;
    return i < 0 ? caracter : QString(acentuadas[i]);
}

// The text with the character added at its end: a dead key before it takes its place, and a blank
// after a blank is dropped. Caracter becomes the character as it went in.
QString AnadeAlFinal(const QString& texto, QString& Caracter) {
    // "JOS´" and "E" give "JOSÉ"; with "B" the accent is lost and the text becomes "JOSB".
    if (texto.endsWith(u'´')) {
        Caracter = ConAcento(Caracter, QStringLiteral("ÁÉÍÓÚáéíóú"));
        return texto.chopped(1) + Caracter;
    }
    if (texto.endsWith(u'¨')) {
        Caracter = ConAcento(Caracter, QStringLiteral("ÄËÏÖÜäëïöü"));
        return texto.chopped(1) + Caracter;
    }
    if (texto.endsWith(u' ') && Caracter == QLatin1String(" ")) return texto;
    return texto + Caracter;
}

// A dialog gives its first field a tab focus when it shows, and a line edit selects all on a tab
// focus: the selection the caller asked for must survive that.
class CajaTexto : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* e) override {
        QFocusEvent sinTab(QEvent::FocusIn, Qt::OtherFocusReason);
        QLineEdit::focusInEvent(
            e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason ? &sinTab : e);
    }
};

}  // namespace

frmTexto::frmTexto(QWidget* parent) : QDialog(parent) {
    setFixedSize(kAncho, kAlto);
    PonColor(this, {QPalette::Window}, kColorFondo);
    PonColor(this, {QPalette::WindowText}, 0xFFFFFF);
    setAutoFillBackground(true);

    Label1 = new QLabel(this);
    Label1->setGeometry(kMargen, kMargen, kAncho - 2 * kMargen, 26);
    Label1->setFont(Fuente(14, true));

    Text1 = new CajaTexto(this);
    Text1->setGeometry(kMargen, kArribaTexto, kAncho - 2 * kMargen, kAltoTexto);
    Text1->setFont(Fuente(20, false));
    Text1->installEventFilter(this);
    connect(Text1, &QLineEdit::returnPressed, this, &frmTexto::Text1_Enter);

    CreaTeclas();

    tmrExit = new QTimer(this);
    // Expiry closes the window and so ends exec(); Ejecutar then returns the answer as it stands,
    // which is no unless a callback changed it.
    tmrExit->setSingleShot(true);
    connect(tmrExit, &QTimer::timeout, this, &QWidget::close);

    Shape1 = MarcoVentana(this, kColorBorde, 3);
}

void frmTexto::CreaTeclas() {
    // Keys never take the focus: the text box keeps its cursor and selection while they are pressed.
    auto nueva = [this](const QString& caption, const QRect& r, const QFont& f, std::uint32_t fondo) {
        auto* k = new KBoton(caption, this);
        k->setGeometry(r);
        k->setFont(f);
        k->setFocusPolicy(Qt::NoFocus);
        k->setAutoDefault(false);
        k->SetBackColor(fondo);
        k->SetForeColor(fondo == kColorAceptar ? 0xFFFFFF : 0x000000);
        return k;
    };
    const QFont letra = Fuente(20, true);
    const QFont rotulo = Fuente(12, true);
    for (int i = 0; i < kTeclas; ++i) {
        cmdChar[i] =
            nueva(QString::fromUtf16(kDisposicion[i].caption), CasillaDeTecla(i), letra, kColorTecla);
        cmdChar[i]->Tag = QString::fromUtf16(kDisposicion[i].simbolo);
        cmdChar[i]->RepiteDobleToque = true;
        connect(cmdChar[i], &QPushButton::clicked, this, [this, i] { cmdChar_Click(i); });
    }
    cmdBorrar = nueva(QStringLiteral("Borrar"), Casilla(10, 1, 2), rotulo, kColorEspecial);
    cmdBorrar->RepiteDobleToque = true;
    cmdAceptar = nueva(QStringLiteral("Aceptar"), Casilla(10, 2, 2, 3), rotulo, kColorAceptar);
    cmdMays = nueva(QStringLiteral("Mayús"), Casilla(0, 4, 1.5), rotulo, kColorEspecial);
    cmdSimbolos = nueva(QStringLiteral("Símbolos"), Casilla(8.5, 4, 1.5), rotulo, kColorEspecial);
    connect(cmdBorrar, &QPushButton::clicked, this, &frmTexto::cmdBorrar_Click);
    connect(cmdAceptar, &QPushButton::clicked, this, &frmTexto::cmdAceptar_Click);
    connect(cmdMays, &QPushButton::clicked, this, &frmTexto::cmdMays_Click);
    connect(cmdSimbolos, &QPushButton::clicked, this, &frmTexto::cmdSimbolos_Click);

    auto focoAlTexto = [this] { Text1->setFocus(Qt::OtherFocusReason); };
    for (KBoton* k : cmdChar) connect(k, &QPushButton::released, this, focoAlTexto);
    for (KBoton* k : {cmdBorrar, cmdMays, cmdSimbolos}) connect(k, &QPushButton::released, this, focoAlTexto);
}

bool frmTexto::Ejecutar(const QString& Nombre, bool CorrigeMays) {
    Nombre_ = Nombre;
    CorrigeMays_ = CorrigeMays;
    blnAceptar_ = false;
    blnMays_ = true;
    Text1->clear();
    PreparaTeclado();
    if (ProximaRespuesta) {
        // Queued so that it runs inside the exec() below, with the window open; the close keeps
        // exec() from waiting for an operator.
        QTimer::singleShot(0, this, [this, respuesta = std::exchange(ProximaRespuesta, nullptr)] {
            respuesta(*this);
            if (isVisible()) close();
        });
    }
    exec();
    return blnAceptar_;
}

void frmTexto::PreparaTeclado() {
    tmrExit->stop();
    QString strTitulo;
    QString strCaption;
    QString strTexto;
    bool blnSel = false;
    std::int16_t MaxLength = 0;
    std::int16_t intSegundosEspera = 30;
    if (PrepararDatos)
        PrepararDatos(strTitulo, strCaption, strTexto, blnSel, MaxLength, intSegundosEspera, Nombre_);
    setWindowTitle(strTitulo);
    Label1->setText(strCaption);
    // The text box keeps at most MaxLength characters; 0 is no limit.
    Text1->setMaxLength(MaxLength > 0 ? MaxLength : 32767);
    // The limit is already in force, so a longer strTexto is cut here.
    Text1->setText(strTexto);
    if (blnSel) {
        Text1->setSelection(0, Text1->text().size());
    } else {
        FinDeTexto();
    }
    Text1->setFocus(Qt::OtherFocusReason);
    PonTeclas(DebeIrMayuscula(), false);
    ReiniciaTemporizador();
}

void frmTexto::ReiniciaTemporizador() {
    tmrExit->stop();
    tmrExit->setInterval(esperaMs_);
    tmrExit->start();
}

void frmTexto::FinDeTexto() {
    Text1->setCursorPosition(Text1->text().size());
}

// The text after the selection moves up, and setText drops the selection: "ABCD" with "BC"
// selected becomes "AD".
void frmTexto::BorraSeleccion() {
    if (!Text1->hasSelectedText()) return;
    QString texto = Text1->text();
    texto.remove(Text1->selectionStart(), Text1->selectionLength());
    Text1->setText(texto);
}

// A selection counts like an empty box because the next character replaces it. With CorrigeMays_
// each word also starts with a capital: after "Ana " the keys turn to upper case, and after the
// next letter back to lower. A lone blank does not count as the end of a word.
bool frmTexto::DebeIrMayuscula() const {
    const QString texto = Text1->text();
    return texto.isEmpty() || Text1->hasSelectedText() ||
           (CorrigeMays_ && texto.size() > 1 && texto.endsWith(u' '));
}

void frmTexto::PonTeclas(bool blnMayusculas, bool blnSimbolos) {
    blnMays_ = blnMayusculas;
    for (KBoton* k : cmdChar) {
        if (!blnSimbolos) {
            k->setText(blnMays_ ? k->text().toUpper() : k->text().toLower());
        } else if (!k->Tag.isEmpty()) {
            // The swap is its own inverse: "E" with Tag "€" becomes "€" with Tag "E", and a second
            // call with blnSimbolos undoes it. Keys without a symbol keep their caption.
            const QString caption = k->text();
            k->setText(k->Tag);
            k->Tag = caption;
        }
    }
}

void frmTexto::cmdChar_Click(int Index) {
    SonidoClick();
    // Stopped so that the window cannot time out while the callbacks run.
    tmrExit->stop();
    QString Caracter = cmdChar[Index]->text();
    if (AddCaracter) AddCaracter(Caracter, Nombre_);
    // The selection goes even if Caracter is empty. A new character is added at the end and not
    // where the selection was: X typed over "BC" in "ABCD" gives "ADX".
    BorraSeleccion();
    if (!Caracter.isEmpty()) Text1->setText(AnadeAlFinal(Text1->text(), Caracter));
    FinDeTexto();
    PonTeclas(DebeIrMayuscula(), false);
    auto intSegundosEspera = static_cast<std::int16_t>(esperaMs_);
    // Caracter is now what went in, such as "É" after a dead key, and not the key's caption.
    if (CaracterPulsado) CaracterPulsado(Caracter, intSegundosEspera, Nombre_);
    ReiniciaTemporizador();
}

void frmTexto::cmdBorrar_Click() {
    SonidoClick();
    QString texto = Text1->text();
    if (!texto.isEmpty()) {
        const bool todo = Text1->selectionStart() == 0 && Text1->selectionLength() == texto.size();
        if (todo) {
            texto.clear();
        } else {
            texto.chop(1);
        }
        Text1->setText(texto);
    }
    FinDeTexto();
    QString Caracter;
    auto intSegundosEspera = static_cast<std::int16_t>(esperaMs_);
    // The delete key reports an empty Caracter, even when there was nothing to delete.
    if (CaracterPulsado) CaracterPulsado(Caracter, intSegundosEspera, Nombre_);
    PonTeclas(DebeIrMayuscula(), false);
    ReiniciaTemporizador();
}

void frmTexto::cmdMays_Click() {
    SonidoClick();
    // Holds for one character: cmdChar_Click sets the case again from the text.
    PonTeclas(!blnMays_, false);
    ReiniciaTemporizador();
}

void frmTexto::cmdSimbolos_Click() {
    SonidoClick();
    PonTeclas(false, true);
    ReiniciaTemporizador();
}

void frmTexto::cmdAceptar_Click() {
    SonidoClick();
    QString Texto = Text1->text();
    if (AceptarTexto) AceptarTexto(Texto, blnAceptar_, Nombre_);
    // Hiding a dialog ends its exec(), so Ejecutar returns once this handler is done; blnCerrar
    // matters only for a text that AceptarTexto did not accept.
    if (blnAceptar_) hide();
    // Read again, so TextoAceptado gets what the box holds after AceptarTexto has run.
    Texto = Text1->text();
    bool blnCerrar = true;
    if (TextoAceptado) TextoAceptado(Texto, blnAceptar_, blnCerrar, Nombre_);
    if (blnCerrar) close();
}

// Enter (a physical key or a card reader) never accepts: it only reads a member card, a text that
// ends in "OK" and six digits.
void frmTexto::Text1_Enter() {
    const QString texto = Text1->text();
    // "OK" and six digits take 8 characters; a shorter text is left as it is, and the test keeps
    // the mid() below in range.
    if (texto.size() < 8) return;
    const QString codigo = texto.right(6);
    const bool digitos =
        std::all_of(codigo.begin(), codigo.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (texto.mid(texto.size() - 8, 2).toUpper() != QLatin1String("OK") || !digitos) {
        Text1->setText(QStringLiteral("ERROR Tarjeta"));
        return;
    }
    // "123OK001234" gives 1234; six digits reach 999999 at most, so the conversion cannot
    // overflow.
    std::int32_t CodSocio = codigo.toInt();
    QString strTexto;
    if (TarjetaSocio) TarjetaSocio(CodSocio, strTexto, Nombre_);
    // The card text is replaced by what TarjetaSocio supplied; without that callback the box ends
    // up empty.
    Text1->setText(strTexto);
    FinDeTexto();
}

void frmTexto::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (!Shape1) return;
    Shape1->setGeometry(rect());
    // Kept above its siblings so that they do not paint over the frame.
    Shape1->raise();
}

// A click in the text box may have changed the selection, and with it the case of the keys.
bool frmTexto::eventFilter(QObject* objeto, QEvent* e) {
    // The filter runs before the box handles the release, but the press and any drag have already
    // set the selection.
    if (objeto == Text1 && e->type() == QEvent::MouseButtonRelease) PonTeclas(DebeIrMayuscula(), false);
    return QDialog::eventFilter(objeto, e);
}
