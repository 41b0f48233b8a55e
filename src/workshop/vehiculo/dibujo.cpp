// The kart drawing seen from above, front at the top: a new-tyre and a used-tyre button at each
// wheel, the part frames (transponder, pump, engine, oils and clutch, chain, brake) down the middle,
// and the row of the sensor flags at the bottom. Every mark starts black: nothing marked.
#include <QPainter>
#include <QPixmap>

#include "workshop/vehiculo/DibujosPiezas.h"
#include "workshop/vehiculo/frmVehiculo.h"

namespace {

KBoton* Rueda(QWidget* padre, int x, int y) {
    auto* b = new KBoton(QString(), padre);
    b->setGeometry(x, y, 66, 40);
    b->SetBackColor(frmVehiculo::kNegro);
    b->SetForeColor(frmVehiculo::kBlanco);
    return b;
}

KMarco* Pieza(QWidget* padre, const QRect& sitio) {
    auto* m = new KMarco(QString(), padre);
    m->setGeometry(sitio);
    m->SetBackColor(frmVehiculo::kNegro);
    m->setFlat(true);
    return m;
}

KImagen* Imagen(QWidget* padre, const QRect& sitio) {
    auto* i = new KImagen(padre);
    i->setGeometry(sitio);
    return i;
}

KLabel* Rotulo(QWidget* padre, const QString& caption, const QRect& sitio) {
    auto* l = new KLabel(caption, padre);
    l->setGeometry(sitio);
    l->setAlignment(Qt::AlignCenter);
    l->SetForeColor(frmVehiculo::kBlanco);
    return l;
}

// A part the kart may lack: its picture, and over it the cross shown while the kart has none.
void ConTachado(KMarco* marco, const QRect& sitio, TipoPieza pieza, KImagen*& imagen, KImagen*& tachado) {
    imagen = Imagen(marco, sitio);
    imagen->setPixmap(DibujoPieza(pieza, sitio.size()));
    tachado = Imagen(marco, sitio);
    tachado->setPixmap(Tachado(sitio.size()));
    tachado->hide();
}

}  // namespace

// A part of the drawing: its frame (the mark), its picture and its name under the picture.
void frmVehiculo::Parte(const QRect& sitio, const QString& nombre, TipoPieza pieza, int altoRotulo,
                        KMarco*& marco, KImagen*& imagen, KLabel*& rotulo) {
    marco = Pieza(fraTaller, sitio);
    imagen = Imagen(marco, QRect(4, 4, sitio.width() - 8, sitio.height() - 8 - altoRotulo));
    imagen->setPixmap(DibujoPieza(pieza, imagen->size()));
    rotulo = Rotulo(marco, nombre, QRect(2, sitio.height() - 4 - altoRotulo, sitio.width() - 4, altoRotulo));
    rotulo->setWordWrap(true);
}

void frmVehiculo::DisenaDibujo() {
    fraTaller = new KMarco(QStringLiteral("Reparación del Kart"), this);
    fraTaller->setGeometry(210, 8, 360, 316);
    fraTaller->SetForeColor(frmVehiculo::kBlanco);

    cmdRuedaDINueva = Rueda(fraTaller, 8, 26);
    cmdRuedaDIUsada = Rueda(fraTaller, 8, 70);
    cmdRuedaDDNueva = Rueda(fraTaller, 286, 26);
    cmdRuedaDDUsada = Rueda(fraTaller, 286, 70);
    cmdRuedaTINueva = Rueda(fraTaller, 8, 176);
    cmdRuedaTIUsada = Rueda(fraTaller, 8, 220);
    cmdRuedaTDNueva = Rueda(fraTaller, 286, 176);
    cmdRuedaTDUsada = Rueda(fraTaller, 286, 220);

    // Between the front and the rear wheels, the legend of each row of tyre buttons.
    lblNueva = Rotulo(fraTaller, QStringLiteral("^ Nueva ^"), QRect(4, 118, 74, 20));
    lblUsada = Rotulo(fraTaller, QStringLiteral("v Usada v"), QRect(4, 146, 74, 20));

    fraTransponder = Pieza(fraTaller, QRect(82, 24, 94, 64));
    ConTachado(fraTransponder, QRect(4, 4, 86, 56), TipoPieza::Transponder, imgTransponder,
               imgSinTransponder);
    lblTransponder = Rotulo(fraTransponder, QString(), QRect(17, 36, 60, 18));

    Parte(QRect(184, 24, 94, 64), QStringLiteral("Bomba"), TipoPieza::Bomba, 16, fraBomba, imgBomba,
          lblBomba);

    fraMotor = Pieza(fraTaller, QRect(82, 94, 196, 70));
    ConTachado(fraMotor, QRect(4, 4, 76, 62), TipoPieza::Motor, imgMotor, imgSinMotor);
    lblRefMotor = Rotulo(fraMotor, QString(), QRect(84, 23, 108, 24));

    Parte(QRect(82, 170, 62, 54), QStringLiteral("Aceite motor"), TipoPieza::Aceite, 26, fraAceite, imgAceite,
          lblAceite);
    Parte(QRect(149, 170, 62, 54), QStringLiteral("Embrague"), TipoPieza::Embrague, 26, fraEmbrague,
          imgEmbrague, lblEmbrague);
    Parte(QRect(216, 170, 62, 54), QStringLiteral("Aceite embrague"), TipoPieza::AceiteEmbrague, 26,
          fraAceiteEmbrague, imgAceiteEmbrague, lblAceiteEmbrague);
    Parte(QRect(82, 230, 94, 40), QStringLiteral("Transmisión"), TipoPieza::Cadena, 16, fraCadena, imgCadena,
          lblCadena);
    Parte(QRect(184, 230, 94, 40), QStringLiteral("Freno"), TipoPieza::Freno, 16, fraFreno, imgFreno,
          lblFreno);
}

