// The main window with the real timing and screen programs, the real hub and database: the page
// label follows the main screen, and a session by laps run in the chosen race mode.
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "ConsolaTandas.h"

class tst_pantallasEnPista : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void laEtiquetaSigueALaPantalla();
    void tandaPorVueltasEnSuModo();

private:
    bool IniciarPeer(ProcesoPrueba& peer, const QStringList& argumentos);

    Pista pista_;
    QTemporaryDir carpeta_;
    ProcesoPrueba pantalla_;
    ProcesoPrueba tiempos_;
    std::unique_ptr<Consola> consola_;
};

bool tst_pantallasEnPista::IniciarPeer(ProcesoPrueba& peer, const QStringList& argumentos) {
    return peer.Iniciar(
               ProcesoPrueba::Ejecutable("VASTEL_PEERS", QStringLiteral("vastel-peers")),
               argumentos + QStringList{"--hub", QStringLiteral("127.0.0.1:%1").arg(pista_.PuertoHub()),
                                        "--name", Pista::kOrdenador}) &&
           !peer.EsperarLinea(QStringLiteral("connected to the hub")).isEmpty();
}

void tst_pantallasEnPista::initTestCase() {
    QVERIFY2(pista_.Iniciar(), qPrintable(pista_.Error()));
    QVERIFY(pista_.ValoresIniciales());
    QVERIFY(pista_.PonValor(QStringLiteral("duracion_espera_fin"), QStringLiteral("1")));
    QVERIFY(pista_.PonValor(QStringLiteral("pantalla_principal"), QStringLiteral("2")));
    QVERIFY(pista_.Base().ejecutar(QStringLiteral(
        "INSERT INTO valores_cajas (caja_id, campo, valor) VALUES (2, 'ordenador', 'PISTA');"
        "INSERT INTO pantallas (id, caja_id, nombre) VALUES (1, 2, 'Tiempos'), (2, 2, 'Clasificación'),"
        " (3, 2, 'Carrera');"
        "INSERT INTO pantallas_columnas (pantalla_id, columna, color_cabecera) VALUES (1, 1, 'verde'),"
        " (2, 1, 'amarillo'), (3, 1, 'rojo'), (3, 2, 'blanco');"
        "INSERT INTO modos_carrera (id, nombre, color, modo, activo) VALUES (1, 'Por tiempo', 'verde', "
        "'T600', 1),"
        " (2, 'A 3 vueltas', 'azul', 'V3', 1), (3, 'Resistencia', 'rojo', 'T1200', 0)")));

    QFile clave(carpeta_.filePath(QStringLiteral("clave")));
    QVERIFY(clave.open(QIODevice::WriteOnly));
    clave.write(pista_.Base().servidor().clave.toUtf8() + "\n");
    clave.close();
    const ServidorPrueba& s = pista_.Base().servidor();
    QVERIFY(IniciarPeer(pantalla_, {"screen"}));
    QVERIFY(IniciarPeer(tiempos_, {"timing", "--karts", "3,7", "--pace-ms", "300", "--db",
                                   s.servidor() + "," + s.usuario + "," + pista_.Base().nombre(),
                                   "--db-password-file", clave.fileName()}));

    consola_ = pista_.NuevaConsola();
    QVERIFY(consola_);
    frmPrincipal& w = *consola_->w;
    // As the start-up does before it connects.
    w.lngIdModoCarrera = -1;
    w.PonModoCarreraActivo(true);
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(w.blnPalvorConectado && w.cmdInicioParo->Tag == u"0", 5000);
}

void tst_pantallasEnPista::cleanupTestCase() {
    consola_.reset();
    pantalla_.Parar();
    tiempos_.Parar();
    pista_.Parar();
}

