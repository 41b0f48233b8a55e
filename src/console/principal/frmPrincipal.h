#pragma once
// The console's main window: the track control centre. One class whose code lives in several
// files of this folder, one per concern: construction and controls (frmPrincipal.cpp), start-up and
// exit (arranque.cpp), hub messages and presence (mensajes.cpp), sessions (tandas.cpp), start
// lights (semaforo.cpp), and those of the later concerns (grid, passes, screens).
#include <QLockFile>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/ui/Controles.h"
#include "console/CeldaTabla.h"
#include "console/KTimer.h"
#include "console/rejilla/CeldaRejilla.h"

class clsCliente;
class clsDB;
class frmLogin;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QTableWidget;
class QTcpSocket;
class QTimer;
class QLineEdit;
class QTime;
class RejillaKarts;
class ResultadoMySQL;
struct tMensaje;

class frmPrincipal : public QWidget {
    Q_OBJECT

public:
    // Design size; AjustaPantalla640 scales from it.
    static constexpr int kAnchoDiseno = 640;
    static constexpr int kAltoDiseno = 480;
    // Upper bound of the exit routine's wait for its own APAGADO echo.
    static constexpr int kEsperaEcoApagadoMs = 5000;

    explicit frmPrincipal(QWidget* parent = nullptr);
    ~frmPrincipal() override;

    // ---- start-up and exit ----
    void Form_Load();
    // The window's objects (hub client, session dialog, database object) with their events bound:
    // the second step of Form_Load.
    void CreaObjetos();
    // Never comes back into the run: releases everything and ends the program (ProgramaEnMarcha()
    // is false from then on); whatever called it, and every wait it ran inside, must return at once.
    void Terminar(bool blnApagarPC);
    bool Terminado() const;
    // Exit code for main: 0 after an orderly exit, 1 when the start-up was refused.
    int CodigoSalida() const { return codigoSalida_; }
    void Form_KeyDown(int KeyCode, int Shift);
    void Form_Unload();
    void Form_Resize();
    void tmrSalir_Timer();
    void tmrApagarPC_Timer();
    void MuestraSplash(bool blnCargandoApp);
    void objLogin_SincroEjecutar(const QString& strSQL);
    void objLogin_SincroInit(QString& strApp, QString& strVersionApp);
    void objLogin_SincroTabla(const QString& strTabla);
    void objLogin_SincroVista(const QString& strVista);

    // ---- hub messages and presence ----
    void objCliente_Conectado(QString& RemoteHostIP, int& Puerto);
    void objCliente_Desconectado();
    void objCliente_ReConectar(bool& ReCon, QString& Host, int& Puerto);
    void objCliente_Mensaje(QString& strData);
    void PonVastel(bool bOn);
    void PideConexionPalvor();
    void ReintentaPalvor(bool bOn);
    void tmrCronoKEP_Timer();
    void ProgramaApagado();
    // The main screen's hub destination: its station's computer name and ".Lustrel", or every screen
    // (pantallas.cpp).
    QString DestinoPantalla();
    // The text as a 32-bit whole number (blanks around it allowed); nothing for any other text.
    static std::optional<qint32> Entero(const QString& texto);
    // Sends one frame with this console's own origin; nothing (false) while the hub is not connected
    // or once the exit routine has released the client.
    bool Envia(const QString& Nombre, const QString& Destino, qint32 Comando, const QString& Datos = QString());

    // ---- screens and race modes (pantallas.cpp, modos_carrera.cpp) ----
    void CargaPantallasEnMemoria(qint32 caja);
    qint32 NumPantallas() const { return static_cast<qint32>(lngPantallas.size()); }
    void SiguientePantalla();
    static std::uint32_t ColorPorNombre(const QString& nombre);
    qint32 SiguienteModoCarrera(qint32 id);
    void PonModoCarreraActivo(bool blnSiguiente);
    void ApagaModoCarrera();
    void SetNombreTanda();
    // The session named after the page that was active when it started.
    void SetNombreTanda(const QString& pagina);
    void SetModoCarrera();
    // The label painted again in the current mode's name and colour (after a session).
    void MuestraModoCarrera();
    void AdoptaModoDeLaTanda();
    void lblPantalla_Click();
    void lblModoCarrera_Click();
    void cmdTrazado_Click();
    void cmdTrazado_MouseUp();
    // The main window's row handler: each named search of the window has its branch.
    void objDB_BeforeActionDB(const QString& strName, ResultadoMySQL& rst, qint32 Action, bool& blnCancel);

private:
    // The branches of the screens and race modes; false for a name that is not theirs.
    bool FilaPantallas(const QString& strName, ResultadoMySQL& rst);
    void FilaPonPantallaActiva(ResultadoMySQL& rst);
    void FilaPonModoCarreraActivo(ResultadoMySQL& rst);
    void msgPANTALLA_ACTIVA(const tMensaje& m);
    void EnlazaPantallas();
    // A caption from the database, its letters made smaller when it would not fit the label.
    static void PonCaptionCabe(KLabel* etiqueta, const QString& caption);
    // One column of the latest session row, written while a session runs.
    void EditaTanda(const QString& strName, const QVariant& valor);

public:
    // ---- end of screens and race modes ----

