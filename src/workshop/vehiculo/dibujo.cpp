// The kart drawing seen from above, front at the top: a new-tyre and a used-tyre button at each
// wheel, the part frames (transponder, pump, engine, oils and clutch, chain, brake) down the middle,
// and the row of the sensor flags at the bottom. Every mark starts black: nothing marked.
#include <QPainter>
#include <QPixmap>

#include "workshop/vehiculo/frmVehiculo.h"

namespace {

constexpr std::uint32_t kNegro = 0x000000;
constexpr std::uint32_t kBlanco = 0xFFFFFF;

KBoton* Rueda(QWidget* padre, int x, int y) {
    auto* b = new KBoton(QString(), padre);
    b->setGeometry(x, y, 66, 40);
    b->SetBackColor(kNegro);
    b->SetForeColor(kBlanco);
    return b;
}

KMarco* Pieza(QWidget* padre, const QRect& sitio) {
    auto* m = new KMarco(QString(), padre);
    m->setGeometry(sitio);
    m->SetBackColor(kNegro);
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
    l->SetForeColor(kBlanco);
    return l;
}

// The overlay of a missing part: a red cross over the part's picture.
QPixmap Tachado(const QSize& tam) {
    QPixmap p(tam);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0xFF, 0, 0), 6, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(6, 6, tam.width() - 6, tam.height() - 6);
    g.drawLine(tam.width() - 6, 6, 6, tam.height() - 6);
    return p;
}

}  // namespace

void frmVehiculo::DisenaDibujo() {
    fraTaller = new KMarco(QStringLiteral("Reparación del Kart"), this);
    fraTaller->setGeometry(210, 8, 360, 316);
    fraTaller->SetForeColor(kBlanco);

    cmdRuedaDINueva = Rueda(fraTaller, 8, 26);
    cmdRuedaDIUsada = Rueda(fraTaller, 8, 70);
    cmdRuedaDDNueva = Rueda(fraTaller, 286, 26);
    cmdRuedaDDUsada = Rueda(fraTaller, 286, 70);
    cmdRuedaTINueva = Rueda(fraTaller, 8, 176);
    cmdRuedaTIUsada = Rueda(fraTaller, 8, 220);
    cmdRuedaTDNueva = Rueda(fraTaller, 286, 176);
    cmdRuedaTDUsada = Rueda(fraTaller, 286, 220);

    fraTransponder = Pieza(fraTaller, QRect(82, 24, 94, 64));
    imgTransponder = Imagen(fraTransponder, QRect(4, 4, 86, 56));
    imgSinTransponder = Imagen(fraTransponder, QRect(4, 4, 86, 56));
    imgSinTransponder->setPixmap(Tachado(imgSinTransponder->size()));
    imgSinTransponder->hide();
    lblTransponder = Rotulo(fraTransponder, QString(), QRect(17, 36, 60, 18));

    fraBomba = Pieza(fraTaller, QRect(184, 24, 94, 64));
    imgBomba = Imagen(fraBomba, QRect(4, 4, 86, 40));
    lblBomba = Rotulo(fraBomba, QStringLiteral("Bomba"), QRect(4, 44, 86, 16));

    fraMotor = Pieza(fraTaller, QRect(82, 94, 196, 70));
    imgMotor = Imagen(fraMotor, QRect(4, 4, 76, 62));
    imgSinMotor = Imagen(fraMotor, QRect(4, 4, 76, 62));
    imgSinMotor->setPixmap(Tachado(imgSinMotor->size()));
    imgSinMotor->hide();
    lblRefMotor = Rotulo(fraMotor, QString(), QRect(84, 23, 108, 24));

    fraAceite = Pieza(fraTaller, QRect(82, 170, 62, 54));
    imgAceite = Imagen(fraAceite, QRect(4, 4, 54, 22));
    lblAceite = Rotulo(fraAceite, QStringLiteral("Aceite motor"), QRect(2, 26, 58, 26));
    lblAceite->setWordWrap(true);
    fraEmbrague = Pieza(fraTaller, QRect(149, 170, 62, 54));
    imgEmbrague = Imagen(fraEmbrague, QRect(4, 4, 54, 22));
    lblEmbrague = Rotulo(fraEmbrague, QStringLiteral("Embrague"), QRect(2, 26, 58, 26));
    fraAceiteEmbrague = Pieza(fraTaller, QRect(216, 170, 62, 54));
    imgAceiteEmbrague = Imagen(fraAceiteEmbrague, QRect(4, 4, 54, 22));
    lblAceiteEmbrague = Rotulo(fraAceiteEmbrague, QStringLiteral("Aceite embrague"), QRect(2, 26, 58, 26));
    lblAceiteEmbrague->setWordWrap(true);

    fraCadena = Pieza(fraTaller, QRect(82, 230, 94, 40));
    imgCadena = Imagen(fraCadena, QRect(4, 4, 86, 18));
    lblCadena = Rotulo(fraCadena, QStringLiteral("Transmisión"), QRect(4, 22, 86, 16));
    fraFreno = Pieza(fraTaller, QRect(184, 230, 94, 40));
    imgFreno = Imagen(fraFreno, QRect(4, 4, 86, 18));
    lblFreno = Rotulo(fraFreno, QStringLiteral("Freno"), QRect(4, 22, 86, 16));
}

namespace {
void TamanoOcho(QWidget* w) {
    QFont f = w->font();
    f.setPointSize(8);
    w->setFont(f);
}
}  // namespace

void frmVehiculo::PonTextosRuedas() {
    for (KBoton* b : {cmdRuedaDINueva, cmdRuedaDDNueva, cmdRuedaTINueva, cmdRuedaTDNueva}) {
        b->setText(QStringLiteral("Rueda\nNUEVA"));
        TamanoOcho(b);
    }
    for (KBoton* b : {cmdRuedaDIUsada, cmdRuedaDDUsada, cmdRuedaTIUsada, cmdRuedaTDUsada}) {
        b->setText(QStringLiteral("Rueda\nUSADA"));
        TamanoOcho(b);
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
    lblTransponder->SetForeColor(kBlanco);
    // Centred across the picture at the frame's left edge, a little below its middle.
    lblTransponder->move((imgTransponder->width() - lblTransponder->width()) / 2,
                         imgTransponder->height() * 60 / 100);
}
