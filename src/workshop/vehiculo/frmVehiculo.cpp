// The kart window's shell: construction, loading, the one row handler and closing.
#include "workshop/vehiculo/frmVehiculo.h"

#include <QKeyEvent>
#include <QTimer>
#include <utility>

#include "common/db/ConexionMySQL.h"
#include "common/db/clsDB.h"
#include "common/media/modPrincipal.h"
#include "common/ui/Avisos.h"
#include "common/ui/modVentana.h"
#include "common/util/modGeneral.h"

std::function<void(frmVehiculo&)> frmVehiculo::ProximaRespuesta;

frmVehiculo::frmVehiculo(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral("Kart"));
    // First the controls, then the bindings: the calls below connect controls, and EnlazaOpcion(0)
    // already reads optEstado[0].
    Disena();
    // Each concern binds its row branches and its load-time steps.
    EnlazaEstado();
    EnlazaResumen();
    EnlazaReparaciones();
    EnlazaCambios();
    EnlazaSensores();
}

// Defined here, where clsDB is a complete type; the header only declares it, and unique_ptr needs
// the whole type to delete it.
frmVehiculo::~frmVehiculo() = default;

void frmVehiculo::AgregaRama(const QString& strName, Rama rama) {
    // Wrapped so that one table holds both kinds of branch; this kind leaves blnCancel as it came.
    // A second branch with the same name replaces the first.
    ramas_.insert(strName, [rama = std::move(rama)](ResultadoMySQL& rst, bool&) { rama(rst); });
}

void frmVehiculo::AgregaRamaCancelable(const QString& strName, RamaCancelable rama) {
    ramas_.insert(strName, std::move(rama));
}

void frmVehiculo::AgregaInicioAccion(const QString& strName, std::function<void()> inicio) {
    iniciosAccion_.insert(strName, std::move(inicio));
}

void frmVehiculo::AgregaFinCarga(std::function<void()> paso) {
    finesCarga_.push_back(std::move(paso));
}

void frmVehiculo::Form_Load() {
    formCargado_ = true;
    // Ties the database object to the two handlers below; a query made before this line has no
    // object to run on.
    objDB = ObjetoDBDe(this, &frmVehiculo::objDB_InitActionDB, &frmVehiculo::objDB_BeforeActionDB);
    AjustaPantalla800(this);
    Shape1 = MarcoVentana(this, kAmarillo, 5);
    // After the scaling: the tyre captions and the lists' scroll bars are sized from the window.
    PonTextosRuedas();
    AjustaListas();
    ColocaEtiquetas();
}

