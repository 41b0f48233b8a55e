/*
 * Builds, fills and animates the start-up window, and keeps one guarded pointer to it that the
 * static calls share. Cargar creates the window when none is registered, then fills, centres and
 * slides it in before handing it back; Ejecutar and SetCaption go through it, while Descargar uses
 * Cargada and so loads nothing. Animations and ServirEventos run queued events, so the window can
 * vanish in the middle of a call. Clicks and keys end in Pulsacion, and closing ends in
 * closeEvent, which unregisters the window before fading it out.
 */
#include "startup/frmSplash.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

#include "common/ini/clsINI.h"
#include "common/util/Colores.h"
#include "common/util/EsperaEventos.h"
#include "common/util/modGeneral.h"
#include "startup/modAnimateWindow.h"

namespace {

// The QPointer turns null by itself when the window is deleted, so the next Cargar sees that a new
// one is needed.
QPointer<frmSplash>& Instancia_() {
    static QPointer<frmSplash> ventana;
    return ventana;
}

// What the program's version information says of its maker, where the build does not say more.
const QString kEmpresa = u"Brenquil"_qs;
const QString kAvisoLegal = u"© Brenquil. Todos los derechos reservados."_qs;

constexpr int kAncho = 460;
constexpr int kAlto = 280;
// Colours hold blue in the high byte and red in the low one: 0x6B3A1F is red 0x1F, green 0x3A,
// blue 0x6B.
constexpr std::uint32_t kFondo = 0x6B3A1F;  // deep blue
constexpr std::uint32_t kTexto = 0xFFFFFF;
constexpr std::uint32_t kTextoSuave = 0xE0D0C0;

QString VersionPrograma() {
    const QString v = QCoreApplication::applicationVersion();
    return v.isEmpty() ? VersionApp() : v;
}

QString EmpresaPrograma() {
    const QString e = QCoreApplication::organizationName();
    return e.isEmpty() ? kEmpresa : e;
}

QString TituloPrograma() {
    const QString t = QCoreApplication::applicationName();
    return t.isEmpty() ? u"Vastel"_qs : t;
}

// A chequered flag on a pole.
QPixmap Logo(int lado) {
    QPixmap p(lado, lado);
    p.fill(Qt::transparent);
    QPainter g(&p);
    // With the 112-pixel logo box a cell is 14: the flag covers x 28 to 98 and y 14 to 70, and the
    // pole, 7 wide from x 21, meets its left edge and runs down to y 98.
    const int celda = lado / 8;
    const QRect bandera(celda * 2, celda, celda * 5, celda * 4);
    for (int f = 0; f < 4; ++f) {
        for (int c = 0; c < 5; ++c) {
            g.fillRect(bandera.x() + c * celda, bandera.y() + f * celda, celda, celda,
                       (f + c) % 2 ? Qt::black : Qt::white);
        }
    }
    g.fillRect(celda + celda / 2, celda, celda / 2, lado - 2 * celda, QColor(0xC0, 0xC0, 0xC0));
    return p;
}

KLabel* Etiqueta(QWidget* padre, const QRect& lugar, int puntos, bool negrita, std::uint32_t color) {
    auto* l = new KLabel(padre);
    l->setGeometry(lugar);
    QFont f = l->font();
    f.setPointSize(puntos);
    f.setBold(negrita);
    l->setFont(f);
    l->SetForeColor(color);
    return l;
}

}  // namespace

frmSplash::frmSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the splash must not end a program whose main window is not shown yet.
    setAttribute(Qt::WA_QuitOnClose, false);
    setObjectName(u"frmSplash"_qs);
    setFixedSize(kAncho, kAlto);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColorDe(kFondo));
    setPalette(p);
    setAutoFillBackground(true);

    Frame1 = new KMarco(QString(), this);
    Frame1->setGeometry(8, 4, kAncho - 16, kAlto - 12);
    Frame1->SetForeColor(kTexto);
    imgLogo = new KImagen(Frame1);
    imgLogo->setGeometry(16, 24, 112, 112);
    lblCompanyProduct = Etiqueta(Frame1, {144, 20, 280, 24}, 12, false, kTextoSuave);
    lblProductName = Etiqueta(Frame1, {144, 46, 280, 48}, 30, true, kTexto);
    lblVersion = Etiqueta(Frame1, {144, 100, 280, 22}, 11, false, kTexto);
    lblWarning = Etiqueta(Frame1, {16, 150, 412, 36}, 8, false, kTextoSuave);
    lblWarning->setWordWrap(true);
    lblCopyright = Etiqueta(Frame1, {16, 190, 412, 18}, 9, false, kTexto);
    lblCompany = Etiqueta(Frame1, {16, 208, 412, 18}, 9, false, kTexto);
    lblCargando = Etiqueta(Frame1, {16, 236, 412, 22}, 10, true, 0x00FFFF);
    lblCargando->hide();

    connect(Frame1, &KMarco::Click, this, &frmSplash::Pulsacion);
    connect(imgLogo, &KImagen::Click, this, &frmSplash::Pulsacion);
}

