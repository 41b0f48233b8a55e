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
    b->setGeometry(x, y, 66, 42);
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
    fraTaller->setGeometry(226, 8, 360, 344);
    fraTaller->SetForeColor(kBlanco);

    cmdRuedaDINueva = Rueda(fraTaller, 8, 26);
    cmdRuedaDIUsada = Rueda(fraTaller, 8, 72);
    cmdRuedaDDNueva = Rueda(fraTaller, 286, 26);
    cmdRuedaDDUsada = Rueda(fraTaller, 286, 72);
    cmdRuedaTINueva = Rueda(fraTaller, 8, 190);
    cmdRuedaTIUsada = Rueda(fraTaller, 8, 236);
    cmdRuedaTDNueva = Rueda(fraTaller, 286, 190);
    cmdRuedaTDUsada = Rueda(fraTaller, 286, 236);

    fraTransponder = Pieza(fraTaller, QRect(82, 24, 94, 66));
    imgTransponder = Imagen(fraTransponder, QRect(4, 4, 86, 58));
    imgSinTransponder = Imagen(fraTransponder, QRect(4, 4, 86, 58));
    imgSinTransponder->setPixmap(Tachado(imgSinTransponder->size()));
    imgSinTransponder->hide();
    lblTransponder = Rotulo(fraTransponder, QString(), QRect(17, 36, 60, 18));

    fraBomba = Pieza(fraTaller, QRect(184, 24, 94, 66));
    imgBomba = Imagen(fraBomba, QRect(4, 4, 86, 40));
    lblBomba = Rotulo(fraBomba, QStringLiteral("Bomba"), QRect(4, 46, 86, 16));

    fraMotor = Pieza(fraTaller, QRect(82, 96, 196, 84));
    imgMotor = Imagen(fraMotor, QRect(4, 4, 80, 76));
    imgSinMotor = Imagen(fraMotor, QRect(4, 4, 80, 76));
    imgSinMotor->setPixmap(Tachado(imgSinMotor->size()));
    imgSinMotor->hide();
    lblRefMotor = Rotulo(fraMotor, QString(), QRect(88, 30, 104, 24));

    fraAceite = Pieza(fraTaller, QRect(82, 186, 62, 58));
    imgAceite = Imagen(fraAceite, QRect(4, 4, 54, 28));
    lblAceite = Rotulo(fraAceite, QStringLiteral("Aceite motor"), QRect(2, 32, 58, 24));
    fraEmbrague = Pieza(fraTaller, QRect(149, 186, 62, 58));
    imgEmbrague = Imagen(fraEmbrague, QRect(4, 4, 54, 28));
    lblEmbrague = Rotulo(fraEmbrague, QStringLiteral("Embrague"), QRect(2, 32, 58, 24));
    fraAceiteEmbrague = Pieza(fraTaller, QRect(216, 186, 62, 58));
    imgAceiteEmbrague = Imagen(fraAceiteEmbrague, QRect(4, 4, 54, 24));
    lblAceiteEmbrague = Rotulo(fraAceiteEmbrague, QStringLiteral("Aceite embrague"), QRect(2, 28, 58, 28));
    lblAceiteEmbrague->setWordWrap(true);

    fraCadena = Pieza(fraTaller, QRect(82, 250, 94, 44));
    imgCadena = Imagen(fraCadena, QRect(4, 4, 86, 20));
    lblCadena = Rotulo(fraCadena, QStringLiteral("Transmisión"), QRect(4, 24, 86, 16));
    fraFreno = Pieza(fraTaller, QRect(184, 250, 94, 44));
    imgFreno = Imagen(fraFreno, QRect(4, 4, 86, 20));
    lblFreno = Rotulo(fraFreno, QStringLiteral("Freno"), QRect(4, 24, 86, 16));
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
