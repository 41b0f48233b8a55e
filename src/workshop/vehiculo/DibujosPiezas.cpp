/*
 * Paints the kart's part pictures into transparent pixmaps of the size asked for. DibujoPieza
 * prepares the pixmap and the painter, and Dibuja fills it with the shape of the part. Tachado
 * makes its cross as a separate pixmap, so it can lie over a picture without hiding the rest.
 */
#include "workshop/vehiculo/DibujosPiezas.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kMetal(0xB0, 0xB0, 0xB8);
const QColor kOscuro(0x60, 0x60, 0x68);

// A drop of oil filling the height of the rectangle.
void Gota(QPainter& g, const QRectF& r, const QColor& color) {
    QPainterPath p;
    p.moveTo(r.center().x(), r.top());
    // Two mirrored curves join at the top and bottom centre. They are pulled towards the sides
    // without touching them, so the drop is three quarters as wide as the rectangle.
    p.cubicTo(r.right(), r.center().y(), r.right(), r.bottom(), r.center().x(), r.bottom());
    p.cubicTo(r.left(), r.bottom(), r.left(), r.center().y(), r.center().x(), r.top());
    g.fillPath(p, color);
}

void Dibuja(QPainter& g, TipoPieza pieza, const QRectF& r) {
    // Round parts and drops use the largest centred square, so they are not stretched: a 60 by 40
    // area gives a side of 40 starting at x 10.
    const double lado = std::min(r.width(), r.height());
    const QRectF cuadro(r.center().x() - lado / 2, r.center().y() - lado / 2, lado, lado);
    g.setPen(QPen(kOscuro, 2));
    switch (pieza) {
        case TipoPieza::Transponder:
            g.setBrush(QColor(0x30, 0x30, 0x90));
            g.drawRoundedRect(r.adjusted(2, 2, -2, -2), 6, 6);
            g.setPen(QPen(QColor(0xFF, 0xD0, 0x00), 2));
            g.drawLine(QPointF(r.left() + 8, r.top() + 8), QPointF(r.right() - 8, r.top() + 8));
            break;
        case TipoPieza::Motor:
            g.setBrush(kMetal);
            g.drawRect(r.adjusted(4, r.height() / 3, -4, -4));
            for (int i = 0; i < 4; ++i) {
                // Four lines above the block, a fourteenth of the height apart: at height 70 they
                // lie at 4, 9, 14 and 19, and the block starts at about 23.
                const double y = r.top() + 4 + i * r.height() / 14;
                g.drawLine(QPointF(r.left() + r.width() / 4, y), QPointF(r.right() - r.width() / 4, y));
            }
            break;
        case TipoPieza::Bomba:
            g.setBrush(kMetal);
            g.drawEllipse(cuadro.adjusted(2, 2, -2, -2));
            Gota(g, cuadro.adjusted(lado / 3, lado / 4, -lado / 3, -lado / 4), QColor(0xE0, 0x60, 0x20));
            break;
        case TipoPieza::Aceite:
            Gota(g, cuadro.adjusted(lado / 5, 1, -lado / 5, -1), QColor(0xE0, 0xA0, 0x20));
            break;
        case TipoPieza::AceiteEmbrague:
            Gota(g, cuadro.adjusted(lado / 5, 1, -lado / 5, -1), QColor(0x40, 0x90, 0xE0));
            break;
        case TipoPieza::Embrague:
            g.setBrush(kMetal);
            g.drawEllipse(cuadro.adjusted(1, 1, -1, -1));
            g.setBrush(kOscuro);
            g.drawEllipse(cuadro.adjusted(lado / 3, lado / 3, -lado / 3, -lado / 3));
            break;
        case TipoPieza::Cadena:
            g.setBrush(Qt::NoBrush);
            g.setPen(QPen(kMetal, 2));
            // Links are 1.2 heights long and start 0.8 apart, so neighbours overlap by 0.4. In a
            // 100 by 20 area they start at 2, 18, 34, 50 and 66. The step depends on the height,
            // which must be above zero for the loop to end.
            for (double x = r.left() + 2; x + r.height() < r.right(); x += r.height() * 0.8)
                g.drawEllipse(QRectF(x, r.top() + 2, r.height() * 1.2, r.height() - 4));
            break;
        case TipoPieza::Freno:
            g.setBrush(kMetal);
            g.drawEllipse(cuadro.adjusted(1, 1, -1, -1));
            g.setBrush(QColor(0xC0, 0x20, 0x20));
            g.drawRect(QRectF(cuadro.right() - lado / 3, cuadro.top() + lado / 4, lado / 4, lado / 2));
            break;
    }
}

}  // namespace

QPixmap DibujoPieza(TipoPieza pieza, const QSize& tam) {
    QPixmap p(tam);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    Dibuja(g, pieza, QRectF(QPointF(0, 0), QSizeF(tam)));
    return p;
}

QPixmap Tachado(const QSize& tam) {
    QPixmap p(tam);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0xFF, 0, 0), 6, Qt::SolidLine, Qt::RoundCap));
    // The inset of 6 leaves room for the round ends, which reach 3 pixels past each point.
    g.drawLine(6, 6, tam.width() - 6, tam.height() - 6);
    g.drawLine(tam.width() - 6, 6, 6, tam.height() - 6);
    return p;
}
