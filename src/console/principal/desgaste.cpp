// The wear diagram of a kart cell: a kart seen from above whose wheels and brake take a colour from
// the sessions run since the part was last renewed against those run between its last two renewals;
// worn parts blink on the one-second tick, which also keeps the time of day.
#include <QDateTime>
#include <QTime>
#include <cmath>

#include "common/db/clsDB.h"
#include "common/util/modGeneral.h"
#include "console/principal/frmPrincipal.h"
#include "console/rejilla/ColoresCelda.h"
#include "console/rejilla/RejillaKarts.h"

namespace {

using namespace celda;
constexpr double kTwipsPorPixel = 15;
constexpr double kDesgasteMedio = 50;
constexpr double kDesgasteAlto = 80;

struct FormaKart {
    CapaForma CeldaRejilla::*forma;
    double left, top, width, height;
};

// Places in percent of the cell, in drawing order.
constexpr std::array<FormaKart, 8> kPlano = {{
    {&CeldaRejilla::shaRuedaDI, 30, 30, 10, 20},
    {&CeldaRejilla::shaRuedaDD, 60, 30, 10, 20},
    {&CeldaRejilla::shaEjeDelantero, 40, 40, 20, 0},
    {&CeldaRejilla::shaRuedaTI, 25, 70, 10, 20},
    {&CeldaRejilla::shaRuedaTD, 65, 70, 10, 20},
    {&CeldaRejilla::shaEjeTrasero, 35, 80, 30, 0},
    {&CeldaRejilla::shaChasis, 40, 40, 20, 40},
    {&CeldaRejilla::shaFreno, 40, 60, 20, 20},
}};

struct Pieza {
    CapaForma CeldaRejilla::*forma;
    qint32 averia;
};

// The wheels' new tyres and the brake, by repair code.
constexpr std::array<Pieza, 5> kPiezas = {{
    {&CeldaRejilla::shaRuedaDI, 5},
    {&CeldaRejilla::shaRuedaDD, 6},
    {&CeldaRejilla::shaRuedaTI, 7},
    {&CeldaRejilla::shaRuedaTD, 8},
    {&CeldaRejilla::shaFreno, 2},
}};

QString Renovacion(clsDB& db, qint64 kart, qint32 averia, const QString& antesDe) {
    QString sql = QStringLiteral("SELECT fechahora FROM karts_averias WHERE kart_id=") +
                  QString::number(kart) + QStringLiteral(" AND averia_id=") + QString::number(averia);
    if (!antesDe.isEmpty()) sql += QStringLiteral(" AND fechahora<") + antesDe;
    sql += QStringLiteral(" ORDER BY fechahora DESC LIMIT 1");
    const QVariant v = db.GetCampoDB(QStringLiteral("fechahora"), sql, 0, nullptr, QString());
    const QDateTime fecha = v.toDateTime();
    return fecha.isValid() ? FechaSQL(fecha, true, false, true) : QString();
}

// Sessions with laps of the kart whose start lies strictly inside the bounds given.
qint64 Tandas(clsDB& db, qint64 numero, const QString& condicion) {
    const QString sql =
        QStringLiteral(
            "SELECT COUNT(tandas_pilotos.vueltas) AS n FROM tandas_pilotos LEFT JOIN tandas ON "
            "tandas_pilotos.tanda_id=tandas.id WHERE tandas_pilotos.numero=") +
        QString::number(numero) + QStringLiteral(" AND ") + condicion;
    return db.GetCampoDB(QStringLiteral("n"), sql, 0, nullptr, 0, 0).toLongLong();
}

}  // namespace

void frmPrincipal::CargaFormasKart(qint32 i) {
    if (RejillaKarts::Valida(i)) Rejilla().CopiaFormas(i);
}

void frmPrincipal::DibujaKart(qint32 i, qint32 L, qint32 T, qint32 W, qint32 H) {
    if (!RejillaKarts::Valida(i)) return;
    CeldaRejilla& k = Rejilla()[i];
    for (const FormaKart& f : kPlano)
        ColocaForma(k.*f.forma, L, T, W, H, f.left, f.top, f.width, f.height, 1, k.lblKart.ForeColor);
    ColoreaAverias(i);
}

// The border is given per mille of the width in twips; the grid works in pixels, 15 twips each.
void frmPrincipal::ColocaForma(CapaForma& forma, double L, double T, double W, double H, double pL, double pT,
                               double pW, double pH, double f, ColorBGR color) {
    forma.Rect = QRectF(L + pL * W / 100, T + pT * H / 100, pW * W / 100, pH * H / 100);
    forma.BorderWidth = std::max(1, static_cast<int>(std::lround(f * W * kTwipsPorPixel / 1000)));
    forma.BorderColor = color;
    forma.Visible = true;
}

// A part that stops blinking is shown again, so a renewed part never stays hidden.
void frmPrincipal::ColoreaAverias(qint32 i) {
    if (!RejillaKarts::Valida(i)) return;
    const ColorBGR piloto = Rejilla().Celda(i).lblPiloto.ForeColor;
    for (const Pieza& p : kPiezas) {
        QString marca;
        const ColorBGR color = ColorDesgaste(marca, i, p.averia, piloto, kAmarillo);
        CeldaRejilla& k = Rejilla()[i];
        CapaForma& forma = k.*p.forma;
        forma.BackColor = color;
        forma.Tag = marca;
        if (marca.isEmpty() && k.lblKart.Visible) forma.Visible = true;
    }
}

ColorBGR frmPrincipal::ColorDesgaste(QString& marca, qint32 i, qint32 a, ColorBGR c80, ColorBGR c50) {
    marca.clear();
    if (!RejillaKarts::Valida(i) || !objDB) return kNegro;
    const CapaTexto& kart = Rejilla().Celda(i).lblKart;
    const auto id = Entero(kart.Tag);
    const auto numero = Entero(kart.Caption);
    if (!id || !numero) return kNegro;
    const QString f1 = Renovacion(*objDB, *id, a, QString());
    if (f1.isEmpty()) return kNegro;
    const QString f2 = Renovacion(*objDB, *id, a, f1);
    if (f2.isEmpty()) return kNegro;
    const qint64 antes =
        Tandas(*objDB, *numero,
               QStringLiteral("tandas.`start`>") + f2 + QStringLiteral(" AND tandas.`start`<") + f1);
    const qint64 desde = Tandas(*objDB, *numero, QStringLiteral("tandas.`start`>") + f1);
    if (antes <= 0) return kNegro;
    const double desgaste = static_cast<double>(desde) * 100 / static_cast<double>(antes);
    if (desgaste < kDesgasteMedio) return kVerde;
    if (desgaste < kDesgasteAlto) return c50;
    marca = QStringLiteral("1");
    return c80;
}

void frmPrincipal::tmrReloj_Timer() {
    const bool conDosPuntos = lblHora->Tag.isEmpty();
    lblHora->setText(TextoHora(QTime::currentTime(), conDosPuntos));
    lblHora->Tag = conDosPuntos ? QStringLiteral(":") : QString();
    Rejilla().Parpadea();
}

QString frmPrincipal::TextoHora(const QTime& hora, bool conDosPuntos) {
    return hora.toString(conDosPuntos ? QStringLiteral("h:mm") : QStringLiteral("h mm"));
}