void frmVehiculo::Ejecutar(qint32 idKart) {
    blnCargado = false;
    IdKart = idKart;
    if (!formCargado_) Form_Load();
    cmdInfo->hide();
    CargaImagen(imgEstado[0], QStringLiteral("kart.gif"));
    // The options come before the kart, because PonDatos picks the kart's state among them.
    objDB->SearchDB(QStringLiteral("*"), QStringLiteral("estados"), QString(), QStringLiteral("visible=1"),
                    QStringLiteral("estado"), QStringLiteral("LoadEstados"));
    objDB->SearchDB(QStringLiteral("*"), QStringLiteral("sensores"), QString(), QString(), QString(),
                    QStringLiteral("Sensores"));
    optEstado[0]->SetValue(true);
    bool leido = true;
    // Both handlers hold a reference to the local leido, so they are removed right after the
    // search. They let the message tell a kart that does not exist from one that could not be
    // read.
    objDB->ErrorConexion = [&leido] { leido = false; };
    objDB->ErrorDetectado = [&leido](qint16, const QString&, const QString&) { leido = false; };
    const bool existe = objDB->SearchDB(QStringLiteral("*"), QStringLiteral("karts"), QString(),
                                        u"id="_qs + QString::number(IdKart), QString(), QStringLiteral("PonDatos"));
    objDB->ErrorConexion = nullptr;
    objDB->ErrorDetectado = nullptr;
    if (!existe) {
        // An empty window would take marks and a code and save them nowhere.
        ProximaRespuesta = nullptr;
        Form_Unload();
        MuestraAviso(parentWidget(),
                     (leido ? u"No existe el kart "_qs : u"No se ha podido leer el kart "_qs) +
                         QString::number(IdKart) + u'.',
                     QMessageBox::Warning, QStringLiteral("Kart"));
        return;
    }
    const QString aviso = objDB
                              ->GetCampoDB(QStringLiteral("id"),
                                           u"SELECT * FROM avisos_vehiculos WHERE kart_id="_qs +
                                               QString::number(IdKart) + u" AND empleado_id IS NULL"_qs,
                                           0, nullptr, 0, QVariant())
                              .toString();
    // The leading 0 makes an empty answer a number: "" gives 0 and then -1, for no notice, while
    // "57" gives "057" and so 57.
    IdAviso = (u"0"_qs + aviso).toInt();
    if (IdAviso == 0) IdAviso = -1;
    // From here a chosen option is saved, so this comes after the choices made by the loading.
    blnCargado = true;
    for (const auto& paso : finesCarga_) paso();

    if (ProximaRespuesta) {
        // A zero timer fires once exec() runs its event loop, with the window on screen. The
        // exchange empties the static first, so it serves one display only, and the window is
        // closed here unless the function already closed it.
        QTimer::singleShot(0, this, [this, respuesta = std::exchange(ProximaRespuesta, nullptr)] {
            respuesta(*this);
            if (isVisible()) Form_Unload();
        });
    }
    cmdCancelar->setFocus();
    exec();
}

void frmVehiculo::objDB_InitActionDB(const QString& strName, qint32, bool&) {
    const auto inicio = iniciosAccion_.constFind(strName);
    if (inicio != iniciosAccion_.constEnd()) (*inicio)();
}

void frmVehiculo::objDB_BeforeActionDB(const QString& strName, ResultadoMySQL& rst, qint32, bool& blnCancel) {
    // A copy: a branch may bind further branches while it runs.
    const auto rama = ramas_.constFind(strName);
    // An action with no branch goes on with blnCancel untouched.
    if (rama == ramas_.constEnd()) return;
    const RamaCancelable copia = *rama;
    copia(rst, blnCancel);
}

void frmVehiculo::CargaImagen(KImagen* imagen, const QString& archivo) {
    const QString ruta = RutaImagen(archivo);
    imagen->CargarImagen(ExisteArchivo(ruta) ? ruta : QString());
}

QString frmVehiculo::RutaImagen(const QString& archivo) {
    // Reads the folder through objDB, so it works only between Form_Load and Form_Unload.
    const QString carpeta =
        objDB->GetValorDB(QStringLiteral("estados"), nullptr, QString(), QString()).toString();
    return NormalizarRuta(carpeta, true, QStringLiteral("/")) + archivo;
}

void frmVehiculo::cmdCancelar_Click() {
    SonidoClick();
    Form_Unload();
}

void frmVehiculo::Form_KeyDown(int KeyCode) {
    if (KeyCode == Qt::Key_Escape) Form_Unload();
}

void frmVehiculo::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        Form_KeyDown(e->key());
        return;
    }
    QDialog::keyPressEvent(e);
}

// The close box behaves as Esc: the window closes and nothing is saved.
void frmVehiculo::reject() {
    // Form_Unload ends in done(), which does not come back to reject().
    Form_Unload();
}

void frmVehiculo::Form_Unload() {
    // Marks and changes that were not confirmed are dropped with the window.
    if (Shape1) {
        delete Shape1;
        Shape1 = nullptr;
    }
    // Ends exec(), so Ejecutar returns. Nothing after this may use objDB, which goes next; the
    // cleared flag makes the next Ejecutar run Form_Load and build objDB and the frame again.
    done(QDialog::Accepted);
    objDB.reset();
    formCargado_ = false;
}
