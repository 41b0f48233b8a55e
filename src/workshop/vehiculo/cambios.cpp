// Taking the kart's engine or transponder out, or mounting a free one. A change is only marked
// here; the confirmation saves it (for an administrator) in the kart's row and in the part's mount
// log. A picked part is kept by its id and must still be free when the change is saved.
#include <QComboBox>
#include <QDateTime>

#include "common/db/ResultadoMySQL.h"
#include "common/db/TextoSQL.h"
#include "common/db/TransaccionDB.h"
#include "common/db/clsDB.h"
#include "workshop/vehiculo/frmVehiculo.h"

namespace {

QComboBox* Selector(QWidget* padre, int ancho) {
    auto* c = new QComboBox(padre);
    c->resize(ancho, 34);
    QFont f = c->font();
    f.setPointSize(11);
    c->setFont(f);
    c->hide();
    return c;
}

void Tacha(KLabel* rotulo, bool tachado) {
    QFont f = rotulo->font();
    f.setStrikeOut(tachado);
    rotulo->setFont(f);
}

// An id for the kart's row and the logs: NULL for none.
QVariant IdDB(qint32 id) {
    return id == -1 ? QVariant() : QVariant(id);
}

}  // namespace

void frmVehiculo::DisenaCambios() {
    cmbMotores = Selector(fraTaller, 196);
    cmbTransponders = Selector(fraTaller, 150);
}

void frmVehiculo::EnlazaCambios() {
    // While a part is missing its cross lies over the picture and takes the touches, the
    // transponder's number included.
    imgSinMotor->raise();
    imgSinTransponder->raise();
    connect(imgMotor, &KLabel::Click, this, &frmVehiculo::imgMotor_Click);
    connect(imgSinMotor, &KLabel::Click, this, &frmVehiculo::imgSinMotor_Click);
    connect(imgTransponder, &KLabel::Click, this, &frmVehiculo::imgTransponder_Click);
    connect(imgSinTransponder, &KLabel::Click, this, &frmVehiculo::imgSinTransponder_Click);
    connect(lblTransponder, &KLabel::Click, this, &frmVehiculo::lblTransponder_Click);
    AgregaInicioAccion(QStringLiteral("CargaMotores"), [this] { cmbMotores->clear(); });
    AgregaInicioAccion(QStringLiteral("CargaTransponders"), [this] { cmbTransponders->clear(); });
    AgregaRama(QStringLiteral("CargaMotores"), [this](ResultadoMySQL& rst) {
        cmbMotores->addItem(rst.Campo(QStringLiteral("referencia")).toString());
    });
    AgregaRama(QStringLiteral("CargaTransponders"), [this](ResultadoMySQL& rst) {
        cmbTransponders->addItem(rst.Campo(QStringLiteral("transponder")).toString() + u" ("_qs +
                                     rst.Campo(QStringLiteral("decoder")).toString() + u')',
                                 rst.Campo(QStringLiteral("id")).toInt());
    });
    AgregaRamaCancelable(QStringLiteral("ModificarMotor"),
                         [this](ResultadoMySQL& rst, bool& blnCancel) { ModificarMotor(rst, blnCancel); });
    AgregaRamaCancelable(QStringLiteral("CambioMotor"), [this](ResultadoMySQL& rst, bool& blnCancel) {
        Cambio(rst, blnCancel, QStringLiteral("motor_id"), IdMotor, imgSinMotor->isHidden());
    });
    AgregaRamaCancelable(
        QStringLiteral("ModificarTransponder"),
        [this](ResultadoMySQL& rst, bool& blnCancel) { ModificarTransponder(rst, blnCancel); });
    AgregaRamaCancelable(QStringLiteral("CambioTransponder"), [this](ResultadoMySQL& rst, bool& blnCancel) {
        Cambio(rst, blnCancel, QStringLiteral("transponder_id"), IdTransponder,
               imgSinTransponder->isHidden());
    });
}

QString frmVehiculo::SQLTranspondersLibres() {
    return QStringLiteral(
        "SELECT decoders.decoder,transponders.id AS id,transponders.transponder FROM karts RIGHT JOIN "
        "transponders ON karts.transponder_id=transponders.id JOIN decoders ON "
        "transponders.decoder_id=decoders.id WHERE karts.id IS NULL ORDER BY transponders.id");
}

// ---- the engine ----

void frmVehiculo::imgMotor_Click() {
    AlternaVerde(fraMotor);
    imgSinMotor->show();
    Tacha(lblRefMotor, fraMotor->BackColor() == kVerde);
    cmbMotores->hide();
    CompruebaCambios(true);
}

void frmVehiculo::imgSinMotor_Click() {
    AlternaVerde(fraMotor);
    imgSinMotor->hide();
    Tacha(lblRefMotor, false);
    cmbMotores->move(fraMotor->x(), fraMotor->y() + fraMotor->height());
    const bool montar = fraMotor->BackColor() == kVerde;
    cmbMotores->setVisible(montar);
    if (montar) {
        cmbMotores->raise();
        const QString cilindrada =
            objDB
                ->GetCampoDB(QStringLiteral("cilindrada"),
                             u"SELECT * FROM vehiculos WHERE id="_qs + QString::number(IdVehiculo))
                .toString();
        QString sql = QStringLiteral(
            "SELECT motores.referencia FROM motores LEFT JOIN karts ON motores.id=karts.motor_id WHERE "
            "motor_id IS NULL");
        if (!cilindrada.isEmpty())
            sql += u" AND motores.cilindrada="_qs + QString::number(cilindrada.toInt());
        sql += QStringLiteral(" ORDER BY referencia");
        objDB->SearchDB_SQL(sql, QString(), QStringLiteral("CargaMotores"));
        if (cmbMotores->count() > 0) cmbMotores->setCurrentIndex(0);
    }
    CompruebaCambios(true);
}