frmSplash* frmSplash::Cargar() {
    QPointer<frmSplash>& v = Instancia_();
    if (!v) {
        // Registered before Form_Load, so a static call made from an event during the slide-in
        // finds this window instead of building a second one.
        v = new frmSplash;
        v->Form_Load();
    }
    // The slide-in serves the event queue: the program may have ended inside it.
    return ProgramaEnMarcha() ? v.data() : nullptr;
}

frmSplash* frmSplash::Cargada() {
    return Instancia_().data();
}

void frmSplash::Form_Load() {
    Rellenar();
    Centrar();
    AnimarVentana(this, 250, kAnimarDeslizar | kAnimarVerticalPositivo);
}

void frmSplash::Rellenar() {
    lblCompanyProduct->setText(u"Gestión de Karting"_qs);
    lblProductName->setText(TituloPrograma());
    lblVersion->setText(u"Versión "_qs + NumeroVersion(VersionPrograma()));
    lblCopyright->setText(u"Copyright "_qs + kAvisoLegal);
    lblCompany->setText(EmpresaPrograma() + u"®"_qs);
    lblWarning->setText(
        u"Aviso: este programa está protegido por las leyes de propiedad intelectual. Su copia o "
        "distribución sin autorización está prohibida."_qs);
    lblCargando->setText(u"Cargando..."_qs);
    imgLogo->setPixmap(Logo(imgLogo->width()));
}

void frmSplash::Centrar() {
    const QScreen* pantalla = QGuiApplication::primaryScreen();
    if (!pantalla) return;
    const QRect r = pantalla->geometry();
    // Centred on the whole screen, task bar included: at 1920 x 1080 the corner is (730, 400).
    move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
}

void frmSplash::Ejecutar(bool blnCargandoApp) {
    // Held in a QPointer, since ServirEventos can run a close that deletes the window; it is
    // tested again before show.
    QPointer<frmSplash> v(Cargar());
    if (!v) return;
    v->blnCargandoApp_ = blnCargandoApp;
    v->lblCargando->setVisible(blnCargandoApp);
    if (ServirEventos() && v) v->show();
}

void frmSplash::SetCaption(const QString& strMensaje) {
    frmSplash* v = Cargar();
    if (!v) return;
    v->lblCargando->setText(strMensaje);
    v->lblCargando->setVisible(true);
    // The window is not touched after this: the events served here may delete it.
    ServirEventos();
}

void frmSplash::Descargar() {
    if (frmSplash* v = Cargada()) v->close();
}

void frmSplash::EnlazarProgreso(clsINI& configuracion) {
    // No window is captured, so the link does not depend on a particular one; a report that
    // arrives after closing loads a new window.
    configuracion.Progreso = [](const QString& texto) { SetCaption(texto); };
}

QString frmSplash::NumeroVersion(const QString& version) {
    const QStringList partes = version.split(u'.');
    QStringList numeros;
    // Three numbers come out whatever the input: "2.5" gives 2.5.0, a fourth part is dropped, and
    // a part toInt cannot read becomes 0.
    for (int i = 0; i < 3; ++i)
        numeros << QString::number(i < partes.size() ? partes[i].trimmed().toInt() : 0);
    return numeros.join(u'.');
}

void frmSplash::Pulsacion() {
    if (!blnCargandoApp_) close();
}

void frmSplash::mousePressEvent(QMouseEvent* evento) {
    QWidget::mousePressEvent(evento);
    Pulsacion();
}

void frmSplash::keyPressEvent(QKeyEvent* evento) {
    QWidget::keyPressEvent(evento);
    Pulsacion();
}

void frmSplash::closeEvent(QCloseEvent* evento) {
    // A second close while the fade runs changes nothing: the first one finishes the job.
    if (cerrando_) {
        evento->ignore();
        return;
    }
    cerrando_ = true;
    // Unregistered before the fade, so a caption set while it runs loads a fresh window instead of
    // writing on this one.
    if (Instancia_() == this) Instancia_().clear();
    AnimarVentana(this, 1000, kAnimarFundido | kAnimarOcultar);
    // Accepting lets WA_DeleteOnClose delete the window once the fade is over.
    evento->accept();
}
