// The pass summary: per vehicle model, the passes waiting, in the pit and on the track, with the
// turns of the day when the cash desks sell them; the next turn's page for the main screen; the
// new-customer announcement; the click that opens a model's pass list.
#include <QDate>
#include <QTableWidget>
#include <cmath>

#include "common/db/ConexionMySQL.h"
#include "common/db/TextoSQL.h"
#include "common/db/clsDB.h"
#include "common/hub/modWinSock.h"
#include "common/media/modPrincipal.h"
#include "common/util/Colores.h"
#include "common/util/EsperaEventos.h"
#include "console/CeldaTabla.h"
#include "console/principal/DatosPrestados.h"
#include "console/principal/frmPrincipal.h"

namespace {

// The server's answer to a statement that waited its whole lock limit.
constexpr unsigned kEsperaBloqueoAgotada = 1205;

constexpr std::uint32_t kNegro = 0x000000;
constexpr std::uint32_t kBlanco = 0xFFFFFF;
// Colours hold blue in the high byte and red in the low one (0xBBGGRR), so 0xFF0000 is blue here,
// not red.
constexpr std::uint32_t kAzul = 0xFF0000;
constexpr int kPaletaBlanco = 15;
constexpr qint64 kSinLimite = 999999;
// Both the fallback text TurnoActual() returns and the value its callers compare against.
// ActivaPantallaTurno also uses it to recognise the -1 of a page lookup once that has become text.
const QString kSinTurno = QStringLiteral("-1");

// Today as turn codes begin.
QString Hoy() {
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

QString HoyComoPatron() {
    // The percent sign goes in before TextoSQL, so it is part of the SQL text: on 9 March 2025 the
    // pattern is 20250309%, which matches every turn code of that day. A pass without a turn is
    // NULL and never matches.
    return TextoSQL(Hoy() + u'%');
}

// The open turns: no turn row, or one that is not blocked.
const QString kTurnoAbierto = QStringLiteral("(pases_turnos.bloqueo=0 OR pases_turnos.bloqueo IS NULL)");

// Goes through text and double, then cuts the decimals: "12.7" gives 12. NULL, empty or
// non-numeric values give 0, which is why the summary can read a SUM over nothing as no passes.
qint32 Entero32(const QVariant& v) {
    if (!v.isValid()) return 0;
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok ? static_cast<qint32>(d) : 0;
}

// A setting or a count as a whole number; 999999 (no limit) when it is empty or no number.
qint64 EnteroOSinLimite(const QVariant& v) {
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    // Rounds where Entero32 cuts: "12.5" gives 13.
    return ok ? std::llround(d) : kSinLimite;
}

QString Cuenta(qint32 n) {
    // Zero leaves the cell blank, so only real counts stand out in the grid.
    return n > 0 ? QString::number(n) : QString();
}

}  // namespace

// Redraws first, so the summary is already current when the announcement starts, and tells the
// ticket boxes last. blnNuevos asks for the announcement, which is still made only when tickets
// have come in since the last one.
void frmPrincipal::ActualizaPases(bool blnNuevos) {
    RellenaListaPases();
    if (blnNuevos && HayTicketsNuevos()) {
        Habla(QStringLiteral("nuevos_clientes"));
        if (!ProgramaEnMarcha()) return;
        // The mark moves only after an announcement. Without this step the same tickets would be
        // announced again at the next call.
        lngUltimoTicket = UltimoTicket();
    }
    Envia(QStringLiteral("TICKET_BOXES"), QStringLiteral("*"), CMD_MENSAJE);
}

qint32 frmPrincipal::UltimoTicket() {
    // A mark of -1 lies below any ticket id, so HayTicketsNuevos would then count every ticket as
    // new.
    if (!objDB) return -1;
    return Entero32(objDB->GetCampoDBErr(
        QStringLiteral("id"), QStringLiteral("SELECT MAX(id) AS id FROM tickets WHERE 1=1"), 0, nullptr, -1));
}

bool frmPrincipal::HayTicketsNuevos() {
    if (!objDB) return false;
    // Counts ticket lines, not tickets, and only those whose element belongs to a vehicle. A
    // ticket that sells nothing but other goods triggers no announcement.
    const QVariant n = objDB->GetCampoDB(
        QStringLiteral("n"),
        QStringLiteral("SELECT COUNT(*) AS n FROM lineas LEFT JOIN elementos ON "
                       "lineas.elemento_id=elementos.id WHERE lineas.ticket_id>") +
            QString::number(lngUltimoTicket) + QStringLiteral(" AND elementos.vehiculo_id IS NOT NULL"),
        0, nullptr, 0, 0);
    return Entero32(n) != 0;
}

// Builds the query for the lowest of today's open turns having a pass with this state and used
// flag, leaving out cancelled tickets. States are 0 waiting, 1 in the pit, 2 on the track. An
// empty strTurno accepts any turn and makes blnDistinto irrelevant; otherwise blnDistinto chooses
// between every turn but that one and that one alone.
QString frmPrincipal::SQLPase(std::int16_t intEstado, std::int16_t intUsado, const QString& strTurno,
                              bool blnDistinto) {
    QString sql = QStringLiteral(
                      "SELECT pases.turno FROM pases RIGHT JOIN vehiculos ON pases.vehiculo_id=vehiculos.id "
                      "LEFT JOIN lineas ON pases.linea_id=lineas.id LEFT JOIN tickets ON "
                      "lineas.ticket_id=tickets.id LEFT JOIN pases_turnos ON pases.turno=pases_turnos.turno "
                      "WHERE tickets.anulado=0 AND pases.turno LIKE ") +
                  HoyComoPatron() + QStringLiteral(" AND pases.estado=") + QString::number(intEstado) +
                  QStringLiteral(" AND pases.usado=") + QString::number(intUsado);
    if (!strTurno.isEmpty())
        sql += QStringLiteral(" AND pases.turno") +
               (blnDistinto ? QStringLiteral("<>") : QStringLiteral("=")) + TextoSQL(strTurno);
    return sql + QStringLiteral(" AND ") + kTurnoAbierto + QStringLiteral(" ORDER BY pases.turno LIMIT 1");
}

// The lowest of today's open turns that still has a pass neither on the track nor used; "-1" for none.
QString frmPrincipal::TurnoActual() {
    if (!objDB) return kSinTurno;
    // Passes in the pit still hold their turn as the current one; when its last pass goes onto the
    // track, the next open turn takes over.
    return objDB
        ->GetCampoDB(QStringLiteral("turno"),
                     QStringLiteral("SELECT pases.turno FROM pases LEFT JOIN pases_turnos ON "
                                    "pases.turno=pases_turnos.turno WHERE pases.turno LIKE ") +
                         HoyComoPatron() +
                         QStringLiteral(" AND pases.estado<>2 AND pases.usado=0 AND pases.turno IS NOT NULL "
                                        "AND ") +
                         kTurnoAbierto + QStringLiteral(" ORDER BY pases.turno LIMIT 1"),
                     0, nullptr, kSinTurno, kSinTurno)
        .toString();
}

void frmPrincipal::RellenaListaPases() {
    if (!objDB) return;
    // With the passes held by another client every statement of the recount would wait its limit in
    // turn: once the first gives up, the summary stays as it was until the next recount.
    ConexionMySQL& cn = *objDB->Conexion();
    // An error left by an earlier statement would otherwise be taken below for a lock time-out of
    // this count, and the recount would be skipped.
    if (cn.Abierta()) cn.LimpiarError();
    // Because of the GROUP BY, the row read holds the count of a single turn, not the day's total.
    // Only whether it is above 0 matters: that decides if the turn column and the extra row are
    // shown.
    const qint32 n = Entero32(objDB->GetCampoDB(
        QStringLiteral("n"),
        QStringLiteral(
            "SELECT COUNT(*) AS n FROM pases LEFT JOIN pases_turnos ON pases.turno=pases_turnos.turno "
            "WHERE pases.turno LIKE ") +
            HoyComoPatron() + QStringLiteral(" AND pases.usado=0 AND ") + kTurnoAbierto +
            QStringLiteral(" GROUP BY pases.turno"),
        0, nullptr, 0, 0));
    if (cn.NumeroError() == kEsperaBloqueoAgotada) return;
    const bool conTurnos = n > 0;
    const QString turno = TurnoActual();
    ActivaPantallaTurno(turno);

    lstPases->setUpdatesEnabled(false);
    lstPases->clear();
    // One row more than there are labels: 5 labels with turns, 4 without. Heights are divided by
    // the labelled rows only, so a grid 300 high with turns gets rows of 60 and the spare one
    // falls below the visible area. Without turns, ColumnaTurnos still writes to row 4 of the
    // hidden column, so that row has to exist.
    const int filas = conTurnos ? 6 : 5;
    lstPases->setRowCount(filas);
    lstPases->setColumnCount(2);
    lstPases->setColumnHidden(1, !conTurnos);
    // The label column takes the full width until a model arrives; FilaRellenaListaPases then
    // shares the width out again.
    lstPases->setColumnWidth(0, lstPases->width());
    for (int f = 0; f < filas; ++f) lstPases->setRowHeight(f, lstPases->height() / (filas - 1));

    EtiquetasResumen(conTurnos);
    ColumnaTurnos(turno, conTurnos);
    const QString sql = SQLModelos(turno);
    {
        const DatosPrestados prestados(*this, 1);
        // This is how the count reaches FilaRellenaListaPases, which reads it back for each model
        // to choose the same layout as the labels.
        vntDatos[1] = n;
        objDB->SearchDB_SQL(sql, QString(), QStringLiteral("RellenaListaPases"), clsDB::kBuscar);
    }
    AjustaLetrasTabla(lstPases);
    lstPases->setUpdatesEnabled(true);
}

void frmPrincipal::EtiquetasResumen(bool conTurnos) {
    QStringList etiquetas = {QStringLiteral("Estado"), QStringLiteral("Espera"), QStringLiteral("Boxes"),
                             QStringLiteral("Pista")};
    // The new row shifts the meaning of the one below it. With turns, "Resto" shows enEspera
    // (later turns) and "Espera" shows sigTurno (the current turn); without turns, "Espera" shows
    // enEspera. The order must match the cells built in FilaRellenaListaPases.
    if (conTurnos) etiquetas.insert(1, QStringLiteral("Resto"));
    for (int f = 0; f < etiquetas.size(); ++f) {
        const bool cabecera = f == 0;
        PonCelda(f, 0, etiquetas[f], cabecera ? kBlanco : kAzul, cabecera ? kNegro : kBlanco, QString(), -1,
                 true, kAlineaIzquierda);
    }
}

// The turn column: the next turn called, the current one, those in the pit and on the track.
void frmPrincipal::ColumnaTurnos(const QString& turno, bool conTurnos) {
    lblTanda->setText(QString());
    const auto ultimas = [this](const QString& sql) {
        // Only the last two characters of the turn code are shown; the date at its start would be
        // the same for all of them.
        return objDB->GetCampoDB(QStringLiteral("turno"), sql).toString().right(2);
    };
    const auto celdaTurno = [this](int fila, const QString& texto) {
        PonCelda(fila, 1, texto, kBlanco, kNegro, QString(), -1, true, kAlineaCentro);
    };
    if (conTurnos) celdaTurno(0, QStringLiteral("Tanda"));
    // The current turn is excluded, so this is the lowest other turn with passes waiting. When
    // there is no current turn, "-1" excludes nothing.
    celdaTurno(1, ultimas(SQLPase(0, 0, turno, true)));
    if (conTurnos) {
        celdaTurno(2, ultimas(SQLPase(0, 0, turno, false)));
        QString enBoxes = ultimas(SQLPase(1, 0, QString(), false));
        // With nobody in the pit, the label falls back to the lowest turn that still has passes
        // waiting.
        if (enBoxes.isEmpty()) enBoxes = ultimas(SQLPase(0, 0, QString(), false));
        lblTanda->setText(enBoxes);
    }
    celdaTurno(3, ultimas(SQLPase(1, 0, QString(), false)));
    celdaTurno(4, ultimas(SQLPase(2, 0, QString(), false)));
}

// Per model: waiting passes of later turns (or without a turn, sold in the last M minutes), of the
// current turn, in the pit and on the track.
QString frmPrincipal::SQLModelos(const QString& turno) {
    // Waiting passes without a turn count only when sold in the last M minutes.
    const qint64 minutos = EnteroOSinLimite(
        objDB->GetValorDB(QStringLiteral("minutos_max_en_espera"), nullptr, QString(), QString()));
    // The oldest ticket line inside the time window serves as a threshold: turnless passes count
    // from that line id upwards. If nothing was sold within the window, the threshold becomes
    // 999999.
    const qint64 linea = EnteroOSinLimite(objDB->GetCampoDB(
        QStringLiteral("n"),
        QStringLiteral(
            "SELECT MIN(lineas.id) AS n FROM lineas LEFT JOIN tickets ON lineas.ticket_id=tickets.id "
            "WHERE TIMESTAMPDIFF(MINUTE, CONCAT(tickets.fecha,' ',tickets.hora),NOW())<") +
            QString::number(minutos),
        0, nullptr, kSinLimite, kSinLimite));

    // Without a current turn the comparison is dropped, since every turn code would come out
    // greater than "-1".
    const QString esperaConTurno =
        turno == kSinTurno ? QString()
                           : QStringLiteral("pases.turno>") + TextoSQL(turno) + QStringLiteral(" OR ");
    // In MySQL a comparison yields 1 or 0, so each SUM counts the passes that meet its condition;
    // three passes in the pit give enBoxes 3. Passes without a turn make the sigTurno comparison
    // NULL, which SUM skips. Unlike SQLPase, this query does not limit turns to today.
    return QStringLiteral(
               "SELECT vehiculos.nombre_corto AS modelo, vehiculos.color AS color, "
               "SUM(pases.estado=0 AND (") +
           esperaConTurno + QStringLiteral("(pases.turno IS NULL AND pases.linea_id>=") +
           QString::number(linea) +
           QStringLiteral(
               "))) AS enEspera, SUM(pases.estado=1) AS enBoxes, SUM(pases.estado=2) AS enPista, "
               "SUM(pases.turno=") +
           TextoSQL(turno) +
           QStringLiteral(
               " AND pases.estado=0) AS sigTurno FROM pases LEFT JOIN lineas ON pases.linea_id=lineas.id "
               "LEFT JOIN tickets ON lineas.ticket_id=tickets.id LEFT JOIN vehiculos ON "
               "pases.vehiculo_id=vehiculos.id LEFT JOIN pases_turnos ON pases.turno=pases_turnos.turno "
               "WHERE pases.usado=0 AND pases.vehiculo_id IS NOT NULL AND tickets.anulado=0 AND ") +
           kTurnoAbierto + QStringLiteral(" GROUP BY pases.vehiculo_id");
}

void frmPrincipal::FilaRellenaListaPases(ResultadoMySQL& rst) {
    const qint32 espera = Entero32(rst.Campo(QStringLiteral("enEspera")));
    const qint32 siguiente = Entero32(rst.Campo(QStringLiteral("sigTurno")));
    const qint32 boxes = Entero32(rst.Campo(QStringLiteral("enBoxes")));
    const qint32 pista = Entero32(rst.Campo(QStringLiteral("enPista")));
    // A model with nothing to show gets no column.
    if (espera == 0 && siguiente == 0 && boxes == 0 && pista == 0) return;
    const bool conTurnos = vntDatos.size() > 1 && vntDatos[1].toInt() > 0;

    const int columna = lstPases->columnCount();
    lstPases->setColumnCount(columna + 1);
    const int columnas = columna + 1;
    // The hidden turn column takes no share. For the first model in a grid 600 wide, columnas is
    // 3: 200 each with turns, 300 each without. Every column is resized because each new model
    // narrows them all.
    const int ancho = lstPases->width() / (conTurnos ? columnas : columnas - 1);
    for (int c = 0; c < columnas; ++c)
        if (conTurnos || c != 1) lstPases->setColumnWidth(c, ancho);

    // A colour outside the palette (a model without its row) is painted black.
    const QVariant color = rst.Campo(QStringLiteral("color"));
    const int numero = color.isValid() ? color.toInt() : 0;
    const ColorBGR fondo = ColorPaleta(numero).value_or(kNegro);
    const ColorBGR texto = numero == kPaletaBlanco ? kAzul : ColorContraste(fondo);
    QStringList celdas = {rst.Campo(QStringLiteral("modelo")).toString(), Cuenta(espera)};
    if (conTurnos) celdas.append(Cuenta(siguiente));
    celdas << Cuenta(boxes) << Cuenta(pista);
    for (int f = 0; f < celdas.size(); ++f)
        PonCelda(f, columna, celdas[f], texto, fondo, QString(), -1, false, kAlineaCentro);
}

void frmPrincipal::PonCelda(int Fila, int Columna, const QString& Texto, std::uint32_t ColorTexto,
                            std::uint32_t ColorFondo, const QString& Fuente, std::int16_t Tamano,
                            bool Negrita, qint32 Alineacion) {
    PonCeldaTabla(lstPases, Fila, Columna, Texto, ColorTexto, ColorFondo, Fuente, Tamano, Negrita, Alineacion);
}

// Formats the grid's current cell.
void frmPrincipal::FormatoCelda(std::uint32_t ColorTexto, std::uint32_t ColorFondo, const QString& Fuente,
                                std::int16_t Tamano, bool Negrita, qint32 Alineacion) {
    FormatoCeldaActual(lstPases, ColorTexto, ColorFondo, Fuente, Tamano, Negrita, Alineacion);
}

void frmPrincipal::ActivaPantallaTurno(const QString& strTurno) {
    if (!objDB) return;
    // An empty turn means look up the current one; RellenaListaPases passes the turn it has
    // already found.
    const QString turno = strTurno.isEmpty() ? TurnoActual() : strTurno;
    if (cmdInicioParo->Tag != QLatin1String("0") || blnIniciandoTanda || turno == kSinTurno) return;
    const QString pantalla =
        objDB
            ->GetCampoDBErr(
                QStringLiteral("pantalla_id"),
                QStringLiteral("SELECT pantalla_id FROM pases_turnos WHERE turno=") + TextoSQL(turno), 0,
                nullptr, -1)
            .toString();
    if (pantalla == kSinTurno || NumPantallas() == 0) return;
    const qint32 id = Entero32(pantalla);
    // An id that is not among the known pages leaves the Tag as it was, and the message below then
    // repeats the page already set.
    if (lngPantallas.contains(id)) lblPantalla->Tag = QString::number(id);
    Envia(QStringLiteral("PANTALLA_ACTIVA"), DestinoPantalla(), CMD_MENSAJE, lblPantalla->Tag);
}

// Row 0 of the clicked column names the model; the label and turn columns name none.
void frmPrincipal::lstPases_Click() {
    if (!objDB || lstPases->currentColumn() < 0) return;
    const QTableWidgetItem* cabecera = lstPases->item(0, lstPases->currentColumn());
    const QString nombre = cabecera ? cabecera->text() : QString();
    const qint32 id = Entero32(
        objDB->GetCampoDB(QStringLiteral("id"),
                          QStringLiteral("SELECT id FROM vehiculos WHERE nombre_corto=") + TextoSQL(nombre),
                          0, nullptr, -1, -1));
    // The headings "Estado" and "Tanda" are looked up like any model name; finding no vehicle,
    // they end here without a click sound.
    if (id == -1) return;
    SonidoClick();
    QuitaEncima();
    if (AbrePasesModelo) AbrePasesModelo(id);
    FocoCodBarras();
}

void frmPrincipal::objPases_aBoxes(qint32 /*linea_id*/) {
    // The whole summary is recounted, whichever line moved. No announcement is asked for, as
    // moving a pass sells no ticket.
    ActualizaPases(false);
}

void frmPrincipal::objPases_enEspera(qint32 /*linea_id*/) {
    ActualizaPases(false);
}