    // ---- sesiones y semáforo ----
    void cmdInicioParo_Click();
    void PideInicioParo(bool bEfecto, bool bPreguntar);
    void TandaIniciada(qint32 ms);
    // yaEnMarcha: the session was already running when this console learnt of it; its passes
    // went on the track at its start, so only the clock and the lights follow.
    void TandaIniciada(qint32 ms, bool yaEnMarcha);
    // A session that has run ms is one this console could not have seen start: it shows it running
    // already, or it started before the console's present link to the hub.
    bool TandaYaEnMarcha(qint32 ms) const;
    void TandaParada();
    void cmdSalida_Click();
    void tmrSalida_Timer();
    void tmrCrono_Timer();
    void tmrCronoEspera_Timer();
    void PaseKart(const QString& d);
    void tmrKart_Timer(int Index);
    void PonCuentaVueltas();
    void LimpiaTiempos();
    void NuevaTandaSinPalvor();
    void EjecutaSemaforo(const QString& URL);
    qint32 DuracionTanda();
    bool SemaforoVerde();
    bool SemaforoRojo();
    void ActualizaSemaforo();
    // Built with the hub messages (mensajes.cpp): the console presence answer needs it.
    void EnviaAutomatico(bool bOn);
    void tmrSemaforo_Timer();
    void chkSemaforo_Click();
    void chkAutomatico_Click();
    void cmdVerde_Click();
    // Every kart cell's session state (clock, bold number, clock text), made on first use.
    class CeldasKart& Celdas();
    // The focus goes back to the pass box after a click on the session and light controls; bound
    // once, with the other control events.
    void EnlazaTandas();
    // Upper bound of one request to the lights controller, so a dead one cannot freeze the console.
    static constexpr int kLimiteSemaforoMs = 3000;

private:
    // Whether the passes on the track are used up at this stop (worked out before anything changes).
    bool PasesGastados();
    qint64 VueltasQuedan();
    void MuevePasesEnPista(bool gastados);
    void PasesBoxesAPista();
    void PaseUnKart(qint64 n);
    void PonLuz(const QString& tag, const QString& ajuste, const QString& palabra);
    void FinFaseSemaforo();
    // The end wait, of which pasadosMs have gone already.
    void ArmaEsperaFin(qint64 pasadosMs);
    // The lights of a session learnt already running, as they would be had this console seen it all.
    void ResincronizaSemaforo();
    // A pass move of the session's start or stop; a refusal is logged and told to the operator.
    bool MuevePases(const QString& donde, const QString& cambio, const QString& queNoSeHizo);
    void AvisaPasesNoMovidos(const QString& queNoSeHizo, const QString& motivo);
    bool FaseAutomatica() const;
    // The session's length, nothing when it is not on record.
    std::optional<qint32> DuracionRegistrada();
    // The current phase's length was not on record (a missing or non-numeric setting).
    bool faseSinDuracion_ = false;
    CeldasKart* celdasKart_ = nullptr;
    QPointer<QNetworkReply> peticionSemaforo_;

public:
    // ---- fin de sesiones y semáforo ----

