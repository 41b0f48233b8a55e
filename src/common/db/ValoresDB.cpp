// The settings members of clsDB: rows of `valores` (installation-wide) and `valores_cajas` (per
// station, station 0 holding the shared override). Read afresh at every call, never cached.
#include "common/db/CajaDB.h"
#include "common/db/TextoSQL.h"
#include "common/db/clsDB.h"
#include "common/util/Ticks.h"

namespace {
QString ConsultaCaja(qint32 caja, const QString& campo) {
    return u"SELECT valor FROM valores_cajas WHERE caja_id="_qs + QString::number(caja) + u" AND campo="_qs +
           TextoSQL(campo);
}
}  // namespace

// The shared row is read first and its value is then handed to GetCampoDB as RetError, so it
// stands unless the station query finds a row. With "A" in `valores` and caja "1", a station row
// "B" gives "B" and no station row gives "A".
QVariant clsDB::GetValorDB(const QString& Campo, const std::shared_ptr<ConexionMySQL>& cnSQL,
                           const QVariant& RetError, const QVariant& RetNull, qint32 QueCaja) {
    const std::uint32_t inicio = TickMs();
    const std::shared_ptr<ConexionMySQL> cn = ConexionDe(cnSQL);
    const QString sql = u"SELECT * FROM valores WHERE campo="_qs + TextoSQL(Campo);
    std::unique_ptr<ResultadoMySQL> rst = cn->Ejecutar(sql);
    if (!rst) return RetError;

    QVariant respuesta = RetError;
    bool porCaja = true;  // a key without a `valores` row can only have a station's value
    if (!rst->TrasUltima()) {
        try {
            const QVariant valor = rst->Campo(u"valor"_qs);
            respuesta = valor.isValid() ? valor : RetNull;
            const QVariant caja = rst->Campo(u"caja"_qs);
            // Only "1" in this column, surrounding spaces aside, makes the key a per-station one.
            porCaja = caja.isValid() && caja.toString().trimmed() == u"1"_qs;
        } catch (const ErrorCampo&) {
            return RetError;
        }
    }
    rst->Cerrar();

    // A key that is not per station still asks for station 0, whose row overrides the shared
    // value. A per-station key with no known station id leaves caja empty, and the value found so
    // far is returned.
    std::optional<qint32> caja = 0;
    if (porCaja) caja = QueCaja != -1 ? std::optional<qint32>(QueCaja) : CajaPropia();
    // A station row that holds NULL gives RetNull, not the shared value.
    if (caja) respuesta = GetCampoDB(u"valor"_qs, ConsultaCaja(*caja, Campo), 0, cn, respuesta, RetNull);
    // This time covers both queries, though only the first one's text is logged here; GetCampoDB
    // logs the second under its own name.
    RegistrarTiempo(u"GetValorDB"_qs, static_cast<qint32>(TicksDesde(inicio, TickMs())), kBuscar, sql,
                    QString());
    return respuesta;
}

QVariant clsDB::GetValorDBn(const QString& Campo, const std::shared_ptr<ConexionMySQL>& cnSQL,
                            const QVariant& RetError, const QVariant& RetNull, qint32 QueCaja) {
    return GetValorDB(Campo, cnSQL, RetError, RetNull, QueCaja);
}

void clsDB::SetValorCaja(const QString& strCampo, const QString& strValor, qint32 QueCaja) {
    // Without a station id nothing is written: a default of 0 would overwrite the shared value.
    const std::optional<qint32> caja = QueCaja != -1 ? std::optional<qint32>(QueCaja) : CajaPropia();
    if (!caja) return;
    const QString valor = strValor.isEmpty() ? u"NULL"_qs : TextoSQL(strValor);
    const QString estacion = QString::number(*caja);
    const std::unique_ptr<ResultadoMySQL> cambio =
        EjecutarSQL(u"UPDATE valores_cajas SET valor="_qs + valor + u" WHERE caja_id="_qs + estacion +
                    u" AND campo="_qs + TextoSQL(strCampo));
    // The insert is tried when the update gave no result or affected no row.
    if (cambio && cambio->FilasAfectadas() > 0) return;
    EjecutarSQL(u"INSERT INTO valores_cajas (caja_id, campo, valor) VALUES ("_qs + estacion + u", "_qs +
                TextoSQL(strCampo) + u", "_qs + valor + u')');
}
