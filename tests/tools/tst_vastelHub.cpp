/*
 * Runs the hub as a separate process and checks, over real sockets, what its clients receive,
 * which links it closes and what it logs. Every test function, and every data row, starts with a
 * fresh hub from init and ends with cleanup. Most tests register clients with Conectar, send
 * through one of them and then call Sincronizar, on the sender first, to collect what each one
 * got. Tests of limits and options start a hub of their own with arguments. Two tests drive the
 * console's clsCliente instead of the test client, one of them through a relay that can go dead
 * without closing.
 */
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "ClientePrueba.h"
#include "ProcesoPrueba.h"
#include "common/hub/clsCliente.h"

namespace {
// Passes bytes between clients and the hub; Cortar leaves the links open but carries nothing more
// either way, as a dropped route does (no close reaches either end), while new links pass as before.
class EnlaceCortable : public QObject {
public:
    // Every connection taken in gets a second socket to the hub, and the two are tied together by
    // their readyRead signals, one for each direction.
    explicit EnlaceCortable(quint16 puertoHub) : puertoHub_(puertoHub) {
        connect(&servidor_, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket* cliente = servidor_.nextPendingConnection()) {
                auto* hub = new QTcpSocket(this);
                // Returns before the link is up; what the client sends in the meantime waits in
                // this socket's write buffer.
                hub->connectToHost(QStringLiteral("127.0.0.1"), puertoHub_);
                const auto pasar = [](QTcpSocket* de, QTcpSocket* a) {
                    // The receiving socket is the context of the connection, so the forwarding
                    // ends by itself if that socket is destroyed.
                    connect(de, &QIODevice::readyRead, a, [de, a] { a->write(de->readAll()); });
                };
                pasar(cliente, hub);
                pasar(hub, cliente);
                vivos_.append(qMakePair(cliente, hub));
            }
        });
        // No port is given, so the system picks a free one, which Puerto() reports.
        servidor_.listen(QHostAddress::LocalHost);
    }
    quint16 Puerto() const { return servidor_.serverPort(); }
    // Disconnecting the signals of both sockets stops the forwarding in both directions while the
    // sockets stay connected. exchange leaves vivos_ empty, so links made afterwards start a new
    // list and a later call cuts only those.
    void Cortar() {
        for (const auto& [cliente, hub] : std::exchange(vivos_, {})) {
            cliente->disconnect();
            hub->disconnect();
            cortados_.append(qMakePair(cliente, hub));  // kept open: no close reaches either end
        }
    }

private:
    quint16 puertoHub_;
    QTcpServer servidor_;
    // The lists only point at the sockets: the client side belongs to servidor_ and the hub side
    // to this object.
    QList<QPair<QTcpSocket*, QTcpSocket*>> vivos_;
    QList<QPair<QTcpSocket*, QTcpSocket*>> cortados_;
};
}  // namespace

class tst_vastelHub : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void enrutaPorDestino_data();
    void enrutaPorDestino();
    void respondePresencia_data();
    void respondePresencia();
    void avisaLasBajas();
    void respondeLatidos();
    void sellaElOrigen();
    void conservaLosCampos_data();
    void conservaLosCampos();
    void saltaLasTramasMalas();
    void tramaPartida_data();
    void tramaPartida();
    void variasTramasEnUnaLectura();
    void conservaElOrden();
    void limiteDeTrama_data();
    void limiteDeTrama();
    void limiteDeSalida();
    void escuchaDondeSeLeDice();
    void aceptaSoloLasRedesDadas_data();
    void aceptaSoloLasRedesDadas();
    void rehusaNombresMalos_data();
    void rehusaNombresMalos();
    void rehusaUnNombreEnUso();
    void recuperaElNombreTrasUnCorte();
    void rechazadoVuelveAProbar();
    void sinNombreNoSabeQuienEsta();
    void cierraLasConexionesSinNombre();
    void limitaLasConexiones_data();
    void limitaLasConexiones();
    void presupuestoDeSalida();
    void anotaYParaConSigterm();

private:
    // Clients registered under these names, in this order, plus one connection that never registers.
    void Conectar(const QStringList& nombres);
    // The name must be one given to Conectar: for another, indexOf gives -1 and at() throws.
    ClientePrueba& Cliente(const QString& nombre) { return *clientes_.at(nombres_.indexOf(nombre)); }

    std::unique_ptr<CentralPrueba> central_;
    // Parallel to clientes_: the client at index i registered under the name at index i, so both
    // are filled and cleared together.
    QStringList nombres_;
    std::vector<std::unique_ptr<ClientePrueba>> clientes_;
    std::unique_ptr<ClientePrueba> anonimo_;
};

void tst_vastelHub::init() {
    central_ = std::make_unique<CentralPrueba>();
    QVERIFY(central_->Iniciar());
}

// Runs after a failed test too, so no client or hub is carried into the next row. The clients go
// first, while their hub is still there.
void tst_vastelHub::cleanup() {
    clientes_.clear();
    nombres_.clear();
    anonimo_.reset();
    central_.reset();
}

void tst_vastelHub::Conectar(const QStringList& nombres) {
    for (const QString& nombre : nombres) {
        clientes_.push_back(std::make_unique<ClientePrueba>());
        nombres_.append(nombre);
        QVERIFY(clientes_.back()->Conectar(central_->Puerto(), nombre));
    }
    // Connected last and never named, it stands for a link that the hub must leave out of its
    // routing and its counts.
    anonimo_ = std::make_unique<ClientePrueba>();
    QVERIFY(anonimo_->Conectar(central_->Puerto()));
}

