// The cash desk: a client named computer ".Caja" that sells driving passes as the suite's cash
// desks do (a ticket, its line, one pass per seat for a model, optionally for a turn of the day with
// the turn's screen page) and tells the consoles with TICKET; it also cancels tickets and moves
// passes (PASE_MODIFICADO). One-shot forms do one thing, print what they did and end:
//   caja --vender MODEL --pases N [--turno NN]   prints each pass code, one a line
//   caja --anular TICKET
//   caja --mover PASS --estado STATE
// Without them it sells every --cada seconds, and first writes today's turns with passes in every
// state when today has none yet.
#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QTimer>
#include <cstdio>
#include <optional>

#include "BasePeer.h"
#include "ConexionHub.h"
#include "Rol.h"
#include "common/db/TextoSQL.h"
#include "common/db/Transaccion.h"

namespace {

const QString kVender = QStringLiteral("vender");
const QString kPases = QStringLiteral("pases");
const QString kTurno = QStringLiteral("turno");
const QString kAnular = QStringLiteral("anular");
const QString kMover = QStringLiteral("mover");
const QString kEstado = QStringLiteral("estado");
const QString kCada = QStringLiteral("cada");
// Recipient of TICKET and PASE_MODIFICADO, with a star where a single client's name has its
// computer part.
const QString kConsolas = QStringLiteral("*.Vastel");
// Bounds two separate waits in AvisarYSalir: for the hub connection, and for the outgoing message
// to leave once connected.
constexpr int kEsperaHubMs = 5000;
// Exit codes of the one-shot forms.
constexpr int kHecho = 0;
// The database work is already committed when this code is returned; only the message to the
// consoles failed. A caller that repeats the command on 3 sells a second time.
constexpr int kSinHub = 3;

// --pases and --cada have defaults, so their values are parsed whether or not they were given.
// --turno and --estado have none: UnaVez asks isSet for the first and relies on the empty text
// failing to parse for the second.
void AgregarOpciones(QCommandLineParser& opciones) {
    AgregarOpcionesBase(opciones, QStringLiteral("where the sales are written."));
    opciones.addOption({kVender,
                        QStringLiteral("Sell passes of this vehicle model (id or short name), once."),
                        QStringLiteral("model")});
    opciones.addOption(
        {kPases, QStringLiteral("Passes (seats) of the sale."), QStringLiteral("n"), QStringLiteral("1")});
    opciones.addOption(
        {kTurno, QStringLiteral("Turn of today the passes are for (01 to 99)."), QStringLiteral("nn")});
    opciones.addOption({kAnular, QStringLiteral("Cancel this ticket, once."), QStringLiteral("ticket")});
    opciones.addOption(
        {kMover, QStringLiteral("Move this pass, once (with --estado)."), QStringLiteral("pass")});
    opciones.addOption({kEstado, QStringLiteral("State the pass moves to: 0 waiting, 1 pit, 2 track."),
                        QStringLiteral("state")});
    opciones.addOption({kCada, QStringLiteral("Seconds between two sales when no one-shot form is given."),
                        QStringLiteral("s"), QStringLiteral("60")});
}

// Both limits are inclusive and the whole text must be a number: with 1 to 99, "99" gives 99,
// while "0", "100", "7x" and an empty text give nothing.
std::optional<qint64> Entero(const QString& texto, qint64 minimo, qint64 maximo) {
    bool ok = false;
    const qint64 n = texto.toLongLong(&ok);
    if (!ok || n < minimo || n > maximo) return std::nullopt;
    return n;
}

// First eight characters of a turn's key; two digits for the turn follow, so turn 7 ends in "07".
// With this fixed width the keys sort by day and then by turn, which the MAX(turno) in VentaAlAzar
// relies on, and today's turns share a prefix for LIKE.
QString Hoy() {
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

// Pads to eight digits and never cuts: pass 42 becomes P00000042, and a ten-digit id such as
// 4294967295 keeps all its digits.
QString Codigo(qint64 pase) {
    return QStringLiteral("P%1").arg(pase, 8, 10, QLatin1Char('0'));
}

struct Venta {
    qint64 ticket = -1;  // tickets.id
    qint64 numero = -1;  // tickets.numero, the day's number the consoles show
    QList<qint64> pases;
};

class RolCaja : public Rol {
public:
    bool Iniciar(const QCommandLineParser& opciones) override;

private:
    bool UnaVez(const QCommandLineParser& opciones);
    void Periodica(int segundos);
    // Tells the consoles, then ends the program with the code.
    void AvisarYSalir(const QString& palabra, int codigo);
    std::optional<qint64> Modelo(const QString& texto);
    std::optional<Venta> Vender(qint64 modelo, int pases, const QString& turno);
    std::optional<Venta> VenderEnTransaccion(Transaccion& t, qint64 modelo, int pases, const QString& turno);
    bool AbrirTurno(Transaccion& t, const QString& turno);
    // A number read inside the transaction; a failed read fails it (nothing of it stays).
    std::optional<qint64> Leer(Transaccion& t, const QString& sql);
    // LAST_INSERT_ID of the transaction's own session.
    std::optional<qint64> UltimoId(Transaccion& t);
    bool Anular(qint64 ticket);
    bool Mover(qint64 pase, int estado);
    void PreparaDia();
    void VentaAlAzar();
    QList<qint64> ModelosALaVenta();
    void Anotar(const QString& texto) { ::Anotar(hub_->Nombre(), texto); }
    // Says why the one-shot form cannot run; false, which ends the program.
    bool Rechazar(const QString& motivo) {
        Anotar(motivo);
        return false;
    }

    // Created at the top of Iniciar and owned by this object as its QObject parent.
    ConexionHub* hub_ = nullptr;
    BasePeer base_;
    QTimer ritmo_;
};

bool RolCaja::Iniciar(const QCommandLineParser& opciones) {
    // Created before any check because the refusals below log through it; the connection itself is
    // made only by the Conectar at the end of each path.
    hub_ = new ConexionHub(opciones.value(kOpcionHub),
                           opciones.value(kOpcionNombre) + QStringLiteral(".Caja"), this);
    if (!opciones.isSet(kOpcionBase)) return Rechazar(QStringLiteral("--db is needed"));
    if (!base_.Abrir(opciones.value(kOpcionBase), opciones.value(kOpcionClave))) {
        Anotar(QStringLiteral("cannot open the database: ") + base_.Error());
        return false;
    }
    // Any one-shot option wins over --cada, which is then not even parsed.
    if (opciones.isSet(kVender) || opciones.isSet(kAnular) || opciones.isSet(kMover)) return UnaVez(opciones);
    // At most a day: 86400 seconds are 86,400,000 milliseconds, which still fits the int that
    // Periodica computes.
    const std::optional<qint64> cada = Entero(opciones.value(kCada), 1, 86400);
    if (!cada) {
        Anotar(QStringLiteral("bad --cada"));
        return false;
    }
    // Today's turns are written in here, before the hub is connected, so those first sales are not
    // announced with TICKET.
    Periodica(static_cast<int>(*cada));
    return hub_->Conectar();
}

// Does the database work first and connects last. If several forms are given only one runs:
// --vender before --anular before --mover. Returning false ends the program without a message to
// the consoles.
bool RolCaja::UnaVez(const QCommandLineParser& opciones) {
    if (opciones.isSet(kVender)) {
        const std::optional<qint64> modelo = Modelo(opciones.value(kVender));
        const std::optional<qint64> pases = Entero(opciones.value(kPases), 1, 99);
        QString turno;
        if (opciones.isSet(kTurno)) {
            const std::optional<qint64> n = Entero(opciones.value(kTurno), 1, 99);
            if (!n) return Rechazar(QStringLiteral("bad --turno"));
            // Builds the key that pases.turno and pases_turnos.turno hold: --turno 7 and --turno
            // 07 both end it in "07".
            turno = Hoy() + QStringLiteral("%1").arg(*n, 2, 10, QLatin1Char('0'));
        }
        if (!modelo || !pases) return Rechazar(QStringLiteral("no such model, or bad --pases"));
        const std::optional<Venta> venta = Vender(*modelo, static_cast<int>(*pases), turno);
        if (!venta) return false;
        // The codes alone go to standard output, since Anotar writes to standard error, so a
        // script can read them line by line. They are printed before the hub is tried and
        // therefore also appear when the exit code is 3.
        for (qint64 p : venta->pases) std::printf("%s\n", qPrintable(Codigo(p)));
        std::fflush(stdout);
        AvisarYSalir(QStringLiteral("TICKET"), kHecho);
    } else if (opciones.isSet(kAnular)) {
        const std::optional<qint64> ticket = Entero(opciones.value(kAnular), 1, 0xFFFFFFFFLL);
        if (!ticket || !Anular(*ticket)) return false;
        AvisarYSalir(QStringLiteral("PASE_MODIFICADO"), kHecho);
    } else {
        const std::optional<qint64> pase = Entero(opciones.value(kMover), 1, 0xFFFFFFFFLL);
        const std::optional<qint64> estado = Entero(opciones.value(kEstado), 0, 2);
        if (!pase || !estado) return Rechazar(QStringLiteral("--mover wants a pass and --estado 0, 1 or 2"));
        if (!Mover(*pase, static_cast<int>(*estado))) return false;
        AvisarYSalir(QStringLiteral("PASE_MODIFICADO"), kHecho);
    }
    return hub_->Conectar();
}

// Only installs the handler and the time limit, so it has to be called before Conectar. The exit
// happens later, from the event loop.
void RolCaja::AvisarYSalir(const QString& palabra, int codigo) {
    // The word and code are captured by value because this runs after AvisarYSalir has returned.
    hub_->Conectado = [this, palabra, codigo] {
        hub_->Enviar(palabra, kConsolas);
        // Leaving the event loop at once could drop the message still queued, so the exit waits
        // for it to go out; if it does not within the limit, the result is kSinHub.
        QCoreApplication::exit(hub_->Vaciar(kEsperaHubMs) ? codigo : kSinHub);
    };
    // Without this a one-shot command would wait for ever when the hub is not there.
    QTimer::singleShot(kEsperaHubMs, this, [this] {
        Anotar(QStringLiteral("no hub: the consoles were not told"));
        QCoreApplication::exit(kSinHub);
    });
}

// By short name first: short names are often numbers ("270").
std::optional<qint64> RolCaja::Modelo(const QString& texto) {
    qint64 id =
        base_.Numero(QStringLiteral("SELECT id AS n FROM vehiculos WHERE nombre_corto=") + TextoSQL(texto));
    // Reached only when no short name matched. The text goes into the statement unquoted, which
    // requires Entero to have accepted it as a number first. With a model whose short name is
    // "270" and another whose id is 270, "270" picks the first.
    if (id < 0 && Entero(texto, 0, 0xFFFFFFFFLL))
        id = base_.Numero(QStringLiteral("SELECT id AS n FROM vehiculos WHERE id=") + texto);
    if (id < 0) return std::nullopt;
    return id;
}

// The whole sale or nothing: a console never sees half a ticket. The transaction's session is never
// reopened under it, so a session lost in the middle takes the whole sale with it.
std::optional<Venta> RolCaja::Vender(qint64 modelo, int pases, const QString& turno) {
    // Its tables locked together, so the day's ticket number is not taken twice.
    Transaccion t(base_.BaseDatos(), {QStringLiteral("tickets"), QStringLiteral("lineas"), QStringLiteral("pases"),
                                      QStringLiteral("pases_turnos")},
                  {QStringLiteral("elementos"), QStringLiteral("pantallas"), QStringLiteral("valores")});
    std::optional<Venta> venta = VenderEnTransaccion(t, modelo, pases, turno);
    if (!venta || !t.Confirmar()) {
        Anotar(QStringLiteral("sale not made: ") +
               (t.TextoError().isEmpty() ? base_.Error() : t.TextoError()));
        return std::nullopt;
    }
    QStringList codigos;
    for (qint64 p : venta->pases) codigos.append(Codigo(p));
    Anotar(QStringLiteral("sold ticket %1 (id %2): %3")
               .arg(venta->numero)
               .arg(venta->ticket)
               .arg(codigos.join(u' ')));
    return venta;
}

std::optional<qint64> RolCaja::Leer(Transaccion& t, const QString& sql) {
    if (t.Fallida()) return std::nullopt;
    const qint64 n = base_.Numero(sql);
    if (!t.Comprobar(n >= 0,
                     base_.Error().isEmpty() ? QStringLiteral("nothing found: ") + sql : base_.Error()))
        return std::nullopt;
    return n;
}

std::optional<qint64> RolCaja::UltimoId(Transaccion& t) {
    const std::optional<qint64> id = Leer(t, QStringLiteral("SELECT LAST_INSERT_ID() AS n"));
    if (!id || !t.Comprobar(*id > 0, QStringLiteral("no row id"))) return std::nullopt;
    return id;
}

std::optional<Venta> RolCaja::VenderEnTransaccion(Transaccion& t, qint64 modelo, int pases,
                                                  const QString& turno) {
    const std::optional<qint64> elemento =
        Leer(t, QStringLiteral("SELECT MIN(id) AS n FROM elementos WHERE vehiculo_id=%1").arg(modelo));
    const std::optional<qint64> numero = Leer(
        t, QStringLiteral("SELECT COALESCE(MAX(numero), 0) + 1 AS n FROM tickets WHERE fecha=CURDATE()"));
    if (!elemento || !numero) return std::nullopt;
    Venta venta;
    venta.numero = *numero;
    if (!t.Ejecutar(QStringLiteral("INSERT INTO tickets (numero, fecha, hora, anulado) "
                                   "VALUES (%1, CURDATE(), CURTIME(), 0)")
                        .arg(*numero)))
        return std::nullopt;
    const std::optional<qint64> ticket = UltimoId(t);
    if (!ticket) return std::nullopt;
    venta.ticket = *ticket;
    if (!t.Ejecutar(QStringLiteral("INSERT INTO lineas (ticket_id, elemento_id) VALUES (%1, %2)")
                        .arg(venta.ticket)
                        .arg(*elemento)))
        return std::nullopt;
    const std::optional<qint64> linea = UltimoId(t);
    if (!linea) return std::nullopt;
    if (!turno.isEmpty() && !AbrirTurno(t, turno)) return std::nullopt;
    const QString valorTurno = turno.isEmpty() ? QStringLiteral("NULL") : TextoSQL(turno);
    for (int i = 0; i < pases; ++i) {
        if (!t.Ejecutar(QStringLiteral("INSERT INTO pases (estado, usado, linea_id, vehiculo_id, turno) "
                                       "VALUES (0, 0, %1, %2, %3)")
                            .arg(*linea)
                            .arg(modelo)
                            .arg(valorTurno)))
            return std::nullopt;
        const std::optional<qint64> pase = UltimoId(t);
        if (!pase) return std::nullopt;
        venta.pases.append(*pase);
    }
    return venta;
}

// A turn sold for the first time gets its row, with the first page of the main screen's station.
bool RolCaja::AbrirTurno(Transaccion& t, const QString& turno) {
    const std::optional<qint64> ya =
        Leer(t, QStringLiteral("SELECT COUNT(*) AS n FROM pases_turnos WHERE turno=") + TextoSQL(turno));
    if (!ya) return false;
    if (*ya > 0) return true;
    // A station without pages gives no row: the turn then has none.
    const qint64 pagina = base_.Numero(
        QStringLiteral("SELECT MIN(pantallas.id) AS n FROM pantallas JOIN valores ON "
                       "valores.campo='pantalla_principal' AND pantallas.caja_id=valores.valor"));
    if (!t.Comprobar(pagina >= 0 || base_.Error().isEmpty(), base_.Error())) return false;
    return t.Ejecutar(
        QStringLiteral("INSERT INTO pases_turnos (turno, bloqueo, pantalla_id) VALUES (%1, 0, %2)")
            .arg(TextoSQL(turno), pagina < 0 ? QStringLiteral("NULL") : QString::number(pagina)));
}

// Marks only the ticket row; its passes keep their state and turn.
bool RolCaja::Anular(qint64 ticket) {
    const auto r = base_.Consultar(QStringLiteral("UPDATE tickets SET anulado=1 WHERE id=%1").arg(ticket));
    // A failed statement and one that affected no row are both reported as failure, so no
    // PASE_MODIFICADO goes out.
    if (!r || r->FilasAfectadas() == 0) {
        Anotar(QStringLiteral("no ticket %1 %2").arg(ticket).arg(base_.Error()));
        return false;
    }
    Anotar(QStringLiteral("cancelled ticket %1").arg(ticket));
    return true;
}

// Changes estado alone; usado stays as it was.
bool RolCaja::Mover(qint64 pase, int estado) {
    const auto r =
        base_.Consultar(QStringLiteral("UPDATE pases SET estado=%1 WHERE id=%2").arg(estado).arg(pase));
    if (!r || r->FilasAfectadas() == 0) {
        Anotar(QStringLiteral("no pass %1 %2").arg(pase).arg(base_.Error()));
        return false;
    }
    Anotar(QStringLiteral("moved %1 to state %2").arg(Codigo(pase)).arg(estado));
    return true;
}

// The first random sale comes a full interval after the start.
void RolCaja::Periodica(int segundos) {
    PreparaDia();
    ritmo_.setInterval(segundos * 1000);
    connect(&ritmo_, &QTimer::timeout, this, &RolCaja::VentaAlAzar);
    ritmo_.start();
}

// Models without elements are left out because VenderEnTransaccion would refuse them. The join
// gives a row per element, hence DISTINCT. A failed query gives an empty list, which callers treat
// as nothing to sell.
QList<qint64> RolCaja::ModelosALaVenta() {
    QList<qint64> modelos;
    const auto r = base_.Consultar(
        QStringLiteral("SELECT DISTINCT vehiculos.id AS n FROM vehiculos JOIN elementos ON "
                       "elementos.vehiculo_id=vehiculos.id WHERE vehiculos.visible=1 ORDER BY vehiculos.id"));
    for (; r && !r->TrasUltima(); r->MoverSiguiente())
        modelos.append(r->Campo(QStringLiteral("n")).toLongLong());
    return modelos;
}

// Today's turns 01 (on the track, in the pit, a latecomer waiting, two used), 02 (waiting, and a
// cancelled ticket), 03 (blocked), and passes without a turn.
void RolCaja::PreparaDia() {
    // Compared with != 0 so that a negative answer, from a failed count, also leaves the day alone
    // instead of filling it again.
    if (base_.Numero(QStringLiteral("SELECT COUNT(*) AS n FROM pases_turnos WHERE turno LIKE ") +
                     TextoSQL(Hoy() + u'%')) != 0)
        return;
    const QList<qint64> m = ModelosALaVenta();
    if (m.isEmpty()) return;
    // Wraps round when there are few models: with two, modelo(3) is the second; with one, every
    // sale is of that model.
    const auto modelo = [&m](int i) { return m[i % m.size()]; };
    // Ids for an IN list. A failed sale gives "0", which stands for no pass, because an empty IN
    // () is not valid SQL.
    const auto pases = [](const std::optional<Venta>& v) {
        QStringList ids;
        if (v)
            for (qint64 p : v->pases) ids.append(QString::number(p));
        return ids.isEmpty() ? QStringLiteral("0") : ids.join(u',');
    };
    const QString t1 = Hoy() + QStringLiteral("01"), t2 = Hoy() + QStringLiteral("02"),
                  t3 = Hoy() + QStringLiteral("03");
    // Vender creates passes waiting and unused, so other states are set by a second statement
    // after its commit.
    base_.Ejecutar(QStringLiteral("UPDATE pases SET estado=2, usado=1 WHERE id IN (%1)")
                       .arg(pases(Vender(modelo(0), 2, t1))));
    base_.Ejecutar(
        QStringLiteral("UPDATE pases SET estado=2 WHERE id IN (%1)").arg(pases(Vender(modelo(0), 2, t1))));
    base_.Ejecutar(
        QStringLiteral("UPDATE pases SET estado=1 WHERE id IN (%1)").arg(pases(Vender(modelo(1), 3, t1))));
    Vender(modelo(2), 1, t1);
    Vender(modelo(0), 3, t2);
    Vender(modelo(1), 2, t2);
    if (const std::optional<Venta> v = Vender(modelo(0), 2, t2)) Anular(v->ticket);
    Vender(modelo(3), 2, t3);
    // Has to follow the sale above, which creates the turn's row. With 03 blocked, VentaAlAzar
    // finds 02 as the last open turn.
    base_.Ejecutar(QStringLiteral("UPDATE pases_turnos SET bloqueo=1 WHERE turno=") + TextoSQL(t3));
    Vender(modelo(0), 2, QString());
    Anotar(QStringLiteral("today's turns written"));
}

// A sale of one to four seats of any model, for today's last open turn or for none.
void RolCaja::VentaAlAzar() {
    // Read again at each sale, so models shown, hidden or added while the program runs are taken
    // into account.
    const QList<qint64> m = ModelosALaVenta();
    if (m.isEmpty()) return;
    QRandomGenerator& azar = *QRandomGenerator::global();
    QString turno;
    // Half of the sales, on average, try for a turn; if the query fails, turno stays empty and the
    // passes are sold without one.
    if (azar.bounded(2) == 1) {
        const auto r =
            base_.Consultar(QStringLiteral("SELECT MAX(turno) AS n FROM pases_turnos WHERE turno LIKE ") +
                            TextoSQL(Hoy() + u'%') + QStringLiteral(" AND (bloqueo=0 OR bloqueo IS NULL)"));
        if (r && !r->TrasUltima()) turno = r->Campo(QStringLiteral("n")).toString();
    }
    // bounded(4) gives 0 to 3, hence one to four passes. TICKET is sent only once Vender has
    // committed, so consoles that read the tables on hearing it find the sale.
    if (Vender(m[static_cast<int>(azar.bounded(m.size()))], 1 + static_cast<int>(azar.bounded(4)), turno))
        hub_->Enviar(QStringLiteral("TICKET"), kConsolas);
}

const RegistroRol registro({QStringLiteral("caja"),
                            QStringLiteral("a cash desk (sells passes, cancels tickets, moves passes)"),
                            AgregarOpciones, [] { return std::make_unique<RolCaja>(); }});
}  // namespace
