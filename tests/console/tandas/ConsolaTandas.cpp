/*
 * Brings up a test track (schema, hub, lights controller process) and builds console windows whose
 * link to the hub passes through a recording proxy. Pista::Iniciar opens the shared cnPrincipal
 * and each Consola hands it to its objDB, so a console can be made only between Iniciar and Parar.
 * Settings and passes are written straight to the database by SQL, and the lights' side is read
 * back over HTTP. Waits on the console serve the event loop up to a time limit, so its handlers
 * run inside them.
 */
#include "ConsolaTandas.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>

#include "common/db/ConexionMySQL.h"
#include "common/db/clsDB.h"
#include "common/hub/clsCliente.h"
#include "common/ini/clsINI.h"

bool Pista::Iniciar(int lentoMs) {
    qputenv("VASTEL_ORDENADOR", kOrdenador.toUtf8());
    QCoreApplication::setApplicationName(QStringLiteral("Vastel"));
    bd_ = std::make_unique<BaseDatosPrueba>(QStringLiteral("tandas"));
    if (!bd_->crear() || !bd_->cargar(QStringLiteral("data/track.sql"))) {
        error_ = bd_->error();
        return false;
    }
    cnPrincipal = std::make_shared<ConexionMySQL>();
    const ServidorPrueba& s = bd_->servidor();
    if (!cnPrincipal->Abrir(s.servidor(), s.usuario, s.clave, bd_->nombre())) {
        error_ = cnPrincipal->TextoError();
        return false;
    }
    objConfig.INI_CAJA = QStringLiteral("2");
    if (!hub_.Iniciar()) {
        error_ = QStringLiteral("hub did not start");
        return false;
    }
    // Port 0 lets the system pick a free port; the number it picked is read from the program's
    // "listening" line below.
    const QStringList argumentos = {QStringLiteral("lights"), QStringLiteral("--port"), QStringLiteral("0"),
                                    QStringLiteral("--slow-ms"), QString::number(lentoMs)};
    if (!luces_.Iniciar(ProcesoPrueba::Ejecutable("VASTEL_PEERS", QStringLiteral("vastel-peers")),
                        argumentos)) {
        error_ = QStringLiteral("lights controller did not start");
        return false;
    }
    static const QRegularExpression escucha(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    // With no matching line captured(1) is empty and toUInt gives 0, so the return below is false
    // and no address with port 0 is stored.
    puertoLuces_ = static_cast<quint16>(
        escucha.match(luces_.EsperarLinea(QStringLiteral("listening"))).captured(1).toUInt());
    return puertoLuces_ > 0 && PonLuces();
}

bool Pista::PonLuces() {
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(puertoLuces_);
    return PonValor(QStringLiteral("semaforo_verde"), base + QStringLiteral("verde")) &&
           PonValor(QStringLiteral("semaforo_rojo"), base + QStringLiteral("rojo")) &&
           PonValor(QStringLiteral("semaforo_apagado"), base + QStringLiteral("apagado"));
}

// The connection is let go before the schema's object. Afterwards bd_ is null, so Base() and the
// methods that write settings or passes need a new Iniciar first.
void Pista::Parar() {
    cnPrincipal.reset();
    luces_.Parar();
    bd_.reset();
}

bool Pista::ValoresIniciales() {
    return PonValor(QStringLiteral("duracion_rojo"), QStringLiteral("10")) &&
           PonValor(QStringLiteral("duracion_espera_fin"), QStringLiteral("5")) &&
           PonValor(QStringLiteral("duracion_carrera"), QStringLiteral("600")) && PonLuces() &&
           bd_->ejecutar(QStringLiteral("DELETE FROM duracion_tandas"));
}

std::unique_ptr<Consola> Pista::NuevaConsola() {
    auto c = std::make_unique<Consola>(PuertoHub());
    // Synchronised once, so that the hub's answer to its presence query has been handled too.
    if (!c->Conectada() || !c->Sincronizar()) return nullptr;
    return c;
}

bool Pista::PonValor(const QString& campo, const QString& valor) {
    // Clears every row of this campo, whatever its caja, so the insert below leaves exactly one.
    if (!bd_->ejecutar(QStringLiteral("DELETE FROM valores WHERE campo='%1'").arg(campo))) return false;
    // Null and empty differ here: QString() leaves the setting absent, while an empty non-null
    // text is stored as a row.
    if (valor.isNull()) return true;
    // The two-argument arg() fills both places in one pass, so a valor that itself contains "%1"
    // or "%2" is stored unchanged.
    return bd_->ejecutar(
        QStringLiteral("INSERT INTO valores (campo, valor, caja) VALUES ('%1', '%2', 0)").arg(campo, valor));
}

// Passes {{1, 0}, {2, 1}} become rows (1, 1, 0) and (2, 2, 1), which Pases() reads back as "1/0"
// and "2/1". A failed insert stops the loop and leaves the earlier rows in place.
bool Pista::PonPases(const QList<QPair<int, int>>& pases) {
    if (!bd_->ejecutar(QStringLiteral("DELETE FROM pases"))) return false;
    int id = 0;
    for (const auto& [estado, usado] : pases) {
        if (!bd_->ejecutar(QStringLiteral("INSERT INTO pases (id, estado, usado) VALUES (%1, %2, %3)")
                               .arg(++id)
                               .arg(estado)
                               .arg(usado)))
            return false;
    }
    return true;
}

QStringList Pista::Pases() {
    return bd_->consultar(QStringLiteral("SELECT CONCAT(estado, '/', usado) FROM pases ORDER BY id"));
}

QStringList Pista::Luces() {
    QNetworkRequest pedido(QUrl(QStringLiteral("http://127.0.0.1:%1/ultimas").arg(puertoLuces_)));
    pedido.setTransferTimeout(5000);
    QNetworkReply* r = red_.get(pedido);
    // The request's own 5 s limit normally ends it first; abort() covers a reply still open after
    // 6 s. A request that got no answer gives an empty list, the same as when no light was asked
    // for.
    if (!QTest::qWaitFor([r] { return r->isFinished(); }, 6000)) r->abort();
    const QStringList lineas = QString::fromUtf8(r->readAll()).split(u'\n', Qt::SkipEmptyParts);
    r->deleteLater();
    return lineas;
}

Consola::Consola(quint16 puertoHub) : proxy(puertoHub) {
    proxy.Escuchar();
    w->CreaObjetos();
    w->objDB->SetCon(cnPrincipal, QString());
    // Set before Conectar so that the first frames already pass through here. The lambda keeps
    // this, so the Consola must stay at one address. The mark is read before the window's handler
    // gets trama, which it receives by non-const reference.
    w->objCliente->Mensaje = [this](QString& trama) {
        const std::optional<tMensaje> m = LeerMensaje(trama);
        if (m && m->name == u"MARCA_PRUEBA") marcas_.append(m->data);
        w->objCliente_Mensaje(trama);
    };
    w->objCliente->Conectar(w->tcpCliente, QStringLiteral("127.0.0.1"), proxy.Puerto(),
                            w->tmrCliente);
}

bool Consola::Conectada() {
    return QTest::qWaitFor([this] { return !proxy.DeConsola(QStringLiteral("VASTEL")).isEmpty(); }, 5000);
}

bool Consola::Sincronizar() {
    // Shared by all consoles, so no mark repeats: one that arrives late from a call that timed out
    // cannot satisfy a later call.
    static int n = 0;
    const QString marca = QString::number(++n);
    w->Envia(QStringLiteral("MARCA_PRUEBA"), Pista::kOrdenador + QStringLiteral(".Vastel"), CMD_MENSAJE,
             marca);
    return QTest::qWaitFor([&] { return marcas_.contains(marca); }, 5000);
}

QList<TramaVista> ConDatos(const QList<TramaVista>& lista, const QString& data) {
    QList<TramaVista> r;
    for (const TramaVista& t : lista)
        if (t.m.data == data) r.append(t);
    return r;
}

QList<TramaVista> Consola::Dichas(const QString& name, const QString& dest) const {
    QList<TramaVista> r;
    for (const TramaVista& t : proxy.DeConsola(name))
        if (dest.isEmpty() || t.m.dest == dest) r.append(t);
    return r;
}

void Consola::Parada() {
    w->cmdInicioParo->Tag = QStringLiteral("0");
    w->cmdInicioParo->SetBackColor(0x00FF00);
    w->cmdInicioParo->setText(QStringLiteral("INICIAR"));
    w->cmdInicioParo->setEnabled(true);
    w->cmdSalida->Tag = QStringLiteral("0");
    w->cmdSalida->setEnabled(true);
}

bool Consola::HastaLaEspera(const QString& modo, int ms) {
    Parada();
    w->strModo = modo;
    w->TandaIniciada(0);
    // The time counts from TandaIniciada's return, and a timer already armed by then ends the wait
    // at once.
    return QTest::qWaitFor([this] { return w->tmrCronoEspera->Enabled(); }, ms);
}
