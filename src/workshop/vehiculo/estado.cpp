// The kart's state and note: the state options from the database, the kart's own row, the choice
// saved with its history row, and the note typed on the on-screen keyboard.
#include <QDateTime>

#include "common/db/ResultadoMySQL.h"
#include "common/db/TransaccionDB.h"
#include "common/db/clsDB.h"
#include "common/media/modPrincipal.h"
#include "common/ui/frmTexto.h"
#include "common/util/modGeneral.h"
#include "workshop/vehiculo/frmVehiculo.h"

namespace {

// An id column as the window holds it: -1 for NULL.
qint32 Id(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v.toInt() : -1;
}

// And back: NULL for -1.
QVariant IdDB(qint32 id) {
    return id == -1 ? QVariant() : QVariant(id);
}

}  // namespace

// Binds the branches by the action names that the queries pass as their last argument, so a name
// changed here must change there too. Needs the layout already made, since option 0 is bound at
// the end.
void frmVehiculo::EnlazaEstado() {
    AgregaRama(QStringLiteral("LoadEstados"), [this](ResultadoMySQL& rst) { LoadEstados(rst); });
    AgregaRama(QStringLiteral("PonDatos"), [this](ResultadoMySQL& rst) { PonDatos(rst); });
    AgregaRamaCancelable(QStringLiteral("GuardarEstado"), [this](ResultadoMySQL& rst, bool& blnCancel) {
        // transaccion_ is null outside a running save, so this action must be started while
        // GuardarEstado has it set. A transaction already refused cancels the row.
        blnCancel = !transaccion_->Sigue();
        rst.FijarCampo(QStringLiteral("estado_id"), IdDB(IdEstado));
        rst.FijarCampo(QStringLiteral("nota"), NotaDB());
    });
    AgregaRamaCancelable(QStringLiteral("HistorialEstado"), [this](ResultadoMySQL& rst, bool& blnCancel) {
        blnCancel = !transaccion_->Sigue();
        rst.FijarCampo(QStringLiteral("fechahora"), QDateTime::currentDateTime());
        rst.FijarCampo(QStringLiteral("kart_id"), IdKart);
        rst.FijarCampo(QStringLiteral("estado_id"), IdDB(IdEstado));
        rst.FijarCampo(QStringLiteral("nota"), NotaDB());
    });
    EnlazaOpcion(0);
}

// Chosen by a touch or from code, and touched again while chosen: both run the state click.
void frmVehiculo::EnlazaOpcion(int Index) {
    KOpcion* opcion = optEstado[Index];
    connect(opcion, &KOpcion::Click, this, [this, Index] { optEstado_Click(Index); });
    // The press comes before the button changes, so it records whether the option was already
    // chosen; by the time of clicked it is checked either way. A first touch stores false and
    // leaves the work to Click; a second touch stores true and runs the handler from clicked.
    connect(opcion, &QAbstractButton::pressed, this,
            [opcion] { opcion->setProperty("elegida", opcion->isChecked()); });
    connect(opcion, &QAbstractButton::clicked, this, [this, opcion, Index] {
        if (opcion->property("elegida").toBool()) optEstado_Click(Index);
    });
}

// Adds one option and its picture for each row of the states query, copying font, colour and size
// from the option before it, so at least one must exist.
void frmVehiculo::LoadEstados(ResultadoMySQL& rst) {
    const int i = static_cast<int>(optEstado.size());
    KOpcion* anterior = optEstado[i - 1];
    auto* opcion = new KOpcion(QString(), fraEstado);
    opcion->setFont(anterior->font());
    opcion->SetBackColor(frmVehiculo::kBlanco);
    opcion->SetForeColor(anterior->ForeColor());
    // Each option sits a third of its height below the last: with y 30 and height 24, the next y
    // is 30 + 24 + 8 = 62.
    opcion->setGeometry(anterior->x(), anterior->y() + anterior->height() + anterior->height() / 3,
                        anterior->width(), anterior->height());
    auto* imagen = new KImagen(fraEstado);
    imagen->setGeometry(imgEstado[i - 1]->x(), opcion->y(), imgEstado[i - 1]->width(), anterior->height());
    imagen->hide();
    opcion->hide();
    optEstado.push_back(opcion);
    imgEstado.push_back(imagen);
    // After push_back, because EnlazaOpcion looks the option up by this index.
    EnlazaOpcion(i);

    opcion->Tag = rst.Campo(QStringLiteral("id")).toString();
    opcion->setText(rst.Campo(QStringLiteral("estado")).toString());
    const QString ruta = RutaImagen(rst.Campo(QStringLiteral("imagen")).toString());
    if (ExisteArchivo(ruta)) {
        imagen->CargarImagen(ruta);
        imagen->show();
    }
    opcion->show();
}

