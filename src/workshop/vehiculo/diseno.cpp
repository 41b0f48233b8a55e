// The kart window at its design size, 800 x 600: the state column on the left, the kart drawing in
// the middle, the state history on the right, the note under the first two, the statistics below
// them, and on the bottom right the place of the code keypad over the close button.
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "workshop/vehiculo/frmVehiculo.h"

// Builds the window's controls at fixed design coordinates and keeps them in members for the other
// concerns to bind and fill. Disena sets size and background, then lets each section make its own
// frame; a control's coordinates count from its parent, either the window or a frame. Nothing is
// loaded here: lists start without columns, and the state options hold one fixed entry that
// loading extends. All of it has to exist before the constructor binds handlers and before the
// window is scaled.
const QRect frmVehiculo::kSitioCodigo(576, 330, 216, 204);
// Counts from the corner of fraTaller, not of the window: the row ends at y 308 inside a frame 316
// high, below the lowest parts, which end at 270.
const QRect frmVehiculo::kSitioSensores(8, 276, 344, 32);

namespace {

KMarco* Marco(QWidget* padre, const QString& caption, const QRect& sitio) {
    auto* m = new KMarco(caption, padre);
    m->setGeometry(sitio);
    m->SetForeColor(frmVehiculo::kBlanco);
    return m;
}

// Only rows that fit whole are drawn: a row cut by the list's foot reads as another text (a date
// without its year, a repair without its part). It shows whole once scrolled to; the scroll bar,
// moving by rows, ends with the last row whole. A touch on the blank it leaves selects nothing.
class ListaFilasEnteras : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    void drawRow(QPainter* p, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
        if (!Cortada(opcion.rect)) QTreeWidget::drawRow(p, opcion, indice);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (!EnCortada(e)) QTreeWidget::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!EnCortada(e)) QTreeWidget::mouseReleaseEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (!EnCortada(e)) QTreeWidget::mouseDoubleClickEvent(e);
    }

private:
    // The top row is drawn even when taller than the list, or such a row would never show.
    bool Cortada(const QRect& fila) const { return fila.top() > 0 && fila.bottom() >= viewport()->height(); }
    bool EnCortada(QMouseEvent* e) {
        const QModelIndex i = indexAt(e->position().toPoint());
        if (!i.isValid() || !Cortada(visualRect(i))) return false;
        e->accept();
        return true;
    }
};

// A list of the report kind: one row per item, no header, whole rows selected.
QTreeWidget* Lista(QWidget* padre, const QRect& sitio) {
    auto* l = new ListaFilasEnteras(padre);
    l->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    l->setGeometry(sitio);
    l->setHeaderHidden(true);
    l->setRootIsDecorated(false);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->header()->setStretchLastSection(false);
    l->setColumnCount(0);
    // Small print: the lists are read, not touched row by row.
    QFont f = l->font();
    f.setPointSize(8);
    l->setFont(f);
    return l;
}

// Both colours are 0xBBGGRR. Long captions wrap inside the given rectangle, since the label does
// not grow with its text.
KLabel* Etiqueta(QWidget* padre, const QString& caption, const QRect& sitio, std::uint32_t fondo,
                 std::uint32_t texto) {
    auto* e = new KLabel(caption, padre);
    e->setGeometry(sitio);
    e->SetBackColor(fondo);
    e->SetForeColor(texto);
    e->setWordWrap(true);
    return e;
}

// Rows as tall as their lines wrapped in the column's width: the view alone sizes them for one line
// and elides the rest.
class FilaAjustada : public QStyledItemDelegate {
public:
    explicit FilaAjustada(QTreeWidget* lista) : QStyledItemDelegate(lista), lista_(lista) {}
    QSize sizeHint(const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
        QSize s = QStyledItemDelegate::sizeHint(opcion, indice);
        const int ancho = lista_->columnWidth(indice.column()) - 8;
        if (ancho <= 0) return s;
        QFont letra = opcion.font;
        const QVariant propia = indice.data(Qt::FontRole);
        if (propia.isValid()) letra = propia.value<QFont>();
        const QRect r = QFontMetrics(letra).boundingRect(QRect(0, 0, ancho, 1 << 16), Qt::TextWordWrap,
                                                         indice.data(Qt::DisplayRole).toString());
        s.setHeight(std::max(s.height(), r.height() + 4));
        return s;
    }

private:
    QTreeWidget* lista_;
};

// True when every shown line of the list fits its column at these letters, wrapped where it may.
bool FilasCaben(QTreeWidget* l, double puntos) {
    for (int i = 0; i < l->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* fila = l->topLevelItem(i);
        for (int c = 0; c < l->columnCount(); ++c) {
            if (l->isColumnHidden(c) || l->columnWidth(c) == 0 || fila->text(c).trimmed().isEmpty()) continue;
            QFont f = fila->font(c);
            f.setPointSizeF(puntos);
            const int ancho = l->columnWidth(c) - 8;
            if (QFontMetrics(f)
                    .boundingRect(QRect(0, 0, ancho, 1 << 16), Qt::TextWordWrap, fila->text(c))
                    .width() > ancho)
                return false;
        }
    }
    return true;
}

}  // namespace

// Runs once, from the constructor. DisenaDibujo must precede DisenaSensores, because the flags'
// row lies inside fraTaller, which the drawing creates.
void frmVehiculo::Disena() {
    resize(kAnchoDiseno, kAltoDiseno);
    PonColor(this, {QPalette::Window}, frmVehiculo::kGrisOscuro);
    setAutoFillBackground(true);
    DisenaEstado();
    DisenaDibujo();
    DisenaEstadisticas();
    DisenaReparaciones();
    DisenaCambios();
    DisenaSensores();

    cmdCancelar = BotonCerrar(this, QRect(592, 540, 200, 52));
    connect(cmdCancelar, &QPushButton::clicked, this, &frmVehiculo::cmdCancelar_Click);
}

