// The hub client against a scripted raw TCP server: opening frames, event orders, the receive
// buffer, the keep-alive and the reconnection.
#include <QCoreApplication>
#include <QTest>
#include <QElapsedTimer>
#include <QFile>
#include <stdexcept>
#include <unistd.h>

#include "common/hub/clsCliente.h"
#include "common/util/modGeneral.h"
#include "tst_clsCliente_apoyo.h"

namespace {
// The suffix is the same Vastel that initTestCase sets as application name; primeraConexion checks
// that NombreCliente gives exactly this text, so the two literals change together.
QByteArray NombrePropio() {
    return (NombreOrdenador() + QStringLiteral(".Vastel")).toLatin1();
}

// Builds the line that the Conectado handlers log, for a server on the loopback address. The port
// is signed: 40000 would print as -25536, which is no problem for ServidorGuion, whose ports end
// at 32767.
QString Conectado(qint16 puerto) {
    return QStringLiteral("Conectado 127.0.0.1:%1").arg(puerto);
}

// Resident bytes of this process.
qint64 Residente() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    // The second field of statm counts resident pages, so it is scaled by the page size: 2000
    // pages of 4096 bytes give 8192000. If the file cannot be opened the result is 0.
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// A connected client whose server has seen the opening frames, so that what follows is new.
struct Conexion {
    // Members are destroyed in reverse order, so the client side goes away while its server still
    // exists.
    ServidorGuion servidor;
    Enlace enlace;
    // The third opening frame serves as the marker that the opening is over. False means that one
    // of the two waits ran out, and the test should stop there.
    bool abrir() {
        enlace.conectar(servidor.puerto());
        if (!enlace.esperar(QStringLiteral("Conectado")) || !servidor.esperarRecibido("<cmd>15<data>"))
            return false;
        // With the timer stopped, no keep-alive slips into the bytes the server records and no
        // tick starts a reconnection while a test is looking at something else.
        enlace.tmr.stop();
        enlace.registro.clear();
        return true;
    }
    // Sends the bytes and waits until the client has read them.
    bool llegar(const QByteArray& bytes) {
        int lecturas = 0;
        // Slots run in the order they were connected. This one joins after the link is open, so
        // whatever was already listening to the same signal has finished by the time the count
        // moves.
        const auto c = QObject::connect(&enlace.sock, &QIODevice::channelReadyRead, [&] { ++lecturas; });
        servidor.enviar(bytes);
        const bool ok = QTest::qWaitFor([&] { return lecturas > 0; }, 3000);
        // The lambda refers to the local counter, so it has to be disconnected before the method
        // returns.
        QObject::disconnect(c);
        return ok;
    }
};
}  // namespace

