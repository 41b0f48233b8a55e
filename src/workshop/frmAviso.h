#pragma once
// One vehicle notice (a row of avisos_vehiculos): its text, the action to take and its priority,
// marked attended by the employee whose code is typed on the keypad. Nothing in the console opens
// it yet; its one public operation takes the notice's id.
#include <QDialog>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <memory>

class clsDB;
class KForma;
class KBoton;
class KImagen;
class KLabel;
class KTecladoCodigo;
class ResultadoMySQL;

class frmAviso : public QDialog {
    Q_OBJECT

public:
    explicit frmAviso(QWidget* parent = nullptr);
    ~frmAviso() override;

    // Loads the notice and shows the window modally; returns once it has closed.
    void Ejecutar(qint32 IdAviso);

    // Raised once a code has marked the notice attended: the notice and its transponder (-1: none).
    std::function<void(qint32& IdAviso, qint32& IdTransponder)> SetAviso;

    // Runs once inside the next modal display of a notice window, which closes when it returns
    // while still shown, so that tests drive the real controls without an operator.
    static std::function<void(frmAviso&)> ProximaRespuesta;

    void cmdNumero_Click(int Index);
    void cmdCancelar_Click();

    qint32 IdAviso = -1;
    qint32 IdEmpleado = -1;
    qint32 IdTransponder = -1;
    std::unique_ptr<clsDB> objDB;

    KImagen* imgNota;
    KLabel* lblNota;
    KLabel* lblAccion;
    KLabel* lblPrioridad;
    KTecladoCodigo* fraCodigo;
    KLabel* lblError;
    KBoton* cmdCancelar;
    KForma* Shape1;

private:
    void objDB_BeforeActionDB(const QString& strName, ResultadoMySQL& rst);
    void AvisoVehiculo(ResultadoMySQL& rst);
    void Aviso(ResultadoMySQL& rst);
    void PonPrioridad(const QVariant& prioridad);
    void ValidaCodigo(qint32 Codigo);
    void AjustaMarco();
};
