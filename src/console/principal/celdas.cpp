// What a kart cell shows from the database: the model's colour with the number in its complement,
// the driver on the kart's transponder, the three sensor flags, the state picture and the note icon,
// and the fuel left in the tank mode.
#include <QPixmap>

#include "common/db/ResultadoMySQL.h"
#include "common/db/clsDB.h"
#include "common/util/modGeneral.h"
#include "console/principal/DatosPrestados.h"
#include "console/principal/frmPrincipal.h"
#include "console/rejilla/ColoresCelda.h"
#include "console/rejilla/RejillaKarts.h"

namespace {

using namespace celda;
constexpr int kGrisClaro = 7;
constexpr qint64 kUltimoKart = 90;
// The tank mode's undo record: the bar's value in three digits, the refill time it wrote, the time
// it replaced.
constexpr qsizetype kCifrasValor = 3;
const QString kFormatoLlenado = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// "0" put in front so that an empty or NULL value reads as 0.
qint64 EnteroDB(const QVariant& v) {
    // Text that does not parse gives 0, so the result is never negative: "25" becomes "025" and
    // reads as 25, while "-5" becomes "0-5" and reads as 0.
    return (QStringLiteral("0") + v.toString()).toLongLong();
}

// Keeps fractions: "12.5" becomes "012.5" and reads as 12.5. Empty, NULL or non-numeric values
// give 0, which PonGasolina treats as having no tank size to divide by.
double NumeroDB(const QVariant& v) {
    bool ok = false;
    const double n = (QStringLiteral("0") + v.toString()).toDouble(&ok);
    return ok ? n : 0.0;
}

// NULL names no palette colour.
int Paleta(const QVariant& v) {
    return v.isNull() ? -1 : v.toInt();
}

}  // namespace

// True tells objDB_BeforeActionDB that the row is dealt with. The second search runs nested in the
// first: painting a kart row starts the sensor search, whose rows come back through this same
// function.
bool frmPrincipal::FilaCeldas(const QString& strName, ResultadoMySQL& rst) {
    if (strName == QLatin1String("ColoreaTransponders")) {
        FilaColoreaTransponders(rst);
    } else if (strName == QLatin1String("SetEstadoSensores")) {
        FilaSetEstadoSensores(rst);
    } else {
        return false;
    }
    return true;
}

// Repaints one kart by its id, or all of them when IdKart is -1. The search paints nothing itself;
// its rows reach FilaColoreaTransponders under the name given here, so both places must use the
// same text. The LEFT JOIN keeps a kart whose model row is absent, with colour and tank size NULL.
void frmPrincipal::ColoreaTransponders(qint32 IdKart) {
    if (!objDB) return;
    QString sql = QStringLiteral(
        "SELECT karts.*, vehiculos.color, vehiculos.deposito FROM karts LEFT JOIN vehiculos ON "
        "karts.vehiculo_id=vehiculos.id");
    if (IdKart != -1) sql += QStringLiteral(" WHERE karts.id=") + QString::number(IdKart);
    sql += QStringLiteral(" ORDER BY karts.numero");
    objDB->SearchDB_SQL(sql, QString(), QStringLiteral("ColoreaTransponders"), clsDB::kBuscar);
}

void frmPrincipal::FilaColoreaTransponders(ResultadoMySQL& rst) {
    const qint64 numero = rst.Campo(QStringLiteral("numero")).toLongLong();
    // Cells are numbered from 0, so kart 12 is painted in cell 11. A kart without a model is
    // skipped and its cell keeps what it showed.
    if (numero < 1 || numero > kUltimoKart || rst.Campo(QStringLiteral("vehiculo_id")).isNull()) return;
    const int c = static_cast<int>(numero - 1);
    const QVariant color = rst.Campo(QStringLiteral("color"));
    const auto fondo = ColorPaleta(color.isNull() ? kGrisClaro : color.toInt());
    // Leaves before the cell is touched, so an index outside the palette cannot leave it half
    // painted.
    if (!fondo) return;

    CeldaRejilla& k = Rejilla()[c];
    const qint64 id = rst.Campo(QStringLiteral("id")).toLongLong();
    // The database id kept here is what ClickKart and ColorDesgaste later read to know which kart
    // the cell holds.
    k.lblKart.Tag = QString::number(id);
    k.lblKart.BackColor = *fondo;
    // Set before the lines below and before PonPiloto, which copy this colour for their own text.
    // The clock swaps the pair, taking the number's colour as its background.
    k.lblKart.ForeColor = ColorContraste(*fondo);
    k.lblKart.FontBold = true;
    k.lblKart.BorderStyle = true;
    k.lblEnPista.ForeColor = k.lblKart.ForeColor;
    k.lblCrono.ForeColor = k.lblKart.BackColor;
    k.lblCrono.BackColor = k.lblKart.ForeColor;
    k.lblCrono.FontBold = true;
    PonGasolina(c, rst);
    PonPiloto(c, rst);
    PonSensores(c, id);
    const QVariant estado = rst.Campo(QStringLiteral("estado_id"));
    PonEstadoKart(static_cast<qint32>(numero), estado.isNull() ? -1 : estado.toInt(),
                  rst.Campo(QStringLiteral("nota")).toString());
    Rejilla()[c].lblPrioridad.Caption.clear();
}