void tst_vastelHub::enrutaPorDestino_data() {
    QTest::addColumn<QString>("dest");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QStringList>("receptores");
    const QStringList todos{"PC01.Vastel", "PC01.Palvor", "PC02.Lustrel", "PC03.Lustrel"};
    QTest::newRow("todos") << "*" << CMD_MENSAJE << todos;
    QTest::newRow("un programa") << "*.Lustrel" << CMD_MENSAJE << QStringList{"PC02.Lustrel", "PC03.Lustrel"};
    QTest::newRow("hablado") << "*.Palvor" << CMD_HABLAR << QStringList{"PC01.Palvor"};
    QTest::newRow("nombre completo") << "PC03.Lustrel" << CMD_MENSAJE << QStringList{"PC03.Lustrel"};
    QTest::newRow("a si mismo") << "PC01.Vastel" << CMD_HABLAR << QStringList{"PC01.Vastel"};
    QTest::newRow("sufijo sin punto") << "*Lustrel" << CMD_MENSAJE << QStringList{};
    QTest::newRow("parte de un nombre") << "Lustrel" << CMD_MENSAJE << QStringList{};
    QTest::newRow("vacio") << "" << CMD_MENSAJE << QStringList{};
    QTest::newRow("codigo no enrutado") << "*" << CMD_VERSION << QStringList{};
}

void tst_vastelHub::enrutaPorDestino() {
    QFETCH(QString, dest);
    QFETCH(int, cmd);
    QFETCH(QStringList, receptores);
    Conectar({"PC01.Vastel", "PC01.Palvor", "PC02.Lustrel", "PC03.Lustrel"});
    Cliente("PC01.Vastel").Enviar("PRUEBA", dest, cmd, "x");
    // The sender goes first, so that the hub has dealt with its frame before the others are asked
    // what they got. The result is kept because it already holds the sender's own copy, if one was
    // due.
    const QList<tMensaje> delRemitente = Cliente("PC01.Vastel").Sincronizar();
    for (const QString& nombre : nombres_) {
        const QList<tMensaje> llegados =
            nombre == "PC01.Vastel" ? delRemitente : Cliente(nombre).Sincronizar();
        if (!receptores.contains(nombre)) {
            QVERIFY2(llegados.isEmpty(), qPrintable(nombre));
            continue;
        }
        QCOMPARE(llegados.size(), 1);
        QCOMPARE(llegados[0].name, QString("PRUEBA"));
        // Enviar was given no origin here, so this name comes from the hub, which knows the sender
        // by its registration.
        QCOMPARE(llegados[0].orig, QString("PC01.Vastel"));
        QCOMPARE(llegados[0].dest, dest);
        QCOMPARE(llegados[0].cmd, cmd);
    }
    QVERIFY(anonimo_->Sincronizar().isEmpty());
}

// The count takes in the client that asks and leaves out the unnamed one: "*" gives 3 although
// four connections are open.
void tst_vastelHub::respondePresencia_data() {
    QTest::addColumn<QString>("dest");
    QTest::addColumn<QString>("cuenta");
    QTest::newRow("solo el que pregunta") << "*.Vastel"
                                          << "1";
    QTest::newRow("ninguno") << "*.Palvor"
                             << "0";
    QTest::newRow("varios") << "*.Lustrel"
                            << "2";
    QTest::newRow("todos") << "*"
                           << "3";
    QTest::newRow("uno por nombre") << "PC02.Lustrel"
                                    << "1";
}

// The hub answers a presence question itself: the question's name comes back with the count in
// place of its data, and the clients counted see nothing of it.
void tst_vastelHub::respondePresencia() {
    QFETCH(QString, dest);
    QFETCH(QString, cuenta);
    Conectar({"PC01.Vastel", "PC02.Lustrel", "PC03.Lustrel"});
    Cliente("PC01.Vastel").Enviar("VASTEL", dest, CMD_PRESENCIA, "OCULTO");
    const QList<tMensaje> respuesta = Cliente("PC01.Vastel").Sincronizar();
    QCOMPARE(respuesta.size(), 1);
    QCOMPARE(respuesta[0].name, QString("VASTEL"));
    QCOMPARE(respuesta[0].cmd, CMD_PRESENCIA);
    QCOMPARE(respuesta[0].data, cuenta);
    QVERIFY(Cliente("PC02.Lustrel").Sincronizar().isEmpty());
}

void tst_vastelHub::avisaLasBajas() {
    Conectar({"PC01.Vastel", "PC02.Vastel", "PC01.Palvor"});
    // Half a frame, then gone: its departure is told like any other.
    Cliente("PC01.Palvor").EnviarBytes("<name>PASE<orig><dest>*<cmd>10<da");
    // abort() throws away what is still unsent, so the half frame has to be written out first.
    Cliente("PC01.Palvor").Socket().waitForBytesWritten(1000);
    Cliente("PC01.Palvor").Socket().abort();
    anonimo_->Socket().abort();
    for (const QString nombre : {"PC01.Vastel", "PC02.Vastel"}) {
        // The hub learns of the departure in its own time, so each client is asked again until the
        // notice has come.
        QVERIFY(QTest::qWaitFor(
            [&] { return Contiene(Cliente(nombre).Sincronizar(), "", CMD_BAJA, "PC01.Palvor"); }));
        QVERIFY(Cliente(nombre).Sincronizar().isEmpty());  // the unnamed connection left no notice
    }
    // The others are still served.
    Cliente("PC02.Vastel").Enviar("ESTADO", "PC01.Vastel", CMD_MENSAJE);
    Cliente("PC02.Vastel").Sincronizar();
    QVERIFY(Contiene(Cliente("PC01.Vastel").Sincronizar(), "ESTADO", CMD_MENSAJE, ""));
}

void tst_vastelHub::respondeLatidos() {
    Conectar({"PC01.Vastel"});
    // Answered at once, also before the name frame, and never passed on.
    for (ClientePrueba* cliente : {anonimo_.get(), &Cliente("PC01.Vastel")}) {
        cliente->Enviar("", "*", CMD_LATIDO, "OCULTO");
        const QList<tMensaje> respuesta = cliente->Sincronizar();
        QCOMPARE(respuesta.size(), 1);
        QCOMPARE(respuesta[0].cmd, CMD_LATIDO);
        QCOMPARE(respuesta[0].data, QString("OCULTO"));
    }
    QVERIFY(Cliente("PC01.Vastel").Sincronizar().isEmpty());
}

