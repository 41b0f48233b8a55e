// Construction of the main window: its controls at the 640 x 480 design size, their design captions
// and colours, the timers in their design state, and the bindings of control events.
#include "console/principal/frmPrincipal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QTableWidget>
#include <QTcpSocket>
#include <QTimer>

#include "common/db/clsDB.h"
#include "common/hub/clsCliente.h"
#include "common/ini/clsINI.h"
#include "common/ui/CasillaTactil.h"
#include "common/util/EsperaEventos.h"
#include "console/rejilla/DisenoCelda.h"
#include "console/rejilla/RejillaKarts.h"
#include "startup/frmLogin.h"

namespace {

// Colours are packed blue-green-red, with red in the lowest byte: 0x0000FF is pure red, and
// 0x00FFFF is red plus green, hence yellow. A value copied from the usual RGB notation would come
// out with red and blue swapped.
constexpr std::uint32_t kNegro = 0x000000;
constexpr std::uint32_t kBlanco = 0xFFFFFF;
constexpr std::uint32_t kRojo = 0x0000FF;
constexpr std::uint32_t kAmarillo = 0x00FFFF;
constexpr std::uint32_t kGrisOscuro = 0x404040;
constexpr std::uint32_t kFondoVentana = 0x202020;

// Hands back the pointer it was given, with its own type, so a control can be created, placed and
// stored in its member in one expression. The position is relative to the control's parent, so
// what sits inside a frame counts from that frame's corner and not from the window's.
template <typename T>
T* Coloca(T* control, int x, int y, int ancho, int alto) {
    control->setGeometry(x, y, ancho, alto);
    return control;
}

// Works on a copy of the control's current font, so family and other attributes stay. With puntos
// at 0 the size is left as it was.
void Negrita(QWidget* control, int puntos = 0) {
    QFont f = control->font();
    f.setBold(true);
    if (puntos > 0) f.setPointSize(puntos);
    control->setFont(f);
}

// Text colour first, background second: both have the same type, so swapped arguments compile
// without a warning.
void Pinta(KControl* control, std::uint32_t texto, std::uint32_t fondo) {
    control->SetForeColor(texto);
    control->SetBackColor(fondo);
}

// The parent owns the label through Qt, so nobody deletes it by hand.
KLabel* Etiqueta(QWidget* padre, const QString& caption, std::uint32_t texto, std::uint32_t fondo,
                 Qt::Alignment alineacion = Qt::AlignCenter) {
    auto* l = new KLabel(caption, padre);
    Pinta(l, texto, fondo);
    l->setAlignment(alineacion);
    return l;
}

}  // namespace

// The main window is the program: making it starts a run, and only its exit routine ends one.
frmPrincipal::frmPrincipal(QWidget* parent) : QWidget(parent) {
    IniciarPrograma();
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("Centro de Control"));
    resize(kAnchoDiseno, kAltoDiseno);
    PonColor(this, {QPalette::Window}, kFondoVentana);
    setAutoFillBackground(true);
    // Controls, then timers, then bindings: the control and timer pointers have no initial value
    // in the class, so connecting one before its creation would use an undefined address.
    CreaControles();
    CreaTemporizadores();
    EnlazaObjetos();
    // The window sees every key before its controls (Esc ends the program from anywhere, the pass
    // box gets every other key).
    qApp->installEventFilter(this);
}

// The settings object outlives the window: it must not call into it afterwards.
frmPrincipal::~frmPrincipal() {
    objConfig.Aviso = nullptr;
}

void frmPrincipal::CreaControles() {
    CreaCabecera();
    CreaSemaforoYTanda();
    CreaBarraModos();
    CreaRejilla();
    // Both belong to the window as Qt children. Those are deleted in the base class destructor,
    // after the window's own members, so a hub client still held by objCliente goes before the
    // socket it was lent.
    tcpCliente = new QTcpSocket(this);
    iSemaforo = new QNetworkAccessManager(this);
}

void frmPrincipal::CreaCabecera() {
    lblVastel = Coloca(
        Etiqueta(this, QStringLiteral("Vastel"), kBlanco, kFondoVentana, Qt::AlignLeft | Qt::AlignVCenter), 4,
        2, 70, 26);
    Negrita(lblVastel, 14);
    lblBrenquil = Coloca(
        Etiqueta(this, QStringLiteral("Brenquil"), kRojo, kFondoVentana, Qt::AlignLeft | Qt::AlignVCenter),
        78, 2, 100, 26);
    Negrita(lblBrenquil, 14);
    lblReservado = Coloca(Etiqueta(this, QStringLiteral("®"), kRojo, kFondoVentana), 180, 2, 18, 26);
    Negrita(lblReservado, 12);
    lblAlquiler = Coloca(Etiqueta(this, QStringLiteral("Alquiler"), kBlanco, kRojo), 270, 3, 110, 24);
    Negrita(lblAlquiler, 12);
    // Its right edge is at 526 + 110 = 636, which leaves the same 4 pixel margin as the left side
    // of the 640 design width.
    lblHora = Coloca(Etiqueta(this, QString(), kBlanco, kFondoVentana, Qt::AlignRight | Qt::AlignVCenter),
                     526, 2, 110, 26);
    Negrita(lblHora, 14);
}

