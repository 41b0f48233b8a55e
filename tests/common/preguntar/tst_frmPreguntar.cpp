// The yes/no question answered by keys, buttons and the close box while it is really modal.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "common/ui/frmPreguntar.h"

using Accion = std::function<void(frmPreguntar*)>;
// QVariant needs this registration to carry a lambda from a data row to QFETCH, and it has to
// follow the alias it names.
Q_DECLARE_METATYPE(Accion)

class tst_frmPreguntar : public QObject {
    Q_OBJECT

    QString textoVisto_;
    // Becomes true once the timer has found a modal question window, so a test can tell a shown
    // question from a preset answer.
    bool mostrada_ = false;

    // Runs the action on the question window once it is up; closes it after a while if the action
    // did not, so a wrong answer fails the test instead of hanging it.
    void AlMostrarse(const Accion& accion) {
        // Call this before Pregunta, which blocks: the zero timer fires in the event loop that the
        // modal window runs.
        mostrada_ = false;
        QTimer::singleShot(0, this, [this, accion] {
            auto* ventana = qobject_cast<frmPreguntar*>(QApplication::activeModalWidget());
            if (!ventana) return;
            mostrada_ = true;
            textoVisto_ = ventana->Label1->text();
            accion(ventana);
            // The window is the timer's context, so the callback is dropped if the window is
            // destroyed within the two seconds.
            QTimer::singleShot(2000, ventana, [ventana] { ventana->done(QDialog::Rejected); });
        });
    }
    static void Tecla(frmPreguntar* v, Qt::Key tecla) { QTest::keyClick(v, tecla); }

private Q_SLOTS:
    void respondeSegunLaAccion_data() {
        QTest::addColumn<Accion>("accion");
        QTest::addColumn<bool>("respuesta");
        QTest::newRow("Intro") << Accion([](frmPreguntar* v) { Tecla(v, Qt::Key_Return); }) << true;
        QTest::newRow("Intro del teclado numérico")
            << Accion([](frmPreguntar* v) { Tecla(v, Qt::Key_Enter); }) << true;
        // Return reaches the focused cancel button itself and must still answer yes, so it may not
        // act as a press of that button.
        QTest::newRow("Intro con el foco en cancelar") << Accion([](frmPreguntar* v) {
            v->cmdCancelar->setFocus();
            QTest::keyClick(v->cmdCancelar, Qt::Key_Return);
        }) << true;
        QTest::newRow("Esc") << Accion([](frmPreguntar* v) { Tecla(v, Qt::Key_Escape); }) << false;
        QTest::newRow("botón aceptar")
            << Accion([](frmPreguntar* v) { QTest::mouseClick(v->cmdAceptar, Qt::LeftButton); }) << true;
        QTest::newRow("botón cancelar")
            << Accion([](frmPreguntar* v) { QTest::mouseClick(v->cmdCancelar, Qt::LeftButton); }) << false;
        QTest::newRow("cuadro de cierre") << Accion([](frmPreguntar* v) { v->close(); }) << false;
    }
    void respondeSegunLaAccion() {
        QFETCH(Accion, accion);
        QFETCH(bool, respuesta);
        AlMostrarse(accion);
        QCOMPARE(frmPreguntar::Pregunta("¿Parar la tanda actual?"), respuesta);
        // The answer alone says nothing about a window having been up; this flag does.
        QVERIFY(mostrada_);
        QCOMPARE(textoVisto_, QString("¿Parar la tanda actual?"));
        QCOMPARE(frmPreguntar::UltimaPregunta(), QString("¿Parar la tanda actual?"));
    }

    void trasUnSiLaSiguienteEmpiezaEnNo() {
        AlMostrarse([](frmPreguntar* v) { Tecla(v, Qt::Key_Return); });
        QVERIFY(frmPreguntar::Pregunta("primera"));
        // The close box makes no choice of its own, so a yes left over from the first question
        // would show up here.
        AlMostrarse([](frmPreguntar* v) { v->close(); });
        QVERIFY(!frmPreguntar::Pregunta("segunda"));
        QCOMPARE(textoVisto_, QString("segunda"));
    }

    void laRespuestaDePruebaNoMuestraLaVentana() {
        frmPreguntar::FijarRespuestaPrueba(true);
        AlMostrarse([](frmPreguntar*) {});
        QVERIFY(frmPreguntar::Pregunta("sin ventana"));
        // Pregunta returned without running an event loop, so the timer is still queued. The wait
        // lets it fire and find no window; otherwise mostrada_ would be false without proving
        // anything.
        QTest::qWait(20);
        QVERIFY(!mostrada_);
        QCOMPARE(frmPreguntar::UltimaPregunta(), QString("sin ventana"));
        // It serves one question only.
        AlMostrarse([](frmPreguntar* v) { Tecla(v, Qt::Key_Escape); });
        // The preset answer was true, so false can come only from Esc in a real window.
        QVERIFY(!frmPreguntar::Pregunta("con ventana"));
        QVERIFY(mostrada_);
    }
};

QTEST_MAIN(tst_frmPreguntar)
#include "tst_frmPreguntar.moc"