// The engine picked, if it is still free: its id, found by its reference. A mounting with nothing
// picked stores nothing.
void frmVehiculo::GuardaMotor() {
    if (imgSinMotor->isHidden()) {
        if (cmbMotores->currentIndex() < 0) return;
        qint32 id = -1;
        if (!transaccion_->Lee([&] {
                id = objDB
                         ->GetCampoDB(
                             QStringLiteral("id"),
                             u"SELECT motores.id FROM motores LEFT JOIN karts ON motores.id=karts.motor_id"
                             u" WHERE karts.id IS NULL AND motores.referencia="_qs +
                                 TextoSQL(cmbMotores->currentText()),
                             0, nullptr, -1, -1)
                         .toInt();
            }))
            return;
        if (id == -1) {
            transaccion_->Rechazar(u"El motor "_qs + cmbMotores->currentText() + u" ya no está libre"_qs);
            return;
        }
        IdMotor = id;
    }
    transaccion_->Comprobar(objDB->EditDB(QStringLiteral("*"), QStringLiteral("karts"),
                                          u"id="_qs + QString::number(IdKart),
                                          QStringLiteral("ModificarMotor")));
}

// The log row first; the kart's row is written only when the log row was.
void frmVehiculo::ModificarMotor(ResultadoMySQL& rst, bool& blnCancel) {
    const bool montar = imgSinMotor->isHidden();
    rst.FijarCampo(QStringLiteral("motor_id"), montar ? IdDB(IdMotor) : QVariant());
    blnCancel = !transaccion_->Comprobar(
        objDB->AddNewDB(QStringLiteral("motores_cambios"), QStringLiteral("CambioMotor")));
}

// ---- the transponder ----

void frmVehiculo::lblTransponder_Click() {
    imgTransponder_Click();
}

void frmVehiculo::imgTransponder_Click() {
    AlternaVerde(fraTransponder);
    imgSinTransponder->setVisible(imgSinTransponder->isHidden());
    cmbTransponders->hide();
    CompruebaCambios(true);
}

void frmVehiculo::imgSinTransponder_Click() {
    AlternaVerde(fraTransponder);
    imgSinTransponder->setVisible(imgSinTransponder->isHidden());
    // Centred on the frame's right edge.
    cmbTransponders->move(fraTransponder->x() + fraTransponder->width() - cmbTransponders->width() / 2,
                          fraTransponder->y() + fraTransponder->height());
    const bool montar = fraTransponder->BackColor() == kVerde;
    cmbTransponders->setVisible(montar);
    if (montar) {
        cmbTransponders->raise();
        objDB->SearchDB_SQL(SQLTranspondersLibres(), QString(), QStringLiteral("CargaTransponders"));
        if (cmbTransponders->count() > 0) cmbTransponders->setCurrentIndex(0);
    }
    CompruebaCambios(true);
}

// The transponder picked, by the id its item keeps, if it is still among the free ones.
void frmVehiculo::GuardaTransponder() {
    if (imgSinTransponder->isHidden()) {
        if (cmbTransponders->currentIndex() < 0) return;
        const qint32 id = cmbTransponders->currentData().toInt();
        qint32 posicion = -1;
        if (!transaccion_->Lee(
                [&] { posicion = objDB->GetPosCampo(SQLTranspondersLibres(), QStringLiteral("id"), id); }))
            return;
        if (posicion < 0) {
            transaccion_->Rechazar(u"El transponder "_qs + cmbTransponders->currentText() +
                                   u" ya no está libre"_qs);
            return;
        }
        IdTransponder = id;
    }
    transaccion_->Comprobar(objDB->EditDB(QStringLiteral("*"), QStringLiteral("karts"),
                                          u"id="_qs + QString::number(IdKart),
                                          QStringLiteral("ModificarTransponder")));
}

void frmVehiculo::ModificarTransponder(ResultadoMySQL& rst, bool& blnCancel) {
    const bool montar = imgSinTransponder->isHidden();
    rst.FijarCampo(QStringLiteral("transponder_id"), montar ? IdDB(IdTransponder) : QVariant());
    blnCancel = !transaccion_->Comprobar(
        objDB->AddNewDB(QStringLiteral("transponders_cambios"), QStringLiteral("CambioTransponder")));
}

// ---- both ----

void frmVehiculo::AlternaVerde(KMarco* marco) {
    marco->SetBackColor(marco->BackColor() == kNegro ? kVerde : kNegro);
}

// The new mount-log row: the part mounted, or the one taken out with no kart.
void frmVehiculo::Cambio(ResultadoMySQL& rst, bool& blnCancel, const QString& columna, qint32 id,
                         bool montar) {
    blnCancel = !transaccion_->Sigue();
    rst.FijarCampo(QStringLiteral("fechahora"), QDateTime::currentDateTime());
    rst.FijarCampo(columna, IdDB(id));
    rst.FijarCampo(QStringLiteral("kart_id"), montar ? QVariant(IdKart) : QVariant());
}