namespace {
// 8 points, or less where the window is scaled below its design size and the caption would not fit.
void TamanoOcho(QLabel* w) {
    QFont f = w->font();
    f.setPointSizeF(8);
    while (f.pointSizeF() > 5) {
        const QRect r = QFontMetrics(f).boundingRect(QRect(0, 0, w->width(), 1 << 12),
                                                     w->wordWrap() ? Qt::TextWordWrap : 0, w->text());
        if (r.width() <= w->contentsRect().width() && r.height() <= w->contentsRect().height()) break;
        f.setPointSizeF(f.pointSizeF() - 0.5);
    }
    w->setFont(f);
}

// The tyre buttons' two lines as large as the button holds them, from 8 points at the design size up
// with the window's scale, so they read at arm's length on every screen.
void TamanoRueda(QWidget* w, double escala) {
    QFont f = w->font();
    f.setPointSizeF(8 * 1.25 * escala);
    f.setBold(true);
    const int margen = 6;
    while (f.pointSizeF() > 8) {
        const QRect r =
            QFontMetrics(f).boundingRect(QRect(0, 0, 1 << 12, 1 << 12), 0, w->property("text").toString());
        if (r.width() <= w->width() - 2 * margen && r.height() <= w->height() - margen) break;
        f.setPointSizeF(f.pointSizeF() - 0.5);
    }
    w->setFont(f);
}
}  // namespace

void frmVehiculo::PonTextosRuedas() {
    const double escala = static_cast<double>(height()) / kAltoDiseno;
    for (KBoton* b : {cmdRuedaDINueva, cmdRuedaDDNueva, cmdRuedaTINueva, cmdRuedaTDNueva}) {
        b->setText(QStringLiteral("Rueda\nNUEVA"));
        TamanoRueda(b, escala);
    }
    for (KBoton* b : {cmdRuedaDIUsada, cmdRuedaDDUsada, cmdRuedaTIUsada, cmdRuedaTDUsada}) {
        b->setText(QStringLiteral("Rueda\nUSADA"));
        TamanoRueda(b, escala);
    }
}

void frmVehiculo::ColocaEtiquetas() {
    for (KLabel* l : {lblFreno, lblBomba, lblCadena, lblEmbrague}) TamanoOcho(l);
    lblAceiteEmbrague->setText(QStringLiteral("Aceite\nembrague"));
    TamanoOcho(lblAceiteEmbrague);
    lblAceite->setText(QStringLiteral("Aceite motor"));
    TamanoOcho(lblAceite);
    QFont f = lblTransponder->font();
    f.setBold(true);
    lblTransponder->setFont(f);
    lblTransponder->SetForeColor(frmVehiculo::kBlanco);
    // Centred across the picture at the frame's left edge, a little below its middle.
    lblTransponder->move((imgTransponder->width() - lblTransponder->width()) / 2,
                         imgTransponder->height() * 60 / 100);
}