// Runs inside the search that Ejecutar makes for the kart, while blnCargado is still false. The
// ids and numbers are filled first, as the titles and marks below depend on them.
void frmVehiculo::PonDatos(ResultadoMySQL& rst) {
    NumeroKart = rst.Campo(QStringLiteral("numero")).toInt();
    IdMotor =
        objDB
            ->GetCampoDB(QStringLiteral("motor_id"),
                         u"SELECT * FROM karts WHERE id="_qs + QString::number(IdKart), 0, nullptr, -1, -1)
            .toInt();
    IdVehiculo = Id(rst.Campo(QStringLiteral("vehiculo_id")));
    IdTransponder = Id(rst.Campo(QStringLiteral("transponder_id")));
    NumeroTransponder = IdDecoder = IdPiloto = -1;
    if (IdTransponder != -1) BuscaDatosTransponder();

    imgSinMotor->setVisible(IdMotor == -1);
    if (IdMotor == -1) lblRefMotor->setText(QStringLiteral("Sin motor"));

    const QString numero = QString::number(NumeroKart);
    fraEstado->setTitle(u"Estado del Kart nº "_qs + numero);
    fraTaller->setTitle(u"Reparación del Kart nº "_qs + numero);
    fraEstadisticas->setTitle(u"Estadísticas del Kart nº "_qs + numero);

    lblNota->setText(rst.Campo(QStringLiteral("nota")).toString());
    CargaImagen(imgNota,
                lblNota->text().isEmpty() ? QStringLiteral("lapiz.gif") : QStringLiteral("goma.gif"));

    // Choosing the option runs optEstado_Click, which sets IdEstado; it saves nothing here because
    // blnCargado is false.
    SeleccionaEstadoActual(rst.Campo(QStringLiteral("estado_id")));
    PonMarcaTransponder();

    objDB->SearchDB_SQL(
        u"SELECT sensores.*, karts_sensores.estado FROM karts_sensores LEFT JOIN sensores"
        u" ON karts_sensores.sensor_id=sensores.id WHERE karts_sensores.kart_id="_qs +
            QString::number(IdKart),
        QString(), QStringLiteral("SetEstadoSensores"));

    CargaHistorialEstados();
    CargaResumen();
    CargaReparaciones();
}

// A NULL state matches no option, so "Operativo" stays chosen.
void frmVehiculo::SeleccionaEstadoActual(const QVariant& estado_id) {
    if (!estado_id.isValid() || estado_id.isNull()) return;
    const QString tag = estado_id.toString();
    for (int i = 0; i < static_cast<int>(optEstado.size()); ++i) {
        if (optEstado[i]->Tag != tag) continue;
        optEstado[i]->SetValue(true);
        optEstado[i]->SetBackColor(frmVehiculo::kVerde);
        return;
    }
}

void frmVehiculo::PonMarcaTransponder() {
    // Decided by the number, not by IdTransponder: a transponder whose number was not found is
    // shown as missing.
    const bool tiene = NumeroTransponder != -1;
    imgSinTransponder->setVisible(!tiene);
    lblTransponder->setText(tiene ? QString::number(NumeroTransponder) : QString());
}

void frmVehiculo::optEstado_Click(int Index) {
    SonidoClick();
    for (KOpcion* o : optEstado) o->SetBackColor(frmVehiculo::kBlanco);
    optEstado[Index]->SetBackColor(frmVehiculo::kVerde);
    const QString tag = optEstado[Index]->Tag;
    // An option with an empty Tag gives -1, which is saved as NULL; a Tag of "3" gives 3.
    IdEstado = tag.isEmpty() ? -1 : tag.toInt();
    // Ejecutar and PonDatos choose options while loading, and without this test those choices
    // would write to the database.
    if (blnCargado) GuardarEstado(true);
}

