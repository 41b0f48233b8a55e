// Race modes: the mode offered for the next session (by time or by laps, with its name and colour),
// told to everybody, and the session row's name and mode while a session runs.
#include <QCoreApplication>
#include <QTimer>
#include <utility>

#include "common/db/ResultadoMySQL.h"
#include "common/hub/clsCliente.h"
#include "common/db/clsDB.h"
#include "common/hub/modWinSock.h"
#include "common/util/Colores.h"
#include "console/principal/DatosPrestados.h"
#include "console/principal/frmPrincipal.h"

namespace {
constexpr std::uint32_t kNegro = 0x000000;
constexpr std::uint32_t kBlanco = 0xFFFFFF;
// How long a joining console waits for the others to tell their race mode.
constexpr int kEsperaModoCarreraMs = 1500;
constexpr int kAgruparModosMs = 100;

QString DestinoConsolasModo() {
    return QStringLiteral("*.") + QCoreApplication::applicationName();
}
}  // namespace

// The active mode with the smallest id above the given one (the first for -1); -1 for none.
qint32 frmPrincipal::SiguienteModoCarrera(qint32 id) {
    if (!objDB) return -1;
    QString sql = QStringLiteral("SELECT * FROM modos_carrera WHERE activo=1");
    if (id != -1) sql += QStringLiteral(" AND id>") + QString::number(id);
    sql += QStringLiteral(" ORDER BY id LIMIT 1");
    return Entero(objDB->GetCampoDB(QStringLiteral("id"), sql, 0, nullptr, QString()).toString())
        .value_or(-1);
}

void frmPrincipal::PonModoCarreraActivo(bool blnSiguiente) {
    if (!objDB) return;
    const qint32 anterior = lngIdModoCarrera;
    if (blnSiguiente) {
        lngIdModoCarrera = SiguienteModoCarrera(lngIdModoCarrera);
        if (lngIdModoCarrera == -1) lngIdModoCarrera = SiguienteModoCarrera(-1);
        // A single active mode: nothing changes.
        if (lngIdModoCarrera == anterior) return;
    }
    if (lngIdModoCarrera == -1) {
        // No active mode at all: the label, the id and the mode text stay together as they were, so
        // a session is not recorded without the mode it runs in.
        lngIdModoCarrera = anterior;
        return;
    }
    objDB->SearchDB_SQL(
        QStringLiteral("SELECT * FROM modos_carrera WHERE id=") + QString::number(lngIdModoCarrera),
        QStringLiteral("modos_carrera"), QStringLiteral("PonModoCarreraActivo"), clsDB::kBuscar);
    SetModoCarrera();
}

void frmPrincipal::FilaPonModoCarreraActivo(ResultadoMySQL& rst) {
    const std::uint32_t fondo = ColorPorNombre(rst.Campo(QStringLiteral("color")).toString());
    PonCaptionCabe(lblModoCarrera, rst.Campo(QStringLiteral("nombre")).toString());
    lblModoCarrera->SetBackColor(fondo);
    lblModoCarrera->SetForeColor(ColorContraste(fondo));
    lngIdModoCarrera = rst.Campo(QStringLiteral("id")).toInt();
    strModo = rst.Campo(QStringLiteral("modo")).toString();
    lblModoCarrera->show();
}

void frmPrincipal::lblModoCarrera_Click() {
    PonModoCarreraActivo(true);
}

// The caption, the id and the mode text stay: only the look and the clicks go.
void frmPrincipal::ApagaModoCarrera() {
    lblModoCarrera->SetBackColor(kNegro);
    lblModoCarrera->SetForeColor(kBlanco);
    lblModoCarrera->setEnabled(false);
}

// A session learnt already running is timed in the mode it started in, which its row holds.
void frmPrincipal::AdoptaModoDeLaTanda() {
    if (!objDB) return;
    // Nothing when the row has no mode or its mode is no longer on record: the console keeps its own.
    const std::optional<qint32> id = Entero(
        objDB
            ->GetCampoDB(QStringLiteral("id"),
                         QStringLiteral("SELECT id FROM modos_carrera WHERE id=(SELECT modo_carrera_id FROM "
                                        "tandas ORDER BY id DESC LIMIT 1)"),
                         0, nullptr, QString())
            .toString());
    if (!id || *id == lngIdModoCarrera) return;
    lngIdModoCarrera = *id;
    PonModoCarreraActivo(false);
}