// Each private slot is a test, and a slot ending in _data supplies the rows for the test of the
// same name. The class holds no fields: the tests that need a link build their own server and
// client, so they can run alone or in another order. Most of them compare the whole event log, so
// an extra or misplaced event fails as surely as a lost one.
class tst_clsCliente : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vastel")); }

    // The key is passed with its equals sign, and the value runs from there to the next comma or
    // the end of the string: "b=" in "a=1,b=22,c=3" gives "22".
    void campoEnCadena_data() {
        QTest::addColumn<QString>("cadena");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("valor");
        QTest::newRow("campo del medio") << "a=1,b=22,c=3"
                                         << "b="
                                         << "22";
        QTest::newRow("último campo, hasta el final") << "a=1,b=2"
                                                      << "b="
                                                      << "2";
        QTest::newRow("primera aparición") << "x=1,x=2"
                                           << "x="
                                           << "1";
        QTest::newRow("valor vacío") << "a=,b=2"
                                     << "a="
                                     << "";
        // An absent field gives the same empty string as a field with an empty value, so a caller
        // cannot tell the two apart from the result.
        QTest::newRow("campo ausente") << "a=1,b=2"
                                       << "c="
                                       << "";
    }
    void campoEnCadena() {
        QFETCH(QString, cadena);
        QFETCH(QString, campo);
        QFETCH(QString, valor);
        QCOMPARE(clsCliente::CampoEnCadena(cadena, campo), valor);
    }

    // Conectando, then the three opening frames, then Conectado; the timer keeps the 5 s period.
    void primeraConexion() {
        ServidorGuion servidor;
        Enlace enlace;
        QCOMPARE(enlace.cliente->NombreCliente().toLatin1(), NombrePropio());
        // Takes the place of the logging handler set by Enlace and also sends a frame from inside
        // the event. That shows the link can already be written to at that moment and that the
        // opening frames went out first.
        enlace.cliente->Conectado = [&](QString& ip, int& p) {
            enlace.registro << QStringLiteral("Conectado %1:%2").arg(ip).arg(p);
            enlace.cliente->EnviarSocket(QStringLiteral("TRAS_CONECTADO"), QString(), QStringLiteral("*"),
                                         10);
        };
        enlace.conectar(servidor.puerto());
        // Checked before the event loop runs: Conectando is reported from within the call itself,
        // while the connection is still pending.
        QCOMPARE(enlace.registro, QStringList{QStringLiteral("Conectando")});
        QVERIFY(!enlace.cliente->EstaConectado());
        QCOMPARE(enlace.tmr.interval(), clsCliente::PERIODO_LATIDO_MS);
        QVERIFY(enlace.tmr.isActive());
        // Qt's default coarse timer may drift by up to 5 percent of its interval; the client has
        // to ask for the precise kind.
        QCOMPARE(enlace.tmr.timerType(), Qt::PreciseTimer);

        QVERIFY(enlace.esperar(QStringLiteral("Conectado")));
        QCOMPARE(enlace.registro, (QStringList{QStringLiteral("Conectando"), Conectado(servidor.puerto())}));
        QVERIFY(enlace.cliente->EstaConectado());
        const QByteArray apertura = Trama("", NombrePropio(), "", "1", NombrePropio()) +
                                    Trama("", NombrePropio(), "", "7", "127.0.0.1") +
                                    Trama("", NombrePropio(), "", "15", VersionApp().toLatin1()) +
                                    Trama("TRAS_CONECTADO", NombrePropio(), "*", "10", "");
        QVERIFY(servidor.esperarRecibido("TRAS_CONECTADO"));
        // Comparing everything received, not just searching it, also proves that nothing was sent
        // before, between or after these four frames.
        QCOMPARE(servidor.recibido(), apertura);
    }

    // A hub on a port above 32767 (the settings hold ports unsigned) is reached like any other.
    void puertoAlto() {
        // A plain QTcpServer, because ServidorGuion takes its ports from a range that ends at
        // 32767.
        QTcpServer servidor;
        // Tries up to 200 ports, 40000 to 40199, and stops at the first one that is free.
        for (int p = 40000; p < 40200 && !servidor.isListening(); ++p)
            servidor.listen(QHostAddress::LocalHost, p);
        QVERIFY(servidor.isListening());
        Enlace enlace;
        enlace.conectar(servidor.serverPort());
        QVERIFY(enlace.esperar(QStringLiteral("Conectado")));
        QCOMPARE(enlace.cuenta(QStringLiteral("Error")), 0);
        // The connection may already be queued, in which case waiting for a new one could run out
        // for nothing.
        QVERIFY(servidor.hasPendingConnections() || servidor.waitForNewConnection(1000));
    }

    // Refused later by the socket, or at once for a host or port that cannot be asked for.
    void conexionFallida_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<qint16>("puerto");
        QTest::addColumn<bool>("inmediato");
        QTest::addColumn<int>("numero");
        // PuertoLibre closes its listener before returning, so the port is valid but nobody
        // answers on it.
        QTest::newRow("nadie escucha")
            << "127.0.0.1" << PuertoLibre() << false << int(QAbstractSocket::ConnectionRefusedError);
        QTest::newRow("host vacío") << "" << qint16(5000) << true << int(QAbstractSocket::HostNotFoundError);
        QTest::newRow("puerto sin configurar")
            << "127.0.0.1" << qint16(-1) << true << int(QAbstractSocket::SocketAddressNotAvailableError);
    }
    void conexionFallida() {
        QFETCH(QString, host);
        QFETCH(qint16, puerto);
        QFETCH(bool, inmediato);
        QFETCH(int, numero);
        Enlace enlace;
        enlace.conectar(puerto, host);
        // Desconectado comes before Error, also when no connection was ever established.
        const QStringList esperado{QStringLiteral("Conectando"), QStringLiteral("Desconectado"),
                                   QStringLiteral("Error %1").arg(numero)};
        // A retry first asks the owner with the same host and port, then reports Desconectado
        // twice, and from there repeats the events of a first attempt.
        const QStringList reintento{QStringLiteral("ReConectar %1:%2").arg(host).arg(puerto),
                                    QStringLiteral("Desconectado"), QStringLiteral("Desconectado")};
        // No event has been processed yet, so these rows prove that the failure is reported inside
        // the Conectar call.
        if (inmediato) QCOMPARE(enlace.registro, esperado);
        QVERIFY(enlace.esperar(QStringLiteral("Error")));
        // Leaves time for a repeated or late event to show up in the log before it is compared.
        QTest::qWait(50);
        QCOMPARE(enlace.registro, esperado);
        QVERIFY(!enlace.ultimoError.isEmpty());
        QVERIFY(!enlace.cliente->EstaConectado());
        QVERIFY(!enlace.cliente->EnviarSocket(QStringLiteral("X"), QString(), QStringLiteral("*"), 10));

        // The keep-alive timer tries again: one tick marks the keep-alive unanswered, the next retries.
        enlace.registro.clear();
        // The failure left the timer running, so a shorter period is enough to get a retry: with
        // 100 ms, the first tick falls at about 100 and the retry at about 200.
        enlace.tmr.setInterval(100);
        QVERIFY(enlace.esperar(QStringLiteral("Error")));
        // Stopped before comparing, as further ticks would add another round of events to the log.
        enlace.tmr.stop();
        QCOMPARE(enlace.registro, reintento + esperado);
    }

    // Called again while connected, the client closes the link quietly: no Desconectado, then as a
    // first connection.
    void conectarEstandoConectado() {
        Conexion c;
        QVERIFY(c.abrir());
        c.enlace.conectar(c.servidor.puerto());
        // The old link is already gone here and the log holds no Desconectado for it, although no
        // event has been processed since the call.
        QCOMPARE(c.enlace.registro, QStringList{QStringLiteral("Conectando")});
        QVERIFY(c.enlace.esperar(QStringLiteral("Conectado")));
        QVERIFY(c.servidor.esperarRecibido("<cmd>15<data>"));
        QTest::qWait(50);
        QCOMPARE(c.enlace.registro,
                 (QStringList{QStringLiteral("Conectando"), Conectado(c.servidor.puerto())}));
        // Two connections on the server: the second call really opened a new link instead of
        // keeping the first.
        QCOMPARE(c.servidor.conexiones(), 2);
    }

    // One row lists the readings, the running total of messages delivered after each of them, the
    // exact messages, and the keep-alive state at the end. Messages are expected as they came,
    // with the escapes still in place: the data of the first frame keeps its backslash.
    void recepcion_data() {
        QTest::addColumn<QList<QByteArray>>("lecturas");
        QTest::addColumn<QList<int>>("entregadas");
        QTest::addColumn<QStringList>("mensajes");
        QTest::addColumn<QString>("latido");
        const QByteArray a = Trama("A", "x.Palvor", "*", "10", "a\\<b");
        const QByteArray b = Trama("B", "x.Palvor", "*.Vastel", "11", "");
        // An echo of the keep-alive, command 99. It is expected to change the state to "1" and not
        // to reach the owner as a message.
        const QByteArray eco = Trama("ECO", "hub", "*", "99", "OCULTO");
        const QString ta = QString::fromLatin1(a), tb = QString::fromLatin1(b);
        // Frame a is 48 bytes long; the cuts after bytes 9 and 24 fall inside the <orig> and
        // <dest> tags, so a tag split between readings is covered too.
        QTest::newRow("una trama en tres lecturas") << QList<QByteArray>{a.left(9), a.mid(9, 15), a.mid(24)}
                                                    << QList<int>{0, 0, 1} << QStringList{ta} << "0";
        QTest::newRow("dos tramas y un latido en una lectura")
            << QList<QByteArray>{a + eco + b} << QList<int>{2} << QStringList{ta, tb} << "1";
        // chopped(2) leaves just the "<" of the end mark in the first reading. The second brings
        // ".>" and completes a, and the third completes b, hence 0, 1, 2.
        QTest::newRow("el fin partido entre lecturas")
            << QList<QByteArray>{a.chopped(2), a.right(2) + b.left(5), b.mid(5)} << QList<int>{0, 1, 2}
            << QStringList{ta, tb} << "0";
        // "99x" is not a number: the frame is not delivered and must not pass for a 99 either, so
        // the state stays at "0". The valid frame right behind it still arrives.
        QTest::newRow("mal formada: se pierde sola y no cuenta como latido")
            << QList<QByteArray>{Trama("MAL", "x", "*", "99x", "") + b} << QList<int>{1} << QStringList{tb}
            << "0";
        QTest::newRow("sin código: se pierde sola")
            << QList<QByteArray>{"<name>SIN<orig>x<data>d<.>" + b} << QList<int>{1} << QStringList{tb} << "0";
        // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this
        // row tells the two decodings apart.
        QTest::newRow("texto en Windows-1252")
            << QList<QByteArray>{Trama("\xd1", "x", "*", "10", "\x80\xe9")} << QList<int>{1}
            << QStringList{QStringLiteral("<name>Ñ<orig>x<dest>*<cmd>10<data>€é<.>")} << "0";
    }
    void recepcion() {
        QFETCH(QList<QByteArray>, lecturas);
        QFETCH(QList<int>, entregadas);
        QFETCH(QStringList, mensajes);
        QFETCH(QString, latido);
        Conexion c;
        QVERIFY(c.abrir());
        // Starts from the unanswered state, so that a final "1" can only come from the readings of
        // the row.
        c.enlace.tmr.setProperty("Tag", QStringLiteral("0"));
        for (qsizetype i = 0; i < lecturas.size(); ++i) {
            // One call for each piece, waiting for it to be read, keeps TCP from joining the
            // pieces into a single reading.
            QVERIFY(c.llegar(lecturas[i]));
            QCOMPARE(c.enlace.mensajes().size(), entregadas[i]);
        }
        QCOMPARE(c.enlace.mensajes(), mensajes);
        QCOMPARE(c.enlace.estadoLatido(), latido);
    }

    // The exception has to stop inside the client, since Qt does not support throwing through its
    // signal and event delivery. The frame behind it in the same reading must still be delivered,
    // and so must one from a later reading.
    void excepcionEnMensajeTerminaSoloEsaTrama() {
        Conexion c;
        QVERIFY(c.abrir());
        QStringList vistos;
        c.enlace.cliente->Mensaje = [&](QString& s) {
            // Skips the six characters of "<name>" and takes the three-letter name.
            vistos << s.mid(6, 3);
            if (s.startsWith(QStringLiteral("<name>MAL"))) throw std::runtime_error("dato no numérico");
        };
        QVERIFY(c.llegar(Trama("MAL", "x", "*", "10", "") + Trama("BIE", "x", "*", "10", "")));
        QCOMPARE(vistos, (QStringList{QStringLiteral("MAL"), QStringLiteral("BIE")}));
        QVERIFY(c.llegar(Trama("OTR", "x", "*", "10", "")));
        QCOMPARE(vistos.last(), QStringLiteral("OTR"));
    }

    // The owner waits inside its handler while more arrives: every frame reaches it once, in order.
    void llegadaDuranteElManejador() {
        Conexion c;
        QVERIFY(c.abrir());
        QStringList vistos;
        c.enlace.cliente->Mensaje = [&](QString& s) {
            const QString nombre = s.mid(6, 1);
            vistos << nombre;
            // Only the handler of A waits; those of B and C return at once, which lets the wait of
            // A finish.
            if (nombre != u'A') return;
            c.servidor.enviar(Trama("C", "x", "*", "10", ""));
            // Waiting runs the event loop inside the handler, so the client is entered again while
            // A is still being handled.
            QVERIFY(QTest::qWaitFor([&] { return vistos.contains(QStringLiteral("C")); }, 3000));
            vistos << QStringLiteral("fin A");
        };
        QVERIFY(c.llegar(Trama("A", "x", "*", "10", "") + Trama("B", "x", "*", "10", "")));
        QVERIFY(QTest::qWaitFor([&] { return vistos.contains(QStringLiteral("fin A")); }, 3000));
        QTest::qWait(50);
        // B shared a reading with A and C came later, yet both are delivered before A's handler
        // ends, and in the order of arrival.
        QCOMPARE(vistos, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                      QStringLiteral("fin A")}));
    }

    void envio_data() {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("origen");
        QTest::addColumn<QString>("destino");
        QTest::addColumn<int>("comando");
        QTest::addColumn<QString>("datos");
        QTest::addColumn<QByteArray>("trama");
        const QByteArray yo = NombrePropio();
        QTest::newRow("origen vacío: el nombre propio")
            << "INICIOPARO"
            << ""
            << "*.Palvor" << 10 << "" << Trama("INICIOPARO", yo, "*.Palvor", "10", "");
        QTest::newRow("origen dado: tal cual")
            << "ESTADO"
            << "PC9.Lustrel"
            << "*" << 4 << "1" << Trama("ESTADO", "PC9.Lustrel", "*", "4", "1");
        QTest::newRow("solo los datos se escapan")
            << "X"
            << ""
            << "*" << -1 << "a<b>c\\" << Trama("X", yo, "*", "-1", "a\\<b\\>c\\");
        // Ñ, ñ and € each travel as one byte: D1, F1 and 80.
        QTest::newRow("Windows-1252")
            << "Ñ"
            << ""
            << "*" << 10 << "año 5€" << Trama("\xd1", yo, "*", "10", "a\xf1o 5\x80");
    }
    void envio() {
        QFETCH(QString, nombre);
        QFETCH(QString, origen);
        QFETCH(QString, destino);
        QFETCH(int, comando);
        QFETCH(QString, datos);
        QFETCH(QByteArray, trama);
        Conexion c;
        QVERIFY(c.abrir());
        // The opening frames are already in the record; comparing with them plus the new frame
        // proves that exactly one frame was added.
        const QByteArray antes = c.servidor.recibido();
        QVERIFY(c.enlace.cliente->EnviarSocket(nombre, origen, destino, comando, datos));
        QVERIFY(c.servidor.esperarRecibido(trama));
        QCOMPARE(c.servidor.recibido(), antes + trama);
    }

    // With the name alone, the frame carries the client's own name as origin, an empty
    // destination, command 11 and no data.
    void envioPorDefectoHablar() {
        Conexion c;
        QVERIFY(c.abrir());
        QVERIFY(c.enlace.cliente->EnviarSocket(QStringLiteral("SEMAFORO_VERDE")));
        QVERIFY(c.servidor.esperarRecibido(Trama("SEMAFORO_VERDE", NombrePropio(), "", "11", "")));
    }

    // Frames written while not connected are dropped, not sent once a connection comes up.
    void sinConexionNadaSeEncola() {
        ServidorGuion servidor;
        Enlace enlace;
        // Both ways of sending have to report false before any connection has been asked for.
        QVERIFY(!enlace.cliente->EnviarSocket(QStringLiteral("ANTES"), QString(), QStringLiteral("*"), 10));
        QVERIFY(!enlace.cliente->EnviarCadena(QStringLiteral("ANTES")));
        enlace.conectar(servidor.puerto());
        // The connection is pending here, as no event has been processed since the call; sending
        // is refused until Conectado.
        QVERIFY(
            !enlace.cliente->EnviarSocket(QStringLiteral("CONECTANDO"), QString(), QStringLiteral("*"), 10));
        QVERIFY(enlace.esperar(QStringLiteral("Conectado")));

        servidor.cerrar();
        QVERIFY(enlace.esperar(QStringLiteral("Desconectado")));
        QVERIFY(!enlace.cliente->EstaConectado());
        QVERIFY(!enlace.cliente->EnviarSocket(QStringLiteral("CERRADO"), QString(), QStringLiteral("*"), 10));
        QTest::qWait(50);
        // The peer's close is no error.
        QCOMPARE(enlace.registro, (QStringList{QStringLiteral("Conectando"), Conectado(servidor.puerto()),
                                               QStringLiteral("Desconectado")}));

        enlace.conectar(servidor.puerto());
        // Waits for the second connection first, so that the next wait and recibido(1) have it to
        // look at.
        QVERIFY(servidor.esperarConexiones(2));
        QVERIFY(servidor.esperarRecibido("<cmd>15<data>"));
        QTest::qWait(50);
        // Both connections are searched, because a frame kept back could have come out on either
        // of them.
        const QByteArray todo = servidor.recibido(0) + servidor.recibido(1);
        for (const char* perdido : {"ANTES", "CONECTANDO", "CERRADO"})
            QVERIFY2(!todo.contains(perdido), perdido);
    }

    // An unanswered keep-alive makes the next tick reconnect, unless the owner says no; the owner may
    // also send it to another address.
    void latidoSinRespuesta_data() {
        QTest::addColumn<bool>("reconectar");
        QTest::addColumn<bool>("otraDireccion");
        QTest::newRow("se reconecta") << true << false;
        QTest::newRow("a otra dirección") << true << true;
        QTest::newRow("el dueño lo impide") << false << false;
    }
    void latidoSinRespuesta() {
        QFETCH(bool, reconectar);
        QFETCH(bool, otraDireccion);
        // The second server stays unused unless the row changes the address; destino is the one
        // that should receive the reconnection.
        ServidorGuion primero, segundo;
        ServidorGuion& destino = otraDireccion ? segundo : primero;
        Enlace enlace;
        // The arguments are references through which the owner answers: recon decides whether to
        // reconnect and p replaces the port. The state is logged too, to show that it is still "0"
        // when the question is asked.
        enlace.cliente->ReConectar = [&](bool& recon, QString& h, int& p) {
            enlace.registro << QStringLiteral("ReConectar %1:%2 %3").arg(h).arg(p).arg(enlace.estadoLatido());
            recon = reconectar;
            if (otraDireccion) p = segundo.puerto();
        };
        enlace.cliente->Conectado = [&](QString& ip, int& p) {
            enlace.registro << QStringLiteral("Conectado %1:%2").arg(ip).arg(p);
            // Stops right after a reconnection, to see the state the reconnection left.
            if (enlace.cuenta(QStringLiteral("Conectado")) == 2) enlace.tmr.stop();
        };
        enlace.conectar(primero.puerto());
        QVERIFY(enlace.esperar(QStringLiteral("Conectado")));
        // Half a frame that the lost connection cuts: later data must not complete it.
        primero.enviar("<name>MITAD<orig>x");
        QTest::qWait(50);
        enlace.registro.clear();
        enlace.tmr.setInterval(200);

        const QByteArray latido = Trama("", NombrePropio(), "", "99", "OCULTO");
        QVERIFY(primero.esperarRecibido(latido));
        // Sending the keep-alive sets the state to "0". The server stays silent, so the next tick
        // finds it unanswered.
        QCOMPARE(enlace.estadoLatido(), QStringLiteral("0"));
        QVERIFY(enlace.esperar(QStringLiteral("ReConectar")));
        if (!reconectar) {
            // The state became answered, so the next tick sends a keep-alive again.
            QVERIFY(QTest::qWaitFor([&] { return primero.recibido().count(latido) == 2; }, 3000));
            enlace.tmr.stop();
            QCOMPARE(enlace.registro,
                     QStringList{QStringLiteral("ReConectar 127.0.0.1:%1 0").arg(primero.puerto())});
            QCOMPARE(primero.conexiones(), 1);
            return;
        }
        QVERIFY(enlace.esperar(QStringLiteral("Conectado")));
        QCOMPARE(enlace.registro,
                 (QStringList{QStringLiteral("ReConectar 127.0.0.1:%1 0").arg(primero.puerto()),
                              QStringLiteral("Desconectado"), QStringLiteral("Desconectado"),
                              QStringLiteral("Conectando"), Conectado(destino.puerto())}));
        // A new connection starts as answered; left at "0", its first tick would take it for dead.
        QCOMPARE(enlace.estadoLatido(), QStringLiteral("1"));
        QCOMPARE(primero.conexiones() + segundo.conexiones(), 2);
        // With another address each server has one connection; otherwise the first server has
        // both.
        QCOMPARE(destino.conexiones(), otraDireccion ? 1 : 2);

        // Joined to the half frame sent before the cut, this would form one frame named MITAD.
        // Receiving just these bytes proves that the buffer was emptied.
        const QByteArray resto = "<dest>*<cmd>10<data>z<.>";
        destino.enviar(resto);
        QVERIFY(enlace.esperar(QStringLiteral("Mensaje")));
        QCOMPARE(enlace.mensajes(), QStringList{QString::fromLatin1(resto)});
    }

    // A hub that never ends a frame: the client keeps no more than a frame's worth of it, drops the
    // link as after a socket error and reconnects at the next tick, with an empty buffer.
    void tramaSinFin() {
        QTcpServer hub;
        QVERIFY(EscucharEnPuertoLibre(hub));
        QList<QTcpSocket*> conexiones;
        connect(&hub, &QTcpServer::newConnection, &hub, [&] { conexiones << hub.nextPendingConnection(); });
        Enlace enlace;
        enlace.conectar(hub.serverPort());
        QVERIFY(enlace.esperar(QStringLiteral("Conectado")));
        enlace.tmr.setInterval(200);
        QVERIFY(QTest::qWaitFor([&] { return conexiones.size() == 1; }, 3000));
        // Measured with the link already up, so that the difference reflects the flood and not the
        // cost of connecting.
        const qint64 antes = Residente();

        // 64 MiB, each mebibyte sent once the client has taken the last one, until it leaves.
        QTcpSocket* s = conexiones.first();
        // One mebibyte, 1048576 bytes, without a single tag or end mark.
        const QByteArray basura(1 << 20, 'x');
        qint64 enviados = 0;
        QElapsedTimer reloj;
        reloj.start();
        while (enviados < (qint64(64) << 20) && s->state() == QAbstractSocket::ConnectedState &&
               reloj.elapsed() < 20000) {
            // Server and client share this process, so unsent bytes would count as resident memory
            // as well. Writing only when nothing is pending limits that share to one mebibyte.
            if (s->bytesToWrite() == 0) enviados += s->write(basura);
            // Runs the event loop, without which neither end would move any bytes.
            QTest::qWait(1);
        }
        QVERIFY2(enviados < (qint64(64) << 20), "the client took every byte");
        // The growth must stay under 16 MiB, well below the 64 MiB on offer; a client that stored
        // all it received would exceed it.
        QVERIFY2(Residente() - antes < (qint64(16) << 20), qPrintable(QString::number(Residente() - antes)));
        QVERIFY(enlace.esperar(QStringLiteral("Error")));
        QVERIFY(enlace.ultimoError.contains(QStringLiteral("longer than")));

        QVERIFY(QTest::qWaitFor([&] { return conexiones.size() == 2; }, 3000));
        QVERIFY(enlace.esperar(QStringLiteral("Conectado"), 2));
        conexiones.last()->write(Trama("SANO", "x", "*", "10", "y"));
        QVERIFY(enlace.esperar(QStringLiteral("Mensaje")));
        // A leftover of the flood would appear in front of this frame; the exact comparison shows
        // there is none.
        QCOMPARE(enlace.mensajes(), QStringList{QString::fromLatin1(Trama("SANO", "x", "*", "10", "y"))});
    }

    // Released, the client closes the lent socket and says so; released by its own handler, it
    // hands out nothing more and does not crash.
    void liberar() {
        {
            // A client that was never asked to connect has nothing to close, so its release
            // reports no event.
            Enlace enlace;
            enlace.cliente.reset();
            QVERIFY(enlace.registro.isEmpty());
        }
        Conexion c;
        QVERIFY(c.abrir());
        c.enlace.cliente.reset();
        QCOMPARE(c.enlace.registro, QStringList{QStringLiteral("Desconectado")});
        // The socket belongs to Enlace and outlives the client, which is why its state can still
        // be read here.
        QCOMPARE(c.enlace.sock.state(), QAbstractSocket::UnconnectedState);

        Conexion d;
        QVERIFY(d.abrir());
        QStringList vistos;
        d.enlace.cliente->Mensaje = [&](QString& s) {
            vistos << s.mid(6, 1);
            // Destroys the client while it is calling this very handler, so nothing may follow
            // that relies on the client. B is already in the same reading and must not be
            // delivered.
            d.enlace.cliente.reset();
        };
        QVERIFY(d.llegar(Trama("A", "x", "*", "10", "") + Trama("B", "x", "*", "10", "")));
        QCOMPARE(vistos, QStringList{QStringLiteral("A")});
        QVERIFY(!d.enlace.cliente);
    }
};

// Provides a main with a QCoreApplication and no GUI, enough for the sockets, timers and waits
// used here.
QTEST_GUILESS_MAIN(tst_clsCliente)
#include "tst_clsCliente.moc"