// The origin a client writes into its frame does not count. The last argument of Enviar claims
// PC01.Palvor or is empty, and the listener must see PC05.Vastel both times, the name of the first
// name frame.
void tst_vastelHub::sellaElOrigen() {
    Conectar({"PC01.Vastel"});
    ClientePrueba& oyente = Cliente("PC01.Vastel");
    anonimo_->Enviar("ANTES", "*", CMD_MENSAJE, "", "PC01.Palvor");
    anonimo_->Sincronizar();
    QVERIFY(oyente.Sincronizar().isEmpty());  // nothing is routed before the name frame

    anonimo_->Enviar("", "", CMD_NOMBRE, "PC05.Vastel");
    anonimo_->Enviar("PASE", "*", CMD_MENSAJE, "7", "PC01.Palvor");
    anonimo_->Enviar("", "", CMD_NOMBRE, "PC01.Palvor");  // a second name frame changes nothing
    anonimo_->Enviar("PASE", "*", CMD_MENSAJE, "8", "");
    anonimo_->Sincronizar();
    const QList<tMensaje> llegados = oyente.Sincronizar();
    QCOMPARE(llegados.size(), 2);
    QCOMPARE(llegados[0].orig, QString("PC05.Vastel"));
    QCOMPARE(llegados[1].orig, QString("PC05.Vastel"));
    // Nobody is registered as Palvor, so the second name frame did not add a name either.
    oyente.Enviar("P", "*.Palvor", CMD_PRESENCIA);
    QVERIFY(Contiene(oyente.Sincronizar(), "P", CMD_PRESENCIA, "0"));
}

void tst_vastelHub::conservaLosCampos_data() {
    QTest::addColumn<QByteArray>("trama");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("data");
    // A backslash before an angle bracket makes it part of the data and is dropped on reading.
    QTest::newRow("angulos escapados") << QByteArray("<name>X<orig><dest>*<cmd>10<data>a\\<b\\>c<.>") << "X"
                                       << "a<b>c";
    // The frame ends at the bytes "<.>" even with a backslash before them. The reader then takes
    // that backslash as escaping the "<", so the terminator turns into data and a\<.> reads as
    // a<.>.
    QTest::newRow("barra final") << QByteArray("<name>X<orig><dest>*<cmd>10<data>a\\<.>") << "X"
                                 << "a<.>";
    QTest::newRow("angulo sin escapar") << QByteArray("<name>X<orig><dest>*<cmd>10<data>a<b<.>") << "X"
                                        << "a<b";
    // Fields are found by their tags, so their order is free and a missing <orig> does no harm.
    QTest::newRow("otro orden") << QByteArray("<cmd>10<dest>*<data>d<name>X<.>") << "X"
                                << "d";
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this row
    // tells the two apart; 0xf1 is ñ in both.
    QTest::newRow("1252") << QByteArray("<name>X<orig><dest>*<cmd>11<data>\x80 \xf1<.>") << "X"
                          << QString::fromUtf8("€ ñ");
}

void tst_vastelHub::conservaLosCampos() {
    QFETCH(QByteArray, trama);
    QFETCH(QString, name);
    QFETCH(QString, data);
    Conectar({"PC01.Vastel", "PC01.Lustrel"});
    // Sent as raw bytes, since the rows need frames with odd escapes and field orders written
    // exactly as they stand.
    Cliente("PC01.Vastel").EnviarBytes(trama);
    Cliente("PC01.Vastel").Sincronizar();
    const QList<tMensaje> llegados = Cliente("PC01.Lustrel").Sincronizar();
    QCOMPARE(llegados.size(), 1);
    QCOMPARE(llegados[0].name, name);
    QCOMPARE(llegados[0].data, data);
    QCOMPARE(llegados[0].orig, QString("PC01.Vastel"));
}

// A frame that cannot be read is skipped and the link goes on: a code that is no number, text
// without tags, a code beyond 32 bits, a bracket inside the destination. All go out in one write
// with a good one at the end, which must still arrive.
void tst_vastelHub::saltaLasTramasMalas() {
    Conectar({"PC01.Vastel", "PC01.Lustrel"});
    Cliente("PC01.Vastel")
        .EnviarBytes(
            "<name>MAL<orig><dest>*<cmd>abc<data><.>"
            "sin etiquetas<.>"
            "<name>MAL<orig><dest>*<cmd>99999999999<data><.>"
            "<name>MAL<orig><dest>a<b<cmd>10<data><.>"
            "<name>BIEN<orig><dest>*<cmd>10<data>1<.>");
    Cliente("PC01.Vastel").Sincronizar();
    const QList<tMensaje> llegados = Cliente("PC01.Lustrel").Sincronizar();
    QCOMPARE(llegados.size(), 1);
    QCOMPARE(llegados[0].name, QString("BIEN"));
}

// Cuts are byte positions, the negative ones counted from the end of the frame. With -2 and -1 the
// pieces end in "<", "." and ">", so the terminator itself arrives in three reads.
void tst_vastelHub::tramaPartida_data() {
    QTest::addColumn<QList<int>>("cortes");
    QTest::newRow("tres lecturas") << QList<int>{5, 20};
    QTest::newRow("fin partido") << QList<int>{-2, -1};
    QTest::newRow("byte a byte al final") << QList<int>{-3, -2, -1};
}

void tst_vastelHub::tramaPartida() {
    QFETCH(QList<int>, cortes);
    Conectar({"PC01.Vastel", "PC01.Lustrel"});
    const QByteArray trama("<name>PARTIDA<orig><dest>*.Lustrel<cmd>10<data>uno dos<.>");
    qsizetype desde = 0;
    for (int corte : cortes) {
        // A cut of -2 in a frame of n bytes becomes position n - 2. Cuts must rise along the
        // frame, as each piece starts where the one before it ended.
        const qsizetype hasta = corte < 0 ? trama.size() + corte : corte;
        Cliente("PC01.Vastel").EnviarBytes(trama.mid(desde, hasta - desde));
        Cliente("PC01.Vastel").Socket().waitForBytesWritten(1000);
        // The pause lets the hub read this piece by itself, before the next one can join it in the
        // same read.
        QTest::qWait(30);
        // Only the receiver is asked here. Anything the sender sent now would land inside its
        // unfinished frame.
        QVERIFY(Cliente("PC01.Lustrel").Sincronizar().isEmpty());
        desde = hasta;
    }
    Cliente("PC01.Vastel").EnviarBytes(trama.mid(desde));
    Cliente("PC01.Vastel").Sincronizar();
    const QList<tMensaje> llegados = Cliente("PC01.Lustrel").Sincronizar();
    QCOMPARE(llegados.size(), 1);
    QCOMPARE(llegados[0].data, QString("uno dos"));
}