    // ---- passes: the reader at the pit gate (pases.cpp) and the pass summary (resumen.cpp) ----
    void LeerPase(const QString& codigo);
    // Queued behind what is being announced; strPorDefecto is spoken when neither a sound nor the
    // database gives one.
    void Habla(const QString& strNombre, const QString& strPorDefecto = QString());
    void AnunciaModelo(qint32 IdVehiculo);
    void PreparaCodBarras();
    // The keyboard focus back on the pass box, when it can take it.
    void FocoCodBarras();
    void QuitaEncima();
    void PideTexto(const QString& Nombre);
    // Enter reads the pass box and is swallowed, and so is Esc.
    void Form_KeyPress(int& KeyAscii);
    void objTexto_PrepararDatos(QString& strTitulo, QString& strCaption, QString& strTexto, bool& blnSel,
                                std::int16_t& MaxLength, QString& Nombre);
    void objTexto_TextoAceptado(QString& Texto, bool& blnAceptar, bool& blnCerrar, QString& Nombre);
    void ActualizaPases(bool blnNuevos);
    void RellenaListaPases();
    QString SQLPase(std::int16_t intEstado, std::int16_t intUsado, const QString& strTurno, bool blnDistinto);
    void ActivaPantallaTurno(const QString& strTurno);
    qint32 UltimoTicket();
    bool HayTicketsNuevos();
    void PonCelda(int Fila, int Columna, const QString& Texto, std::uint32_t ColorTexto,
                  std::uint32_t ColorFondo, const QString& Fuente, std::int16_t Tamano, bool Negrita,
                  qint32 Alineacion);
    void FormatoCelda(std::uint32_t ColorTexto, std::uint32_t ColorFondo, const QString& Fuente,
                      std::int16_t Tamano, bool Negrita, qint32 Alineacion);
    void lstPases_Click();
    void objPases_aBoxes(qint32 linea_id);
    void objPases_enEspera(qint32 linea_id);
    // Opens the day's pass list of a model, modally; bound where that window is made.
    std::function<void(qint32 IdModelo)> AbrePasesModelo;
    // The keyboard while it is open for the pass box.
    class frmTexto* objTexto = nullptr;
    // Alignments of PonCelda: left and vertically centred, or centred.
    static constexpr qint32 kAlineaIzquierda = kCeldaIzquierda;
    static constexpr qint32 kAlineaCentro = kCeldaCentro;

private:
    // Keys of the main window: Esc ends the program, Enter reads the pass box, every other key goes
    // to the pass box whichever control has the focus. True when the key was used up.
    bool TeclaVentana(QWidget* destino, class QKeyEvent* tecla);
    void FilaLeerPase(ResultadoMySQL& rst);
    void FilaRellenaListaPases(ResultadoMySQL& rst);
    QString TurnoActual();
    void EtiquetasResumen(bool conTurnos);
    void ColumnaTurnos(const QString& turno, bool conTurnos);
    QString SQLModelos(const QString& turno);
    void AnunciaResultadoPase(qint32 id, const QVariantList& datos);
    // The pass's estado, usado, anulado and vehiculo_id in elements 1 to 4; nothing when not found.
    std::optional<QVariantList> LeeDatosPase(qint32 id);
    enum class MovidoABoxes { Movido, Cambiado, Fallo };
    MovidoABoxes MuevePaseABoxes(qint32 id);
    void AvisaPaseNoRegistrado(qint32 id);
    void EnlazaPases();
    bool reenviandoTecla_ = false;
    int avisosPase_ = 0;

public:
    // ---- fin de pases ----

    // ---- the day's pass list of a model (lista_pases.cpp) ----
    // Opens it modally, its moves bound to the recount; the summary's click reaches it through
    // AbrePasesModelo.
    void AbreListaPases(qint32 IdModelo);
    // A legend label opens the list of the model its Tag names.
    void lblLeyenda_Click(int Index);
    // Binds the legend labels made since the last call; the grid's creation calls it.
    void EnlazaLeyenda();
    // The pass list while it is open.
    class frmPases* objPases = nullptr;

private:
    void EnlazaListaPases();
    std::size_t leyendasEnlazadas_ = 0;

public:
    // ---- end of the pass list ----