// The console's reset brings the screen to its first page, which it reports; each click on the
// label moves the screen on, and the label follows the screen's report.
void tst_pantallasEnPista::laEtiquetaSigueALaPantalla() {
    frmPrincipal& w = *consola_->w;
    QTRY_COMPARE(w.lblPantalla->text(), QStringLiteral("TIEMPOS"));
    QCOMPARE(w.lblPantalla->BackColor(), 0x00FF00u);
    QCOMPARE(w.lngPantallas, QVector<qint32>({1, 2, 3}));
    const qreal lleno = w.lblPantalla->font().pointSizeF();
    QMap<QString, qreal> puntos;

    const QList<QPair<QString, std::uint32_t>> esperadas = {{"CLASIFICACIÓN", 0x00FFFF},
                                                            {"CARRERA", 0x0000FF},
                                                            {"TIEMPOS", 0x00FF00},
                                                            {"CLASIFICACIÓN", 0x00FFFF}};
    for (const auto& [caption, fondo] : esperadas) {
        QTest::mouseClick(w.lblPantalla, Qt::LeftButton);
        QTRY_COMPARE(w.lblPantalla->text(), caption);
        QCOMPARE(w.lblPantalla->BackColor(), fondo);
        // Never cut off: a long name gets smaller letters, a short one the full size again.
        QVERIFY(QFontMetrics(w.lblPantalla->font()).horizontalAdvance(caption) < w.lblPantalla->width());
        puntos[caption] = w.lblPantalla->font().pointSizeF();
    }
    QVERIFY(puntos["CLASIFICACIÓN"] < lleno);
    QCOMPARE(puntos["TIEMPOS"], lleno);
    QTest::mouseClick(w.lblPantalla, Qt::LeftButton);
    QTRY_COMPARE(w.lblPantalla->text(), QStringLiteral("CARRERA"));

    // What the main screen was told, in order.
    static const QRegularExpression dicho(
        QStringLiteral("got PANTALLA_ACTIVA from PISTA.Vastel to PISTA.Lustrel cmd 10 data \"(-?\\d+)\""));
    QStringList paginas;
    for (auto i = dicho.globalMatch(pantalla_.Errores()); i.hasNext();) paginas << i.next().captured(1);
    QCOMPARE(paginas, QStringList({"-1", "2", "3", "1", "2", "3"}));
}

// By laps: the light button counts the laps left down from the leader's results, the session row
// gets the mode and the page's name, the end of the laps stops the session and the passes on the
// track are used up.
void tst_pantallasEnPista::tandaPorVueltasEnSuModo() {
    frmPrincipal& w = *consola_->w;
    QCOMPARE(w.lblModoCarrera->text(), QStringLiteral("Por tiempo"));
    QTest::mouseClick(w.lblModoCarrera, Qt::LeftButton);
    QCOMPARE(w.lblModoCarrera->text(), QStringLiteral("A 3 vueltas"));
    QCOMPARE(w.lblModoCarrera->BackColor(), 0xFF0000u);
    QCOMPARE(w.lblModoCarrera->ForeColor(), 0x00FFFFu);
    QCOMPARE(w.strModo, QStringLiteral("V3"));
    QVERIFY(!pantalla_.EsperarLinea(QStringLiteral("race mode 2")).isEmpty());
    const QString foto =
        QDir(qEnvironmentVariable("VASTEL_TEST_RUN")).filePath(QStringLiteral("barra_modos.png"));
    QVERIFY(w.grab(QRect(0, 110, 640, 44)).save(foto));

    QVERIFY(pista_.PonPases({{1, 0}, {0, 0}}));
    w.cmdInicioParo->click();
    QTRY_COMPARE_WITH_TIMEOUT(w.cmdInicioParo->Tag, QStringLiteral("1"), 5000);
    QCOMPARE(w.lngIdTanda, pista_.Base().valor(QStringLiteral("SELECT MAX(id) FROM tandas")).toInt());
    QCOMPARE(pista_.Base().valor(
                 QStringLiteral("SELECT CONCAT(nombre, '/', modo_carrera_id) FROM tandas WHERE id=%1")
                     .arg(w.lngIdTanda)),
             QStringLiteral("CARRERA/2"));
    QVERIFY(!w.lblModoCarrera->isEnabled());

    QStringList captions;
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (captions.isEmpty() || captions.last() != w.cmdVerde->text()) captions << w.cmdVerde->text();
            return w.cmdInicioParo->Tag == u"0";
        },
        15000));
    qInfo() << "laps button:" << captions;
    const qsizetype dos = captions.indexOf(QStringLiteral("2")), uno = captions.indexOf(QStringLiteral("1")),
                    cero = captions.indexOf(QStringLiteral("0"));
    QVERIFY2(dos >= 0 && dos < uno && uno < cero, qPrintable(captions.join(u'|')));
    QVERIFY(!tiempos_.EsperarLinea(QStringLiteral("session %1 stopped").arg(w.lngIdTanda)).isEmpty());
    QVERIFY(w.lblModoCarrera->isEnabled());
    // No laps left at the stop: the pass that went on the track is used up.
    QCOMPARE(pista_.Pases(), QStringList({"2/1", "0/0"}));
    QVERIFY(pantalla_.Errores().contains(QStringLiteral("count \"0\"")));
}

QTEST_MAIN(tst_pantallasEnPista)
#include "tst_pantallasEnPista.moc"
