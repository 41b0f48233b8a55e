// The pass list's loading, its rows, the choice of a row and the two moves.
#include "console/pases/frmPases.h"

#include <QDateTime>
#include <QTableWidget>
#include <QTimer>
#include <array>
#include <utility>

#include "common/db/ConexionMySQL.h"
#include "common/db/clsDB.h"
#include "common/media/modPrincipal.h"
#include "common/ui/modVentana.h"
#include "common/util/Colores.h"
#include "common/util/modGeneral.h"
#include "console/CeldaTabla.h"

std::function<void(frmPases&)> frmPases::ProximaRespuesta;

namespace {

// Each search carries one of these names, and the database events compare it to tell whose rows
// they are getting.
const QString kPonTitulo = QStringLiteral("PonTitulo");
const QString kCargaLista = QStringLiteral("CargaLista");
// A model without a colour of its own is shown in light grey.
constexpr int kPaletaSinColor = 7;
constexpr int kColLinea = 0;
// Holds the raw state code that ActivaBotones compares; the last column shows the same state in
// words.
constexpr int kColEstado = 1;
// Percent of the list's width per column: the ticket line and the state are kept, not shown.
constexpr std::array<int, frmPases::kColumnas> kPorcentajes = {0, 0, 20, 15, 15, 25, 25};
constexpr std::array<std::int32_t, frmPases::kColumnas> kAlineaciones = {
    kCeldaCentro, kCeldaCentro, kCeldaCentro, kCeldaCentro, kCeldaCentro, kCeldaIzquierda, kCeldaCentro};
// Where a row keeps its ticket: the move covers every pass of the row's ticket.
constexpr int kPapelTicket = Qt::UserRole;

const QStringList& Cabecera() {
    static const QStringList c = {QStringLiteral("linea_id"),  QString(),
                                  QStringLiteral("Nº Ticket"), QStringLiteral("Hora"),
                                  QStringLiteral("Pases"),     QStringLiteral("Vehiculo"),
                                  QStringLiteral("Estado")};
    return c;
}

QString Texto(const QVariant& v) {
    return v.isValid() ? v.toString() : QString();
}

QString TextoEstado(const QString& estado) {
    if (estado == u"0") return QStringLiteral("en Espera");
    if (estado == u"1") return QStringLiteral("en Boxes");
    if (estado == u"2") return QStringLiteral("en Pista");
    return QStringLiteral("Desconocido");
}

// A time of day as "hh:mm"; a time beyond a day, as the database wrote it, cut the same way.
QString Hora(const QVariant& hora) {
    // A time that is not a QTime is cut at its last colon: "26:15:00" gives "26:15", and a text
    // without a colon stays whole.
    if (hora.typeId() == QMetaType::QTime) return hora.toTime().toString(QStringLiteral("hh:mm"));
    const QString t = Texto(hora);
    return t.left(t.lastIndexOf(u':') > 0 ? t.lastIndexOf(u':') : t.size());
}

}  // namespace

frmPases::frmPases(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral("Pases"));
    Disena();
}

// Defined here, where clsDB is a complete type, as the unique_ptr needs it to delete the object.
frmPases::~frmPases() = default;

// The order matters: the window is scaled before the list is measured, the frame exists before the
// title recolours it, and the title has its colours before the list's heading borrows them.
void frmPases::Ejecutar(qint32 idModelo) {
    IdModelo = idModelo;
    objDB = ObjetoDBDe(this, &frmPases::objDB_InitActionDB, &frmPases::objDB_BeforeActionDB);
    AjustaPantalla800(this);
    AjustaRejilla();
    Shape1 = MarcoVentana(this, kAmarillo, 5);
    PonTitulo();
    CargaLista();
    ActivaBotones();

    if (ProximaRespuesta) {
        // The zero timer fires once exec() runs its event loop, so the answer meets a window on
        // show. The exchange empties the static member, which keeps the answer from serving a
        // second display.
        QTimer::singleShot(0, this, [this, respuesta = std::exchange(ProximaRespuesta, nullptr)] {
            respuesta(*this);
            if (isVisible()) Form_Unload();
        });
    }
    exec();
}

void frmPases::PonTitulo() {
    objDB->SearchDB(QStringLiteral("*"), QStringLiteral("vehiculos"), QString(),
                    QStringLiteral("id=") + QString::number(IdModelo), QString(), kPonTitulo);
}

// Runs only when the vehicle is found; otherwise the title keeps its design text and colours.
void frmPases::FilaPonTitulo(ResultadoMySQL& rst) {
    lblTitulo->setText(QStringLiteral("Pases del día - ") + Texto(rst.Campo(QStringLiteral("vehiculo"))));
    const QVariant color = rst.Campo(QStringLiteral("color"));
    // A missing colour and a number the palette does not know both end in the default colour.
    const std::optional<ColorBGR> paleta = color.isValid() ? ColorPaleta(color.toInt()) : std::nullopt;
    const ColorBGR fondo = paleta.value_or(*ColorPaleta(kPaletaSinColor));
    lblTitulo->SetBackColor(fondo);
    lblTitulo->SetForeColor(ColorContraste(fondo));
    Shape1->SetBorderColor(lblTitulo->ForeColor());
    PonColor(this, {QPalette::Window}, fondo);
}

