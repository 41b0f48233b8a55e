// The pass reader at the pit gate against the real database, hub and speech service: what each code
// announces and does to the pass, the typed ticket number, the keys of the window, and a read that
// keeps its own result while other events run during its speech.
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "ClientePrueba.h"
#include "PistaPases.h"
#include "common/db/clsDB.h"
#include "common/media/modSpeak.h"
#include "common/ui/frmTexto.h"

namespace {

const QStringList kVenta = {
    QStringLiteral("1234,3,3,0,0,"),  // waiting, model 3
    QStringLiteral("11,2,3,0,1,"),    // cancelled ticket, used, waiting
    QStringLiteral("12,3,3,1,1,"),    // used, in the pit
    QStringLiteral("13,3,,0,0,"),     // waiting, no model
    QStringLiteral("14,3,3,1,0,"),    // in the pit
    QStringLiteral("15,3,3,2,0,"),    // on the track
    QStringLiteral("16,,7,0,0,"),     // waiting, no ticket line
};

const QString kModelo = QStringLiteral("Kart biplaza");
const QString kError = QStringLiteral("Pase no válido");

}  // namespace

class tst_pases : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void lectura_data();
    void lectura();
    void lecturaMandaTicketBoxes();
    void modeloGrabadoYSuSiguiente();
    void numeroTecleado_data();
    void numeroTecleado();
    void teclasDelLectorTrasCualquierControl();
    // Before the test that runs a track of its own, while the shared connection is this track's.
    void movidoEnOtroPuestoAntesDeEscribir();
    void lecturaConservaSuResultadoMientrasHabla();

private:
    int Busquedas() const { return static_cast<int>(lecturas_.count(QStringLiteral("LeerPase"))); }

    PistaPases pista_;
    std::unique_ptr<Consola> consola_;
    QStringList lecturas_;
};

void tst_pases::initTestCase() {
    QVERIFY2(pista_.IniciarPases(true), qPrintable(pista_.Error()));
    consola_ = pista_.NuevaConsola();
    QVERIFY(consola_);
    consola_->Parada();
    consola_->w->objDB->TiempoSQL = [this](const QString& nombre, qint32, qint32, const QString&,
                                           const QString&) { lecturas_.append(nombre); };
}

void tst_pases::cleanupTestCase() {
    consola_.reset();
    pista_.PararPases();
}

void tst_pases::init() {
    QVERIFY(pista_.PonVenta(kVenta));
    pista_.SinSonidos();
    lecturas_.clear();
    pista_.Dicho();
}

void tst_pases::lectura_data() {
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QStringList>("dicho");
    QTest::addColumn<int>("pase");
    QTest::addColumn<QString>("despues");
    QTest::addColumn<int>("busquedas");

    QTest::newRow("waiting pass moves to the pit")
        << "P00001234" << QStringList{kModelo} << 1234 << "1/0" << 1;
    QTest::newRow("lower-case p") << "p00001234" << QStringList{kModelo} << 1234 << "1/0" << 1;
    QTest::newRow("empty Enter") << "" << QStringList{} << 1234 << "0/0" << 0;
    QTest::newRow("5 characters") << "P1234" << QStringList{kError} << 1234 << "0/0" << 0;
    QTest::newRow("10 characters") << "P000012340" << QStringList{kError} << 1234 << "0/0" << 0;
    QTest::newRow("letters") << "PABCDEFGH" << QStringList{kError} << 1234 << "0/0" << 0;
    QTest::newRow("sign") << "P+0001234" << QStringList{kError} << 1234 << "0/0" << 0;
    QTest::newRow("blank") << "P 0001234" << QStringList{kError} << 1234 << "0/0" << 0;
    QTest::newRow("exponent") << "P00012e03" << QStringList{kError} << 1234 << "0/0" << 0;
    QTest::newRow("hexadecimal") << "P0x0004D2" << QStringList{kError} << 1234 << "0/0" << 0;
    QTest::newRow("Arabic-Indic digits")
        << QStringLiteral("P٠٠٠٠١٢٣٤") << QStringList{kError} << 1234 << "0/0" << 0;
    QTest::newRow("unknown pass") << "P00009999" << QStringList{kError} << 1234 << "0/0" << 1;
    QTest::newRow("cancelled and used")
        << "P00000011" << QStringList{QStringLiteral("Ticket anulado")} << 11 << "0/1" << 1;
    QTest::newRow("used in the pit") << "P00000012"
                                     << QStringList{QStringLiteral("Este pase ya se ha utilizado")} << 12
                                     << "1/1" << 1;
    QTest::newRow("no model") << "P00000013" << QStringList{QStringLiteral("Pase correcto")} << 13 << "1/0"
                              << 1;
    QTest::newRow("in the pit") << "P00000014" << QStringList{kModelo, QStringLiteral("ya está en boxes")}
                                << 14 << "1/0" << 1;
    QTest::newRow("on the track") << "P00000015" << QStringList{kModelo, QStringLiteral("ya está en pista")}
                                  << 15 << "2/0" << 1;
    QTest::newRow("no ticket line") << "P00000016" << QStringList{QStringLiteral("Kart negro")} << 16 << "1/0"
                                    << 1;
}