void frmPrincipal::CreaSemaforoYTanda() {
    chkSemaforo = Coloca(new KCheck(QStringLiteral("Semáforo"), this), 4, 32, 96, 36);
    Pinta(chkSemaforo, kBlanco, kFondoVentana);
    chkAutomatico = Coloca(new KCheck(QStringLiteral("AUT"), this), 4, 72, 96, 36);
    Pinta(chkAutomatico, kBlanco, kFondoVentana);
    CasillaTactil(chkSemaforo);
    CasillaTactil(chkAutomatico);
    // Ticked, the light box's caption turns bold: its letters leave room for that, also on a 5:4
    // screen where the scaling grows fonts faster than widths.
    for (KCheck* c : {chkSemaforo, chkAutomatico}) {
        QFont f = c->font();
        f.setPointSizeF(f.pointSizeF() * 0.88);
        c->setFont(f);
    }
    // The design state is set before any handler is bound, so it runs none.
    chkAutomatico->SetValue(true);
    cmdVerde = Coloca(new KBoton(QStringLiteral("Verde"), this), 104, 32, 120, 76);
    Pinta(cmdVerde, kBlanco, kGrisOscuro);
    cmdVerde->Tag = QStringLiteral("1");
    Negrita(cmdVerde, 14);
    cmdInicioParo = Coloca(new KBoton(QStringLiteral("(buscando...)"), this), 228, 32, 150, 76);
    // Black on its green or red, also while it waits for the answer (disabled), not faint grey.
    cmdInicioParo->SetForeColor(kNegro);
    // "(buscando...)" and "(cerrando...)" whole, also on a 5:4 screen.
    Negrita(cmdInicioParo, 13);
    cmdSalida = Coloca(new KBoton(QString(), this), 382, 32, 56, 56);
    Negrita(cmdSalida, 20);
    lblTanda = Coloca(Etiqueta(this, QString(), kAmarillo, kNegro), 382, 90, 56, 18);
    Negrita(lblTanda, 10);
    lstPases = Coloca(new QTableWidget(this), 442, 32, 194, 78);
    lstPases->setFrameShape(QFrame::NoFrame);
    lstPases->setShowGrid(false);
    lstPases->setFocusPolicy(Qt::NoFocus);
    lstPases->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstPases->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstPases->horizontalHeader()->hide();
    lstPases->verticalHeader()->hide();
    lstPases->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstPases->setSelectionBehavior(QAbstractItemView::SelectColumns);
    PonColor(lstPases, {QPalette::Base, QPalette::Window}, kNegro);
    PonColor(lstPases, {QPalette::Text, QPalette::WindowText}, kBlanco);
}

void frmPrincipal::CreaBarraModos() {
    lblModoCarrera =
        Coloca(Etiqueta(this, QStringLiteral("Carrera por Tiempo"), kNegro, kBlanco), 4, 114, 150, 36);
    // Race modes are named in the database: a long name takes two lines.
    lblModoCarrera->setWordWrap(true);
    Negrita(lblModoCarrera, 10);
    lblPantalla = Coloca(Etiqueta(this, QString(), kNegro, kBlanco), 158, 114, 120, 36);
    Negrita(lblPantalla, 11);
    cmdTrazado = Coloca(new KBoton(QStringLiteral("Trazado"), this), 282, 114, 70, 36);
    // Its caption in the colour that reads on its background, off (black) and on (white).
    Pinta(cmdTrazado, kBlanco, kNegro);
    lblModo = Coloca(Etiqueta(this, QStringLiteral("Taller"), kNegro, kAmarillo), 356, 114, 90, 36);
    Negrita(lblModo, 11);
    imgVerSensores = Coloca(new KImagen(this), 450, 114, 36, 36);
    imgVerSensores->setText(QStringLiteral("PRC"));
    imgVerSensores->setAlignment(Qt::AlignCenter);
    Pinta(imgVerSensores, kBlanco, kGrisOscuro);
    // The label is the button that opens the keypad for a ticket's code, so it says so in plain
    // letters: "*Codigo de Barras*" drawn as Code 39 bars would take some 290 bar widths in its 146
    // pixels, under one pixel each, and read neither to a scanner nor to the operator.
    lblCodBarras =
        Coloca(Etiqueta(this, QStringLiteral("Código de barras"), kNegro, kBlanco), 490, 114, 146, 36);
    Negrita(lblCodBarras, 10);
    // Just outside the client area: it is never seen but keeps the focus, so a scan is never lost.
    txtCodBarras = Coloca(new QLineEdit(this), 0, kAltoDiseno + 4, 120, 20);
}

