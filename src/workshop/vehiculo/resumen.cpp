// What is known about the kart, read once while the window loads: the summary with its driver,
// transponder, statistics and engine, the ten newest state changes, and every repair of the kart
// and of its engine; and how many laps the kart has run since a repair.
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QTreeWidget>

#include "common/db/ResultadoMySQL.h"
#include "common/db/clsDB.h"
#include "common/media/modPrincipal.h"
#include "common/ui/Avisos.h"
#include "common/util/Regional.h"
#include "common/util/modGeneral.h"
#include "common/util/modTiempo.h"
#include "workshop/vehiculo/frmVehiculo.h"

namespace {

// Fills the lists of the kart window from the database and answers touches on them. EnlazaResumen
// ties names to row handlers; each load method then calls a search with such a name, and the
// handler turns every row it gets into a list row through AgregaFila. vntDatos is the scratch
// space between a search and its handler: set before the search, emptied after it.
// BuscaDatosTransponder finds the driver, decoder and number that CargaResumen tests, so it has to
// come first. A touched repair carries its date in a hidden column to the button that counts laps
// from then on.
enum Columna { c0 = 0, c1, c2, c3 };

// The small icon of a history row with a note: a yellow sheet with two lines of writing.
const QIcon& IconoNota() {
    // Built at the first call and kept for later rows; a QPixmap needs the running application, so
    // it must not become a namespace-level constant.
    static const QIcon icono = [] {
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setPen(QColor(0x80, 0x60, 0x00));
        g.setBrush(QColor(0xFF, 0xE0, 0x40));
        g.drawRect(2, 1, 11, 13);
        g.drawLine(4, 5, 11, 5);
        g.drawLine(4, 9, 11, 9);
        return QIcon(p);
    }();
    return icono;
}

// An id for a condition: NULL matches no row instead of making the statement unreadable.
QString IdSQL(const QVariant& v) {
    // toLongLong turns text that is not a number into 0, so nothing but a number or NULL can enter
    // the condition.
    return v.isValid() && !v.isNull() ? QString::number(v.toLongLong()) : QStringLiteral("NULL");
}

}  // namespace

// The names must match the last argument of the searches below letter for letter. Reparaciones
// serves two searches, the kart's and the engine's.
void frmVehiculo::EnlazaResumen() {
    AgregaRama(QStringLiteral("DatosPiloto"), [this](ResultadoMySQL& rst) { DatosPiloto(rst); });
    AgregaRama(QStringLiteral("GetDatosTransponder"),
               [this](ResultadoMySQL& rst) { GetDatosTransponder(rst); });
    AgregaRama(QStringLiteral("HistorialEstados"), [this](ResultadoMySQL& rst) { HistorialEstados(rst); });
    AgregaRama(QStringLiteral("Reparaciones"), [this](ResultadoMySQL& rst) { Reparaciones(rst); });
}

// ---- the two list procedures ----

