#pragma once
// Reader of a settings file of groups and keys. AsignarValorCaja turns one lookup into a protocol
// of events through which the owner gives a database fallback, checks the value and sets defaults.
#include <QFile>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// Message box styles the reader asks for.
constexpr qint32 ESTILO_CRITICO = 16;
constexpr qint32 ESTILO_EXCLAMACION = 48;

class clsKEPINI {
public:
    // Events; all parameters by reference. Unset means nobody listens.
    std::function<void(QString& Grupo, QString& Elemento, QVariant& Valor, bool& ValorEnINI, bool& Correcto)>
        ComprobarValor;
    std::function<void(QString& Grupo, QString& Elemento, QVariant& Valor, QString& Mensaje)> ValorPorDefecto;
    std::function<void(QString& Grupo, QString& Elemento, QString& Valor)> Linea;
    std::function<void(QString& Grupo, QString& Elemento, QString& CampoDB, QVariant& Valor,
                       bool& Encontrado)>
        Campo;

    // Where the reader's message boxes go (text, style); the window binds a modal box that waits for
    // OK. Unset, nothing is shown.
    std::function<void(const QString& Texto, qint32 Estilo)> MostrarMensaje;

    bool AbreArchivoINI(const QString& Archivo, bool VerError = false);
    void CierraArchivoINI();
    void ErrorINI(const QString& Grupo, const QString& Elemento, const QString& Texto = QString(),
                  qint32 Estilo = ESTILO_CRITICO);
    // Nothing (an invalid QVariant) when the key is not found, Elemento is "" or no file is open.
    QVariant GetValorINI(const QString& Grupo, const QString& Elemento);
    void LeerValoresGrupo(const QString& Grupo);
    QString GetValorINIApp(const QString& strApp, const QString& Grupo, const QString& Elemento,
                           QString* strError = nullptr);
    QVariant AsignarValorCaja(const QString& Grupo, const QString& Elemento,
                              const QString& CampoDB = QString());

    bool HayArchivo() const { return archivo_ != nullptr; }

private:
    QStringList LeerLineas();
    void Mostrar(const QString& texto, qint32 estilo);

    std::unique_ptr<QFile> archivo_;
};
