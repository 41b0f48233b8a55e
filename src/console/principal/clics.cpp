// What a click on the grid and on the heading labels does: a kart cell opens the kart window in the
// workshop mode and records or undoes a refill in the tank mode; the display-mode label switches
// between the two, the sensor switch shows or hides the flags; the rental label, the instructions
// and the minimise.
#include <QCoreApplication>
#include <QDateTime>
#include <QTime>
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
// These captions are also the mode itself: clicks and PonGasolina compare the label's text with
// them, so a change of wording must be made everywhere at once.
const QString kTaller = QStringLiteral("Taller");
const QString kDepositos = QStringLiteral("Depósitos");
constexpr double kLleno = 100;
// The undo record: the bar's value in three digits, the refill time it wrote, the time it replaced.
constexpr qsizetype kCifrasValor = 3;
// LlenadoDeposito writes the undo time in this format and CambiaDeposito parses it back, so both
// must share it.
const QString kFormatoFecha = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// Blue sits in the high byte in this colour order.
constexpr ColorBGR kAzul = 0xFF0000;

}  // namespace

// To be run once only: a second run would connect everything twice, and a switch such as the
// rental label would flip and flip back on one click.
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
    // The tag is the kart id written by FilaColoreaTransponders. A cell without a number there
    // holds no kart, and the click ends after its sound.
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
    // Borrowed pointer, valid only while the window lives, so it is cleared before the window is
    // destroyed.
    objVehiculo = ventana.get();
    ventana->SetEstado = [this](qint32& kart, qint32& estado, QString& nota, qint32& aviso) {
        objVehiculo_SetEstado(kart, estado, nota, aviso);
    };
    ventana->Ejecutar(IdKart);
    objVehiculo = nullptr;
    ventana.reset();
    // The exit routine may have run while the window was open; nothing is left to focus or repaint
    // then.
    if (Terminado()) return;
    FocoCodBarras();
    ColoreaAverias(i);
}

// The bar changes only once the database holds the change, so it never shows a refill the
// database does not know of; a refusal is told, and the click can be made again. An undo puts back
// the time replaced only while the database still holds this cell's own refill: one made since at
// another station is never wiped.
void frmPrincipal::CambiaDeposito(qint32 i, qint32 IdKart) {
    CapaBarra barra = Rejilla().Celda(i).pbGasolina;
    const QString kart = Rejilla().Celda(i).lblKart.Caption;
    if (barra.Tag.isEmpty()) {
        // Whole seconds, as the column keeps it, so that the undo can name it.
        QDateTime ahora = QDateTime::currentDateTime();
        ahora.setTime(QTime(ahora.time().hour(), ahora.time().minute(), ahora.time().second()));
        const std::optional<QString> anterior = LlenadoDeposito(IdKart);
        if (!anterior || GuardaLlenado(IdKart, FechaSQL(ahora, true, false, true)) != Llenado::Guardado)
            return AvisaLlenado(kart, false);
        barra.Tag = QString::number(qRound(barra.Value)).rightJustified(kCifrasValor, u'0') +
                    ahora.toString(kFormatoFecha) + *anterior;
        barra.Value = kLleno;
    } else {
        const QString propio = barra.Tag.mid(kCifrasValor, kFormatoFecha.size());
        const QString anterior = barra.Tag.mid(kCifrasValor + kFormatoFecha.size());
        const QString valor =
            anterior.isEmpty() ? QStringLiteral("NULL")
                               : FechaSQL(QDateTime::fromString(anterior, kFormatoFecha), true, false, true);
        const Llenado hecho =
            GuardaLlenado(IdKart, valor, FechaSQL(QDateTime::fromString(propio, kFormatoFecha), true, false, true));
        if (hecho == Llenado::Fallo) return AvisaLlenado(kart, false);
        if (hecho == Llenado::Cambiado) {
            // Another station refilled (or undid) since: nothing to undo here any more, and the
            // bar shows what the database holds.
            Rejilla()[i].pbGasolina.Tag.clear();
            AvisaLlenado(kart, true);
            ColoreaTransponders(IdKart);
            return;
        }
        barra.Value = barra.Tag.left(kCifrasValor).toInt();
        barra.Tag.clear();
    }
    barra.BarColor = ColorGasolina(barra.Value);
    Rejilla()[i].pbGasolina = barra;
}

