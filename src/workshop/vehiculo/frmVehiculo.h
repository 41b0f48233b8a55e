#pragma once
// The workshop view of one kart, modal, laid out for 800 x 600 and scaled to the screen. One class
// whose code lives in several files of this folder, one per concern: the shell, its loading and the
// row handler (frmVehiculo.cpp), the layout (diseno.cpp), the kart drawing (dibujo.cpp), the state
// and the note (estado.cpp), the summary and the histories (resumen.cpp), the repair marks and their
// confirmation with an employee code (reparaciones.cpp), the engine and transponder swaps
// (cambios.cpp) and the sensor flags (sensores.cpp). Each concern makes its controls in a
// Disena...() called from Disena() (before the window is scaled) and binds its row branches and
// load-time steps in an Enlaza...() called from the constructor, through the extension points below.
#include <QDialog>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/ui/Controles.h"
#include "common/util/Colores.h"
#include "workshop/ComunTaller.h"

class clsDB;
class frmTexto;
class KTecladoCodigo;
class QComboBox;
class TransaccionDB;
class QTreeWidget;
class QTreeWidgetItem;
class ResultadoMySQL;
enum class TipoPieza;

class frmVehiculo : public QDialog {
    Q_OBJECT

public:
    static constexpr int kAnchoDiseno = 800;
    static constexpr int kAltoDiseno = 600;
    // The window's colours, 0xBBGGRR; a mark is black until it is marked.
    static constexpr std::uint32_t kNegro = kColorNegro;
    static constexpr std::uint32_t kBlanco = kColorBlanco;
    static constexpr std::uint32_t kRojo = kColorRojo;
    static constexpr std::uint32_t kVerde = kColorVerde;
    static constexpr std::uint32_t kAmarillo = kColorAmarillo;
    static constexpr std::uint32_t kGrisOscuro = kColorGrisOscuro;

    explicit frmVehiculo(QWidget* parent = nullptr);
    ~frmVehiculo() override;

    // Loads the kart (its karts.id) and shows the window modally; returns once it has closed.
    void Ejecutar(qint32 IdKart);

    // Raised after the state and the note were saved, or after confirmed repairs or changes: the
    // owner repaints the kart's cell. All by reference, as the owner may read them back.
    std::function<void(qint32& IdKart, qint32& IdEstado, QString& strNota, qint32& IdAviso)> SetEstado;

    // Runs once inside the next modal display of any kart window, which closes when it returns
    // while still shown, so that tests drive the real controls without an operator.
    static std::function<void(frmVehiculo&)> ProximaRespuesta;

    // ---- extension points of the window's concerns ----
    // A row branch of the one row handler, by action name.
    using Rama = std::function<void(ResultadoMySQL& rst)>;
    void AgregaRama(const QString& strName, Rama rama);
    // A branch that may stop its row from being written (blnCancel), as a refused step must.
    using RamaCancelable = std::function<void(ResultadoMySQL& rst, bool& blnCancel)>;
    void AgregaRamaCancelable(const QString& strName, RamaCancelable rama);
    // Before the first row of a named action (the pickers empty themselves here).
    void AgregaInicioAccion(const QString& strName, std::function<void()> inicio);
    // Steps at the end of loading, once blnCargado is set and before the window shows.
    void AgregaFinCarga(std::function<void()> paso);

    // ---- window state ----
    bool blnCargado = false;
    qint32 IdKart = -1;
    qint32 IdEstado = -1;
    qint32 IdAviso = -1;
    bool blnNotaAceptada = false;
    qint32 IdEmpleado = -1;
    qint32 IdMotor = -1;
    qint32 IdVehiculo = -1;
    qint32 IdTransponder = -1;
    qint32 NumeroKart = 0;
    // Held in 32 bits: a transponder number above 32767 is shown as it stands.
    qint32 NumeroTransponder = -1;
    qint32 IdDecoder = -1;
    qint32 IdPiloto = -1;
    // Scratch values between a row branch and the code that started its query; 0-based.
    QVector<QVariant> vntDatos;

    std::unique_ptr<clsDB> objDB;

