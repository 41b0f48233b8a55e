// The repair marks on the kart drawing and their confirmation with an employee's code: every mark
// becomes a row of the kart's or the engine's repair log, and an administrator's code also saves
// the swaps and the sensor flags. All of it is written together or not at all; a refusal leaves
// the window open with its marks, so that the same code can be typed again.
#include <QDateTime>

#include "common/db/ResultadoMySQL.h"
#include "common/db/TransaccionDB.h"
#include "common/db/clsDB.h"
#include "common/media/modPrincipal.h"
#include "common/ui/Avisos.h"
#include "common/ui/TecladoCodigo.h"
#include "workshop/Empleados.h"
#include "workshop/vehiculo/frmVehiculo.h"

namespace {

const QString kKartsAverias = QStringLiteral("karts_averias");
const QString kMotoresAverias = QStringLiteral("motores_averias");

}  // namespace

// In the order a confirmation writes them.
std::vector<frmVehiculo::Marca> frmVehiculo::Marcas() const {
    return {
        {cmdRuedaDINueva, kVerde, 5, kKartsAverias}, {cmdRuedaDIUsada, kRojo, 9, kKartsAverias},
        {cmdRuedaDDNueva, kVerde, 6, kKartsAverias}, {cmdRuedaDDUsada, kRojo, 10, kKartsAverias},
        {cmdRuedaTINueva, kVerde, 7, kKartsAverias}, {cmdRuedaTIUsada, kRojo, 11, kKartsAverias},
        {cmdRuedaTDNueva, kVerde, 8, kKartsAverias}, {cmdRuedaTDUsada, kRojo, 12, kKartsAverias},
        {fraFreno, kVerde, 2, kKartsAverias},        {fraBomba, kVerde, 14, kKartsAverias},
        {fraCadena, kVerde, 3, kKartsAverias},       {fraEmbrague, kVerde, 4, kMotoresAverias},
        {fraAceite, kVerde, 1, kMotoresAverias},     {fraAceiteEmbrague, kVerde, 13, kMotoresAverias},
    };
}

void frmVehiculo::DisenaReparaciones() {
    fraCodigo = new KTecladoCodigo(this, kSitioCodigo, QRect(6, 52, kSitioCodigo.width() - 12, 148),
                                   QStringLiteral("Código de empleado"));
    fraCodigo->SetForeColor(kBlanco);
    lblError = new KLabel(QStringLiteral("¡Código incorrecto!"), fraCodigo);
    lblError->setGeometry(6, 18, kSitioCodigo.width() - 12, 32);
    lblError->SetForeColor(kRojo);
    lblError->setAlignment(Qt::AlignCenter);
    lblError->setWordWrap(true);
    QFont f = lblError->font();
    f.setBold(true);
    lblError->setFont(f);
    lblError->hide();
    fraCodigo->FijarError(lblError);
}

void frmVehiculo::EnlazaReparaciones() {
    // The tyre buttons toggle themselves; a part toggles through its picture and, but for the
    // pump and the clutch oil, through its frame as well.
    for (const Marca& m : Marcas()) {
        if (auto* boton = dynamic_cast<KBoton*>(m.control)) {
            connect(boton, &QPushButton::clicked, this,
                    [this, boton, c = m.color] { AlternaMarca(boton, c); });
        }
    }
    auto parte = [this](KMarco* marco, KImagen* imagen, bool conMarco) {
        connect(imagen, &KLabel::Click, this, [this, marco] { AlternaMarca(marco, kVerde); });
        if (conMarco) connect(marco, &KMarco::Click, this, [this, marco] { AlternaMarca(marco, kVerde); });
    };
    parte(fraFreno, imgFreno, true);
    parte(fraBomba, imgBomba, false);
    parte(fraCadena, imgCadena, true);
    parte(fraEmbrague, imgEmbrague, true);
    parte(fraAceite, imgAceite, true);
    parte(fraAceiteEmbrague, imgAceiteEmbrague, false);
    connect(fraCodigo, &KTecladoCodigo::Numero, this, &frmVehiculo::cmdNumero_Click);

    AgregaRama(QStringLiteral("RepararKart"), [this](ResultadoMySQL& rst) { RepararKart(rst); });
    AgregaRamaCancelable(QStringLiteral("Reparacion"),
                         [this](ResultadoMySQL& rst, bool& blnCancel) { Reparacion(rst, blnCancel); });
    AgregaFinCarga([this] { CompruebaCambios(false); });
}

void frmVehiculo::AlternaMarca(KControl* control, std::uint32_t color) {
    const bool marca = control->BackColor() == kNegro;
    control->SetBackColor(marca ? color : kNegro);
    // Black reads on the marks' light green and red, white on the black of no mark.
    control->SetForeColor(marca ? kNegro : kBlanco);
    CompruebaCambios(true);
}

bool frmVehiculo::SensorCambiado() const {
    for (const KLabel* l : {lblPitLine, lblVastel, lblPalvor})
        if (l->text().startsWith(u'*')) return true;
    return false;
}

bool frmVehiculo::NecesitaAdministrador() const {
    return SensorCambiado() || fraMotor->BackColor() == kVerde || fraTransponder->BackColor() == kVerde;
}

