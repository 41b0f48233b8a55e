#pragma once
// What the session and lights tests share: the track's services (a schema with the track tables,
// the hub, the stand-in lights controller) and the console window with its objects, its client
// linked to the hub through a recording proxy.
#include <QNetworkAccessManager>
#include <QStringList>
#include <memory>

#include "BaseDatosPrueba.h"
#include "ProcesoPrueba.h"
#include "ProxyHub.h"
#include "console/principal/frmPrincipal.h"

class Pista {
public:
    // The console's computer name in these tests.
    static inline const QString kOrdenador = QStringLiteral("PISTA");

    // Schema, hub and lights controller (held `lentoMs` per answer); cnPrincipal on the schema and
    // the light addresses in the settings. False with the reason in Error().
    bool Iniciar(int lentoMs = 0);
    void Parar();
    const QString& Error() const { return error_; }

    BaseDatosPrueba& Base() { return *bd_; }
    quint16 PuertoHub() const { return hub_.Puerto(); }
    CentralPrueba& Hub() { return hub_; }
    // The durations as the track's database comes with them, and the light addresses.
    bool ValoresIniciales();
    // A new console window whose client is up; nothing when it did not connect.
    std::unique_ptr<struct Consola> NuevaConsola();
    // A shared setting; a null value removes it.
    bool PonValor(const QString& campo, const QString& valor);
    // The three light addresses pointing at the lights controller.
    bool PonLuces();
    // The passes, replaced by these (estado, usado) pairs with ids 1, 2, ...
    bool PonPases(const QList<QPair<int, int>>& pases);
    // "estado/usado" of every pass, by id.
    QStringList Pases();
    // The paths the lights controller was asked for, oldest first.
    QStringList Luces();

private:
    std::unique_ptr<BaseDatosPrueba> bd_;
    CentralPrueba hub_;
    ProcesoPrueba luces_;
    quint16 puertoLuces_ = 0;
    QNetworkAccessManager red_;
    QString error_;
};

struct Consola {
    ProxyHub proxy;
    std::unique_ptr<frmPrincipal> w = std::make_unique<frmPrincipal>();

    // Objects made and bound as the start-up makes them, the client connecting through the proxy.
    explicit Consola(quint16 puertoHub);
    // The client is up (its presence query went through).
    bool Conectada();
    // Frames the console sent under this name, with this destination when one is given.
    QList<TramaVista> Dichas(const QString& name, const QString& dest = QString()) const;
    // Returns once the console has handled every frame that reached it before now, and the proxy has
    // seen every frame it sent before now: a mark sent to itself has come back and been handled.
    bool Sincronizar();
    // Starting state of a stopped session, as the timing program's PARADO leaves it, without any
    // light change.
    void Parada();
    // A session of this race mode started from a stopped one, once its green phase is over and the
    // end wait armed; false when the wait did not come within the time.
    bool HastaLaEspera(const QString& modo, int ms);

private:
    QStringList marcas_;
};

// The frames of the list with that data.
QList<TramaVista> ConDatos(const QList<TramaVista>& lista, const QString& data);
