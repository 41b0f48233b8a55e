#include "console/rejilla/VistaCelda.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <optional>
#include <utility>

#include "common/ui/Letras.h"
#include "console/rejilla/RejillaKarts.h"

namespace {

constexpr ColorBGR kColorBorde = 0x000000;

// Rounds the edges rather than the size, so neighbours meet without gap or overlap: with cells
// 51.6 wide the first covers 0 to 51 and the second 51 to 103, making them 51 and 52 pixels wide.
QRect Pixeles(const QRectF& r) {
    const int x = static_cast<int>(std::floor(r.left()));
    const int y = static_cast<int>(std::floor(r.top()));
    return QRect(x, y, static_cast<int>(std::floor(r.right())) - x,
                 static_cast<int>(std::floor(r.bottom())) - y);
}

// The caption drawn with a rim of the cell's colour where it lies over other layers (the driver's
// line over the flags), so it reads whatever is under it.
void PintaTexto(QPainter& p, const CapaTexto& c, const QFont& base, std::optional<ColorBGR> borde = {}) {
    if (!c.Visible) return;
    p.save();
    p.setClipRect(c.Rect);
    if (c.Opaco) p.fillRect(c.Rect, QColorDe(c.BackColor));
    if (c.BorderStyle) {
        p.setPen(QPen(QColorDe(kColorBorde), 1));
        p.drawRect(c.Rect.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    const TextoAjustado t = AjustaTexto(c, base);
    // A layer too low for one line of the smallest letters shows its colour alone, no cut letter.
    if (!t.cabe && c.Rect.height() < QFontMetricsF(t.letra).height()) {
        p.restore();
        return;
    }
    p.setFont(t.letra);
    if (borde) {
        QPainterPath camino;
        const QFontMetricsF m(t.letra);
        const QRectF caja = m.boundingRect(c.Rect, static_cast<int>(c.Alineacion) | t.banderas, t.texto);
        const QStringList lineas = t.texto.split(u'\n');
        double y = caja.top() + m.ascent();
        for (const QString& linea : lineas) {
            double x = caja.left();
            if (c.Alineacion & Qt::AlignHCenter)
                x = caja.center().x() - m.horizontalAdvance(linea) / 2;
            else if (c.Alineacion & Qt::AlignRight)
                x = caja.right() - m.horizontalAdvance(linea);
            camino.addText(QPointF(x, y), t.letra, linea);
            y += m.lineSpacing();
        }
        p.setRenderHint(QPainter::Antialiasing);
        p.strokePath(camino, QPen(QColorDe(*borde), std::max(2.0, m.height() / 5), Qt::SolidLine,
                                  Qt::RoundCap, Qt::RoundJoin));
        p.fillPath(camino, QColorDe(c.ForeColor));
    } else {
        p.setPen(QColorDe(c.ForeColor));
        p.drawText(c.Rect, static_cast<int>(c.Alineacion) | t.banderas, t.texto);
    }
    p.restore();
}

void PintaImagen(QPainter& p, const CapaImagen& c) {
    if (c.Visible && !c.Picture.isNull()) p.drawPixmap(c.Rect, c.Picture, c.Picture.rect());
}

void PintaBarra(QPainter& p, const CapaBarra& c) {
    if (!c.Visible) return;
    p.fillRect(c.Rect, QColorDe(c.BackColor));
    const double rango = c.Max - c.Min;
    // An empty or reversed range gives an empty bar instead of a division by zero, and values
    // outside it are held at the ends. With 0 to 100, a value of 25 fills 7.5 of a height of 30.
    const double parte = rango > 0 ? std::clamp((c.Value - c.Min) / rango, 0.0, 1.0) : 0.0;
    const double alto = c.Rect.height() * parte;
    p.fillRect(QRectF(c.Rect.left(), c.Rect.bottom() - alto, c.Rect.width(), alto), QColorDe(c.BarColor));
}

// A shape no taller (or wider) than its border is a line of the border's width.
void PintaForma(QPainter& p, const CapaForma& c) {
    if (!c.Visible) return;
    const double b = c.BorderWidth;
    QRectF r = c.Rect;
    // The line is centred on the flat shape: height 0 at y = 10 with a border of 1 becomes a strip
    // from 9.5 to 10.5.
    if (r.height() < b) r = QRectF(r.left(), r.center().y() - b / 2, r.width(), b);
    if (r.width() < b) r = QRectF(r.center().x() - b / 2, r.top(), b, r.height());
    // What the border leaves free; for a line this is negative in size, so the fill is skipped and
    // only the border shows.
    const QRectF dentro = r.adjusted(b, b, -b, -b);
    if (c.Relleno && dentro.isValid()) p.fillRect(dentro, QColorDe(c.BackColor));
    if (b <= 0) return;
    const QColor borde = QColorDe(c.BorderColor);
    // The outline is four filled strips, not a pen stroke, so it stays within the rectangle
    // whatever its width.
    p.fillRect(QRectF(r.left(), r.top(), r.width(), std::min(b, r.height())), borde);
    p.fillRect(QRectF(r.left(), r.bottom() - b, r.width(), b), borde);
    p.fillRect(QRectF(r.left(), r.top(), std::min(b, r.width()), r.height()), borde);
    p.fillRect(QRectF(r.right() - b, r.top(), b, r.height()), borde);
}

// The labels in the order the layout brings them to the front, bottom to top: the driver's line
// lies over the flags and the clock. The wear diagram, then the state picture and the note icon
// come to the front after them, and the fuel bar, a window of its own, stays above all.
std::array<std::pair<CapaCelda, const CapaTexto CeldaRejilla::*>, 7> TextosBajoDibujo() {
    return {{{CapaCelda::lblKart, &CeldaRejilla::lblKart},
             {CapaCelda::lblEnPista, &CeldaRejilla::lblEnPista},
             {CapaCelda::lblSensorPitLine, &CeldaRejilla::lblSensorPitLine},
             {CapaCelda::lblSensorVastel, &CeldaRejilla::lblSensorVastel},
             {CapaCelda::lblSensorPalvor, &CeldaRejilla::lblSensorPalvor},
             {CapaCelda::lblCrono, &CeldaRejilla::lblCrono},
             {CapaCelda::lblPiloto, &CeldaRejilla::lblPiloto}}};
}

}  // namespace

// Captions keep their size while they fit; else the letters shrink down to the floor, then grow
// narrower (common/ui/Letras.h). A driver's name still too wide is shortened to initials, and only
// what fits no way ends in an ellipsis.
TextoAjustado AjustaTexto(const CapaTexto& c, const QFont& base) {
    TextoAjustado t;
    t.letra = base;
    t.letra.setBold(c.FontBold);
    t.letra.setStretch(QFont::Unstretched);
    const QSizeF hueco = c.Rect.size();
    auto cabe = [&](double puntos, int estrecho, int banderas, const QString& texto) {
        t.letra.setPointSizeF(puntos);
        t.letra.setStretch(estrecho);
        const QRectF r = QFontMetricsF(t.letra).boundingRect(QRectF(QPointF(), QSizeF(hueco.width(), 1e6)),
                                                             banderas, texto);
        return r.width() <= hueco.width() + 0.01 && r.height() <= hueco.height() + 0.01;
    };
    const double suelo = std::min(c.FontSize, c.FontMinimo);
    const int ajuste = c.UnaLinea ? 0 : static_cast<int>(Qt::TextWordWrap);
    for (double puntos = c.FontSize; puntos >= suelo - 0.01; puntos -= 0.5)
        if (cabe(puntos, QFont::Unstretched, ajuste, c.Caption)) return {t.letra, c.Caption, ajuste, true};
    for (int estrecho : kEstrechamientos)
        if (cabe(suelo, estrecho, ajuste, c.Caption)) return {t.letra, c.Caption, ajuste, true};
    if (c.UnaLinea) {
        // A name still too wide keeps its first words whole and the rest as initials: "Carlos F."
        // reads whole where "Carlos Fe..." does not. A second line would lie under the wear diagram.
        const QStringList palabras = c.Caption.split(u' ', Qt::SkipEmptyParts);
        for (qsizetype enteras = palabras.size() - 1; enteras >= 1; --enteras) {
            QStringList corto = palabras.mid(0, enteras);
            for (qsizetype i = enteras; i < palabras.size(); ++i) corto << palabras[i].left(1) + u'.';
            const QString texto = corto.join(u' ');
            for (int estrecho : kEstrechamientos)
                if (cabe(suelo, estrecho, 0, texto)) return {t.letra, texto, 0, true};
        }
    }
    t.letra.setPointSizeF(suelo);
    t.letra.setStretch(kEstrechoMinimo);
    t.texto =
        c.UnaLinea ? QFontMetricsF(t.letra).elidedText(c.Caption, Qt::ElideRight, hueco.width()) : c.Caption;
    t.banderas = ajuste;
    t.cabe = false;
    return t;
}

VistaCelda::VistaCelda(const RejillaKarts& rejilla, QWidget* parent) : QWidget(parent), rejilla_(rejilla) {
    // Qt does not clear the background before painting with this attribute, so paintEvent must
    // cover every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VistaCelda::Asigna(int i) {
    indice_ = i;
    // The number layer's rectangle sets the widget's bounds; parts of other layers beyond it are
    // cut off.
    setGeometry(Pixeles(rejilla_.Celda(i).lblKart.Rect));
    show();
    // A reused widget may get the same geometry as before, which alone would not bring a repaint
    // with the new cell's data.
    update();
}

void VistaCelda::paintEvent(QPaintEvent*) {
    if (!RejillaKarts::Valida(indice_)) return;
    const CeldaRejilla& c = rejilla_.Celda(indice_);
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.translate(-pos());
    const QFont base = font();
    for (const auto& capa : TextosBajoDibujo()) {
        const bool encima = capa.first == CapaCelda::lblPiloto;
        PintaTexto(p, c.*capa.second, base,
                   encima ? std::optional<ColorBGR>(c.lblKart.BackColor) : std::nullopt);
    }
    for (CapaForma CeldaRejilla::*f : kFormasKart) PintaForma(p, c.*f);
    PintaImagen(p, c.imgKart);
    PintaImagen(p, c.imgNota);
    PintaBarra(p, c.pbGasolina);
}

CapaCelda VistaCelda::CapaEn(const QPointF& punto) const {
    if (!RejillaKarts::Valida(indice_)) return CapaCelda::Ninguna;
    const CeldaRejilla& c = rejilla_.Celda(indice_);
    const QPointF en = punto + pos();
    if (c.pbGasolina.Visible && c.pbGasolina.Rect.contains(en)) return CapaCelda::pbGasolina;
    if (c.imgNota.Visible && c.imgNota.Rect.contains(en)) return CapaCelda::imgNota;
    if (c.imgKart.Visible && c.imgKart.Rect.contains(en)) return CapaCelda::imgKart;
    const auto textos = TextosBajoDibujo();
    for (auto it = textos.rbegin(); it != textos.rend(); ++it) {
        const CapaTexto& t = c.*(it->second);
        if (t.Visible && t.Rect.contains(en)) return it->first;
    }
    return CapaCelda::Ninguna;
}

// A press and a release on the same layer, with the left button, make a click on it.
void VistaCelda::mousePressEvent(QMouseEvent* e) {
    pulsada_ = e->button() == Qt::LeftButton ? CapaEn(e->position()) : CapaCelda::Ninguna;
    e->accept();
}

void VistaCelda::mouseReleaseEvent(QMouseEvent* e) {
    // Cleared before anything else, so a release of any button ends the pending press and a
    // handler of Click finds no press left over.
    const CapaCelda pulsada = std::exchange(pulsada_, CapaCelda::Ninguna);
    e->accept();
    if (e->button() != Qt::LeftButton || pulsada == CapaCelda::Ninguna) return;
    // The layer is looked up again at the release point, so dragging off it, or the layer being
    // hidden meanwhile, cancels the click.
    if (CapaEn(e->position()) == pulsada) Q_EMIT Click(indice_, pulsada);
}

// The second press of a double tap is no second click, or a refill would undo itself at once.
void VistaCelda::mouseDoubleClickEvent(QMouseEvent* e) {
    pulsada_ = CapaCelda::Ninguna;
    e->accept();
}
