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
    AgregaRamaCancelable(QStringLiteral("ModificarMotor"), [this](ResultadoMySQL& rst, bool& blnCancel) {
        ModificarPieza(rst, blnCancel, QStringLiteral("motor_id"), IdMotor, imgSinMotor->isHidden(),
                       QStringLiteral("motores_cambios"), QStringLiteral("CambioMotor"));
    });
    AgregaRamaCancelable(QStringLiteral("CambioMotor"), [this](ResultadoMySQL& rst, bool& blnCancel) {
        Cambio(rst, blnCancel, QStringLiteral("motor_id"), IdMotor, imgSinMotor->isHidden());
    });
    AgregaRamaCancelable(
        QStringLiteral("ModificarTransponder"), [this](ResultadoMySQL& rst, bool& blnCancel) {
            ModificarPieza(rst, blnCancel, QStringLiteral("transponder_id"), IdTransponder,
                           imgSinTransponder->isHidden(), QStringLiteral("transponders_cambios"),
                           QStringLiteral("CambioTransponder"));
        });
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

// The engine picked, found by its reference among the free ones.
void frmVehiculo::GuardaMotor() {
    GuardaPieza(cmbMotores, imgSinMotor->isHidden(), IdMotor, u"El motor"_qs, u"ModificarMotor"_qs, [this] {
        return objDB
            ->GetCampoDB(QStringLiteral("id"),
                         u"SELECT motores.id FROM motores LEFT JOIN karts ON motores.id=karts.motor_id"
                         u" WHERE karts.id IS NULL AND motores.referencia="_qs +
                             TextoSQL(cmbMotores->currentText()),
                         0, nullptr, -1, -1)
            .toInt();
    });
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
    GuardaPieza(cmbTransponders, imgSinTransponder->isHidden(), IdTransponder, u"El transponder"_qs,
                u"ModificarTransponder"_qs, [this] {
                    const qint32 id = cmbTransponders->currentData().toInt();
                    return objDB->GetPosCampo(SQLTranspondersLibres(), QStringLiteral("id"), id) < 0 ? -1
                                                                                                     : id;
                });
}

// ---- both ----

// A mounting takes the part picked while it is still free (`libre` gives its id, -1 once it is
// not); with nothing picked the whole confirmation is refused, so that nothing is taken as done
// that was not. Then the kart's row, through its branch.
void frmVehiculo::GuardaPieza(QComboBox* selector, bool montar, qint32& id, const QString& pieza,
                              const QString& accion, const std::function<qint32()>& libre) {
    if (montar) {
        if (selector->currentIndex() < 0) {
            transaccion_->Rechazar(u"Elija "_qs + pieza.toLower() + u" que se monta"_qs);
            return;
        }
        qint32 elegido = -1;
        if (!transaccion_->Lee([&] { elegido = libre(); })) return;
        if (elegido == -1) {
            transaccion_->Rechazar(pieza + u' ' + selector->currentText() + u" ya no está libre"_qs);
            return;
        }
        id = elegido;
    }
    transaccion_->Comprobar(objDB->EditDB(QStringLiteral("*"), QStringLiteral("karts"),
                                          u"id="_qs + QString::number(IdKart), accion));
}

// The kart's row: the part mounted, or none. Its log row goes first, and the kart's row is written
// only when the log row was.
void frmVehiculo::ModificarPieza(ResultadoMySQL& rst, bool& blnCancel, const QString& columna, qint32 id,
                                 bool montar, const QString& log, const QString& accionLog) {
    rst.FijarCampo(columna, montar ? IdDB(id) : QVariant());
    blnCancel = !transaccion_->Comprobar(objDB->AddNewDB(log, accionLog));
}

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
