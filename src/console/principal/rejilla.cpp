// The kart grid: its cells made once at start-up, laid out for the page shown, reset to the look of
// a kart with no data and painted from the database; and the legend of the visible models.
#include <QCoreApplication>

#include "common/db/ResultadoMySQL.h"
#include "common/db/clsDB.h"
#include "common/util/EsperaEventos.h"
#include "console/principal/celdas_estado.h"
#include "console/principal/frmPrincipal.h"
#include "console/rejilla/ColoresCelda.h"
#include "console/rejilla/DisenoCelda.h"
#include "console/rejilla/RejillaKarts.h"
#include "startup/frmSplash.h"

namespace {

using namespace celda;
// Room of one legend label at the design size.
constexpr int kAltoLeyenda = 24;
// Gap under a label that is kAltoLeyenda high; PonLeyenda scales it with the real label height, so
// a label 48 high gets a gap of 8.
constexpr int kHuecoLeyenda = 4;

QRectF Rect(double left, double top, double width, double height) {
    return QRectF(left, top, width, height);
}

}  // namespace

// Builds the cells in three passes: cell 0 is scaled to the area, the others are derived from it,
// then all get their fixed texts, fonts and colours. Run it once, since each run appends labels to
// lblLeyenda, and run it before PreparaKarts, which skips the cells that ColocaBotones has not yet
// made visible.
void frmPrincipal::CreaBotones() {
    lblPantalla->hide();
    RejillaKarts& r = Rejilla();
    // The window's scaling has sized the area; element 0 follows it.
    QWidget* area = r.Area();
    // The casts keep the scale fractional: an area one and a half times the design width gives
    // 1.5, where whole-number division would give 1.
    r[0] = CeldaDiseno(area->width() / static_cast<double>(kAreaRejillaAncho),
                       area->height() / static_cast<double>(kAreaRejillaAlto));
    for (int i = 1; i < RejillaKarts::kCeldas; ++i) {
        r.CopiaCapas(i);
        CargaFormasKart(i);
    }
    const CeldaRejilla& cero = r.Celda(0);
    for (int i = 0; i < RejillaKarts::kCeldas; ++i) {
        CeldaRejilla& k = r[i];
        k.lblKart.Tag.clear();
        k.lblKart.BorderStyle = false;
        k.lblEnPista.Caption = QStringLiteral("Kart en\r\nPista");
        k.lblPrioridad.Visible = false;
        // The sensor layers take their look from cell 0, so a change to the sensors there reaches
        // the whole grid. For cell 0 itself the copy changes nothing.
        for (CapaTexto CeldaRejilla::*s : {&CeldaRejilla::lblSensorPitLine, &CeldaRejilla::lblSensorVastel,
                                           &CeldaRejilla::lblSensorPalvor}) {
            (k.*s).Tag = (cero.*s).Tag;
            (k.*s).Caption = (cero.*s).Caption;
            (k.*s).BorderStyle = (cero.*s).BorderStyle;
            (k.*s).FontBold = (cero.*s).FontBold;
            (k.*s).ForeColor = (cero.*s).ForeColor;
            (k.*s).BackColor = (cero.*s).BackColor;
        }
        // Placeholder text: ColocaBotones hides the clock of each cell it lays out, and
        // CambioCelda replaces the caption with the session's clock.
        k.lblCrono.Caption = QStringLiteral("prueba ") + QString::number(i + 1);
        k.lblCrono.FontSize = 12;
        k.lblCrono.Opaco = true;
        k.lblCrono.BorderStyle = false;
        k.lblCrono.ForeColor = kAmarillo;
        k.lblCrono.FontBold = true;
        k.lblPiloto.Caption.clear();
        k.lblPiloto.FontSize = 10;
        k.lblPiloto.BorderStyle = false;
        k.lblPiloto.ForeColor = kBlanco;
        k.lblPiloto.FontBold = true;
        k.pbGasolina.Min = 0;
        k.pbGasolina.Max = 100;
    }
    // With an empty Tag, ColocaBotones finds no page number and lays out the first page.
    lblVastel->Tag.clear();
    ColocaBotones();
    EnlazaCeldas();
    // "0" in front: a failed or empty count is no model.
    qint32 modelos = 0;
    if (objDB) {
        const QString n =
            objDB
                ->GetCampoDB(QStringLiteral("n"),
                             QStringLiteral("SELECT COUNT(*) AS n FROM vehiculos WHERE visible=1"))
                .toString();
        // A count of "12" is read as "012", still 12 because toInt works in base 10; an empty text
        // is read as "0".
        modelos = (QStringLiteral("0") + n).toInt();
    }
    fraLeyenda->Tag = QString::number(modelos);
    // Label 0 already exists, so the count starts at 1 and no models or a single one add nothing.
    // The frame is the parent and owns the new labels, which stay hidden until PonLeyenda has a
    // row for them.
    for (int i = 1; i < modelos; ++i) {
        auto* l = new KLabel(fraLeyenda);
        l->setGeometry(lblLeyenda[0]->geometry());
        l->setFont(lblLeyenda[0]->font());
        l->hide();
        lblLeyenda.push_back(l);
    }
    EnlazaLeyenda();
    PonLeyenda(modelos);
}

