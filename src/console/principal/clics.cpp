// What a click on the grid and on the heading labels does: a kart cell opens the kart window in the
// workshop mode and records or undoes a refill in the tank mode; the display-mode label switches
// between the two, the sensor switch shows or hides the flags; the rental label, the instructions
// and the minimise.
#include <QCoreApplication>
#include <QDateTime>
#include <memory>

#include "common/db/ConexionMySQL.h"
#include "common/db/ResultadoMySQL.h"
#include "common/db/clsDB.h"
#include "common/media/modPrincipal.h"
#include "common/util/modGeneral.h"
#include "console/Avisos.h"
#include "console/principal/frmPrincipal.h"
#include "console/rejilla/ColoresCelda.h"
#include "console/rejilla/RejillaKarts.h"
#include "workshop/vehiculo/frmVehiculo.h"

namespace {

using namespace celda;
const QString kTaller = QStringLiteral("Taller");
const QString kDepositos = QStringLiteral("Depósitos");
constexpr double kLleno = 100;
// The undo record: the bar's value in three digits, then the refill time it replaced.
constexpr qsizetype kCifrasValor = 3;
const QString kFormatoFecha = QStringLiteral("yyyy-MM-dd HH:mm:ss");
constexpr ColorBGR kAzul = 0xFF0000;

}  // namespace

void frmPrincipal::EnlazaClics() {
    connect(&Rejilla(), &RejillaKarts::Click, this, &frmPrincipal::ClickCapa);
    connect(lblModo, &KLabel::Click, this, &frmPrincipal::lblModo_Click);
    connect(imgVerSensores, &KLabel::Click, this, &frmPrincipal::imgVerSensores_Click);
    for (KLabel* l : {lblAlquiler, lblVastel}) {
        connect(l, &KLabel::Click, this, [this] {
            CambiaAlquiler();
            FocoCodBarras();
        });
    }
    connect(lblReservado, &KLabel::Click, this, &frmPrincipal::lblReservado_Click);
    connect(lblBrenquil, &KLabel::Click, this, &frmPrincipal::lblBrenquil_Click);
}

// A touch on any part of a kart cell acts on that kart, whichever layer catches it: a sensor flag
// of a kart without a driver's line, or the fuel bar, too.
void frmPrincipal::ClickCapa(int Index, CapaCelda capa) {
    if (capa != CapaCelda::Ninguna) ClickKart(Index);
}

void frmPrincipal::ClickKart(qint32 i) {
    SonidoClick();
    if (!RejillaKarts::Valida(i)) return;
    const std::optional<qint32> id = Entero(Rejilla().Celda(i).lblKart.Tag);
    if (!id) return;
    if (lblModo->text() == kTaller) {
        AbreVehiculo(i, *id);
    } else if (lblModo->text() == kDepositos) {
        CambiaDeposito(i, *id);
        FocoCodBarras();
    }
}

// Repairs may have been recorded in the window: the cell's wear colours are read again.
void frmPrincipal::AbreVehiculo(qint32 i, qint32 IdKart) {
    QuitaEncima();
    auto ventana = std::make_unique<frmVehiculo>(this);
    objVehiculo = ventana.get();
    ventana->SetEstado = [this](qint32& kart, qint32& estado, QString& nota, qint32& aviso) {
        objVehiculo_SetEstado(kart, estado, nota, aviso);
    };
    ventana->Ejecutar(IdKart);
    objVehiculo = nullptr;
    ventana.reset();
    if (Terminado()) return;
    FocoCodBarras();
    ColoreaAverias(i);
}