// The opposite of a split frame: three frames in a single write, each to be cut out and delivered
// in turn, N1 before N2 before N3.
void tst_vastelHub::variasTramasEnUnaLectura() {
    Conectar({"PC01.Vastel", "PC01.Lustrel"});
    QByteArray juntas;
    for (int i = 1; i <= 3; ++i)
        juntas += "<name>N" + QByteArray::number(i) + "<orig><dest>*.Lustrel<cmd>10<data><.>";
    Cliente("PC01.Vastel").EnviarBytes(juntas);
    Cliente("PC01.Vastel").Sincronizar();
    const QList<tMensaje> llegados = Cliente("PC01.Lustrel").Sincronizar();
    QCOMPARE(llegados.size(), 3);
    for (int i = 0; i < 3; ++i) QCOMPARE(llegados[i].name, QString("N%1").arg(i + 1));
}

// Frames of one read to changing destinations, answers among them, and receivers enough to be served
// by every sending thread: each receiver gets all that is its own, in the order sent.
void tst_vastelHub::conservaElOrden() {
    QStringList nombres{"PC01.Vastel"};
    // Twelve receivers, PC01.Lustrel to PC12.Lustrel, the number padded to two digits.
    for (int i = 1; i <= 12; ++i) nombres.append(QStringLiteral("PC%1.Lustrel").arg(i, 2, 10, QChar(u'0')));
    Conectar(nombres);
    const auto trama = [](int n, const char* dest, int cmd = CMD_MENSAJE) {
        return "<name>N" + QByteArray::number(n) + "<orig><dest>" + dest + "<cmd>" + QByteArray::number(cmd) +
               "<data><.>";
    };
    QByteArray juntas;
    QStringList paraPC01, paraLosDemas, paraElEmisor;
    for (int n = 0; n < 300; ++n) {
        // The remainder picks the kind of frame: 0 and 2 go to all Lustrel clients, 1 to
        // PC01.Lustrel alone, 3 to everyone and 4 is a presence question. With 60 frames of each
        // kind, PC01.Lustrel gets 240, the other receivers 180, and the sender 120 counting its
        // answers.
        const int clase = n % 5;
        const char* dest = clase == 1 ? "PC01.Lustrel" : clase == 3 ? "*" : "*.Lustrel";
        juntas += clase == 4 ? trama(n, "*.Lustrel", CMD_PRESENCIA) : trama(n, dest);
        const QString nombre = QStringLiteral("N%1").arg(n);
        if (clase != 4) paraPC01.append(nombre);
        if (clase != 1 && clase != 4) paraLosDemas.append(nombre);
        if (clase >= 3) paraElEmisor.append(nombre);  // its copies of "*" and its presence answers
    }
    Cliente("PC01.Vastel").EnviarBytes(juntas);
    const auto nombresDe = [](const QList<tMensaje>& llegados) {
        QStringList lista;
        for (const tMensaje& m : llegados) lista.append(m.name);
        return lista;
    };
    // The names are compared as whole lists, so a lost, doubled or misplaced frame fails the test.
    QCOMPARE(nombresDe(Cliente("PC01.Vastel").Sincronizar()), paraElEmisor);
    for (const QString& nombre : nombres.mid(1)) {
        QCOMPARE(nombresDe(Cliente(nombre).Sincronizar()),
                 nombre == "PC01.Lustrel" ? paraPC01 : paraLosDemas);
    }
}

// The limit of 65536 bytes includes the terminator. One byte more is refused even though the frame
// is complete, and a stream that never ends a frame is refused without waiting for its end.
void tst_vastelHub::limiteDeTrama_data() {
    QTest::addColumn<int>("largo");
    QTest::addColumn<bool>("conFin");
    QTest::addColumn<bool>("pasa");
    QTest::newRow("en el limite") << 64 * 1024 << true << true;
    QTest::newRow("un byte de mas") << 64 * 1024 + 1 << true << false;
    QTest::newRow("sin fin") << 200 * 1024 << false << false;
}

void tst_vastelHub::limiteDeTrama() {
    QFETCH(int, largo);
    QFETCH(bool, conFin);
    QFETCH(bool, pasa);
    Conectar({"PC01.Vastel", "PC01.Lustrel"});
    const QByteArray cabecera("<name>LARGA<orig><dest>*.Lustrel<cmd>10<data>");
    // The filler brings the frame to exactly largo bytes: the header takes 45 and the ending 3, so
    // a frame of 65536 carries 65488 bytes of data. Without a terminator the ending is three more
    // x.
    QByteArray trama = cabecera + QByteArray(largo - cabecera.size() - 3, 'x') + (conFin ? "<.>" : "xxx");
    QCOMPARE(trama.size(), largo);
    Cliente("PC01.Vastel").EnviarBytes(trama);
    ClientePrueba& oyente = Cliente("PC01.Lustrel");
    if (pasa) {
        Cliente("PC01.Vastel").Sincronizar();
        const QList<tMensaje> llegados = oyente.Sincronizar();
        QCOMPARE(llegados.size(), 1);
        QCOMPARE(llegados[0].data.size(), largo - cabecera.size() - 3);
        return;
    }
    // An oversized frame costs the sender its link: it is closed, the others are told that it
    // left, and the log gives the reason.
    QVERIFY(Cliente("PC01.Vastel").EsperarCierre());
    QVERIFY(QTest::qWaitFor([&] { return Contiene(oyente.Sincronizar(), "", CMD_BAJA, "PC01.Vastel"); }));
    QVERIFY(central_->Proceso().EsperarLinea("drop PC01.Vastel").contains("frame longer"));
}

