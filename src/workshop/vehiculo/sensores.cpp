// The kart's three sensor flags: each label shows its flag in its sensor's colour when on and in
// grey when off, and a leading "*" while it differs from what was loaded. A touch only changes the
// label; the confirmation writes the changed flags.
#include "common/db/ResultadoMySQL.h"
#include "common/db/TextoSQL.h"
#include "common/db/TransaccionDB.h"
#include "common/db/clsDB.h"
#include "common/util/Colores.h"
#include "workshop/vehiculo/frmVehiculo.h"

namespace {

// The label's colour while on: the palette colour its Tag names, if it names one.
std::optional<ColorBGR> ColorEncendido(const KLabel* l) {
    bool ok = false;
    const int numero = l->Tag.toInt(&ok);
    return ok ? ColorPaleta(numero) : std::nullopt;
}

bool Encendido(const KLabel* l) {
    const std::optional<ColorBGR> color = ColorEncendido(l);
    return color && l->BackColor() == *color;
}

}  // namespace

void frmVehiculo::DisenaSensores() {
    const int ancho = (kSitioSensores.width() - 2 * 8) / 3;
    auto etiqueta = [&](const QString& caption, int i) {
        auto* l = new KLabel(caption, fraTaller);
        l->setGeometry(kSitioSensores.x() + i * (ancho + 8), kSitioSensores.y(), ancho,
                       kSitioSensores.height());
        l->setAlignment(Qt::AlignCenter);
        l->SetBackColor(kColorTextoGris);
        l->SetForeColor(kNegro);
        QFont f = l->font();
        f.setPointSize(11);
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    lblPitLine = etiqueta(QStringLiteral("PitLine"), 0);
    lblVastel = etiqueta(QStringLiteral("Vastel"), 1);
    lblPalvor = etiqueta(QStringLiteral("Palvor"), 2);
}

void frmVehiculo::EnlazaSensores() {
    for (KLabel* l : {lblPitLine, lblVastel, lblPalvor})
        connect(l, &KLabel::Click, this, [this, l] { AlternaSensor(l); });
    AgregaRama(QStringLiteral("Sensores"), [this](ResultadoMySQL& rst) {
        KLabel* l = EtiquetaSensor(rst.Campo(QStringLiteral("letra")).toString());
        if (!l) return;
        if (const std::optional<ColorBGR> texto =
                ColorPaleta(rst.Campo(QStringLiteral("color_texto")).toInt()))
            l->SetForeColor(*texto);
        l->SetBackColor(kColorTextoGris);
        l->Tag = rst.Campo(QStringLiteral("color_fondo")).toString();
    });
    AgregaRama(QStringLiteral("SetEstadoSensores"), [this](ResultadoMySQL& rst) {
        KLabel* l = EtiquetaSensor(rst.Campo(QStringLiteral("letra")).toString());
        if (!l) return;
        const std::optional<ColorBGR> fondo = ColorPaleta(rst.Campo(QStringLiteral("color_fondo")).toInt());
        const bool encendido = rst.Campo(QStringLiteral("estado")).toInt() == 1 && fondo;
        l->SetBackColor(encendido ? *fondo : kColorTextoGris);
    });
    AgregaRamaCancelable(QStringLiteral("EstadoSensor"), [this](ResultadoMySQL& rst, bool& blnCancel) {
        blnCancel = !transaccion_->Sigue();
        rst.FijarCampo(QStringLiteral("kart_id"), IdKart);
        rst.FijarCampo(QStringLiteral("sensor_id"), vntDatos[0]);
        rst.FijarCampo(QStringLiteral("estado"), vntDatos[1]);
    });
}

// By the sensor's letter in capitals; none for another letter, or for a row without a sensor.
KLabel* frmVehiculo::EtiquetaSensor(const QString& letra) const {
    const QString l = letra.toUpper();
    if (l == u"P") return lblPitLine;
    if (l == u"R") return lblVastel;
    if (l == u"C") return lblPalvor;
    return nullptr;
}

// A label whose sensor was not loaded has no colour to switch to: the touch changes nothing.
void frmVehiculo::AlternaSensor(KLabel* l) {
    const std::optional<ColorBGR> color = ColorEncendido(l);
    if (!color) return;
    l->SetBackColor(l->BackColor() == *color ? kColorTextoGris : *color);
    const QString texto = l->text();
    l->setText(texto.startsWith(u'*') ? texto.mid(1) : u'*' + texto);
    CompruebaCambios(true);
}

void frmVehiculo::GuardaSensores() {
    const std::pair<KLabel*, QString> sensores[] = {{lblPitLine, QStringLiteral("P")},
                                                    {lblVastel, QStringLiteral("R")},
                                                    {lblPalvor, QStringLiteral("C")}};
    for (const auto& [l, letra] : sensores) {
        if (!transaccion_->Sigue()) return;
        if (l->text().startsWith(u'*')) EstadoSensor(letra, Encendido(l) ? 1 : 0);
    }
}

// Updates the kart's row of the sensor, and adds one only when the kart has none: a refused update
// fails the confirmation instead of adding a second row.
void frmVehiculo::EstadoSensor(const QString& letra, std::int16_t estado) {
    qint32 sensor = 0;
    const bool leido = transaccion_->Lee([&] {
        sensor = objDB
                     ->GetCampoDB(QStringLiteral("id"),
                                  u"SELECT * FROM sensores WHERE letra="_qs + TextoSQL(letra), 0, nullptr, 0,
                                  QVariant())
                     .toInt();
    });
    if (!leido || sensor == 0) return;
    vntDatos = {sensor, estado};
    const bool editada = objDB->EditDB(
        QStringLiteral("*"), QStringLiteral("karts_sensores"),
        u"kart_id="_qs + QString::number(IdKart) + u" AND sensor_id="_qs + QString::number(sensor),
        QStringLiteral("EstadoSensor"));
    if (!editada && transaccion_->Sigue())
        transaccion_->Comprobar(
            objDB->AddNewDB(QStringLiteral("karts_sensores"), QStringLiteral("EstadoSensor")));
    vntDatos.clear();
}