void frmPrincipal::AvisaLlenado(const QString& kart, bool otroPuesto) {
    QuitaEncima();
    MuestraAviso(this,
                 otroPuesto ? QStringLiteral("El depósito del kart ") + kart +
                                  QStringLiteral(" se ha vuelto a llenar en otro puesto: el llenado no se deshace.")
                            : QStringLiteral("No se ha podido guardar el llenado del depósito del kart ") + kart +
                                  QStringLiteral(". Inténtelo de nuevo."),
                 QMessageBox::Warning, QCoreApplication::applicationName());
}

// No value means the reading failed or the kart does not exist; an empty text means the kart has
// no refill recorded. CambiaDeposito relies on the difference.
std::optional<QString> frmPrincipal::LlenadoDeposito(qint32 IdKart) {
    if (!objDB) return std::nullopt;
    ConexionMySQL& cn = *objDB->Conexion();
    // Clears any error left by an earlier statement, so that the check below speaks of this one
    // alone.
    if (cn.Abierta()) cn.LimpiarError();
    auto rst = objDB->EjecutarSQL(QStringLiteral("SELECT llenado_deposito FROM karts WHERE id=") +
                                  QString::number(IdKart));
    if (!rst || cn.NumeroError() != 0 || rst->TrasUltima()) return std::nullopt;
    const QVariant v = rst->Campo(QStringLiteral("llenado_deposito"));
    return v.isNull() ? QString() : v.toDateTime().toString(kFormatoFecha);
}

frmPrincipal::Llenado frmPrincipal::GuardaLlenado(qint32 IdKart, const QString& valorSQL,
                                                 const QString& siValeSQL) {
    if (!objDB) return Llenado::Fallo;
    ConexionMySQL& cn = *objDB->Conexion();
    if (cn.Abierta()) cn.LimpiarError();
    QString sql = QStringLiteral("UPDATE karts SET llenado_deposito=") + valorSQL + QStringLiteral(" WHERE id=") +
                  QString::number(IdKart);
    if (!siValeSQL.isEmpty()) sql += QStringLiteral(" AND llenado_deposito=") + siValeSQL;
    auto rst = objDB->EjecutarSQL(sql);
    if (!rst || cn.NumeroError() != 0) return Llenado::Fallo;
    // Rows matched: the kart's row is there whether or not the value changed.
    if (rst->FilasAfectadas() == 1) return Llenado::Guardado;
    return siValeSQL.isEmpty() ? Llenado::Fallo : Llenado::Cambiado;
}

// Bars are hidden in both directions. Going to the tank mode, the full repaint shows them again
// for karts with a known capacity; going back needs no database reading.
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
    // Touches only visibility, so the undo record in each bar's tag survives a change of mode.
    for (int i = 0; i < RejillaKarts::kPorPagina; ++i) Rejilla()[i].pbGasolina.Visible = b;
}

void frmPrincipal::imgVerSensores_Click() {
    // Anything other than "SI" turns to "SI". The repaint follows because PonSensores reads this
    // tag to show or hide the flags.
    imgVerSensores->Tag =
        imgVerSensores->Tag == QLatin1String("SI") ? QStringLiteral("NO") : QStringLiteral("SI");
    ColoreaTransponders(-1);
    FocoCodBarras();
}

void frmPrincipal::CambiaAlquiler() {
    // The tag holds the state: empty for rental, "NO" for the track. Text and colour only follow
    // it.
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