// Each code typed into the pass box and ended with Enter, as the reader does.
void tst_pases::lectura() {
    QFETCH(QString, codigo);
    QFETCH(QStringList, dicho);
    QFETCH(int, pase);
    QFETCH(QString, despues);
    QFETCH(int, busquedas);
    frmPrincipal& w = *consola_->w;
    w.txtCodBarras->setText(codigo);
    int tecla = 13;
    w.Form_KeyPress(tecla);
    QCOMPARE(tecla, 0);
    QCOMPARE(w.txtCodBarras->text(), QString());
    QCOMPARE(pista_.Dicho(), dicho);
    QCOMPARE(pista_.Pase(pase), despues);
    QCOMPARE(Busquedas(), busquedas);
}

// The move is followed by a recount the other programs hear about; a refused code tells nobody.
void tst_pases::lecturaMandaTicketBoxes() {
    // Frames of the earlier reads must not reach the new client.
    QVERIFY(consola_->Sincronizar());
    ClientePrueba otro;
    QVERIFY(otro.Conectar(pista_.PuertoHub(), QStringLiteral("OTRO.Caja")));
    frmPrincipal& w = *consola_->w;
    w.LeerPase(QStringLiteral("P00000014"));
    QVERIFY(consola_->Sincronizar());
    QVERIFY(!Contiene(otro.Sincronizar(), QStringLiteral("TICKET_BOXES"), CMD_MENSAJE, QString()));
    w.LeerPase(QStringLiteral("P00001234"));
    QVERIFY(consola_->Sincronizar());
    QVERIFY(Contiene(otro.Sincronizar(), QStringLiteral("TICKET_BOXES"), CMD_MENSAJE, QString()));
    QVERIFY(lecturas_.contains(QStringLiteral("RellenaListaPases")));
}

// With the sound files there, nothing is spoken; the model's own file is heard to its end before
// the file that follows it.
void tst_pases::modeloGrabadoYSuSiguiente() {
    QVERIFY(pista_.ConSonido(QStringLiteral("audio/modelos/3"), 400));
    QVERIFY(pista_.ConSonido(QStringLiteral("audio/pase_en_boxes")));
    frmPrincipal& w = *consola_->w;
    // What is being announced, looked at every few milliseconds while the queue plays.
    QStringList oidos;
    QElapsedTimer reloj;
    qint64 enBoxesA = -1;
    QTimer mira;
    mira.setInterval(5);
    connect(&mira, &QTimer::timeout, this, [&] {
        const QString ahora = AnuncioEnCurso();
        if (ahora.isEmpty() || (!oidos.isEmpty() && oidos.back() == ahora)) return;
        oidos << ahora;
        if (ahora == u"audio/pase_en_boxes.wav") enBoxesA = reloj.elapsed();
    });
    mira.start();
    w.LeerPase(QStringLiteral("P00001234"));
    QCOMPARE(pista_.Pase(1234), QStringLiteral("1/0"));
    // Queued behind the first: its own model whole, then "already in the pit".
    reloj.start();
    w.LeerPase(QStringLiteral("P00000014"));
    QVERIFY(EsperarAnuncios(10000));
    mira.stop();
    QCOMPARE(oidos, QStringList({"audio/modelos/3.wav", "audio/pase_en_boxes.wav"}));
    QVERIFY2(enBoxesA >= 380, qPrintable(QString::number(enBoxesA)));
    QCOMPARE(pista_.Dicho(), QStringList());
}