void frmPases::CargaLista() {
    const QString sql =
        QStringLiteral(
            "SELECT lineas.id as linea_id,tickets.id AS ticket_id,tickets.numero,tickets.hora,"
            "vehiculos.vehiculo,COUNT(pases.id) AS cantidad,pases.estado FROM (((pases LEFT JOIN vehiculos "
            "ON "
            "pases.vehiculo_id=vehiculos.id) LEFT JOIN lineas ON pases.linea_id=lineas.id) LEFT JOIN "
            "elementos ON lineas.elemento_id=elementos.id) LEFT JOIN tickets ON lineas.ticket_id=tickets.id "
            "WHERE tickets.fecha=") +
        FechaSQL(QDateTime::currentDateTime(), false, false, true) +
        QStringLiteral(" AND tickets.anulado=0 AND pases.usado=0 AND pases.vehiculo_id=") +
        QString::number(IdModelo) +
        QStringLiteral(" GROUP BY tickets.id,pases.estado ORDER BY tickets.id DESC");

    lstPases->clear();
    lstPases->setRowCount(0);
    lstPases->setColumnCount(kColumnas);
    const int ancho = AnchoUtil();
    for (int c = 0; c < kColumnas; ++c) {
        lstPases->setColumnWidth(c, ancho * kPorcentajes[c] / 100);
        lstPases->setColumnHidden(c, kPorcentajes[c] == 0);
    }
    lstPases->setUpdatesEnabled(false);
    // The layer reports a refused or lost search through its error events and clears the error:
    // they are listened to for this search, passed on to what the object had.
    bool fallo = false;
    auto errorAntes = objDB->ErrorDetectado;
    auto conexionAntes = objDB->ErrorConexion;
    objDB->ErrorDetectado = [&](qint16 n, const QString& texto, const QString& sentencia) {
        fallo = true;
        if (errorAntes) errorAntes(n, texto, sentencia);
    };
    objDB->ErrorConexion = [&] {
        fallo = true;
        if (conexionAntes) conexionAntes();
    };
    objDB->SearchDB_SQL(sql, QString(), kCargaLista, clsDB::kBuscar);
    objDB->ErrorDetectado = std::move(errorAntes);
    objDB->ErrorConexion = std::move(conexionAntes);
    // The header stands over an empty list too, and the message says why it is empty.
    if (lstPases->rowCount() == 0) AddFila(1, Cabecera());
    lstPases->setUpdatesEnabled(true);
    if (fallo) {
        lblError->setText(kListaNoCargada);
        lblError->show();
    }
    lstPases->setCurrentCell(0, kColLinea, QItemSelectionModel::NoUpdate);
}

void frmPases::FilaCargaLista(ResultadoMySQL& rst) {
    const QString estado = Texto(rst.Campo(QStringLiteral("estado")));
    // One more than the record's position, because the heading takes up a row.
    AddFila(static_cast<int>(rst.Posicion()) + 1,
            {Texto(rst.Campo(QStringLiteral("linea_id"))), estado, Texto(rst.Campo(QStringLiteral("numero"))),
             Hora(rst.Campo(QStringLiteral("hora"))), Texto(rst.Campo(QStringLiteral("cantidad"))),
             Texto(rst.Campo(QStringLiteral("vehiculo"))), TextoEstado(estado)});
    // The ticket id travels in the hidden line cell of the row just added, where MueveFila reads
    // it.
    if (QTableWidgetItem* linea = lstPases->item(lstPases->rowCount() - 1, kColLinea))
        linea->setData(kPapelTicket, rst.Campo(QStringLiteral("ticket_id")));
}

// Filas is the new row count, so the texts go into row Filas - 1. Without columns, before
// CargaLista has set them, nothing is added.
void frmPases::AddFila(int Filas, const QStringList& textos) {
    if (lstPases->columnCount() < 1) return;
    lstPases->setRowCount(Filas);
    lstPases->setCurrentCell(Filas - 1, 0, QItemSelectionModel::NoUpdate);
    for (int c = 0; c < kColumnas && c < textos.size(); ++c) PonCelda(c, textos[c]);
}

void frmPases::PonCelda(int Columna, const QString& Texto) {
    const int fila = lstPases->currentRow();
    // Only the column moves: the row set by AddFila is kept, and FormatoCelda reads it to tell the
    // heading from the rows.
    lstPases->setCurrentCell(fila, Columna, QItemSelectionModel::NoUpdate);
    FormatoCelda(Columna);
    if (QTableWidgetItem* celda = lstPases->item(fila, Columna)) celda->setText(Texto);
}