void tst_vastelHub::limiteDeSalida() {
    Conectar({"PC01.Vastel", "PC01.Lustrel", "PC02.Lustrel"});
    ClientePrueba& lento = Cliente("PC02.Lustrel");
    // With Qt's buffer full at one byte the socket is no longer drained, so the system's buffers
    // fill up and the rest has to wait inside the hub.
    lento.Socket().setReadBufferSize(1);  // reads (almost) nothing: the hub's output to it piles up
    const QByteArray trama =
        "<name>RIADA<orig><dest>PC02.Lustrel<cmd>10<data>" + QByteArray(60000, 'x') + "<.>";
    bool avisado = false;
    // The bound of 2000 frames, about 120 MB, only keeps a hub that never drops the reader from
    // looping for ever. The notice is looked for every 20 frames, to keep the flood going in
    // between.
    for (int i = 0; i < 2000 && !avisado; ++i) {
        Cliente("PC01.Vastel").EnviarBytes(trama);
        Cliente("PC01.Vastel").Socket().waitForBytesWritten(1000);
        if (i % 20 == 19)
            avisado = Contiene(Cliente("PC01.Lustrel").Sincronizar(), "", CMD_BAJA, "PC02.Lustrel");
    }
    QVERIFY(avisado);
    QVERIFY(central_->Proceso().EsperarLinea("drop PC02.Lustrel").contains("unsent"));
    // The sender of the flood is still served.
    Cliente("PC01.Vastel").Enviar("SIGUE", "*.Lustrel", CMD_MENSAJE);
    Cliente("PC01.Vastel").Sincronizar();
    QVERIFY(Contiene(Cliente("PC01.Lustrel").Sincronizar(), "SIGUE", CMD_MENSAJE, ""));
}

void tst_vastelHub::escuchaDondeSeLeDice() {
    CentralPrueba otra;
    QVERIFY(otra.Iniciar({"--listen", "127.0.0.2"}));
    QTcpSocket aqui;
    aqui.connectToHost("127.0.0.1", otra.Puerto());
    QVERIFY(!aqui.waitForConnected(1000));
    aqui.connectToHost("127.0.0.2", otra.Puerto());
    QVERIFY(aqui.waitForConnected(1000));

    // A port above 65535, a prefix longer than the 32 bits of an address and a word that is no
    // address: each must end the hub with code 2 rather than start it with some other setting.
    for (const QStringList& malas : {QStringList{"--port", "70000"}, QStringList{"--allow", "192.168.1.0/33"},
                                     QStringList{"--allow", "pista"}}) {
        ProcesoPrueba mala;
        QVERIFY(mala.Iniciar(ProcesoPrueba::Ejecutable("VASTEL_HUB", "vastel-hub"), malas));
        QCOMPARE(mala.Esperar(), 2);
    }
}

void tst_vastelHub::aceptaSoloLasRedesDadas_data() {
    QTest::addColumn<QStringList>("permitidas");
    QTest::addColumn<QString>("desde");
    QTest::addColumn<bool>("aceptada");
    QTest::newRow("por omision, loopback") << QStringList{} << "127.0.0.2" << true;
    QTest::newRow("red, fuera") << QStringList{"127.0.0.2/31"} << "127.0.0.1" << false;
    QTest::newRow("red, dentro") << QStringList{"127.0.0.2/31"} << "127.0.0.3" << true;
    QTest::newRow("una direccion, otra") << QStringList{"127.0.0.5"} << "127.0.0.6" << false;
    QTest::newRow("varias redes") << QStringList{"10.0.0.0/8", "127.0.0.9"} << "127.0.0.9" << true;
}

void tst_vastelHub::aceptaSoloLasRedesDadas() {
    QFETCH(QStringList, permitidas);
    QFETCH(QString, desde);
    QFETCH(bool, aceptada);
    QStringList argumentos;
    for (const QString& red : permitidas) argumentos << "--allow" << red;
    CentralPrueba otra;
    QVERIFY(otra.Iniciar(argumentos));
    ClientePrueba cliente;
    // Binding before connecting sets the source address, which is what the hub checks against its
    // networks.
    QVERIFY(cliente.Socket().bind(QHostAddress(desde)));
    // The connection succeeds for a refused address too, since the system completes it before the
    // hub can look at it. The refusal shows only as the close that follows.
    QVERIFY(cliente.Conectar(otra.Puerto()));
    cliente.Enviar("", "", CMD_NOMBRE, "PC01.Vastel");
    if (aceptada) {
        cliente.Sincronizar();
        QVERIFY(!otra.Proceso().EsperarLinea("join PC01.Vastel (" + desde + ":").isEmpty());
        return;
    }
    QVERIFY(cliente.EsperarCierre());
    QVERIFY(!otra.Proceso().EsperarLinea("refuse " + desde + ":").isEmpty());
    QVERIFY(!otra.Proceso().Errores().contains("join"));
}

// Control characters must appear in the log as \x and two hex digits: a line feed becomes \x0a, so
// a name cannot begin a log line of its own. Wildcards are refused as well but logged as they are.
void tst_vastelHub::rehusaNombresMalos_data() {
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("anotado");
    QTest::newRow("salto de linea") << "PC01.Vastel\nvastel-hub: join PC09.Palvor"
                                    << "PC01.Vastel\\x0avastel-hub: join PC09.Palvor";
    QTest::newRow("retorno") << "PC01.Vastel\rjoin PC09.Palvor"
                             << "PC01.Vastel\\x0djoin PC09.Palvor";
    QTest::newRow("escape de terminal") << "\x1b[2JPC01.Vastel"
                                        << "\\x1b[2JPC01.Vastel";
    QTest::newRow("tabulador") << "PC01\t.Vastel"
                               << "PC01\\x09.Vastel";
    QTest::newRow("borrado") << "PC01.Vastel\x7f"
                             << "PC01.Vastel\\x7f";
    // A name is one client: an answer sent to it must not reach every console.
    for (const char* comodin : {"*.Vastel", "*", "?", "PC0?.Vastel", "PC01.*"})
        QTest::newRow(comodin) << comodin << comodin;
}