    // ---- handlers ----
    void Form_Load();
    void Form_KeyDown(int KeyCode);
    void Form_Unload();
    void cmdCancelar_Click();
    void optEstado_Click(int Index);
    void imgNota_Click();
    void lblNota_Click();
    void lstEstados_Click();
    void lstRepKart_ItemClick(QTreeWidgetItem* Item);
    void lstRepMotor_ItemClick(QTreeWidgetItem* Item);
    void cmdInfo_Click();
    // Repair marks, swaps and sensor flags.
    void CompruebaCambios(bool blnSonido);
    void cmdNumero_Click(int Index);
    void imgMotor_Click();
    void imgSinMotor_Click();
    void imgTransponder_Click();
    void imgSinTransponder_Click();
    void lblTransponder_Click();
    static QString SQLTranspondersLibres();

    // ---- procedures ----
    void GuardarEstado(bool blnCerrar);
    void EditarNota(const QString& Nombre);
    // The picture of a file name of the pictures folder, or an empty picture when it is missing.
    void CargaImagen(KImagen* imagen, const QString& archivo);
    // The pictures folder (setting "estados", read afresh) with the file name appended.
    QString RutaImagen(const QString& archivo);
    void PonTextosRuedas();
    // The lists' lines wrap whole in their columns, and their scroll bars are a finger wide.
    void AjustaListas();
    int barraListas_ = 0;
    static constexpr double kPuntosMinimosListas = 6.0;
    void ColocaEtiquetas();
    void ConfiguraLista(QTreeWidget* lista, std::int16_t porcentaje);
    void AgregaFila(QTreeWidget* lista, const QString& etiqueta, const QVariant& valor, const QString& nota,
                    bool blnNota, const QString& tag);

    // ---- controls (design 800 x 600) ----
    // State and note.
    KMarco* fraEstado;
    std::vector<KOpcion*> optEstado;
    std::vector<KImagen*> imgEstado;
    KLabel* lblNota;
    KImagen* imgNota;
    // Shown when the database refused a state or note: nothing of it was saved.
    KLabel* lblErrorGuardar;
    // The kart drawing: tyres, parts, engine and transponder. The marks on it are confirmed with
    // an employee code on the keypad that stands in the place of fraCodigo.
    KMarco* fraTaller;
    KBoton* cmdRuedaDINueva;
    KBoton* cmdRuedaDDNueva;
    KBoton* cmdRuedaTINueva;
    KBoton* cmdRuedaTDNueva;
    KBoton* cmdRuedaDIUsada;
    KBoton* cmdRuedaDDUsada;
    KBoton* cmdRuedaTIUsada;
    KBoton* cmdRuedaTDUsada;
    KLabel* lblNueva;
    KLabel* lblUsada;
    KMarco* fraFreno;
    KImagen* imgFreno;
    KLabel* lblFreno;
    KMarco* fraBomba;
    KImagen* imgBomba;
    KLabel* lblBomba;
    KMarco* fraCadena;
    KImagen* imgCadena;
    KLabel* lblCadena;
    KMarco* fraEmbrague;
    KImagen* imgEmbrague;
    KLabel* lblEmbrague;
    KMarco* fraAceite;
    KImagen* imgAceite;
    KLabel* lblAceite;
    KMarco* fraAceiteEmbrague;
    KImagen* imgAceiteEmbrague;
    KLabel* lblAceiteEmbrague;
    KMarco* fraMotor;
    KImagen* imgMotor;
    KImagen* imgSinMotor;
    KLabel* lblRefMotor;
    KMarco* fraTransponder;
    KImagen* imgTransponder;
    KImagen* imgSinTransponder;
    KLabel* lblTransponder;
    // Statistics and histories.
    KMarco* fraEstados;
    QTreeWidget* lstEstados;
    KLabel* lblNotaLista;
    KMarco* fraEstadisticas;
    KMarco* fraResumen;
    QTreeWidget* lstResumen;
    KMarco* fraRepKart;
    QTreeWidget* lstRepKart;
    KMarco* fraRepMotor;
    QTreeWidget* lstRepMotor;
    KBoton* cmdInfo;
    KBoton* cmdCancelar;
    // The code keypad and its error label, shown while a change is pending.
    KTecladoCodigo* fraCodigo;
    KLabel* lblError;
    // Pickers of the free engines and transponders, shown while a mounting is pending.
    QComboBox* cmbMotores;
    QComboBox* cmbTransponders;
    // The sensor flags.
    KLabel* lblPitLine;
    KLabel* lblVastel;
    KLabel* lblPalvor;
    // Frames the whole window in yellow; made at load.
    KForma* Shape1 = nullptr;

