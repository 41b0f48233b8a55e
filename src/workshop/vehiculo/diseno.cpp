// The kart window at its design size, 800 x 600: the state column on the left, the kart drawing in
// the middle, the state history on the right, the note under the first two, the statistics below
// them, and on the bottom right the place of the code keypad over the close button.
#include <QHeaderView>
#include <QTreeWidget>

#include "workshop/vehiculo/frmVehiculo.h"

const QRect frmVehiculo::kSitioCodigo(592, 358, 200, 176);
const QRect frmVehiculo::kSitioSensores(8, 300, 344, 36);

namespace {

constexpr std::uint32_t kFondoVentana = 0x404040;
constexpr std::uint32_t kBlanco = 0xFFFFFF;
constexpr std::uint32_t kNegro = 0x000000;
constexpr std::uint32_t kRojo = 0x0000FF;
constexpr std::uint32_t kVerde = 0x00FF00;

KMarco* Marco(QWidget* padre, const QString& caption, const QRect& sitio) {
    auto* m = new KMarco(caption, padre);
    m->setGeometry(sitio);
    m->SetForeColor(kBlanco);
    return m;
}

// A list of the report kind: one row per item, no header, whole rows selected.
QTreeWidget* Lista(QWidget* padre, const QRect& sitio) {
    auto* l = new QTreeWidget(padre);
    l->setGeometry(sitio);
    l->setHeaderHidden(true);
    l->setRootIsDecorated(false);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->header()->setStretchLastSection(false);
    l->setColumnCount(0);
    return l;
}

KLabel* Etiqueta(QWidget* padre, const QString& caption, const QRect& sitio, std::uint32_t fondo,
                 std::uint32_t texto) {
    auto* e = new KLabel(caption, padre);
    e->setGeometry(sitio);
    e->SetBackColor(fondo);
    e->SetForeColor(texto);
    e->setWordWrap(true);
    return e;
}

}  // namespace

void frmVehiculo::Disena() {
    setFixedSize(kAnchoDiseno, kAltoDiseno);
    PonColor(this, {QPalette::Window}, kFondoVentana);
    setAutoFillBackground(true);
    DisenaEstado();
    DisenaDibujo();
    DisenaEstadisticas();

    cmdCancelar = new KBoton(QStringLiteral("&Cerrar"), this);
    cmdCancelar->setGeometry(592, 540, 200, 52);
    QFont f = cmdCancelar->font();
    f.setPointSize(14);
    f.setBold(true);
    cmdCancelar->setFont(f);
    connect(cmdCancelar, &QPushButton::clicked, this, &frmVehiculo::cmdCancelar_Click);
}

void frmVehiculo::DisenaEstado() {
    fraEstado = Marco(this, QStringLiteral("Estado del Kart"), QRect(8, 8, 212, 344));

    auto* kart = new KImagen(fraEstado);
    kart->setGeometry(150, 22, 54, 52);
    imgEstado.push_back(kart);

    auto* operativo = new KOpcion(QStringLiteral("Operativo"), fraEstado);
    operativo->setGeometry(8, 84, 136, 36);
    operativo->SetBackColor(kBlanco);
    operativo->SetForeColor(kNegro);
    QFont f = operativo->font();
    f.setPointSize(11);
    f.setBold(true);
    operativo->setFont(f);
    optEstado.push_back(operativo);

    imgNota = new KImagen(this);
    imgNota->setGeometry(8, 358, 48, 48);
    connect(imgNota, &KLabel::Click, this, &frmVehiculo::imgNota_Click);
    lblNota = Etiqueta(this, QStringLiteral("Nota del kart..."), QRect(62, 358, 330, 48), kBlanco, kNegro);
    lblNota->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblNota->setIndent(6);
    connect(lblNota, &KLabel::Click, this, &frmVehiculo::lblNota_Click);
    lblErrorGuardar = Etiqueta(this, QString(), QRect(398, 358, 188, 48), kFondoVentana, kRojo);
    QFont fe = lblErrorGuardar->font();
    fe.setBold(true);
    lblErrorGuardar->setFont(fe);
    lblErrorGuardar->hide();
}

void frmVehiculo::DisenaEstadisticas() {
    fraEstados = Marco(this, QStringLiteral("Historial de Estados"), QRect(592, 8, 200, 344));
    lstEstados = Lista(fraEstados, QRect(6, 22, 188, 250));
    lstEstados->viewport()->installEventFilter(this);
    lblNotaLista = Etiqueta(fraEstados, QString(), QRect(6, 278, 188, 60), kBlanco, kNegro);
    lblNotaLista->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    fraEstadisticas = Marco(this, QStringLiteral("Estadísticas del Kart"), QRect(8, 412, 578, 180));
    fraResumen = Marco(fraEstadisticas, QStringLiteral("Resumen"), QRect(6, 20, 200, 154));
    lstResumen = Lista(fraResumen, QRect(4, 18, 192, 132));
    fraRepKart = Marco(fraEstadisticas, QStringLiteral("Ultimas reparaciones"), QRect(212, 20, 177, 154));
    lstRepKart = Lista(fraRepKart, QRect(4, 18, 169, 132));
    fraRepMotor =
        Marco(fraEstadisticas, QStringLiteral("Ultimas reparaciones de motor"), QRect(395, 20, 177, 154));
    lstRepMotor = Lista(fraRepMotor, QRect(4, 18, 169, 132));
    connect(lstRepKart, &QTreeWidget::itemClicked, this, &frmVehiculo::lstRepKart_ItemClick);
    connect(lstRepMotor, &QTreeWidget::itemClicked, this, &frmVehiculo::lstRepMotor_ItemClick);

    cmdInfo = new KBoton(QStringLiteral("i"), fraEstadisticas);
    cmdInfo->setGeometry(10, 40, 10, 18);
    cmdInfo->SetBackColor(kVerde);
    cmdInfo->hide();
    connect(cmdInfo, &QPushButton::clicked, this, &frmVehiculo::cmdInfo_Click);
}