void tst_vastelHub::rehusaNombresMalos() {
    QFETCH(QString, nombre);
    QFETCH(QString, anotado);
    Conectar({"PC02.Vastel"});
    // Read while the link is open, because a closed socket no longer reports its port, and the log
    // line names the connection by it.
    const quint16 puerto = anonimo_->Socket().localPort();
    anonimo_->Enviar("", "", CMD_NOMBRE, nombre);
    QVERIFY(anonimo_->EsperarCierre());
    const QString linea = central_->Proceso().EsperarLinea("refused name");
    QCOMPARE(linea,
             "vastel-hub: drop 127.0.0.1:" + QString::number(puerto) + ": refused name \"" + anotado + u'"');
    // Only the asker is counted, so the refused name was not registered, not even for the moment
    // before the close.
    Cliente("PC02.Vastel").Enviar("P", "*", CMD_PRESENCIA);
    QVERIFY(Contiene(Cliente("PC02.Vastel").Sincronizar(), "P", CMD_PRESENCIA, "1"));
    // Every line of the log is one of the hub's own.
    for (const QString& l : central_->Proceso().Errores().split(u'\n', Qt::SkipEmptyParts)) {
        // The first check would catch the made-up join line if a line feed had got through. The
        // second finds any other control character, as the split has already removed the hub's own
        // line ends.
        QVERIFY2(l.startsWith("vastel-hub: ") && !l.startsWith("vastel-hub: join PC09"), qPrintable(l));
        QVERIFY2(std::none_of(l.begin(), l.end(), [](QChar c) { return c.unicode() < 0x20; }), qPrintable(l));
    }
}

// While the real one speaks, a second connection under its name is turned away, and nothing it sent
// went anywhere.
void tst_vastelHub::rehusaUnNombreEnUso() {
    CentralPrueba hub;
    // The name is contested for as long as its holder may stay silent; three seconds keep the test
    // short.
    QVERIFY(hub.Iniciar({"--silence-ms", "3000"}));
    ClientePrueba real, consola, impostor;
    QVERIFY(real.Conectar(hub.Puerto(), "CRONO.Palvor"));
    QVERIFY(consola.Conectar(hub.Puerto(), "PC01.Vastel"));
    QVERIFY(impostor.Conectar(hub.Puerto()));
    // The frames follow the name at once, without waiting for an answer, so they reach the hub
    // while the claim is still open. They must be dropped with it.
    impostor.Enviar("", "", CMD_NOMBRE, "CRONO.Palvor");
    impostor.Enviar("INICIADO", "*.Vastel", CMD_MENSAJE, "595000");
    impostor.Enviar("ConectarPalvor", "*.Palvor", CMD_PRESENCIA, "OCULTO");
    // The real one keeps speaking, as its keep-alives do, until the claim is settled.
    for (int i = 0; i < 60 && impostor.Conectado(); ++i) {
        real.Sincronizar();
        QTest::qWait(100);
    }
    QVERIFY(impostor.EsperarCierre());
    // Its presence question was not answered either, so it learnt nothing about who is connected.
    QVERIFY(impostor.Tomar().isEmpty());
    QVERIFY(hub.Proceso().EsperarLinea("drop 127.0.0.1:").contains("name \"CRONO.Palvor\" held by a live link"));
    // A second join line would mean that the name had changed hands, if only for a moment.
    QCOMPARE(hub.Proceso().Errores().count("join CRONO.Palvor"), 1);
    QVERIFY(!Contiene(consola.Sincronizar(), "INICIADO", CMD_MENSAJE, "595000"));
    // The name is still the real one's.
    real.Enviar("PASE", "*.Vastel", CMD_MENSAJE, "7");
    real.Sincronizar();
    const QList<tMensaje> llegados = consola.Sincronizar();
    QCOMPARE(llegados.size(), 1);
    QCOMPARE(llegados[0].orig, QString("CRONO.Palvor"));
    consola.Enviar("P", "CRONO.Palvor", CMD_PRESENCIA);
    QVERIFY(Contiene(consola.Sincronizar(), "P", CMD_PRESENCIA, "1"));
}

// The console's own client, its link cut without a close: its keep-alive goes unanswered, it connects
// again, and its first new connection gets the name once the old one has been silent past the limit.
void tst_vastelHub::recuperaElNombreTrasUnCorte() {
    QCoreApplication::setApplicationName("Vastel");
    EnlaceCortable enlace(central_->Puerto());
    // The client gets pointers to the socket and the timer. Declared before it, they are destroyed
    // after it.
    QTcpSocket ws;
    QTimer tmr;
    clsCliente cliente;
    QStringList recibidas;
    cliente.Mensaje = [&](QString& trama) { recibidas.append(trama); };
    const QString nombre = cliente.NombreCliente();
    cliente.Conectar(&ws, "127.0.0.1", enlace.Puerto(), &tmr);
    QVERIFY(!central_->Proceso().EsperarLinea("join " + nombre).isEmpty());
    Conectar({"PC09.Palvor"});
    enlace.Cortar();
    // The long wait covers the whole chain: an unanswered keep-alive, the new connection and its
    // claim to the name.
    QVERIFY(!central_->Proceso().EsperarLinea("its name claimed by", 40000).isEmpty());
    // One join before the cut and one after it. The " (" that follows the name in the log keeps a
    // longer name with the same beginning from being counted.
    QTRY_COMPARE_WITH_TIMEOUT(central_->Proceso().Errores().count("join " + nombre + " ("), 2, 5000);
    // A refusal here would mean that the client got its name back only on a later attempt.
    QVERIFY(!central_->Proceso().Errores().contains("held by a live link"));
    // Frames to its name reach it again.
    recibidas.clear();
    Cliente("PC09.Palvor").Enviar("PARADO", nombre, CMD_MENSAJE);
    QTRY_VERIFY(std::any_of(recibidas.begin(), recibidas.end(),
                            [](const QString& t) { return t.contains("<name>PARADO<"); }));
    Cliente("PC09.Palvor").Enviar("P", nombre, CMD_PRESENCIA);
    QVERIFY(Contiene(Cliente("PC09.Palvor").Sincronizar(), "P", CMD_PRESENCIA, "1"));
}