// Lays out the page in lblVastel's Tag, counted from 0, or the first page when the Tag holds no
// number. Positions come from the area's present size, so it must run again after the page or that
// size changes. It also hides the clocks, notes and other state layers, which have to be painted
// again afterwards.
void frmPrincipal::ColocaBotones() {
    RejillaKarts& r = Rejilla();
    int primera = 0;
    int ultima = RejillaKarts::kPorPagina - 1;
    if (const auto pagina = Entero(lblVastel->Tag)) {
        primera = *pagina * RejillaKarts::kPasoPagina;
        ultima = primera + RejillaKarts::kPorPagina - 1;
    }
    // The loop below visits just the cells of the page, so those of the page left behind must be
    // hidden here.
    for (int i = 0; i < RejillaKarts::kCeldas; ++i) r[i].lblKart.Visible = false;
    const double ancho = r.Area()->width() / static_cast<double>(RejillaKarts::kColumnas);
    const double alto = r.Area()->height() / static_cast<double>(RejillaKarts::kFilas);
    for (int i = std::max(primera, 0); i <= ultima && i < RejillaKarts::kCeldas; ++i) {
        // Place within the page, filled row by row: with 5 columns, place 7 falls in row 1, column
        // 2.
        const int k = i - primera;
        const int fila = k / RejillaKarts::kColumnas;
        const int columna = k % RejillaKarts::kColumnas;
        CeldaRejilla& c = r[i];
        c.lblKart.Caption = QString::number(i + 1);
        c.lblKart.Rect = Rect(ancho * columna, alto * fila, ancho, alto);
        c.lblKart.Visible = true;
        const double L = c.lblKart.Rect.left(), T = c.lblKart.Rect.top();
        const double W = ancho, H = alto;
        // Only the place and width are new; the height is the one the layer already had.
        c.lblEnPista.Rect = Rect(ancho * columna, T + 0.4 * H, ancho, c.lblEnPista.Rect.height());
        c.lblEnPista.Visible = false;
        c.lblPrioridad.Visible = false;
        const double abajo = T + H - 0.03 * H;
        CapaTexto& p = c.lblSensorPitLine;
        // Centres the three sensors as a group, given equal widths. With W = 100 and sensors 20
        // wide, they start at 18, 40 and 62 and the last ends at 82, leaving 18 free on both
        // sides.
        p.Rect.moveTo(L + W / 2 - 1.5 * p.Rect.width() - 0.02 * W, abajo - p.Rect.height());
        CapaTexto& v = c.lblSensorVastel;
        v.Rect.moveTo(p.Rect.left() + p.Rect.width() + 0.02 * W, abajo - v.Rect.height());
        CapaTexto& a = c.lblSensorPalvor;
        a.Rect.moveTo(v.Rect.left() + v.Rect.width() + 0.02 * W, abajo - a.Rect.height());
        p.Visible = v.Visible = a.Visible = false;
        c.lblCrono.Rect = Rect(L, T + 0.4 * H, W, c.lblCrono.Rect.height());
        c.lblCrono.Visible = false;
        c.lblPiloto.Rect = Rect(L, T + 0.3 * H, W, H - 0.3 * H);
        c.lblPiloto.Visible = true;
        c.imgNota.Rect = Rect(L + W - 0.25 * W, T + 0.73 * H, 0.25 * W, 0.25 * H);
        c.imgNota.Visible = false;
        c.imgKart.Rect = Rect(L + 0.2 * W, T + 0.3 * H, 0.6 * W, 0.6 * H);
        c.imgKart.Visible = false;
        c.pbGasolina.Rect = Rect(L + 0.05 * W, T + 0.05 * H, 0.08 * W, 0.9 * H);
        c.pbGasolina.Visible = false;
    }
    r.AsignaVistas();
}

// Resets and draws the visible cells one by one, serving the event queue between them so the
// window stays alive. If the program closes meanwhile, it returns at once and leaves the remaining
// cells and the closing steps undone.
void frmPrincipal::PreparaKarts(bool bNumerar) {
    ColoreaTransponders(-1);
    RejillaKarts& r = Rejilla();
    for (int i = 0; i < RejillaKarts::kCeldas; ++i) {
        if (!r.Celda(i).lblKart.Visible) continue;
        frmSplash::SetCaption(QStringLiteral("Preparando Kart #") + QString::number(i + 1) +
                              QStringLiteral("..."));
        if (!ProgramaEnMarcha()) return;
        if (bNumerar) r[i].lblKart.Caption = QString::number(i + 1);
        ReseteaCelda(i);
        const QRectF& c = r.Celda(i).lblKart.Rect;
        DibujaKart(i, qRound(c.left()), qRound(c.top()), qRound(c.width()), qRound(c.height()));
        if (!ServirEventos()) return;
    }
    strCarpetaEstados = objDB->GetValorDB(QStringLiteral("estados")).toString();
    ColoreaTransponders(-1);
    ActualizaPases(false);
}