    // ---- kart grid: cells, their contents and the wear diagram ----
    void CreaBotones();
    void ColocaBotones();
    void PreparaKarts(bool bNumerar);
    void PreparaKart(qint32 i);
    void ColoreaTransponders(qint32 IdKart);
    void PonEstadoKart(qint32 n, qint32 s, const QString& nota);
    // Palette numbers; one that names no colour leaves the flag as it was.
    static void PintaSensor(CapaTexto& flag, bool on, int t, int f);
    // The kart window's SetEstado: that kart's cell painted again.
    void objVehiculo_SetEstado(qint32 IdKart, qint32 IdEstado, const QString& strNota, qint32 IdAviso);
    void CargaFormasKart(qint32 i);
    void DibujaKart(qint32 i, qint32 L, qint32 T, qint32 W, qint32 H);
    // L, T, W, H in the grid's pixels; the border factor f is per mille of the width in twips.
    static void ColocaForma(CapaForma& forma, double L, double T, double W, double H, double pL, double pT,
                            double pW, double pH, double f, ColorBGR color);
    void ColoreaAverias(qint32 i);
    ColorBGR ColorDesgaste(QString& marca, qint32 i, qint32 a, ColorBGR c80, ColorBGR c50);
    void tmrReloj_Timer();
    // "h:mm", or "h mm" for the other half of the blink.
    static QString TextoHora(const QTime& hora, bool conDosPuntos);
    RejillaKarts& Rejilla() { return *rejillaKarts_; }

private:
    // The grid's branches of the row handler; false for a row of another action.
    bool FilaCeldas(const QString& strName, ResultadoMySQL& rst);
    void FilaColoreaTransponders(ResultadoMySQL& rst);
    void FilaSetEstadoSensores(ResultadoMySQL& rst);
    void PonGasolina(int c, ResultadoMySQL& rst);
    void PonPiloto(int c, ResultadoMySQL& rst);
    void PonSensores(int c, qint64 IdKart);
    void ReseteaCelda(int i);
    void PonLeyenda(int n);
    void EnlazaCeldas();
    RejillaKarts* rejillaKarts_ = nullptr;

public:
    // ---- fin de la rejilla de karts ----

    // ---- kart cell clicks, display modes and the heading labels (clics.cpp) ----
    // A click on a shown layer of cell Index: the kart's number, state picture, note icon, clock,
    // "Kart en Pista" marker or driver line act on the kart; the flags and the fuel bar do not.
    void ClickCapa(int Index, CapaCelda capa);
    void ClickKart(qint32 i);
    void lblModo_Click();
    void PonDepositosVisibles(bool b);
    void imgVerSensores_Click();
    void CambiaAlquiler();
    void lblReservado_Click();
    void lblBrenquil_Click();
    // The kart window while it is open.
    class frmVehiculo* objVehiculo = nullptr;

private:
    void EnlazaClics();
    void AbreVehiculo(qint32 i, qint32 IdKart);
    // The tank mode's click: records a refill, or puts back the one recorded before.
    void CambiaDeposito(qint32 i, qint32 IdKart);
    // The kart's refill time as the database holds it ("" for none); nothing when it cannot be read.
    std::optional<QString> LlenadoDeposito(qint32 IdKart);
    // Guardado once the kart's row holds the new value; with siValeSQL, only while the row still
    // holds that value (Cambiado when it no longer does).
    enum class Llenado { Guardado, Cambiado, Fallo };
    Llenado GuardaLlenado(qint32 IdKart, const QString& valorSQL, const QString& siValeSQL = QString());
    void AvisaLlenado(const QString& kart, bool otroPuesto);

public:
    // ---- end of the cell clicks ----

    // ---- controls (design 640 x 480) ----
    // Heading row.
    KLabel* lblVastel;
    KLabel* lblBrenquil;
    KLabel* lblReservado;
    KLabel* lblAlquiler;
    KLabel* lblHora;
    // Lights and sessions.
    KCheck* chkSemaforo;
    KBoton* cmdVerde;
    KCheck* chkAutomatico;
    KBoton* cmdInicioParo;
    KBoton* cmdSalida;
    KLabel* lblTanda;
    QTableWidget* lstPases;
    // Race mode, screens, display mode, pass reader.
    KLabel* lblModoCarrera;
    KLabel* lblPantalla;
    KBoton* cmdTrazado;
    KLabel* lblModo;
    KImagen* imgVerSensores;
    KLabel* lblCodBarras;
    QLineEdit* txtCodBarras;
    // Kart grid and legend: the cells are data of the grid (Rejilla()), the legend real labels.
    KMarco* fraBotones;
    KMarco* fraLeyenda;
    std::vector<KLabel*> lblLeyenda;

    // Timers (design state in the constructor).
    KTimer* tmrSalir;
    KTimer* tmrApagarPC;
    KTimer* tmrCronoKEP;
    KTimer* tmrSalida;
    KTimer* tmrCrono;
    KTimer* tmrCronoEspera;
    KTimer* tmrSemaforo;
    KTimer* tmrReloj;

    // The socket and keep-alive timer lent to the hub client, and the lights controller's requests.
    QTcpSocket* tcpCliente;
    QTimer* tmrCliente;
    QNetworkAccessManager* iSemaforo;