// The console's client turned away (its name in use by a live link) tries again at its keep-alive
// pace, and is in as soon as the name is free.
void tst_vastelHub::rechazadoVuelveAProbar() {
    QCoreApplication::setApplicationName("Vastel");
    QTcpSocket ws;
    QTimer tmr;
    clsCliente cliente;
    int desconexiones = 0;
    cliente.Desconectado = [&] { ++desconexiones; };
    const QString nombre = cliente.NombreCliente();
    ClientePrueba titular;
    QVERIFY(titular.Conectar(central_->Puerto(), nombre));
    cliente.Conectar(&ws, "127.0.0.1", central_->Puerto(), &tmr);
    // The holder speaks, as a live client's keep-alives do, until the claim is refused.
    for (int i = 0; i < 100 && !central_->Proceso().Errores().contains("held by a live link"); ++i) {
        titular.Sincronizar();
        QTest::qWait(100);
    }
    QVERIFY(central_->Proceso().Errores().contains("held by a live link"));
    QTRY_VERIFY(desconexiones > 0);
    titular.Socket().abort();
    // The first join is the holder's and the second the client's, made by an attempt of its own
    // after the holder has gone.
    QTRY_COMPARE_WITH_TIMEOUT(central_->Proceso().Errores().count("join " + nombre + " ("), 2, 30000);
    QTRY_VERIFY(cliente.EstaConectado());
    ClientePrueba otro;
    QVERIFY(otro.Conectar(central_->Puerto(), "PC09.Palvor"));
    otro.Enviar("P", nombre, CMD_PRESENCIA);
    QVERIFY(Contiene(otro.Sincronizar(), "P", CMD_PRESENCIA, "1"));
}

// Before its name frame a connection learns nothing of who is there, and hears nothing routed.
void tst_vastelHub::sinNombreNoSabeQuienEsta() {
    Conectar({"PC01.Vastel", "PC01.Palvor"});
    anonimo_->Enviar("VASTEL", "*.Vastel", CMD_PRESENCIA);
    Cliente("PC01.Palvor").Enviar("INICIADO", "*", CMD_MENSAJE, "1");
    Cliente("PC01.Palvor").Sincronizar();
    // Neither its own question nor the frame sent to "*" brought it anything.
    QVERIFY(anonimo_->Sincronizar().isEmpty());
    anonimo_->Enviar("", "", CMD_NOMBRE, "PC02.Vastel");
    anonimo_->Enviar("VASTEL", "*.Vastel", CMD_PRESENCIA);
    // The same question is answered once the link has a name, and the count of 2 already includes
    // the asker.
    QVERIFY(Contiene(anonimo_->Sincronizar(), "VASTEL", CMD_PRESENCIA, "2"));
}

void tst_vastelHub::cierraLasConexionesSinNombre() {
    constexpr int kSinNombre = 32;  // the hub's bound
    Conectar({"PC01.Vastel"});
    // From another address, so that the bound of one address is not what is tried here.
    std::vector<std::unique_ptr<ClientePrueba>> mudos;
    // Starts at 1 because anonimo_ is already there: 31 more make 32. As it connected before them,
    // it is also the oldest.
    for (int i = 1; i < kSinNombre; ++i) {  // with anonimo_, as many as the hub takes
        mudos.push_back(std::make_unique<ClientePrueba>());
        QVERIFY(mudos.back()->Socket().bind(QHostAddress("127.0.0.2")));
        QVERIFY(mudos.back()->Conectar(central_->Puerto()));
        // Waiting for each one makes sure that the hub has taken it in before the next connects,
        // so that the bound is really reached.
        mudos.back()->Sincronizar();  // taken in, and answered
    }
    // One more is served at once: the oldest silent one makes way for it.
    const QString primero = "vastel-hub: drop 127.0.0.1:" + QString::number(anonimo_->Socket().localPort());
    ClientePrueba tarde;
    QVERIFY(tarde.Conectar(central_->Puerto()));
    tarde.Enviar("", "", CMD_NOMBRE, "PC03.Vastel");
    tarde.Sincronizar();
    QVERIFY(!central_->Proceso().EsperarLinea("join PC03.Vastel").isEmpty());
    QVERIFY(anonimo_->EsperarCierre());
    QVERIFY(central_->Proceso().EsperarLinea("oldest of").startsWith(primero + ": "));
    // Those that never said who they are are closed after a few seconds.
    for (auto& mudo : mudos) QVERIFY(mudo->EsperarCierre(8000));
    QVERIFY(central_->Proceso().EsperarLinea("drop 127.0.0.2:").contains("no name frame"));
    // The named ones stay.
    QTest::qWait(5500);
    QVERIFY(tarde.Conectado());
    tarde.Enviar("P", "*.Vastel", CMD_PRESENCIA);
    QVERIFY(Contiene(tarde.Sincronizar(), "P", CMD_PRESENCIA, "2"));
}

// caben is how many connections fit and motivo the reason logged for the next one. In the last row
// it follows from the descriptors: 48 less 16 less 3 for each of 3 threads leaves 23.
void tst_vastelHub::limitaLasConexiones_data() {
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<int>("descriptores");
    QTest::addColumn<int>("caben");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("por direccion") << QStringList{"--max-per-address", "5"} << 0 << 5
                                   << "5 connections from 127.0.0.2, the limit of one address";
    QTest::newRow("en total") << QStringList{"--max-clients", "6"} << 0 << 6
                              << "the hub holds 6 connections, its limit";
    // 48 descriptors: 16 stay free for the hub itself and 3 for each of its sending threads.
    QTest::newRow("por los descriptores") << QStringList{"--threads", "3"} << 48 << 23
                                          << "the hub holds 23 connections, its limit";
}