void tst_pases::numeroTecleado_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("dicho");
    QTest::addColumn<int>("busquedas");
    QTest::newRow("12 reads P00000012")
        << "12" << QStringList{QStringLiteral("Este pase ya se ha utilizado")} << 1;
    QTest::newRow("leading zeros") << "000000013" << QStringList{QStringLiteral("Pase correcto")} << 1;
    QTest::newRow("9 digits") << "123456789" << QStringList{kError} << 0;
    QTest::newRow("not a number") << "12.5" << QStringList{kError} << 0;
    QTest::newRow("empty") << "" << QStringList{} << 0;
}

// The ticket number typed on the on-screen keyboard, opened from the pass label.
void tst_pases::numeroTecleado() {
    QFETCH(QString, texto);
    QFETCH(QStringList, dicho);
    QFETCH(int, busquedas);
    frmPrincipal& w = *consola_->w;
    QString titulo, caption;
    frmTexto::ProximaRespuesta = [&](frmTexto& t) {
        titulo = t.windowTitle();
        caption = t.Label1->text();
        QCOMPARE(t.Text1->maxLength(), 20);
        t.Text1->setText(texto);
        t.cmdAceptar->click();
    };
    emit w.lblCodBarras->Click();
    frmTexto::ProximaRespuesta = nullptr;
    QCOMPARE(titulo, QStringLiteral("Pase de Ticket"));
    QCOMPARE(caption, QStringLiteral("Código de barras"));
    QCOMPARE(w.objTexto, nullptr);
    QCOMPARE(pista_.Dicho(), dicho);
    QCOMPARE(Busquedas(), busquedas);
}

// Keys reach the pass box whatever control was clicked last; Enter ends the code and reaches no
// other control.
void tst_pases::teclasDelLectorTrasCualquierControl() {
    frmPrincipal& w = *consola_->w;
    w.PreparaCodBarras();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.txtCodBarras->geometry().bottomRight().x() < 0 &&
            w.txtCodBarras->geometry().bottomRight().y() < 0);
    QVERIFY(!(w.cmdTrazado->focusPolicy() & Qt::TabFocus));
    int pulsados = 0;
    const auto conexion = connect(w.cmdTrazado, &QPushButton::clicked, this, [&] { ++pulsados; });
    w.cmdTrazado->setFocus();
    QTest::keyClicks(w.cmdTrazado, QStringLiteral("P00001234"));
    QCOMPARE(w.txtCodBarras->text(), QStringLiteral("P00001234"));
    QTest::keyClick(w.cmdTrazado, Qt::Key_Return);
    QTest::keyClick(w.cmdTrazado, Qt::Key_Space);
    QTest::keyClick(w.cmdTrazado, Qt::Key_Backspace);
    disconnect(conexion);
    QCOMPARE(pulsados, 0);
    QCOMPARE(pista_.Pase(1234), QStringLiteral("1/0"));
    QCOMPARE(pista_.Dicho(), QStringList{kModelo});
    QCOMPARE(w.txtCodBarras->text(), QString());
    QCOMPARE(w.focusWidget(), w.txtCodBarras);
    w.hide();
}