// The share of a full tank left: the minutes driven in the kart's sessions since the refill
// (average lap times the laps plus the lap out) against the minutes the model's tank lasts.
void frmPrincipal::PonGasolina(int c, ResultadoMySQL& rst) {
    const QVariant deposito = rst.Campo(QStringLiteral("deposito"));
    const QVariant llenado = rst.Campo(QStringLiteral("llenado_deposito"));
    const double total = NumeroDB(deposito);
    CapaBarra& barra = Rejilla()[c].pbGasolina;
    if (total > 0 && !llenado.isNull()) {
        const QString sql =
            QStringLiteral(
                "SELECT SUM(tandas_pilotos.media*(tandas_pilotos.vueltas+1))/60 AS minutos FROM tandas LEFT "
                "JOIN "
                "tandas_pilotos ON tandas.id=tandas_pilotos.tanda_id WHERE tandas.`start`>=") +
            FechaSQL(llenado.toDateTime(), true, false, true) +
            QStringLiteral(" AND tandas_pilotos.numero=") + QString::number(c + 1);
        double minutos =
            NumeroDB(objDB->GetCampoDB(QStringLiteral("minutos"), sql, 0, nullptr, 0, QVariant()));
        if (total < minutos) minutos = total;
        barra.Value = 100 - minutos * 100 / total;
    }
    // The undo record names the refill this station made: once the database holds another, there is
    // nothing of ours left to undo.
    const QString propio = llenado.isNull() ? QString() : llenado.toDateTime().toString(kFormatoLlenado);
    if (!barra.Tag.isEmpty() && barra.Tag.mid(kCifrasValor, kFormatoLlenado.size()) != propio) barra.Tag.clear();
    barra.BackColor = kBlanco;
    barra.BarColor = ColorGasolina(barra.Value);
    barra.Visible = lblModo->text() == QStringLiteral("Depósitos") && !deposito.isNull();
}

// The driver holding the kart's transponder; no transponder, no driver line.
void frmPrincipal::PonPiloto(int c, ResultadoMySQL& rst) {
    // Stays -1 only when the kart has no transponder, because EnteroDB never returns a negative
    // number.
    qint64 piloto = -1;
    const QVariant transponder = rst.Campo(QStringLiteral("transponder_id"));
    if (!transponder.isNull()) {
        piloto = EnteroDB(objDB->GetCampoDB(QStringLiteral("piloto_id"),
                                            QStringLiteral("SELECT piloto_id FROM transponders WHERE id=") +
                                                QString::number(transponder.toLongLong()),
                                            0, nullptr, 0, QVariant()));
    }
    CeldaRejilla& k = Rejilla()[c];
    k.lblPiloto.Visible = piloto != -1;
    k.lblPiloto.ForeColor = k.lblKart.ForeColor;
    if (piloto == -1) return;
    QString nombre =
        objDB
            ->GetCampoDB(QStringLiteral("nombre"),
                         QStringLiteral("SELECT nombre FROM pilotos WHERE id=") + QString::number(piloto), 0,
                         nullptr, QString(), QVariant())
            .toString();
    if (nombre == QLatin1String("-1")) nombre.clear();
    k.lblPiloto.Caption = nombre;
}

// The flags are reset, then each sensor row of the kart paints its own; the nested search finds the
// cell in vntDatos(1).
void frmPrincipal::PonSensores(int c, qint64 IdKart) {
    CeldaRejilla& k = Rejilla()[c];
    const bool ver = imgVerSensores->Tag == QLatin1String("SI");
    for (CapaTexto* s : {&k.lblSensorPitLine, &k.lblSensorVastel, &k.lblSensorPalvor}) {
        s->Visible = ver;
        PintaSensor(*s, false, kGrisClaro, 0);
    }
    const DatosPrestados prestados(*this, 1);
    vntDatos[1] = c;
    objDB->SearchDB_SQL(
        QStringLiteral("SELECT sensores.*, karts_sensores.estado FROM karts_sensores LEFT JOIN "
                       "sensores ON karts_sensores.sensor_id=sensores.id WHERE karts_sensores.kart_id=") +
            QString::number(IdKart),
        QString(), QStringLiteral("SetEstadoSensores"), clsDB::kBuscar);
}