// The kart's row and its history row go together or not at all. A refusal is told in the window,
// which stays open with the choice so that it can be made again; the owner hears of nothing.
void frmVehiculo::GuardarEstado(bool blnCerrar) {
    bool guardado = false, enParte = false;
    QString rechazo;
    {
        TransaccionDB t(*objDB, {QStringLiteral("karts"), QStringLiteral("karts_estados")});
        // The row branches started by EditDB and AddNewDB reach the transaction through this
        // pointer, which is cleared before t goes out of scope.
        transaccion_ = &t;
        const bool kart = objDB->EditDB(QStringLiteral("*"), QStringLiteral("karts"),
                                        u"id="_qs + QString::number(IdKart), QStringLiteral("GuardarEstado"));
        // False from EditDB with the transaction still going is taken as no row with this id; if a
        // refusal came first, its own reason is kept.
        if (!kart && t.Sigue()) t.Rechazar(TextoKartInexistente());
        if (t.Sigue()) t.Comprobar(objDB->AddNewDB(QStringLiteral("karts_estados"), QStringLiteral("HistorialEstado")));
        transaccion_ = nullptr;
        guardado = t.Sigue() && t.Confirmar();
        enParte = !guardado && t.EnParte();
        if (!guardado) rechazo = TextoRechazo(t);
    }
    // Closing the window takes its database object: only once the transaction is over.
    if (enParte) {
        GuardadoEnParte();
        return;
    }
    if (!guardado) {
        lblErrorGuardar->setText(rechazo);
        lblErrorGuardar->show();
        return;
    }
    lblErrorGuardar->hide();
    QString texto = lblNota->text();
    if (SetEstado) SetEstado(IdKart, IdEstado, texto, IdAviso);
    if (blnCerrar) Form_Unload();
}

QVariant frmVehiculo::NotaDB() const {
    // EditarNota trims what was typed, so a note of blanks alone is empty and saved as NULL.
    return lblNota->text().isEmpty() ? QVariant() : QVariant(lblNota->text());
}

QString frmVehiculo::TextoKartInexistente() const {
    return u"El kart nº "_qs + QString::number(NumeroKart) + u" ya no existe"_qs;
}

QString frmVehiculo::TextoRechazo(const TransaccionDB& t) {
    // A save kept in part comes first, whatever reason the transaction gives; the general text
    // serves only when there is no reason.
    if (t.EnParte()) return QString::fromUtf16(kTextoGuardadoEnParte);
    return t.Motivo().isEmpty() ? QString::fromUtf16(kTextoNoGuardado) : t.Motivo();
}

void frmVehiculo::lblNota_Click() {
    SonidoClick();
    EditarNota(QStringLiteral("Nota"));
}

// The eraser clears the note and saves at once; the pencil opens the keyboard.
void frmVehiculo::imgNota_Click() {
    SonidoClick();
    if (!lblNota->text().isEmpty()) {
        const QString nota = lblNota->text();
        // GuardarEstado reads the note from the label, so the label must be emptied first; the
        // copy puts the note back after a refusal. GuardarEstado returns nothing, and the error
        // label left showing is what tells the refusal.
        lblNota->setText(QString());
        GuardarEstado(true);
        // Refused: the note is still there, in the table and under its eraser.
        if (!lblErrorGuardar->isHidden()) lblNota->setText(nota);
    } else {
        EditarNota(QStringLiteral("Nota"));
    }
}

void frmVehiculo::EditarNota(const QString& Nombre) {
    // Set again only by an accepted text, so leaving the keyboard without accepting saves nothing.
    blnNotaAceptada = false;
    frmTexto teclado(this);
    // Points at a local object, so it is cleared below before that object goes out of scope.
    objTexto = &teclado;
    teclado.PrepararDatos = [this](QString& strTitulo, QString& strCaption, QString& strTexto, bool& blnSel,
                                   std::int16_t& MaxLength, std::int16_t&, QString& nombre) {
        if (nombre != u"Nota") return;
        strTitulo = QStringLiteral("Nota del Kart");
        strCaption = QStringLiteral("Modificar la Nota del Kart");
        strTexto = lblNota->text();
        blnSel = true;
        MaxLength = 255;
    };
    teclado.TextoAceptado = [this](QString& Texto, bool&, bool&, QString& nombre) {
        if (nombre != u"Nota") return;
        lblNota->setText(Texto.trimmed());
        // Only marks the acceptance; the save waits until the keyboard has returned, since it may
        // close this window, which is the keyboard's parent.
        blnNotaAceptada = blnCargado;
    };
    teclado.Ejecutar(Nombre, false);
    objTexto = nullptr;
    if (blnNotaAceptada) GuardarEstado(true);
}