    // ---- objects, created by Form_Load and released by Terminar ----
    std::unique_ptr<clsCliente> objCliente;
    std::unique_ptr<frmLogin> objLogin;
    std::unique_ptr<clsDB> objDB;

    // ---- shared state of the window ----
    bool blnApagadoRecibido = false;
    bool blnSalir = false;
    bool blnPalvorConectado = false;
    bool blnPedidoAqui = false;
    std::uint32_t lngInicioTanda = 0;  // millisecond tick; 0 = no session
    // Tick of the present link to the hub: a session that started before it was not seen starting.
    std::uint32_t lngEnlaceHub = 0;
    // A start or stop was asked (here or at another console) or the stop reported, and the session
    // shown has not changed since: no further request may go, the timing program would toggle again.
    bool blnPedidoPendiente = false;
    // The pending request came from another console.
    bool blnPedidoAjeno = false;
    // The session shown was asked for by another console, or learnt already running: its end wait
    // leaves the stop to the console that started it, unless that one says nothing.
    bool blnTandaAjena = false;
    // This console saw the shown session start (its first minute's crossings time the green phase).
    bool blnInicioVisto = false;
    // Counts every session shown starting or stopping, so an answer to an old question is known.
    qint32 lngVistaTanda = 0;
    // INICIADO is being handled: the called turn's page must not replace the one the session runs on.
    bool blnIniciandoTanda = false;
    qint32 lngSegundosFase = 0;
    qint32 lngSegundosEspera = 0;
    qint32 lngIdTanda = -1;
    qint32 lngIdModoCarrera = -1;
    QString strModo;
    qint32 lngUltimoTicket = 0;
    QVector<qint32> lngPantallas;
    QString strCarpetaEstados;
    // Scratch values for the row handler, counted from 1 as its callers do (element 0 unused).
    QVariantList vntDatos;
    void RedimDatos(int n);
    void BorraDatos() { vntDatos.clear(); }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void changeEvent(QEvent* evento) override;

private:
    void CreaControles();
    void CreaCabecera();
    void CreaSemaforoYTanda();
    void CreaBarraModos();
    void CreaRejilla();
    void CreaTemporizadores();
    void EnlazaObjetos();
    bool OtraCopiaEnMarcha();
    void ConfirmaEstacion();

    // Dispatcher steps (mensajes.cpp).
    void PreComprobaciones(const tMensaje& m);
    bool DatosCorrectos(const tMensaje& m) const;
    bool RemitenteAdmitido(const tMensaje& m);
    QSet<QString> rechazosAnotados;  // word and sender of each frame dropped for its sender, logged once
    void Despacha(const tMensaje& m);
    void msgESTADO(const tMensaje& m);
    void msgConectarPalvor(const tMensaje& m);
    void msgINICIOPARO(const tMensaje& m);
    void msgINICIADO(const tMensaje& m);
    void msgPARADO(const tMensaje& m);
    void msgINIC_TANDA(const tMensaje& m);
    void msgPASE(const tMensaje& m);
    void msgPANTALLA(const tMensaje& m);
    void msgVASTEL(const tMensaje& m);
    void msgTICKET(const tMensaje& m);
    void msgPASE_MODIFICADO(const tMensaje& m);
    void PideRecuento(bool blnNuevos);
    void msgMODOCARRERA(const tMensaje& m);
    void msgSETMODOCARRERA(const tMensaje& m);
    void PideModoCarrera();
    void MuestraModoCarrera(qint32 id);
    void BuscaPantallaActiva(qint32 id);
    void msgAPAGAR(const tMensaje& m);
    void msgAPAGADO(const tMensaje& m);
    void msgSEMAFORO_VERDE(const tMensaje& m);
    void PalvorDesconectado();

    std::unique_ptr<QLockFile> bloqueoCopia_;
    bool blnTerminando_ = false;
    int codigoSalida_ = 0;
    // Frames that only ask work to be redone, gathered until it is done once.
    bool recuentoPedido_ = false;
    bool recuentoNuevos_ = false;
    bool recuentoOtro_ = false;
    bool busquedaPaginaPedida_ = false;
    bool paginaOtra_ = false;
    qint32 paginaPedida_ = -1;
    // Whether the race mode the other consoles use is known (or none answered).
    bool modoAcordado_ = false;
    bool modoEnVentana_ = false;
    bool modoOtro_ = false;
    qint32 modoPedido_ = -1;
};