void frmVehiculo::CompruebaCambios(bool blnSonido) {
    if (blnSonido) SonidoClick();
    bool pendiente = NecesitaAdministrador();
    for (const Marca& m : Marcas()) pendiente = pendiente || m.control->BackColor() == m.color;
    fraCodigo->setVisible(pendiente);
}

void frmVehiculo::cmdNumero_Click(int Index) {
    if (const std::optional<qint32> codigo = fraCodigo->Pulsa(Index)) ValidaCodigo(*codigo);
}

void frmVehiculo::ValidaCodigo(qint32 Codigo) {
    const std::optional<qint32> empleado = IdEmpleadoDeCodigo(*objDB, Codigo, true);
    if (!empleado) {
        fraCodigo->Rechaza(QString::fromUtf16(kTextoNoGuardado));
        return;
    }
    IdEmpleado = *empleado;
    if (IdEmpleado == -1) {
        fraCodigo->Rechaza(QStringLiteral("¡Código incorrecto!"));
        return;
    }
    const bool administrador = NecesitaAdministrador();
    if (administrador &&
        objDB->GetCampoDBErr(QStringLiteral("admin"),
                             u"SELECT id,admin FROM empleados WHERE id="_qs + QString::number(IdEmpleado))
                .toInt() != 1) {
        fraCodigo->Rechaza(QStringLiteral("Solo Administrador"));
    } else if (!Confirma(administrador)) {
        return;
    }
    QString nota = lblNota->text();
    if (SetEstado) SetEstado(IdKart, IdEstado, nota, IdAviso);
    if (lblError->isHidden()) Form_Unload();
}

// The repair rows, then (for an administrator) the sensor flags, the engine and the transponder, in
// one transaction. False, with the refusal shown and the window's ids as they were, when any of it
// was refused.
bool frmVehiculo::Confirma(bool administrador) {
    const qint32 motor = IdMotor;
    const qint32 transponder = IdTransponder;
    QStringList escritas{kKartsAverias, kMotoresAverias};
    QStringList leidas{QStringLiteral("karts")};
    if (administrador) {
        escritas << QStringLiteral("karts") << QStringLiteral("karts_sensores")
                 << QStringLiteral("motores_cambios") << QStringLiteral("transponders_cambios");
        leidas << QStringLiteral("sensores") << QStringLiteral("motores") << QStringLiteral("transponders")
               << QStringLiteral("decoders");
    }
    QString rechazo;
    bool enParte = false;
    {
        TransaccionDB t(*objDB, escritas, leidas);
        transaccion_ = &t;
        const bool kart = objDB->SearchDB(QStringLiteral("*"), QStringLiteral("karts"), QString(),
                                          u"numero="_qs + QString::number(NumeroKart), QString(),
                                          QStringLiteral("RepararKart"));
        if (!kart && t.Sigue()) t.Rechazar(TextoKartInexistente());
        if (administrador && t.Sigue()) {
            GuardaSensores();
            if (fraMotor->BackColor() == kVerde && t.Sigue()) GuardaMotor();
            if (fraTransponder->BackColor() == kVerde && t.Sigue()) GuardaTransponder();
        }
        transaccion_ = nullptr;
        if (t.Sigue() && t.Confirmar()) return true;
        enParte = t.EnParte();
        rechazo = TextoRechazo(t);
    }
    IdMotor = motor;
    IdTransponder = transponder;
    // Closing the window takes its database object: only once the transaction is over.
    if (enParte)
        GuardadoEnParte();
    else
        fraCodigo->Rechaza(rechazo);
    return false;
}

void frmVehiculo::GuardadoEnParte() {
    MuestraAviso(this, QString::fromUtf16(kTextoGuardadoEnParte), QMessageBox::Warning, QStringLiteral("Kart"));
    QString nota = lblNota->text();
    if (SetEstado) SetEstado(IdKart, IdEstado, nota, IdAviso);
    Form_Unload();
}

void frmVehiculo::RepararKart(ResultadoMySQL& rst) {
    vntDatos = {QString(), -1, -1};
    for (const Marca& m : Marcas()) {
        if (m.control->BackColor() != m.color) continue;
        if (!transaccion_->Sigue()) break;
        const QVariant duenio =
            rst.Campo(m.tabla == kKartsAverias ? QStringLiteral("id") : QStringLiteral("motor_id"));
        vntDatos = {m.tabla, duenio, m.averia};
        transaccion_->Comprobar(objDB->AddNewDB(m.tabla, QStringLiteral("Reparacion")));
    }
    vntDatos.clear();
}

void frmVehiculo::Reparacion(ResultadoMySQL& rst, bool& blnCancel) {
    blnCancel = !transaccion_->Sigue();
    rst.FijarCampo(QStringLiteral("fechahora"), QDateTime::currentDateTime());
    const QString tabla = vntDatos[0].toString();
    rst.FijarCampo(tabla == kKartsAverias ? QStringLiteral("kart_id") : QStringLiteral("motor_id"),
                   vntDatos[1]);
    rst.FijarCampo(QStringLiteral("averia_id"), vntDatos[2]);
    rst.FijarCampo(QStringLiteral("empleado_id"), IdEmpleado);
}