    // Design places (800 x 600) left for the concerns that put their own controls on the window:
    // the code keypad, and the sensor flags' row inside fraTaller (its coordinates).
    static const QRect kSitioCodigo;
    static const QRect kSitioSensores;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    void Disena();
    void DisenaEstado();
    void DisenaDibujo();
    void Parte(const QRect& sitio, const QString& nombre, TipoPieza pieza, int altoRotulo, KMarco*& marco,
               KImagen*& imagen, KLabel*& rotulo);
    void DisenaEstadisticas();
    void EnlazaEstado();
    void EnlazaResumen();
    void DisenaReparaciones();
    void EnlazaReparaciones();
    void DisenaCambios();
    void EnlazaCambios();
    void DisenaSensores();
    void EnlazaSensores();

    void objDB_InitActionDB(const QString& strName, qint32 Action, bool& blnFin);
    void objDB_BeforeActionDB(const QString& strName, ResultadoMySQL& rst, qint32 Action, bool& blnCancel);

    // Branches of the state concern.
    void EnlazaOpcion(int Index);
    void LoadEstados(ResultadoMySQL& rst);
    void PonDatos(ResultadoMySQL& rst);
    void SeleccionaEstadoActual(const QVariant& estado_id);
    void PonMarcaTransponder();
    // Branches and steps of the summary concern.
    void BuscaDatosTransponder();
    void GetDatosTransponder(ResultadoMySQL& rst);
    void DatosPiloto(ResultadoMySQL& rst);
    void HistorialEstados(ResultadoMySQL& rst);
    void Reparaciones(ResultadoMySQL& rst);
    void CargaHistorialEstados();
    void CargaResumen();
    void ResumenEstadisticas();
    void ResumenMotor();
    void CargaReparaciones();
    void ColocaInfo(QTreeWidget* lista, KMarco* marco, QTreeWidgetItem* Item);
    // One field of the first row of "SELECT * FROM tabla WHERE condicion", with the fall-backs.
    QVariant Campo(const QString& campo, const QString& tabla, const QString& condicion,
                   const QVariant& retError, const QVariant& retNull);

    // Repairs: the marks in the order they are written, the confirmation and its branches.
    struct Marca {
        KControl* control;
        std::uint32_t color;
        int averia;
        QString tabla;
    };
    std::vector<Marca> Marcas() const;
    void AlternaMarca(KControl* control, std::uint32_t color);
    bool SensorCambiado() const;
    bool NecesitaAdministrador() const;
    void ValidaCodigo(qint32 Codigo);
    bool Confirma(bool administrador);
    void RepararKart(ResultadoMySQL& rst);
    void Reparacion(ResultadoMySQL& rst, bool& blnCancel);
    // Swaps.
    void AlternaVerde(KMarco* marco);
    void GuardaMotor();
    void GuardaTransponder();
    void GuardaPieza(QComboBox* selector, bool montar, qint32& id, const QString& pieza,
                     const QString& accion, const std::function<qint32()>& libre);
    void ModificarPieza(ResultadoMySQL& rst, bool& blnCancel, const QString& columna, qint32 id, bool montar,
                        const QString& log, const QString& accionLog);
    void Cambio(ResultadoMySQL& rst, bool& blnCancel, const QString& columna, qint32 id, bool montar);
    // Sensor flags.
    KLabel* EtiquetaSensor(const QString& letra) const;
    void AlternaSensor(KLabel* l);
    void GuardaSensores();
    void EstadoSensor(const QString& letra, std::int16_t estado);
    // The note as the kart's row keeps it: NULL when empty.
    QVariant NotaDB() const;
    // What the window says when the kart's row is gone, and for a refused save.
    QString TextoKartInexistente() const;
    static QString TextoRechazo(const TransaccionDB& t);
    // A save that stayed in part: said, the cell repainted, and the window closed so that it
    // cannot be repeated over what stayed.
    void GuardadoEnParte();
    // The confirmation's transaction while it runs, for the branches it nests.
    TransaccionDB* transaccion_ = nullptr;

    QHash<QString, RamaCancelable> ramas_;
    QHash<QString, std::function<void()>> iniciosAccion_;
    std::vector<std::function<void()>> finesCarga_;
    bool formCargado_ = false;
    frmTexto* objTexto = nullptr;
};