void frmPrincipal::CreaRejilla() {
    fraBotones = Coloca(new KMarco(QStringLiteral("Karts en pista"), this), 4, 154, 520, 322);
    Pinta(fraBotones, kBlanco, kFondoVentana);
    fraLeyenda = Coloca(new KMarco(QStringLiteral("Leyenda"), this), 528, 154, 108, 322);
    Pinta(fraLeyenda, kBlanco, kFondoVentana);
    // Legend labels are bound by their index, and EnlazaLeyenda goes on from the last one bound.
    // New labels must therefore be appended; removing or reordering them would make a click read
    // another label's Tag.
    lblLeyenda.push_back(Coloca(new KLabel(fraLeyenda), 6, 20, 96, 24));

    // The cells' area inside the frame; the window's scaling sizes it with the frame.
    auto* area =
        Coloca(new QWidget(fraBotones), kAreaRejillaX, kAreaRejillaY, kAreaRejillaAncho, kAreaRejillaAlto);
    // Rejilla() dereferences this pointer without a check, so the grid has to exist before the
    // next line or any other use of its cells.
    rejillaKarts_ = new RejillaKarts(area, this);
    Rejilla()[0] = CeldaDiseno(1, 1);
}

void frmPrincipal::CreaTemporizadores() {
    tmrSalir = new KTimer(this, 0, true);
    tmrApagarPC = new KTimer(this, 0, true);
    tmrCronoKEP = new KTimer(this, 0, true);
    // EnlazaObjetos leaves this one out: it is lent to the hub client and has no handler in the
    // window.
    tmrCliente = new QTimer(this);
    tmrSalida = new KTimer(this, 0, true);
    tmrCrono = new KTimer(this, 90, false);
    tmrCronoEspera = new KTimer(this, 0, false);
    tmrSemaforo = new KTimer(this, 90, false);
    tmrReloj = new KTimer(this, 1000, true);
}

// Must run once per window: Qt keeps duplicate connections, so a second call would run these
// handlers twice for each event.
void frmPrincipal::EnlazaObjetos() {
    connect(tmrSalir, &KTimer::Timer, this, &frmPrincipal::tmrSalir_Timer);
    connect(tmrApagarPC, &KTimer::Timer, this, &frmPrincipal::tmrApagarPC_Timer);
    connect(tmrCronoKEP, &KTimer::Timer, this, &frmPrincipal::tmrCronoKEP_Timer);
    connect(tmrSalida, &KTimer::Timer, this, &frmPrincipal::tmrSalida_Timer);
    connect(tmrCrono, &KTimer::Timer, this, &frmPrincipal::tmrCrono_Timer);
    connect(tmrCronoEspera, &KTimer::Timer, this, &frmPrincipal::tmrCronoEspera_Timer);
    connect(tmrSemaforo, &KTimer::Timer, this, &frmPrincipal::tmrSemaforo_Timer);
    connect(tmrReloj, &KTimer::Timer, this, &frmPrincipal::tmrReloj_Timer);
    connect(cmdInicioParo, &QPushButton::clicked, this, &frmPrincipal::cmdInicioParo_Click);
    connect(cmdSalida, &QPushButton::clicked, this, &frmPrincipal::cmdSalida_Click);
    connect(cmdVerde, &QPushButton::clicked, this, &frmPrincipal::cmdVerde_Click);
    EnlazaPantallas();
    connect(chkSemaforo, &KCheck::Click, this, &frmPrincipal::chkSemaforo_Click);
    connect(chkAutomatico, &KCheck::Click, this, &frmPrincipal::chkAutomatico_Click);
    EnlazaTandas();
    EnlazaPases();
    // Fills AbrePasesModelo. While that is empty, a click on a legend label opens no list.
    EnlazaListaPases();
    EnlazaClics();
}

// Earlier values are dropped, not kept. RedimDatos(2) leaves three null elements, 0 to 2, of which
// callers use 1 and 2; a negative n leaves the list empty.
void frmPrincipal::RedimDatos(int n) {
    vntDatos.clear();
    for (int i = 0; i <= n; ++i) vntDatos.append(QVariant());
}

bool frmPrincipal::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && ProgramaEnMarcha()) {
        // The filter sits on the application, so it also sees keys sent to objects that are not
        // widgets, such as the native window; the cast lets those through. Comparing window()
        // leaves the keys of dialogs alone, even those whose parent is this window. Returning true
        // stops the key before its target gets it.
        auto* w = qobject_cast<QWidget*>(objeto);
        if (w && w->window() == this && TeclaVentana(w, static_cast<QKeyEvent*>(evento))) return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

void frmPrincipal::closeEvent(QCloseEvent* evento) {
    // The exit routine decides when the window goes; it hides it itself.
    evento->ignore();
    Form_Unload();
}

void frmPrincipal::changeEvent(QEvent* evento) {
    QWidget::changeEvent(evento);
    // Reached when the window is minimised, maximised or restored; an ordinary change of size does
    // not come through here.
    if (evento->type() == QEvent::WindowStateChange) Form_Resize();
}