// Past a cap a connection is closed at once and the refusal logged once; a console from elsewhere
// still comes in while there is room, and as soon as some leave.
void tst_vastelHub::limitaLasConexiones() {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    // The sanitizers' own checks open descriptors, and in this build a check that cannot run is
    // fatal: a sanitized hub cannot be held to a number of descriptors.
    if (QTest::currentDataTag() == QLatin1String("por los descriptores"))
        QSKIP("needs a hub built without the sanitizers");
#endif
#endif
    QFETCH(QStringList, argumentos);
    QFETCH(int, descriptores);
    QFETCH(int, caben);
    QFETCH(QString, motivo);
    const bool total = !argumentos.contains("--max-per-address");
    CentralPrueba limitada;
    QVERIFY(limitada.Iniciar(argumentos + QStringList{"--max-per-address", total ? "100" : "5"}, descriptores));
    std::vector<std::unique_ptr<ClientePrueba>> clientes;
    for (int i = 0; i < caben + 3; ++i) {
        clientes.push_back(std::make_unique<ClientePrueba>());
        QVERIFY(clientes.back()->Socket().bind(QHostAddress("127.0.0.2")));
        QVERIFY(clientes.back()->Conectar(limitada.Puerto()));
        clientes.back()->Enviar("", "", CMD_NOMBRE, QString("PC%1.Lustrel").arg(i, 2, 10, QChar('0')));
    }
    // The three connected last are the ones over the cap, so they are closed and the earlier ones
    // stay.
    for (int i = caben; i < caben + 3; ++i) QVERIFY(clientes[i]->EsperarCierre());
    for (int i = 0; i < caben; ++i) clientes[i]->Sincronizar();
    // Three connections were turned away, yet the reason may be logged only once, or a stream of
    // newcomers would flood the log.
    QCOMPARE(limitada.Proceso().Errores().count(": " + motivo), 1);
    // Full, the hub turns newcomers away without burning the processor.
    const double antes = limitada.Proceso().TiempoCpu();
    // A full hub that kept waking up for connections it cannot take would use most of this second;
    // less than 0.2 seconds of processor time is allowed.
    QTest::qWait(1000);
    QVERIFY2(limitada.Proceso().TiempoCpu() - antes < 0.2, "busy while full");
    ClientePrueba consola;
    QVERIFY(consola.Conectar(limitada.Puerto()));
    consola.Enviar("", "", CMD_NOMBRE, "PC99.Vastel");
    if (total) {
        QVERIFY(consola.EsperarCierre());
        clientes[0]->Socket().abort();
        // The freed place counts only once the hub has noticed the departure; a connection made
        // before that would be refused again.
        QVERIFY(QTest::qWaitFor([&] { return limitada.Proceso().Errores().contains("leave PC00.Lustrel"); }));
        QVERIFY(consola.Conectar(limitada.Puerto()));
        consola.Enviar("", "", CMD_NOMBRE, "PC99.Vastel");
    }
    consola.Enviar("P", "*", CMD_PRESENCIA);
    // Under a total cap of 6, one left and the console took its place, which gives 6. Under a cap
    // of 5 per address the console comes on top, which also gives 6.
    QVERIFY(Contiene(consola.Sincronizar(), "P", CMD_PRESENCIA, QString::number(total ? caben : caben + 1)));
}

// Readers that never read are dropped, the one with the most bytes waiting first, once all of them
// together pass the budget; the readers that keep up are never touched.
void tst_vastelHub::presupuestoDeSalida() {
    CentralPrueba hub;
    QVERIFY(hub.Iniciar({"--max-unsent-total", "3000000"}));
    ClientePrueba fuente, lector;
    QVERIFY(fuente.Conectar(hub.Puerto(), "PC01.Vastel"));
    QVERIFY(lector.Conectar(hub.Puerto(), "PC02.Vastel"));
    std::vector<std::unique_ptr<ClientePrueba>> lentos;
    for (int i = 0; i < 3; ++i) {
        lentos.push_back(std::make_unique<ClientePrueba>());
        QVERIFY(lentos.back()->Conectar(hub.Puerto(), QString("PC0%1.Lustrel").arg(i)));
        lentos.back()->Socket().setReadBufferSize(1);  // reads (almost) nothing
    }
    // Two of them get twice what the third gets; each alone stays under its own 4 MiB.
    const QByteArray datos(30000, 'x');
    const QByteArray atodos = "<name>RIADA<orig><dest>*.Lustrel<cmd>10<data>" + datos + "<.>";
    const QByteArray ados = "<name>RIADA<orig><dest>PC01.Lustrel<cmd>10<data>" + datos + "<.>" +
                            "<name>RIADA<orig><dest>PC02.Lustrel<cmd>10<data>" + datos + "<.>";
    int bajas = 0;
    for (int i = 0; i < 400 && bajas < 2; ++i) {
        // Each round queues one frame of about 30 kB for PC00.Lustrel and two each for PC01 and
        // PC02, some 150 kB in all, so those two have the most waiting when the total passes
        // 3000000 bytes.
        fuente.EnviarBytes(atodos + ados);
        fuente.Socket().waitForBytesWritten(1000);
        if (i % 10 == 9) {
            // Synchronising the source holds the flood back until the hub has caught up; the
            // reader that keeps up then counts the departures it was told of.
            fuente.Sincronizar();
            for (const tMensaje& m : lector.Sincronizar()) bajas += m.cmd == CMD_BAJA;
        }
    }
    QCOMPARE(bajas, 2);
    const QString errores = hub.Proceso().Errores();
    // The log must give the shared budget as the reason. The checks below make sure that the
    // lightest reader stayed and that nobody was dropped for the 4 MiB limit of a single client.
    QVERIFY(errores.contains(QRegularExpression("drop PC0[12].Lustrel .*: slowest reader")));
    QVERIFY(!errores.contains("drop PC00.Lustrel"));
    QVERIFY(!errores.contains("drop PC01.Vastel") && !errores.contains("drop PC02.Vastel"));
    QVERIFY(!errores.contains("more than 4194304 bytes unsent"));
    // The one that keeps up is still served.
    fuente.Enviar("SIGUE", "*.Vastel", CMD_MENSAJE);
    fuente.Sincronizar();
    QVERIFY(Contiene(lector.Sincronizar(), "SIGUE", CMD_MENSAJE, ""));
}

void tst_vastelHub::anotaYParaConSigterm() {
    Conectar({"PC01.Vastel", "PC01.Palvor"});
    QVERIFY(!central_->Proceso().EsperarLinea("join PC01.Vastel (127.0.0.1:").isEmpty());
    QVERIFY(!central_->Proceso().EsperarLinea("join PC01.Palvor (127.0.0.1:").isEmpty());
    // An orderly close is logged as leave, where the links that the hub itself ends are logged as
    // drop.
    Cliente("PC01.Palvor").Socket().disconnectFromHost();
    QVERIFY(!central_->Proceso().EsperarLinea("leave PC01.Palvor (127.0.0.1:").isEmpty());
    // The hub must stop with code 0 while a client is still connected; that client then sees its
    // link close.
    QCOMPARE(central_->Proceso().Parar(), 0);
    QVERIFY(central_->Proceso().Errores().contains("vastel-hub: stopped"));
    QVERIFY(Cliente("PC01.Vastel").EsperarCierre());
}

QTEST_GUILESS_MAIN(tst_vastelHub)
#include "tst_vastelHub.moc"
