// The announcement queue with a recording player: every announcement made whole and in order while
// the caller goes on, exact repeats of one still waiting dropped, and the bounds on length and age.
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include "common/media/modSpeak.h"
#include "common/util/EsperaEventos.h"

class tst_anuncios : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { IniciarPrograma(); }
    void cleanup() { FijarReproductorAnuncios({}); }

    // Asked while another plays (from an event served meanwhile), each waits its turn.
    void enOrdenYSinCortar() {
        QStringList hechos;
        int enMarcha = 0, maximo = 0;
        FijarReproductorAnuncios([&](const QString& wav, const QString& texto, const QString&) {
            maximo = std::max(maximo, ++enMarcha);
            if (hechos.isEmpty()) {
                // Four scans land while the first is heard.
                Anunciar(QString(), QStringLiteral("Este pase ya se ha utilizado"), QStringLiteral("es"));
                Anunciar(QString(), QStringLiteral("Ticket anulado"), QStringLiteral("es"));
                Anunciar(QString(), QStringLiteral("Pase no válido"), QStringLiteral("es"));
                Anunciar(QStringLiteral("audio/modelos/3.wav"), QString(), QString());
            }
            EsperarSirviendoEventos([] { return false; }, 20);
            hechos << (wav.isEmpty() ? texto : wav);
            --enMarcha;
        });
        QVERIFY(Anunciar(QString(), QStringLiteral("Kart 270 cc"), QStringLiteral("es")));
        // The caller is not held: nothing has played yet.
        QCOMPARE(hechos, QStringList());
        QVERIFY(EsperarAnuncios(5000));
        QCOMPARE(hechos, QStringList({"Kart 270 cc", "Este pase ya se ha utilizado", "Ticket anulado",
                                      "Pase no válido", "audio/modelos/3.wav"}));
        QCOMPARE(maximo, 1);
    }

    void repetidosYLimites_data() {
        QTest::addColumn<QStringList>("pedidos");
        QTest::addColumn<int>("maximo");
        QTest::addColumn<QStringList>("hechos");
        QTest::newRow("repeat of one waiting") << QStringList{"a", "b", "a", "b"} << 8 << QStringList{"a", "b"};
        QTest::newRow("repeat of one heard")
            << QStringList{"a", "-", "a"} << 8 << QStringList{"a", "a"};
        QTest::newRow("queue full") << QStringList{"a", "b", "c", "d"} << 3 << QStringList{"a", "b", "c"};
    }

    // "-" lets the queue play what waits before the next request.
    void repetidosYLimites() {
        QFETCH(QStringList, pedidos);
        QFETCH(int, maximo);
        QFETCH(QStringList, hechos);
        QStringList oidos;
        FijarReproductorAnuncios([&](const QString&, const QString& texto, const QString&) { oidos << texto; },
                                 maximo);
        for (const QString& p : pedidos) {
            if (p == u"-")
                QVERIFY(EsperarAnuncios(5000));
            else
                Anunciar(QString(), p, QStringLiteral("es"));
        }
        QVERIFY(EsperarAnuncios(5000));
        QCOMPARE(oidos, hechos);
    }

    // One held up past the age bound behind a long one is no longer news.
    void viejoSeDescarta() {
        QStringList oidos;
        FijarReproductorAnuncios(
            [&](const QString&, const QString& texto, const QString&) {
                oidos << texto;
                if (texto == u"largo") EsperarSirviendoEventos([] { return false; }, 300);
            },
            kMaximoAnunciosEnEspera, 100);
        Anunciar(QString(), QStringLiteral("largo"), QStringLiteral("es"));
        Anunciar(QString(), QStringLiteral("viejo"), QStringLiteral("es"));
        QVERIFY(EsperarAnuncios(5000));
        Anunciar(QString(), QStringLiteral("nuevo"), QStringLiteral("es"));
        QVERIFY(EsperarAnuncios(5000));
        QCOMPARE(oidos, QStringList({"largo", "nuevo"}));
    }
};

QTEST_MAIN(tst_anuncios)
#include "tst_anuncios.moc"
