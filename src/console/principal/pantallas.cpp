// The screens of the track: the main screen's destination, the pages of its station with the page
// label that follows the page the screen reports, and the track-layout display.
#include <QFontMetrics>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "common/db/ResultadoMySQL.h"
#include "common/db/clsDB.h"
#include "common/hub/modWinSock.h"
#include "common/media/modPrincipal.h"
#include "common/util/Colores.h"
#include "console/principal/frmPrincipal.h"
#include "console/principal/tandas_lectura.h"

namespace {
constexpr std::uint32_t kNegro = 0x000000;
constexpr std::uint32_t kBlanco = 0xFFFFFF;
}  // namespace

// The main screen is the screen program of the station named by "pantalla_principal"; without one
// (or without its computer name) every screen program is addressed.
QString frmPrincipal::DestinoPantalla() {
    if (!objDB) return QStringLiteral("*.Lustrel");
    const qint32 estacion = objDB->GetValorDBn(QStringLiteral("pantalla_principal"), nullptr, -2, -2).toInt();
    const QString ordenador =
        objDB->GetValorDB(QStringLiteral("ordenador"), nullptr, QString(), QString(), estacion).toString();
    return (ordenador.isEmpty() ? QStringLiteral("*") : ordenador) + QStringLiteral(".Lustrel");
}

std::uint32_t frmPrincipal::ColorPorNombre(const QString& nombre) {
    static const QHash<QString, std::uint32_t> colores = {
        {QStringLiteral("amarillo"), 0x00FFFF}, {QStringLiteral("azul"), 0xFF0000},
        {QStringLiteral("blanco"), kBlanco},    {QStringLiteral("negro"), kNegro},
        {QStringLiteral("rojo"), 0x0000FF},     {QStringLiteral("verde"), 0x00FF00},
    };
    return colores.value(nombre.toLower(), kBlanco);
}

// The pages in the order the database gives them.
void frmPrincipal::CargaPantallasEnMemoria(qint32 caja) {
    lngPantallas.clear();
    if (!objDB) return;
    objDB->SearchDB(QStringLiteral("id"), QStringLiteral("pantallas"), QString(),
                    QStringLiteral("caja_id=") + QString::number(caja), QString(),
                    QStringLiteral("CargaPantallasEnMemoria"), clsDB::kBuscar, -1);
}

// Only the label's Tag moves here: the caption and colour follow when the screen reports the page.
void frmPrincipal::SiguientePantalla() {
    if (NumPantallas() < 1) return;
    const qsizetype i = lngPantallas.indexOf(static_cast<qint32>(NumeroDelante(lblPantalla->Tag)));
    const qint32 nueva = (i < 0 || i == lngPantallas.size() - 1) ? lngPantallas.first() : lngPantallas[i + 1];
    lblPantalla->Tag = QString::number(nueva);
    Envia(QStringLiteral("PANTALLA_ACTIVA"), DestinoPantalla(), CMD_MENSAJE, QString::number(nueva));
    SetNombreTanda();
}

void frmPrincipal::lblPantalla_Click() {
    SiguientePantalla();
}

// The page a screen says it shows. The data is a whole number (checked before the dispatch).
// Only the last page asked matters: the first is searched at once, and those of a burst that follow
// within a moment once, the last of them, at its end.
void frmPrincipal::msgPANTALLA_ACTIVA(const tMensaje& m) {
    paginaPedida_ = *Entero(m.data);
    if (busquedaPaginaPedida_) {
        paginaOtra_ = true;
        return;
    }
    busquedaPaginaPedida_ = true;
    paginaOtra_ = false;
    BuscaPantallaActiva(paginaPedida_);
    QTimer::singleShot(100, this, [this] {
        busquedaPaginaPedida_ = false;
        if (!std::exchange(paginaOtra_, false)) return;
        tMensaje otra;
        otra.data = QString::number(paginaPedida_);
        msgPANTALLA_ACTIVA(otra);
    });
}

void frmPrincipal::BuscaPantallaActiva(qint32 id) {
    if (!objDB) return;
    const bool primera = lblPantalla->Tag.isEmpty();
    objDB->SearchDB_SQL(
        QStringLiteral(
            "SELECT pantallas.id, pantallas.caja_id, pantallas.nombre, "
            "pantallas_columnas.color_cabecera AS color FROM pantallas LEFT JOIN pantallas_columnas "
            "ON pantallas.id=pantallas_columnas.pantalla_id WHERE pantallas.id=%1 "
            "AND pantallas_columnas.columna=1")
            .arg(id),
        QStringLiteral("pantallas"), QStringLiteral("PonPantallaActiva"), clsDB::kBuscar);
    // The page list has just come: with no session running, the called turn's page follows.
    if (primera && !lblPantalla->Tag.isEmpty()) ActivaPantallaTurno(QString());
}

