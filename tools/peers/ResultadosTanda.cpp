/*
 * Ranks the karts of a session and stores the ranking in the track database. NuevaTanda creates
 * the session row and returns its id, which the caller passes to each Guardar. filas_ remembers
 * the row of each kart, so saving again updates rows instead of adding more.
 */
#include "ResultadosTanda.h"

#include <algorithm>

std::vector<ResultadoKart> Clasificacion(std::vector<ResultadoKart> karts) {
    std::stable_sort(karts.begin(), karts.end(), [](const ResultadoKart& a, const ResultadoKart& b) {
        // More laps come first, and with equal laps the earlier last pass: 10 laps at 600000 ms
        // beat 10 at 605000 ms, and both beat 9 laps. Full ties keep their incoming order.
        return a.vueltas != b.vueltas ? a.vueltas > b.vueltas : a.ultimoPasoMs < b.ultimoPasoMs;
    });
    return karts;
}

ResultadosTanda::ResultadosTanda() = default;
ResultadosTanda::~ResultadosTanda() = default;

bool ResultadosTanda::Abrir(const QString& destino, const QString& archivoClave) {
    return base_.Abrir(destino, archivoClave);
}

QString ResultadosTanda::Error() const {
    return base_.Error();
}

qint32 ResultadosTanda::NuevaTanda() {
    // Forgotten before the insert, so that results of the new session cannot overwrite rows of the
    // previous one.
    filas_.clear();
    if (!base_.Ejecutar(QStringLiteral("INSERT INTO `tandas` (`start`) VALUES (NOW())"))) return -1;
    return static_cast<qint32>(base_.UltimoId());
}

bool ResultadosTanda::Guardar(qint32 idTanda, const std::vector<ResultadoKart>& clasificacion) {
    for (std::size_t i = 0; i < clasificacion.size(); ++i) {
        const ResultadoKart& kart = clasificacion[i];
        const QString posicion = QString::number(i + 1);
        const QString vueltas = QString::number(kart.vueltas);
        // Average lap in seconds: 605000 ms over 10 laps gives "60.500". max() avoids a division
        // by zero for a kart without laps.
        const QString media = QString::number(kart.ultimoPasoMs / 1000.0 / std::max(1, kart.vueltas), 'f', 3);
        const auto fila = filas_.find(kart.numero);
        if (fila != filas_.end()) {
            // A failure stops here with the earlier karts already written; since their rows are
            // remembered, calling again updates them.
            if (!base_.Ejecutar(
                    QStringLiteral("UPDATE `tandas_pilotos` SET `posicion`=%1, `vueltas`=%2, `media`=%3 "
                                   "WHERE `id`=%4")
                        .arg(posicion, vueltas, media, QString::number(fila->second))))
                return false;
            continue;
        }
        if (!base_.Ejecutar(
                QStringLiteral("INSERT INTO `tandas_pilotos` (`tanda_id`, `numero`, `posicion`, `vueltas`, "
                               "`media`) VALUES (%1, %2, %3, %4, %5)")
                    .arg(QString::number(idTanda), QString::number(kart.numero), posicion, vueltas, media)))
            return false;
        // Read straight after the insert, because the next one on this connection replaces the
        // value.
        filas_[kart.numero] = base_.UltimoId();
    }
    return true;
}