// The label shows the mode again, as it was before the session put it off.
void frmPrincipal::MuestraModoCarrera() {
    if (!objDB || lngIdModoCarrera == -1) return;
    objDB->SearchDB_SQL(
        QStringLiteral("SELECT * FROM modos_carrera WHERE id=") + QString::number(lngIdModoCarrera),
        QStringLiteral("modos_carrera"), QStringLiteral("PonModoCarreraActivo"), clsDB::kBuscar);
}

void frmPrincipal::SetNombreTanda() {
    SetNombreTanda(lblPantalla->Tag);
}

// The session follows the page: page 2 is the qualifying, page 3 the race.
void frmPrincipal::SetNombreTanda(const QString& pagina) {
    QString nombre;
    if (pagina == u"2")
        nombre = QStringLiteral("CLASIFICACION");
    else if (pagina == u"3")
        nombre = QStringLiteral("CARRERA");
    EditaTanda(QStringLiteral("SetNombreTanda"), nombre.isEmpty() ? QVariant() : QVariant(nombre));
}

// Until this console knows the mode the others use, its own first mode is neither told nor recorded.
void frmPrincipal::SetModoCarrera() {
    if (!modoAcordado_) return;
    EditaTanda(QStringLiteral("SetModoCarrera"),
               lngIdModoCarrera == -1 ? QVariant() : QVariant(lngIdModoCarrera));
    Envia(QStringLiteral("SETMODOCARRERA"), QStringLiteral("*"), CMD_MENSAJE,
          QString::number(lngIdModoCarrera));
}

// On joining the hub, the consoles already running are asked for their mode; when none answers in
// a moment, this console is alone (or all start together, each with the first active mode) and its
// own mode is told.
void frmPrincipal::PideModoCarrera() {
    if (modoAcordado_) return;
    Envia(QStringLiteral("MODOCARRERA"), DestinoConsolasModo(), CMD_MENSAJE);
    QTimer::singleShot(kEsperaModoCarreraMs, this, [this] {
        if (modoAcordado_ || !objCliente) return;
        modoAcordado_ = true;
        if (lngIdModoCarrera != -1) SetModoCarrera();
    });
}

void frmPrincipal::msgMODOCARRERA(const tMensaje& m) {
    if (m.orig == objCliente->NombreCliente() || !modoAcordado_ || lngIdModoCarrera == -1) return;
    Envia(QStringLiteral("SETMODOCARRERA"), m.orig, CMD_MENSAJE, QString::number(lngIdModoCarrera));
}

// Another console's mode, told to everybody or to this console's question: the label follows it. The
// sender told the screens and recorded it in the session row. Only the last of a burst matters: the
// first is shown at once, the last of those that follow within a moment at its end.
void frmPrincipal::msgSETMODOCARRERA(const tMensaje& m) {
    if (!objDB || m.orig == objCliente->NombreCliente()) return;
    if (!m.orig.endsWith(QStringLiteral(".") + QCoreApplication::applicationName())) return;
    const std::optional<qint32> id = Entero(m.data);
    if (!id || *id == -1) return;
    modoAcordado_ = true;
    modoPedido_ = *id;
    if (modoEnVentana_) {
        modoOtro_ = true;
        return;
    }
    modoEnVentana_ = true;
    modoOtro_ = false;
    MuestraModoCarrera(modoPedido_);
    QTimer::singleShot(kAgruparModosMs, this, [this] {
        modoEnVentana_ = false;
        if (std::exchange(modoOtro_, false)) MuestraModoCarrera(modoPedido_);
    });
}

void frmPrincipal::MuestraModoCarrera(qint32 id) {
    if (!objDB) return;
    const bool apagado = !lblModoCarrera->isEnabled();
    objDB->SearchDB_SQL(QStringLiteral("SELECT * FROM modos_carrera WHERE id=") + QString::number(id),
                        QStringLiteral("modos_carrera"), QStringLiteral("PonModoCarreraActivo"), clsDB::kBuscar);
    if (apagado) ApagaModoCarrera();
}

// The session row is the latest one, which the timing program made; without one there is nothing to
// change.
void frmPrincipal::EditaTanda(const QString& strName, const QVariant& valor) {
    if (!objDB || cmdInicioParo->Tag != u"1") return;
    const std::optional<qint32> id =
        Entero(objDB
                   ->GetCampoDB(QStringLiteral("id"), QStringLiteral("SELECT MAX(id) AS id FROM tandas"), 0,
                                nullptr, QString())
                   .toString());
    if (!id) return;
    DatosPrestados datos(*this, 1);
    vntDatos[1] = valor;
    objDB->EditDB(QStringLiteral("*"), QStringLiteral("tandas"), QStringLiteral("id=") + QString::number(*id),
                  strName);
}
