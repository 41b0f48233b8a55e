#include "ResultadosTanda.h"

#include <algorithm>

#include "common/db/Transaccion.h"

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

// The row and its id in one transaction: its session is never reopened under it, so the id cannot
// be read on a new session (where it would be 0) after the row went in on the old one.
std::optional<qint64> ResultadosTanda::Insertar(const QString& tabla, const QString& sql) {
    Transaccion t(base_.BaseDatos(), {tabla});
    if (!t.Ejecutar(sql)) return std::nullopt;
    const qint64 id = base_.Numero(QStringLiteral("SELECT LAST_INSERT_ID() AS n"));
    if (!t.Comprobar(id > 0, base_.Error()) || !t.Confirmar()) return std::nullopt;
    return id;
}

qint32 ResultadosTanda::NuevaTanda() {
    filas_.clear();
    const std::optional<qint64> id =
        Insertar(QStringLiteral("tandas"), QStringLiteral("INSERT INTO `tandas` (`start`) VALUES (NOW())"));
    return id ? static_cast<qint32>(*id) : -1;
}

// A write whose answer was lost may have landed: it is never sent again. A kart whose row is not
// known is looked up first, so an insert that did land is found, not made twice.
bool ResultadosTanda::Guardar(qint32 idTanda, const std::vector<ResultadoKart>& clasificacion) {
    for (std::size_t i = 0; i < clasificacion.size(); ++i) {
        const ResultadoKart& kart = clasificacion[i];
        const QString posicion = QString::number(i + 1);
        const QString vueltas = QString::number(kart.vueltas);
        const QString media = QString::number(kart.ultimoPasoMs / 1000.0 / std::max(1, kart.vueltas), 'f', 3);
        auto fila = filas_.find(kart.numero);
        if (fila == filas_.end()) {
            const qint64 id = base_.Numero(QStringLiteral("SELECT MIN(`id`) AS n FROM `tandas_pilotos` "
                                                          "WHERE `tanda_id`=%1 AND `numero`=%2")
                                               .arg(idTanda)
                                               .arg(kart.numero));
            if (!base_.Error().isEmpty()) return false;
            if (id > 0) fila = filas_.emplace(kart.numero, id).first;
        }
        if (fila != filas_.end()) {
            if (!base_.Ejecutar(
                    QStringLiteral("UPDATE `tandas_pilotos` SET `posicion`=%1, `vueltas`=%2, `media`=%3 "
                                   "WHERE `id`=%4")
                        .arg(posicion, vueltas, media, QString::number(fila->second))))
                return false;
            continue;
        }
        const std::optional<qint64> id = Insertar(
            QStringLiteral("tandas_pilotos"), QStringLiteral("INSERT INTO `tandas_pilotos` (`tanda_id`, `numero`, `posicion`, `vueltas`, "
                           "`media`) VALUES (%1, %2, %3, %4, %5)")
                .arg(QString::number(idTanda), QString::number(kart.numero), posicion, vueltas, media));
        if (!id) return false;
        filas_[kart.numero] = *id;
    }
    return true;
}