// While the model of a pass in the pit is spoken, a sale is recounted and a second pass is
// scanned; the first read still ends with its own "already in the pit", and the sale's and the
// second pass's announcements follow it.
void tst_pases::lecturaConservaSuResultadoMientrasHabla() {
    PistaPases hablada;
    QVERIFY2(hablada.IniciarPases(false), qPrintable(hablada.Error()));
    QVERIFY(hablada.PonVenta(kVenta));
    auto consola = hablada.NuevaConsola();
    QVERIFY(consola);
    consola->Parada();
    frmPrincipal& w = *consola->w;
    ClientePrueba caja;
    QVERIFY(caja.Conectar(hablada.PuertoHub(), QStringLiteral("CAJA.Caja")));
    int recuentos = 0;
    w.objDB->TiempoSQL = [&](const QString& nombre, qint32, qint32, const QString&, const QString&) {
        if (nombre == u"RellenaListaPases") ++recuentos;
    };
    QTimer::singleShot(300, this, [&] {
        caja.Enviar(QStringLiteral("TICKET"), QStringLiteral("*.Vastel"), CMD_MENSAJE);
        QTest::qWait(200);
        w.txtCodBarras->setText(QStringLiteral("P00001234"));
        QTest::keyClick(w.txtCodBarras, Qt::Key_Return);
    });
    w.LeerPase(QStringLiteral("P00000014"));
    // Every announcement asked meanwhile follows, in order.
    QCOMPARE(hablada.Dicho().join(u'|'), (QStringList{kModelo, QStringLiteral("ya está en boxes"),
                                                      QStringLiteral("Nuevos clientes en caja"), kModelo}
                                              .join(u'|')));
    QCOMPARE(recuentos, 2);
    QCOMPARE(hablada.Pase(1234), QStringLiteral("1/0"));
    QCOMPARE(hablada.Pase(14), QStringLiteral("1/0"));
    consola.reset();
    hablada.PararPases();
}

// Another station moves the pass to the track while this one's read has found it waiting: its move
// waits on the other's row lock, finds the pass no longer waiting once that commits, and tells what
// the pass is now instead of overwriting it.
void tst_pases::movidoEnOtroPuestoAntesDeEscribir() {
    const ServidorPrueba& s = pista_.Base().servidor();
    QProcess otro;
    otro.setProcessChannelMode(QProcess::MergedChannels);
    otro.start(QStringLiteral("mariadb"),
               {QStringLiteral("--no-defaults"), QStringLiteral("--host=") + s.host,
                QStringLiteral("--port=") + QString::number(s.puerto), QStringLiteral("--user=") + s.usuario,
                QStringLiteral("--password=") + s.clave, QStringLiteral("--unbuffered"), QStringLiteral("--batch"),
                QStringLiteral("--skip-column-names"), pista_.Base().nombre(), QStringLiteral("-e"),
                QStringLiteral("START TRANSACTION; UPDATE pases SET estado=2 WHERE id=1234; SELECT 'held'; "
                               "SELECT SLEEP(1); COMMIT;")});
    QVERIFY(otro.waitForStarted(5000));
    QString salida;
    QVERIFY(QTest::qWaitFor([&] {
        otro.waitForReadyRead(50);
        salida += QString::fromUtf8(otro.readAll());
        return salida.contains(QStringLiteral("held")) || otro.state() == QProcess::NotRunning;
    }, 10000));
    QVERIFY2(salida.contains(QStringLiteral("held")), qPrintable(salida));
    consola_->w->LeerPase(QStringLiteral("P00001234"));
    QVERIFY(otro.waitForFinished(10000));
    QCOMPARE(pista_.Pase(1234), QStringLiteral("2/0"));
    QCOMPARE(pista_.Dicho(), (QStringList{kModelo, QStringLiteral("ya está en pista")}));
}

QTEST_MAIN(tst_pases)
#include "tst_pases.moc"