// The first page reported fixes the page list for the rest of the run.
void frmPrincipal::FilaPonPantallaActiva(ResultadoMySQL& rst) {
    if (lblPantalla->Tag.isEmpty())
        CargaPantallasEnMemoria(
            static_cast<qint32>(NumeroDelante(rst.Campo(QStringLiteral("caja_id")).toString())));
    const std::uint32_t fondo = ColorPorNombre(rst.Campo(QStringLiteral("color")).toString());
    PonCaptionCabe(lblPantalla, rst.Campo(QStringLiteral("nombre")).toString().toUpper());
    lblPantalla->SetBackColor(fondo);
    lblPantalla->SetForeColor(ColorContraste(fondo));
    lblPantalla->Tag = rst.Campo(QStringLiteral("id")).toString();
    lblPantalla->show();
}

// A longer name gets smaller letters rather than being cut; a shorter one gets them back up to the
// label's full size, which follows any scaling of the window made meanwhile.
void frmPrincipal::PonCaptionCabe(KLabel* etiqueta, const QString& caption) {
    constexpr int kMargen = 4;
    constexpr qreal kMinimo = 6.0, kPaso = 0.5;
    const char* kLleno = "puntosLlenos";
    const char* kPuesto = "puntosPuestos";
    QFont letra = etiqueta->font();
    const qreal actual = letra.pointSizeF();
    qreal lleno = actual;
    if (etiqueta->property(kLleno).isValid() && etiqueta->property(kPuesto).toReal() > 0)
        lleno = etiqueta->property(kLleno).toReal() * actual / etiqueta->property(kPuesto).toReal();
    qreal puntos = lleno;
    for (; puntos > kMinimo; puntos -= kPaso) {
        letra.setPointSizeF(puntos);
        if (QFontMetrics(letra).horizontalAdvance(caption) <= etiqueta->width() - kMargen) break;
    }
    puntos = std::max(puntos, kMinimo);
    letra.setPointSizeF(puntos);
    etiqueta->setFont(letra);
    etiqueta->setProperty(kLleno, lleno);
    etiqueta->setProperty(kPuesto, puntos);
    etiqueta->setText(caption);
}

void frmPrincipal::cmdTrazado_Click() {
    SonidoClick();
    const bool encendido = cmdTrazado->BackColor() == kNegro;
    cmdTrazado->SetBackColor(encendido ? kBlanco : kNegro);
    cmdTrazado->SetForeColor(encendido ? kNegro : kBlanco);
    Envia(QStringLiteral("TRAZADO"), DestinoPantalla(), CMD_MENSAJE,
          encendido ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmPrincipal::cmdTrazado_MouseUp() {
    FocoCodBarras();
}

void frmPrincipal::EnlazaPantallas() {
    connect(lblPantalla, &KLabel::Click, this, &frmPrincipal::lblPantalla_Click);
    connect(lblModoCarrera, &KLabel::Click, this, &frmPrincipal::lblModoCarrera_Click);
    connect(cmdTrazado, &QPushButton::clicked, this, &frmPrincipal::cmdTrazado_Click);
    connect(cmdTrazado, &QPushButton::released, this, &frmPrincipal::cmdTrazado_MouseUp);
}

bool frmPrincipal::FilaPantallas(const QString& strName, ResultadoMySQL& rst) {
    if (strName == u"CargaPantallasEnMemoria") {
        // Each row at its place in the result, 1 for the first.
        const qint64 posicion = rst.Posicion();
        if (posicion < 1) return true;
        if (lngPantallas.size() < posicion) lngPantallas.resize(posicion);
        lngPantallas[posicion - 1] = rst.Campo(QStringLiteral("id")).toInt();
    } else if (strName == u"PonPantallaActiva") {
        FilaPonPantallaActiva(rst);
    } else if (strName == u"PonModoCarreraActivo") {
        FilaPonModoCarreraActivo(rst);
    } else if (strName == u"SetNombreTanda") {
        rst.FijarCampo(QStringLiteral("nombre"), vntDatos.value(1));
    } else if (strName == u"SetModoCarrera") {
        rst.FijarCampo(QStringLiteral("modo_carrera_id"), vntDatos.value(1));
    } else {
        return false;
    }
    return true;
}