// Paints one flag per row, chosen by the sensor's letter in either case: P, R or C. Other letters
// are ignored, and if two rows share a letter the later one wins. A row arriving without a usable
// cell number in vntDatos is dropped.
void frmPrincipal::FilaSetEstadoSensores(ResultadoMySQL& rst) {
    if (vntDatos.size() < 2) return;
    const int c = vntDatos[1].toInt();
    if (!RejillaKarts::Valida(c)) return;
    const QString letra = rst.Campo(QStringLiteral("letra")).toString().toUpper();
    CeldaRejilla& k = Rejilla()[c];
    CapaTexto* flag = letra == QLatin1String("P")   ? &k.lblSensorPitLine
                      : letra == QLatin1String("R") ? &k.lblSensorVastel
                      : letra == QLatin1String("C") ? &k.lblSensorPalvor
                                                    : nullptr;
    if (!flag) return;
    PintaSensor(*flag, rst.Campo(QStringLiteral("estado")).toInt() == 1,
                Paleta(rst.Campo(QStringLiteral("color_texto"))),
                Paleta(rst.Campo(QStringLiteral("color_fondo"))));
}

// Both colours are resolved before anything is written, so a sensor with either one missing keeps
// its reset look, even when its state is 1. The palette pair shows only while the sensor is on;
// off is always black on grey without bold.
void frmPrincipal::PintaSensor(CapaTexto& flag, bool on, int t, int f) {
    const auto texto = ColorPaleta(t);
    const auto fondo = ColorPaleta(f);
    if (!texto || !fondo) return;
    flag.BackColor = on ? *fondo : kColorTextoGris;
    flag.ForeColor = on ? *texto : kNegro;
    flag.FontBold = on;
}

// A picture whose file cannot be read leaves the one shown before.
void frmPrincipal::PonEstadoKart(qint32 n, qint32 s, const QString& nota) {
    // Takes the kart number, not the cell index. State -1 hides the picture; any other state looks
    // up its image file. The note's text is not shown, only an icon when there is some.
    const int c = n - 1;
    if (!RejillaKarts::Valida(c) || !objDB) return;
    CeldaRejilla& k = Rejilla()[c];
    if (s != -1) {
        const QString imagen =
            objDB
                ->GetCampoDB(QStringLiteral("imagen"),
                             QStringLiteral("SELECT imagen FROM estados WHERE id=") + QString::number(s), 0,
                             nullptr, QString(), QVariant())
                .toString();
        const QString archivo = strCarpetaEstados + QStringLiteral("/") + imagen;
        QPixmap foto;
        if (!imagen.isEmpty() && ExisteArchivo(archivo) && foto.load(archivo)) {
            k.imgKart.Picture = foto;
            k.imgKart.Visible = true;
        }
    } else {
        k.imgKart.Visible = false;
    }
    if (nota.isEmpty()) {
        k.imgNota.Visible = false;
        return;
    }
    const QString icono = strCarpetaEstados + QStringLiteral("/nota.gif");
    QPixmap foto;
    if (ExisteArchivo(icono) && foto.load(icono)) {
        k.imgNota.Picture = foto;
        k.imgNota.Visible = true;
    }
}

// Shows the new state at once from the values received, then repaints the kart from the database,
// whose stored state and note replace them. For a kart that the row handler skips, such as one
// without a model, the first call is the only one that has effect. An unknown id gives number 0,
// hence cell -1, which PonEstadoKart is left to check.
void frmPrincipal::objVehiculo_SetEstado(qint32 IdKart, qint32 IdEstado, const QString& strNota,
                                         qint32 /*IdAviso*/) {
    if (!objDB) return;
    const qint64 n = EnteroDB(
        objDB->GetCampoDB(QStringLiteral("numero"),
                          QStringLiteral("SELECT numero FROM karts WHERE id=") + QString::number(IdKart), 0,
                          nullptr, 0, QVariant()));
    PonEstadoKart(static_cast<qint32>(n), IdEstado, strNota);
    ColoreaTransponders(IdKart);
}
