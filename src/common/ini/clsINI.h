#pragma once
// The console's start-up settings, read from VASTEL.INI in the program folder, else from the
// database (this station's own rows, then the shared settings), else built-in defaults. Also fixes
// the station of this computer and registers a computer that is not yet a station.
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

class clsDB;
class clsKEPINI;
class ConexionMySQL;
class ResultadoMySQL;

class clsINI {
public:
    clsINI();
    ~clsINI();
    clsINI(const clsINI&) = delete;
    clsINI& operator=(const clsINI&) = delete;

    // In the order GetValoresInicio loads them.
    bool INI_INFO = false;
    QString INI_CAJA;
    bool INI_ACTUALIZAR_VERSION = false;
    qint16 INI_ANCHO_TICKET = 0;
    bool INI_APAGARPC = false;
    bool INI_BOXES = false;
    bool INI_CARRERA = false;
    bool INI_RESERVAS = false;
    qint16 INI_COLUMNAS_BOTONES = 0;
    bool INI_PALVOR = false;
    double INI_CUERDA = 0.0;
    bool INI_EMAILS = false;
    qint16 INI_FILAS_BOTONES = 0;
    QString INI_IDIOMA;
    QString INI_IDIOMA_TABLA;
    bool INI_IMPRESORA_TERMICA = false;
    QString INI_IMPRIMIR;
    QString INI_LOGS;
    bool INI_PAGO_RAPIDO = false;
    bool INI_PASES = false;
    QString INI_PASSWORD;
    // Unsigned: a signed 16-bit number cannot hold the ports above 32767.
    quint16 INI_PUERTO_WINSOCK = 0;
    QString INI_SERVIDOR_SCHEMA;
    QString INI_SERVIDOR_WINSOCK;
    QString INI_SKINS;
    bool INI_SOCIOS = false;
    qint16 INI_TAB_SIZE = 0;
    bool INI_TARJETAS_GARRAS = false;
    bool INI_TECLADO = false;
    qint16 INI_TIEMPO_MINIMO = 0;
    bool INI_VENTANA_PAGO = false;
    bool INI_VERCURSOR = false;
    bool INI_VERPASES = false;
    bool INI_VERIDIOMAS = false;
    QString INI_VIDEO_BLOQUEADO;
    qint32 INI_X1 = 0;
    qint32 INI_X2 = 0;
    qint32 INI_Y1 = 0;
    qint32 INI_Y2 = 0;

    // The windows bind these: a warning as a modal message box (text, style) that returns after OK,
    // and the progress caption of the splash window. Unset, nothing is shown.
    std::function<void(const QString& Texto, qint32 Estilo)> Aviso;
    std::function<void(const QString& Texto)> Progreso;

    void GetValoresInicio(std::shared_ptr<ConexionMySQL> cnConexion);
    // Reads only the master database server again.
    void GetServidores();

    // "VASTEL.INI": the application title in capitals and ".INI".
    static QString NombreArchivoINI();
    // A station id as INI_CAJA holds it (a 16-bit number); none for anything else.
    static std::optional<qint32> CajaDeTexto(const QString& caja);

private:
    clsDB& DB();
    bool AbrirArchivo();
    void LeerValoresCaja();
    template <typename T>
    void Cargar(T& variable, const QString& Elemento, const QString& CampoDB,
                const QString& Grupo = QStringLiteral("General"));
    QVariant EstacionDeEsteOrdenador();
    qint32 UltimaCajaId(const QString& columna, const QString& tabla);
    void Caption(const QString& texto);

    void objINI_Campo(QString& Grupo, QString& Elemento, QString& CampoDB, QVariant& Valor, bool& Encontrado);
    void objINI_ComprobarValor(QString& Grupo, QString& Elemento, QVariant& Valor, bool& ValorEnINI,
                               bool& Correcto);
    void objINI_ValorPorDefecto(QString& Grupo, QString& Elemento, QVariant& Valor, QString& Mensaje);
    void objDB_BeforeActionDB(const QString& strName, ResultadoMySQL& rst, qint32 Action, bool& blnCancel);

    std::shared_ptr<ConexionMySQL> cnConexion_;
    QList<QPair<QString, QString>> filasCaja_;  // this station's valores_cajas rows (campo, valor)
    std::unique_ptr<clsDB> objDB_;
    std::unique_ptr<clsKEPINI> objINI_;
};

// The one settings object of the process.
extern clsINI objConfig;