void frmVehiculo::DisenaEstado() {
    fraEstado = Marco(this, QStringLiteral("Estado del Kart"), QRect(8, 8, 196, 316));

    auto* kart = new KImagen(fraEstado);
    kart->setGeometry(136, 22, 54, 52);
    imgEstado.push_back(kart);

    auto* operativo = new KOpcion(QStringLiteral("Operativo"), fraEstado);
    operativo->setGeometry(6, 84, 126, 36);
    operativo->SetBackColor(frmVehiculo::kBlanco);
    operativo->SetForeColor(frmVehiculo::kNegro);
    QFont f = operativo->font();
    f.setPointSize(11);
    f.setBold(true);
    operativo->setFont(f);
    optEstado.push_back(operativo);

    imgNota = new KImagen(this);
    imgNota->setGeometry(8, 330, 46, 46);
    connect(imgNota, &KLabel::Click, this, &frmVehiculo::imgNota_Click);
    lblNota = Etiqueta(this, QStringLiteral("Nota del kart..."), QRect(60, 330, 264, 46),
                       frmVehiculo::kBlanco, frmVehiculo::kNegro);
    lblNota->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblNota->setIndent(6);
    connect(lblNota, &KLabel::Click, this, &frmVehiculo::lblNota_Click);
    // Red on black, as the pass list's message: on the window's dark grey red reads faintly.
    lblErrorGuardar =
        Etiqueta(this, QString(), QRect(330, 330, 240, 46), frmVehiculo::kNegro, frmVehiculo::kRojo);
    QFont fe = lblErrorGuardar->font();
    fe.setBold(true);
    lblErrorGuardar->setFont(fe);
    lblErrorGuardar->hide();
}

void frmVehiculo::AjustaListas() {
    // As wide as the code keypad's keys are high (34 of the design's 600), the smallest control a
    // finger uses in this window.
    barraListas_ = (34 * height() + kAltoDiseno - 1) / kAltoDiseno;
    for (QTreeWidget* l : {lstEstados, lstResumen, lstRepKart, lstRepMotor}) {
        l->setWordWrap(true);
        l->setTextElideMode(Qt::ElideNone);
        l->setItemDelegate(new FilaAjustada(l));
        l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        l->verticalScrollBar()->setStyleSheet(
            QStringLiteral("QScrollBar:vertical { width: %1px; background: #202020; }"
                           "QScrollBar::handle:vertical { background: #C0C0C0; min-height: %1px; }"
                           "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }")
                .arg(barraListas_));
    }
    // Once a kart's lists are filled: letters a little smaller where a word is wider than its column
    // (on the smaller screens), and the rows laid out again for their wrapped lines.
    AgregaFinCarga([this] {
        for (QTreeWidget* l : {lstEstados, lstResumen, lstRepKart, lstRepMotor}) {
            double puntos = l->font().pointSizeF();
            while (puntos > kPuntosMinimosListas && !FilasCaben(l, puntos)) puntos -= 0.5;
            for (int i = 0; i < l->topLevelItemCount(); ++i) {
                QTreeWidgetItem* fila = l->topLevelItem(i);
                for (int c = 0; c < l->columnCount(); ++c) {
                    QFont f = fila->font(c);
                    f.setPointSizeF(puntos);
                    fila->setFont(c, f);
                }
            }
            l->doItemsLayout();
        }
    });
}

void frmVehiculo::DisenaEstadisticas() {
    fraEstados = Marco(this, QStringLiteral("Historial de Estados"), QRect(576, 8, 216, 316));
    lstEstados = Lista(fraEstados, QRect(4, 20, 208, 232));
    // Mouse events of an item view arrive at its viewport, so a filter on the list itself would
    // miss the touches on its rows.
    lstEstados->viewport()->installEventFilter(this);
    lblNotaLista =
        Etiqueta(fraEstados, QString(), QRect(4, 256, 208, 56), frmVehiculo::kBlanco, frmVehiculo::kNegro);
    lblNotaLista->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    fraEstadisticas = Marco(this, QStringLiteral("Estadísticas del Kart"), QRect(8, 382, 562, 210));
    fraResumen = Marco(fraEstadisticas, QStringLiteral("Resumen"), QRect(4, 18, 206, 188));
    lstResumen = Lista(fraResumen, QRect(4, 18, 198, 166));
    fraRepKart = Marco(fraEstadisticas, QStringLiteral("Ultimas reparaciones"), QRect(214, 18, 344, 96));
    lstRepKart = Lista(fraRepKart, QRect(4, 16, 336, 76));
    fraRepMotor =
        Marco(fraEstadisticas, QStringLiteral("Ultimas reparaciones de motor"), QRect(214, 116, 344, 90));
    lstRepMotor = Lista(fraRepMotor, QRect(4, 16, 336, 70));
    connect(lstRepKart, &QTreeWidget::itemClicked, this, &frmVehiculo::lstRepKart_ItemClick);
    connect(lstRepMotor, &QTreeWidget::itemClicked, this, &frmVehiculo::lstRepMotor_ItemClick);

    // A child of the whole statistics frame rather than of one list, and hidden at first; Ejecutar
    // hides it again at each load.
    cmdInfo = new KBoton(QStringLiteral("i"), fraEstadisticas);
    cmdInfo->setGeometry(10, 40, 10, 18);
    cmdInfo->SetBackColor(frmVehiculo::kVerde);
    cmdInfo->hide();
    connect(cmdInfo, &QPushButton::clicked, this, &frmVehiculo::cmdInfo_Click);
}