// Repaints one cell. A hidden cell is not drawn, but the states folder and the passes are still
// refreshed; a bad index or a missing database does nothing.
void frmPrincipal::PreparaKart(qint32 i) {
    if (!RejillaKarts::Valida(i) || !objDB) return;
    RejillaKarts& r = Rejilla();
    if (r.Celda(i).lblKart.Visible) {
        ReseteaCelda(i);
        const QRectF& c = r.Celda(i).lblKart.Rect;
        DibujaKart(i, qRound(c.left()), qRound(c.top()), qRound(c.width()), qRound(c.height()));
        // The reset leaves the Tag alone; a cell whose Tag holds no number has no transponder to
        // colour.
        if (const auto id = Entero(r.Celda(i).lblKart.Tag)) ColoreaTransponders(*id);
        if (!ServirEventos()) return;
    }
    strCarpetaEstados = objDB->GetValorDB(QStringLiteral("estados")).toString();
    ActualizaPases(false);
}

// The look of a kart with no data: black, its number in grey.
void frmPrincipal::ReseteaCelda(int i) {
    CeldaRejilla& k = Rejilla()[i];
    k.lblKart.FontBold = false;
    k.lblKart.BackColor = kNegro;
    k.lblKart.ForeColor = kGrisPaleta;
    k.lblKart.BorderStyle = false;
    // Copied from the number's colour, so it must come after that is set.
    k.lblEnPista.ForeColor = k.lblKart.ForeColor;
}

// The session's clocks show in the cells; a kart's first crossing paints its cell again.
void frmPrincipal::EnlazaCeldas() {
    CeldasKart& sesion = Celdas();
    sesion.CambioCelda = [this](int i) {
        const EstadoCelda& s = Celdas()[i];
        CeldaRejilla& k = Rejilla()[i];
        k.lblCrono.Caption = s.crono;
        k.lblCrono.Visible = s.cronoVisible;
    };
    // PreparaKart serves the event queue, so other handlers may run before this callback returns
    // to the session.
    sesion.RefrescaKart = [this](int i) {
        Rejilla()[i].lblKart.FontBold = true;
        ColoreaAverias(i);
        PreparaKart(i);
    };
}

// One label per visible model, in id order, down the legend frame: its short name on the model's
// colour; its Tag is the model id for the day's pass list.
void frmPrincipal::PonLeyenda(int n) {
    if (!objDB || n <= 0) return;
    auto rst = objDB->EjecutarSQL(
        QStringLiteral("SELECT id, nombre_corto, color FROM vehiculos WHERE visible=1 ORDER BY id"));
    if (!rst) return;
    // A copy, because the loop may shrink label 0 itself while the later labels still need the
    // original size.
    const QRect primera = lblLeyenda[0]->geometry();
    const int disponible = fraLeyenda->height() - primera.top() - kHuecoLeyenda;
    // The normal step, or a smaller one when the models would overrun the frame. With labels 24
    // high and 186 free, 5 models keep the step of 28, while 10 get 18 and labels 16 high.
    const int paso = std::min(primera.height() + kHuecoLeyenda * primera.height() / kAltoLeyenda,
                              disponible / std::max(n, 1));
    int i = 0;
    // The label count also bounds the loop: a model made visible since CreaBotones counted them
    // gets no label.
    for (rst->MoverPrimera(); !rst->TrasUltima() && i < static_cast<int>(lblLeyenda.size());
         rst->MoverSiguiente(), ++i) {
        const QVariant color = rst->Campo(QStringLiteral("color"));
        // Null is tested first because toInt would turn it into 0, a different palette entry from
        // the default 7.
        const ColorBGR fondo = ColorPaleta(color.isNull() ? 7 : color.toInt()).value_or(0xC0C0C0);
        KLabel* l = lblLeyenda[static_cast<std::size_t>(i)];
        l->setText(rst->Campo(QStringLiteral("nombre_corto")).toString());
        l->SetBackColor(fondo);
        l->SetForeColor(ColorContraste(fondo));
        l->setAlignment(Qt::AlignCenter);
        l->Tag = rst->Campo(QStringLiteral("id")).toString();
        l->setGeometry(primera.left(), primera.top() + i * paso, primera.width(),
                       std::min(primera.height(), paso - 2));
        l->show();
    }
}
