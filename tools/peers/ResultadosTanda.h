#pragma once
// What the timing program keeps in the track database: a `tandas` row per session and one
// `tandas_pilotos` row per kart that has crossed the line in it.
#include <QString>
#include <QtGlobal>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "BasePeer.h"

struct ResultadoKart {
    qint32 numero = 0;
    qint32 vueltas = 0;
    qint64 ultimoPasoMs = 0;  // since the start of the session
};

// Position 1 leads: most laps, then the earlier last crossing.
std::vector<ResultadoKart> Clasificacion(std::vector<ResultadoKart> karts);

class ResultadosTanda {
public:
    ResultadosTanda();
    ~ResultadosTanda();

    // `destino` is "host:port,user,schema"; the password is the first line of `archivoClave` ("" = none).
    // False with Error() on failure.
    bool Abrir(const QString& destino, const QString& archivoClave);
    // A new session starting now; its id, or -1 (with Error()).
    qint32 NuevaTanda();
    // Writes every kart's position, laps and average lap of the session.
    bool Guardar(qint32 idTanda, const std::vector<ResultadoKart>& clasificacion);
    QString Error() const;

private:
    // One INSERT and the id it gave, or nothing (and nothing written).
    std::optional<qint64> Insertar(const QString& tabla, const QString& sql);

    BasePeer base_;
    std::map<qint32, qint64> filas_;  // kart number -> its tandas_pilotos id in the current session
};