// The header in the title's colours turned round; the rows white on black; no cell bold.
void frmPases::FormatoCelda(int Columna) {
    const bool cabecera = lstPases->currentRow() == 0;
    FormatoCeldaActual(lstPases, cabecera ? lblTitulo->BackColor() : kBlanco,
                       cabecera ? lblTitulo->ForeColor() : kNegro, QString(), -1, false,
                       kAlineaciones[Columna]);
}

// Row 0 is the heading and -1 means no current cell, so neither is a choice.
bool frmPases::FilaElegida() const {
    return lstPases->currentRow() > 0;
}

// Gives 0 when the cell is missing or its text is not a number.
qint32 frmPases::NumeroCelda(int Columna) const {
    const QTableWidgetItem* celda = lstPases->item(lstPases->currentRow(), Columna);
    return celda ? celda->text().toInt() : 0;
}

// A click on the heading takes the highlight away and, through ActivaBotones, turns both moves
// off.
void frmPases::lstPases_Click() {
    if (FilaElegida())
        lstPases->selectRow(lstPases->currentRow());
    else
        lstPases->clearSelection();
    ActivaBotones();
}

void frmPases::ActivaBotones() {
    const bool fila = FilaElegida();
    const QTableWidgetItem* estado = fila ? lstPases->item(lstPases->currentRow(), kColEstado) : nullptr;
    const QString e = estado ? estado->text() : QString();
    // Each button serves one starting state, so a row in state "2", on the track, enables neither.
    cmdBoxes->setEnabled(fila && e == u"0");
    cmdEspera->setEnabled(fila && e == u"1");
    if (fila) lstPases->selectRow(lstPases->currentRow());
}

void frmPases::cmdBoxes_Click() {
    SonidoClick();
    TrasMover(MueveFila(0, 1), aBoxes);
}

void frmPases::cmdEspera_Click() {
    SonidoClick();
    TrasMover(MueveFila(1, 0), enEspera);
}

// The row shows the ticket's passes of this model in one state, over all its lines: all of them
// move, or the operator would see passes left behind.
bool frmPases::MueveFila(int desde, int hasta) {
    const QTableWidgetItem* linea = lstPases->item(lstPases->currentRow(), kColLinea);
    bool ok = false;
    // A missing cell or an unreadable ticket id leaves ok false, and no statement is sent.
    const qlonglong ticket = linea ? linea->data(kPapelTicket).toLongLong(&ok) : 0;
    if (!ok || !objDB) return false;
    // The starting state is checked again in the statement, so a pass whose state has changed
    // since the list was loaded is left alone.
    const QString sql =
        QStringLiteral(
            "UPDATE pases INNER JOIN lineas ON pases.linea_id=lineas.id INNER JOIN tickets ON "
            "lineas.ticket_id=tickets.id SET pases.estado=") +
        QString::number(hasta) + QStringLiteral(" WHERE tickets.id=") + QString::number(ticket) +
        QStringLiteral(" AND tickets.anulado=0 AND pases.vehiculo_id=") + QString::number(IdModelo) +
        QStringLiteral(" AND pases.estado=") + QString::number(desde) + QStringLiteral(" AND pases.usado=0");
    ConexionMySQL& cn = *objDB->Conexion();
    // An error number left by an earlier statement would otherwise make this move look refused.
    cn.LimpiarError();
    const auto rst = objDB->EjecutarSQL(sql);
    return rst && cn.NumeroError() == 0;
}

// A refused move is told and the window stays open; a move done is reported and closes it.
void frmPases::TrasMover(bool hecho, const std::function<void(qint32)>& evento) {
    if (!hecho) {
        lblError->setText(kMovimientoRechazado);
        lblError->show();
        return;
    }
    lblError->hide();
    // Raised before the unloading, while the list still holds its current row; an event the caller
    // left unbound is skipped.
    if (evento) evento(NumeroCelda(kColLinea));
    Form_Unload();
}

void frmPases::cmdCancelar_Click() {
    SonidoClick();
    Form_Unload();
}

// Esc and the close box close the list as "Cerrar" does.
void frmPases::reject() {
    Form_Unload();
}

// The one way out for the buttons, Esc and the close box, so exec() ends with Accepted in each
// case. Clearing the frame's pointer lets a second call pass without deleting it twice.
void frmPases::Form_Unload() {
    delete Shape1;
    Shape1 = nullptr;
    done(QDialog::Accepted);
    objDB.reset();
}

void frmPases::objDB_InitActionDB(const QString& strName, qint32, bool&) {
    // AddFila(1, ...) sets the row count to 1, so the heading has to come before the records or it
    // would cut them off.
    if (strName == kCargaLista) AddFila(1, Cabecera());
}

void frmPases::objDB_BeforeActionDB(const QString& strName, ResultadoMySQL& rst, qint32, bool&) {
    if (strName == kPonTitulo)
        FilaPonTitulo(rst);
    else if (strName == kCargaLista)
        FilaCargaLista(rst);
}