void frmVehiculo::ConfiguraLista(QTreeWidget* lista, std::int16_t porcentaje) {
    // Going through zero columns throws away the header's old sections, so widths and hiding start
    // afresh.
    lista->setColumnCount(0);
    lista->setColumnCount(4);
    lista->setHeaderLabels(
        {QStringLiteral("c0"), QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3")});
    // The room beside the scroll bar, which is always there.
    const int ancho = lista->width() - 2 * lista->frameWidth() - barraListas_;
    lista->setColumnWidth(c0, 0);
    // The two visible columns share the room by percentage: 400 pixels at 25 give 100 and 300.
    // Integer division may leave a pixel over: 333 at 50 gives 166 and 166.
    lista->setColumnWidth(c1, ancho * porcentaje / 100);
    lista->setColumnWidth(c2, ancho * (100 - porcentaje) / 100);
    lista->setColumnWidth(c3, 0);
    // The hidden columns carry data: c0 the row's tag, which ColocaInfo reads, and c3 the note,
    // which lstEstados_Click reads.
    lista->setColumnHidden(c0, true);
    lista->setColumnHidden(c3, true);
}

// Appends at the end, so the order of calls is the order on screen. The list owns the new row.
// "Modelo" is shown as "Modelo:" with its value in bold; a blank label gets neither colon nor
// bold.
void frmVehiculo::AgregaFila(QTreeWidget* lista, const QString& etiqueta, const QVariant& valor,
                             const QString& nota, bool blnNota, const QString& tag) {
    auto* fila = new QTreeWidgetItem(lista);
    const bool enBlanco = etiqueta.trimmed().isEmpty();
    fila->setText(c1, enBlanco ? QStringLiteral(" ") : etiqueta + u':');
    fila->setTextAlignment(c1, Qt::AlignRight | Qt::AlignVCenter);
    // The icon is also the mark by which lstEstados_Click knows that a row has a note, so blnNota
    // and nota have to agree.
    if (blnNota) {
        fila->setIcon(c1, IconoNota());
        fila->setToolTip(c1, QStringLiteral("nota"));
    }
    fila->setText(c2, valor.toString());
    fila->setTextAlignment(c2, Qt::AlignLeft | Qt::AlignVCenter);
    if (!enBlanco) {
        QFont f = lista->font();
        f.setBold(true);
        fila->setFont(c2, f);
    }
    if (!nota.isEmpty()) fila->setText(c3, nota);
    fila->setData(c0, Qt::UserRole, tag);
}

// Both table and condition are pasted into the statement as they are: pass fixed names and ids
// already turned into numbers, as the callers here do. retError is what a search without a row
// gives, retNull what an empty field gives.
QVariant frmVehiculo::Campo(const QString& campo, const QString& tabla, const QString& condicion,
                            const QVariant& retError, const QVariant& retNull) {
    return objDB->GetCampoDB(campo, u"SELECT * FROM "_qs + tabla + u" WHERE "_qs + condicion, 0, nullptr,
                             retError, retNull);
}

// ---- transponder, driver and summary ----

void frmVehiculo::BuscaDatosTransponder() {
    // These values remain when no transponder matches or a column is NULL, and -1 is what the rest
    // of the window takes as "none". The order is that of columnas in GetDatosTransponder.
    vntDatos = {-1, -1, -1};  // number, decoder, driver
    objDB->SearchDB(QStringLiteral("*"), QStringLiteral("transponders"), QString(),
                    u"id="_qs + QString::number(IdTransponder), QString(),
                    QStringLiteral("GetDatosTransponder"));
    // The handler has already run for the row when SearchDB returns, so the results can be taken
    // here.
    NumeroTransponder = vntDatos[0].toInt();
    IdDecoder = vntDatos[1].toInt();
    IdPiloto = vntDatos[2].toInt();
    vntDatos.clear();
}

void frmVehiculo::GetDatosTransponder(ResultadoMySQL& rst) {
    const char16_t* columnas[] = {u"transponder", u"decoder_id", u"piloto_id"};
    for (int i = 0; i < 3; ++i) {
        const QVariant v = rst.Campo(QString::fromUtf16(columnas[i]));
        // A NULL column keeps the -1 set before the search; storing it would turn into 0, which
        // passes for a real id.
        if (v.isValid() && !v.isNull()) vntDatos[i] = v;
    }
}

// Rows are added in screen order, and a part that is unknown (-1) is left out, except the engine,
// which then gets a placeholder row.
void frmVehiculo::CargaResumen() {
    ConfiguraLista(lstResumen, 50);
    AgregaFila(lstResumen, QStringLiteral("Kart nº"), NumeroKart, QString(), false, QString());
    // DatosPiloto adds its rows during this call, so the driver stands between the kart's number
    // and its model.
    if (IdPiloto != -1) {
        objDB->SearchDB(QStringLiteral("*"), QStringLiteral("pilotos"), QString(),
                        u"id="_qs + QString::number(IdPiloto), QString(), QStringLiteral("DatosPiloto"));
    }
    AgregaFila(lstResumen, QStringLiteral("Modelo"),
               Campo(QStringLiteral("vehiculo"), QStringLiteral("vehiculos"),
                     u"id="_qs + QString::number(IdVehiculo), QString(), QString()),
               QString(), false, QString());
    if (NumeroTransponder != -1) {
        AgregaFila(lstResumen, QStringLiteral("Transponder nº"), NumeroTransponder, QString(), false,
                   QString());
    }
    // Laps, distance and time appear only for a kart whose transponder has a decoder.
    if (IdDecoder != -1) ResumenEstadisticas();
    ResumenMotor();
}

void frmVehiculo::DatosPiloto(ResultadoMySQL& rst) {
    AgregaFila(lstResumen, QStringLiteral("Piloto"), rst.Campo(QStringLiteral("nombre")), QString(), false,
               QString());
    const QVariant socio = rst.Campo(QStringLiteral("socio_id"));
    // Without a member number there is nothing to look a box up by, so the driver's name is the
    // only row.
    if (!socio.isValid() || socio.isNull()) return;
    AgregaFila(lstResumen, QStringLiteral("Socio nº"), socio, QString(), false, QString());
    // No row gives 0 and an empty box "": neither is a box.
    const QVariant box =
        Campo(QStringLiteral("box"), QStringLiteral("boxes"), u"socio_id="_qs + IdSQL(socio), 0, QString());
    // A box whose text is not a number also reads as 0 and adds no row.
    if (!box.toString().isEmpty() && box.toInt() != 0) {
        AgregaFila(lstResumen, QStringLiteral("BOX"), box.toInt(), QString(), false, QString());
    }
}

void frmVehiculo::ResumenEstadisticas() {
    AgregaFila(lstResumen, QStringLiteral("Decoder"),
               Campo(QStringLiteral("decoder"), QStringLiteral("decoders"),
                     u"id="_qs + QString::number(IdDecoder), QString(), QString()),
               QString(), false, QString());
    const QString numero = QString::number(NumeroKart);
    // Each stint counts one lap more than its vueltas: stints of 9 and 14 give 10 + 15 = 25. SUM
    // over no rows is NULL and arrives as empty text; the leading "0" makes that 0, and leaves 25
    // unchanged as "025".
    const qint32 vueltas =
        (u"0"_qs +
         objDB
             ->GetCampoDB(QStringLiteral("vueltas"),
                          u"SELECT SUM(vueltas+1) AS vueltas FROM tandas_pilotos WHERE numero="_qs + numero,
                          0, nullptr, 0, QString())
             .toString())
            .toInt();
    AgregaFila(lstResumen, QStringLiteral("Vueltas"), QString::number(vueltas), QString(), false, QString());

    // This first read only asks whether the value is a number: an absent one comes back as empty
    // text, fails the conversion and suppresses the distance row instead of showing 0 km.
    bool numerica = false;
    objDB->GetValorDB(QStringLiteral("cuerda"), nullptr, QString(), QString())
        .toString()
        .trimmed()
        .toDouble(&numerica);
    if (numerica) {
        const double cuerda =
            objDB->GetValorDB(QStringLiteral("cuerda"), nullptr, 0, 0).toString().trimmed().toDouble();
        // cuerda is taken in metres: 25 laps of 400 make 10 km.
        AgregaFila(lstResumen, QStringLiteral("Distancia"),
                   FormatoNumero(vueltas * cuerda / 1000.0, 2) + u"km"_qs, QString(), false, QString());
    }

    // media is the average per lap, so it is weighted with the same vueltas+1: an average of 40
    // seconds with vueltas 9 adds 400 seconds. The leading "0" below again covers a kart without
    // stints.
    const QVariant suma = objDB->GetCampoDB(
        QStringLiteral("segundos"),
        u"SELECT SUM(media*(vueltas+1)) AS segundos FROM tandas_pilotos WHERE numero="_qs + numero, 0,
        nullptr, 0, QString());
    const double segundos = (u"0"_qs + suma.toString()).toDouble();
    AgregaFila(lstResumen, QStringLiteral("Tiempo"),
               FormatoTiempo(SegundosATiempo(segundos), true, false, 0, false), QString(), false, QString());
}

void frmVehiculo::ResumenMotor() {
    // Returns before lblRefMotor is touched, so without an engine that label keeps the text it
    // had.
    if (IdMotor == -1) {
        AgregaFila(lstResumen, QStringLiteral("Motor"), QStringLiteral("???"), QString(), false, QString());
        return;
    }
    const QString referencia = Campo(QStringLiteral("referencia"), QStringLiteral("motores"),
                                     u"id="_qs + QString::number(IdMotor), QString(), QString())
                                   .toString();
    lblRefMotor->setText(referencia);
    AgregaFila(lstResumen, QStringLiteral("Ref. Motor"), referencia, QString(), false, QString());
    AgregaFila(lstResumen, QStringLiteral("Horas motor"), QStringLiteral("??h"), QString(), false, QString());
}

// ---- state history ----

void frmVehiculo::CargaHistorialEstados() {
    // The LEFT JOIN below keeps a change whose state has no row in estados; its estado is then
    // NULL, which HistorialEstados names "Operativo". The query's order is the list's order,
    // newest on top.
    ConfiguraLista(lstEstados, 50);
    // Changes saved within one second keep the order in which they were saved.
    objDB->SearchDB_SQL(
        u"SELECT karts_estados.*, estados.estado FROM karts_estados LEFT JOIN estados"
        u" ON karts_estados.estado_id=estados.id WHERE karts_estados.kart_id="_qs +
            QString::number(IdKart) + u" ORDER BY fechahora DESC, karts_estados.id DESC LIMIT 10"_qs,
        QString(), QStringLiteral("HistorialEstados"));
}

void frmVehiculo::HistorialEstados(ResultadoMySQL& rst) {
    const QVariant estado = rst.Campo(QStringLiteral("estado"));
    const QString nota = rst.Campo(QStringLiteral("nota")).toString();
    // The date serves as the row's label. Flag and note come from the same text, so a row has the
    // icon exactly when it has something to show.
    AgregaFila(lstEstados, TextoFechaGeneral(rst.Campo(QStringLiteral("fechahora")).toDateTime()),
               estado.isValid() && !estado.isNull() ? estado : QVariant(QStringLiteral("Operativo")), nota,
               !nota.isEmpty(), QString());
}

void frmVehiculo::lstEstados_Click() {
    if (lstEstados->topLevelItemCount() == 0) return;
    SonidoClick();
    const QTreeWidgetItem* fila = lstEstados->currentItem();
    // A row without a note empties the label, so the note of the row touched before does not stay
    // beside it.
    lblNotaLista->setText(fila && !fila->icon(c1).isNull() ? fila->text(c3) : QString());
}

bool frmVehiculo::eventFilter(QObject* objeto, QEvent* e) {
    // Mouse events of a scrolling list go to its viewport, not to the list itself, so the viewport
    // is what is compared here. By the release the press has already moved the current row. The
    // event is passed on, so the list still handles it.
    if (objeto == lstEstados->viewport() && e->type() == QEvent::MouseButtonRelease) lstEstados_Click();
    return QDialog::eventFilter(objeto, e);
}

// ---- repairs ----

void frmVehiculo::CargaReparaciones() {
    // Rows do not say which table they come from: vntDatos[0] tells Reparaciones, and has to be
    // set before each search.
    vntDatos = {QStringLiteral("karts_averias")};
    ConfiguraLista(lstRepKart, 25);
    objDB->SearchDB(QStringLiteral("*"), QStringLiteral("karts_averias"), QString(),
                    u"kart_id="_qs + QString::number(IdKart), QStringLiteral("fechahora DESC"),
                    QStringLiteral("Reparaciones"));
    // Without an engine its list is neither set up nor filled.
    if (IdMotor != -1) {
        vntDatos[0] = QStringLiteral("motores_averias");
        ConfiguraLista(lstRepMotor, 25);
        objDB->SearchDB(QStringLiteral("*"), QStringLiteral("motores_averias"), QString(),
                        u"motor_id="_qs + QString::number(IdMotor), QStringLiteral("fechahora DESC"),
                        QStringLiteral("Reparaciones"));
    }
    vntDatos.clear();
}

// Runs once per repair and looks up employee and fault by id; a missing one leaves its part of the
// text empty.
void frmVehiculo::Reparaciones(ResultadoMySQL& rst) {
    const QDateTime fechahora = rst.Campo(QStringLiteral("fechahora")).toDateTime();
    const QString fecha = LocaleRegional().toString(fechahora.date(), QLocale::ShortFormat);
    const QString empleado =
        Campo(QStringLiteral("empleado"), QStringLiteral("empleados"),
              u"id="_qs + IdSQL(rst.Campo(QStringLiteral("empleado_id"))), QString(), QString())
            .toString();
    const QString averia =
        Campo(QStringLiteral("averia"), QStringLiteral("averias"),
              u"id="_qs + IdSQL(rst.Campo(QStringLiteral("averia_id"))), QString(), QString())
            .toString();
    const QString tabla = vntDatos.isEmpty() ? QString() : vntDatos[0].toString();
    QTreeWidget* lista = tabla == u"karts_averias"     ? lstRepKart
                         : tabla == u"motores_averias" ? lstRepMotor
                                                       : nullptr;
    // A row that arrives while vntDatos names neither table has no list and is dropped.
    if (!lista) return;
    // The list shows the day only; the tag keeps the general date text, time included as that
    // format gives it, for cmdInfo_Click.
    AgregaFila(lista, fecha, u"["_qs + empleado + u"] "_qs + averia, QString(), false,
               TextoFechaGeneral(fechahora));
}

void frmVehiculo::lstRepKart_ItemClick(QTreeWidgetItem* Item) {
    ColocaInfo(lstRepKart, fraRepKart, Item);
}

void frmVehiculo::lstRepMotor_ItemClick(QTreeWidgetItem* Item) {
    ColocaInfo(lstRepMotor, fraRepMotor, Item);
}

// The button stands over the left end of the touched row, in the statistics frame.
void frmVehiculo::ColocaInfo(QTreeWidget* lista, KMarco* marco, QTreeWidgetItem* Item) {
    const QRect fila = lista->visualItemRect(Item);
    // The row's rectangle counts from the viewport, so each enclosing offset is added: frame at
    // 100, list at 20, viewport at 24 and row at 40 put the button at 184. Its width is a
    // twentieth of the list's: 20 of 400.
    cmdInfo->setGeometry(lista->x() + marco->x(),
                         lista->y() + marco->y() + lista->viewport()->y() + fila.top(),
                         lista->width() * 5 / 100, fila.height());
    // The button remembers the repair by its date text alone; cmdInfo_Click needs nothing else
    // from the list.
    cmdInfo->Tag = Item->data(c0, Qt::UserRole).toString();
    cmdInfo->show();
    cmdInfo->raise();
}

void frmVehiculo::cmdInfo_Click() {
    SonidoClick();
    // Reads back the text TextoFechaGeneral wrote in Reparaciones, so the two formats must stay in
    // step.
    const QDateTime desde = LeerFechaRegional(cmdInfo->Tag);
    // Laps are counted as in ResumenEstadisticas, one more than vueltas per stint, and by kart
    // number, for an engine repair too. A session that starts at the very moment of the repair
    // counts. Stints without a session drop out, since a NULL start fails the comparison; with
    // none left the sum is NULL and becomes 0.
    const QVariant vueltas = objDB->GetCampoDB(
        QStringLiteral("vueltas"),
        u"SELECT SUM(tandas_pilotos.vueltas+1) AS vueltas FROM tandas_pilotos LEFT JOIN tandas"
        u" ON tandas_pilotos.tanda_id=tandas.id WHERE tandas_pilotos.numero="_qs +
            QString::number(NumeroKart) + u" AND tandas.`start`>="_qs + FechaSQL(desde, true, false, true),
        0, nullptr, 0, 0);
    MuestraAviso(this, u"Vueltas desde la reparación = "_qs + FormatoNumero(vueltas.toDouble(), 0),
                 QMessageBox::NoIcon, QStringLiteral("Vueltas"));
}
