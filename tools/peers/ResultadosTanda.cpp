#include "ResultadosTanda.h"

#include <QFile>
#include <QStringList>
#include <algorithm>

#include "common/db/ConexionMySQL.h"

std::vector<ResultadoKart> Clasificacion(std::vector<ResultadoKart> karts) {
    std::stable_sort(karts.begin(), karts.end(), [](const ResultadoKart& a, const ResultadoKart& b) {
        return a.vueltas != b.vueltas ? a.vueltas > b.vueltas : a.ultimoPasoMs < b.ultimoPasoMs;
    });
    return karts;
}

ResultadosTanda::ResultadosTanda() = default;
ResultadosTanda::~ResultadosTanda() = default;

bool ResultadosTanda::Abrir(const QString& destino, const QString& archivoClave) {
    const QStringList partes = destino.split(u',');
    if (partes.size() != 3 || partes[0].isEmpty() || partes[2].isEmpty()) {
        error_ = QStringLiteral("--db wants host:port,user,schema");
        return false;
    }
    servidor_ = partes[0];
    usuario_ = partes[1];
    base_ = partes[2];
    if (!archivoClave.isEmpty()) {
        QFile archivo(archivoClave);
        if (!archivo.open(QIODevice::ReadOnly)) {
            error_ = QStringLiteral("cannot read the password file ") + archivoClave;
            return false;
        }
        clave_ = QString::fromUtf8(archivo.readLine()).trimmed();
    }
    conexion_ = std::make_shared<ConexionMySQL>();
    conexion_->FijarEsperas(3, 5);
    if (conexion_->Abrir(servidor_, usuario_, clave_, base_)) return true;
    error_ = conexion_->TextoError();
    return false;
}

QString ResultadosTanda::Error() const {
    return error_;
}

bool ResultadosTanda::Ejecutar(const QString& sql) {
    for (int intento = 0; intento < 2; ++intento) {
        conexion_->LimpiarError();
        const auto resultado = conexion_->Ejecutar(sql);
        if (resultado && conexion_->NumeroError() == 0) return true;
        error_ = conexion_->TextoError();
        // A restarted server: open again once and repeat the statement.
        if (resultado && conexion_->NumeroError() != kErrorConexionPerdida) return false;
        if (!conexion_->Abrir(servidor_, usuario_, clave_, base_)) return false;
    }
    return false;
}

qint64 ResultadosTanda::UltimoId() {
    const auto resultado = conexion_->Ejecutar(QStringLiteral("SELECT LAST_INSERT_ID() AS id"));
    if (!resultado || resultado->TrasUltima()) return -1;
    return resultado->Campo(QStringLiteral("id")).toLongLong();
}

qint32 ResultadosTanda::NuevaTanda() {
    filas_.clear();
    if (!Ejecutar(QStringLiteral("INSERT INTO `tandas` (`start`) VALUES (NOW())"))) return -1;
    return static_cast<qint32>(UltimoId());
}

bool ResultadosTanda::Guardar(qint32 idTanda, const std::vector<ResultadoKart>& clasificacion) {
    for (std::size_t i = 0; i < clasificacion.size(); ++i) {
        const ResultadoKart& kart = clasificacion[i];
        const QString posicion = QString::number(i + 1);
        const QString vueltas = QString::number(kart.vueltas);
        const QString media = QString::number(kart.ultimoPasoMs / 1000.0 / std::max(1, kart.vueltas), 'f', 3);
        const auto fila = filas_.find(kart.numero);
        if (fila != filas_.end()) {
            if (!Ejecutar(
                    QStringLiteral("UPDATE `tandas_pilotos` SET `posicion`=%1, `vueltas`=%2, `media`=%3 "
                                   "WHERE `id`=%4")
                        .arg(posicion, vueltas, media, QString::number(fila->second))))
                return false;
            continue;
        }
        if (!Ejecutar(
                QStringLiteral("INSERT INTO `tandas_pilotos` (`tanda_id`, `numero`, `posicion`, `vueltas`, "
                               "`media`) VALUES (%1, %2, %3, %4, %5)")
                    .arg(QString::number(idTanda), QString::number(kart.numero), posicion, vueltas, media)))
            return false;
        filas_[kart.numero] = UltimoId();
    }
    return true;
}
