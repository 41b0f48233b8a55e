#pragma once
// The day's passes of one vehicle model, one row per ticket and state, newest ticket first; from it
// the operator moves a row's waiting passes into the pit or its passes in the pit back to waiting.
// Modal, laid out for 800 x 600 and scaled to the screen; the caller makes it, binds its events,
// calls Ejecutar and releases it.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "common/ui/Controles.h"

class clsDB;
class QTableWidget;
class ResultadoMySQL;

class frmPases : public QDialog {
    Q_OBJECT

public:
    static constexpr int kAnchoDiseno = 800;
    static constexpr int kAltoDiseno = 600;
    static constexpr int kColumnas = 7;
    // Design sizes of the list's rows and of its scroll bar.
    static constexpr int kAltoFila = 48;
    static constexpr int kAnchoBarra = 40;
    static constexpr std::uint32_t kNegro = 0x000000;
    static constexpr std::uint32_t kBlanco = 0xFFFFFF;
    static constexpr std::uint32_t kAmarillo = 0x00FFFF;
    static constexpr std::uint32_t kRojo = 0x0000FF;
    static constexpr std::uint32_t kGrisOscuro = 0x404040;
    // What a refused move says; the window stays open so that it can be tried again.
    static inline const QString kMovimientoRechazado =
        QStringLiteral("No se han podido mover los pases. Inténtelo de nuevo.");
    // What a list the database could not give says, so that no one reads it as a day without passes.
    static inline const QString kListaNoCargada =
        QStringLiteral("No se ha podido cargar la lista de pases. Ciérrela y ábrala de nuevo.");

    explicit frmPases(QWidget* parent = nullptr);
    ~frmPases() override;

    // Lists the model's passes (its vehiculos.id) and shows the window modally; returns once it
    // has closed.
    void Ejecutar(qint32 IdModelo);

    // Raised with the row's ticket line once its passes were moved: the waiting ones into the pit,
    // or those in the pit back to waiting.
    std::function<void(qint32 linea_id)> aBoxes;
    std::function<void(qint32 linea_id)> enEspera;

    // Runs once inside the next modal display of any pass list, which closes when it returns while
    // still shown, so that tests drive the real controls without an operator.
    static std::function<void(frmPases&)> ProximaRespuesta;

    // ---- handlers ----
    void cmdBoxes_Click();
    void cmdEspera_Click();
    void cmdCancelar_Click();
    void lstPases_Click();
    void Form_Unload();

    // ---- controls (design 800 x 600) ----
    KLabel* lblTitulo;
    QTableWidget* lstPases;
    // Shown when the database refused a move (nothing was moved) or the list.
    KLabel* lblError;
    KBoton* cmdBoxes;
    KBoton* cmdEspera;
    KBoton* cmdCancelar;
    // Frames the whole window; made at load, in the model's text colour once the title is known.
    KForma* Shape1 = nullptr;

    qint32 IdModelo = -1;
    std::unique_ptr<clsDB> objDB;

protected:
    void reject() override;

private:
    void Disena();
    void AjustaRejilla();
    // The list's width without its scroll bar: what the columns share.
    int AnchoUtil() const;
    void PonTitulo();
    void CargaLista();
    void AddFila(int Filas, const QStringList& textos);
    void PonCelda(int Columna, const QString& Texto);
    void FormatoCelda(int Columna);
    void ActivaBotones();
    // Moves the passes the current row counts from one state to the other; false when the database
    // refused the statement.
    bool MueveFila(int desde, int hasta);
    void TrasMover(bool hecho, const std::function<void(qint32)>& evento);

    void objDB_InitActionDB(const QString& strName, qint32 Action, bool& blnFin);
    void objDB_BeforeActionDB(const QString& strName, ResultadoMySQL& rst, qint32 Action, bool& blnCancel);
    void FilaPonTitulo(ResultadoMySQL& rst);
    void FilaCargaLista(ResultadoMySQL& rst);

    bool FilaElegida() const;
    qint32 NumeroCelda(int Columna) const;
};