// The bar changes only once the database holds the change, so it never shows a refill the
// database does not know of; a refusal is told, and the click can be made again.
void frmPrincipal::CambiaDeposito(qint32 i, qint32 IdKart) {
    CapaBarra barra = Rejilla().Celda(i).pbGasolina;
    bool hecho = false;
    if (barra.Tag.isEmpty()) {
        const std::optional<QString> anterior = LlenadoDeposito(IdKart);
        hecho = anterior && GuardaLlenado(IdKart, FechaSQL(QDateTime::currentDateTime(), true, false, true));
        if (hecho) {
            barra.Tag = QString::number(qRound(barra.Value)).rightJustified(kCifrasValor, u'0') + *anterior;
            barra.Value = kLleno;
        }
    } else {
        const QString anterior = barra.Tag.mid(kCifrasValor);
        const QString valor =
            anterior.isEmpty() ? QStringLiteral("NULL")
                               : FechaSQL(QDateTime::fromString(anterior, kFormatoFecha), true, false, true);
        hecho = GuardaLlenado(IdKart, valor);
        if (hecho) {
            barra.Value = barra.Tag.left(kCifrasValor).toInt();
            barra.Tag.clear();
        }
    }
    if (!hecho) {
        QuitaEncima();
        MuestraAviso(this,
                     QStringLiteral("No se ha podido guardar el llenado del depósito del kart ") +
                         Rejilla().Celda(i).lblKart.Caption + QStringLiteral(". Inténtelo de nuevo."),
                     QMessageBox::Warning, QCoreApplication::applicationName());
        return;
    }
    barra.BarColor = ColorGasolina(barra.Value);
    Rejilla()[i].pbGasolina = barra;
}

std::optional<QString> frmPrincipal::LlenadoDeposito(qint32 IdKart) {
    if (!objDB) return std::nullopt;
    ConexionMySQL& cn = *objDB->Conexion();
    if (cn.Abierta()) cn.LimpiarError();
    auto rst = objDB->EjecutarSQL(QStringLiteral("SELECT llenado_deposito FROM karts WHERE id=") +
                                  QString::number(IdKart));
    if (!rst || cn.NumeroError() != 0 || rst->TrasUltima()) return std::nullopt;
    const QVariant v = rst->Campo(QStringLiteral("llenado_deposito"));
    return v.isNull() ? QString() : v.toDateTime().toString(kFormatoFecha);
}

bool frmPrincipal::GuardaLlenado(qint32 IdKart, const QString& valorSQL) {
    if (!objDB) return false;
    ConexionMySQL& cn = *objDB->Conexion();
    if (cn.Abierta()) cn.LimpiarError();
    auto rst = objDB->EjecutarSQL(QStringLiteral("UPDATE karts SET llenado_deposito=") + valorSQL +
                                  QStringLiteral(" WHERE id=") + QString::number(IdKart));
    return rst && cn.NumeroError() == 0 && rst->FilasAfectadas() == 1;
}

void frmPrincipal::lblModo_Click() {
    PonDepositosVisibles(false);
    if (lblModo->text() == kTaller) {
        lblModo->setText(kDepositos);
        ColoreaTransponders(-1);
    } else if (lblModo->text() == kDepositos) {
        lblModo->setText(kTaller);
    }
    FocoCodBarras();
}

void frmPrincipal::PonDepositosVisibles(bool b) {
    for (int i = 0; i < RejillaKarts::kPorPagina; ++i) Rejilla()[i].pbGasolina.Visible = b;
}

void frmPrincipal::imgVerSensores_Click() {
    imgVerSensores->Tag =
        imgVerSensores->Tag == QLatin1String("SI") ? QStringLiteral("NO") : QStringLiteral("SI");
    ColoreaTransponders(-1);
    FocoCodBarras();
}

void frmPrincipal::CambiaAlquiler() {
    if (lblAlquiler->Tag.isEmpty()) {
        lblAlquiler->Tag = QStringLiteral("NO");
        lblAlquiler->setText(QStringLiteral("Pista"));
        lblAlquiler->SetBackColor(kAzul);
    } else {
        lblAlquiler->Tag.clear();
        lblAlquiler->setText(QStringLiteral("Alquiler"));
        lblAlquiler->SetBackColor(kRojo);
    }
}

void frmPrincipal::lblReservado_Click() {
    ReproduceWav(QStringLiteral("instrucciones"), QStringLiteral("audio"));
    FocoCodBarras();
}

void frmPrincipal::lblBrenquil_Click() {
    QuitaEncima();
    showMinimized();
}
