// The on-screen keyboard, driven by clicks on its real keys inside its modal display.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "common/media/Sonido.h"
#include "common/ui/Controles.h"
#include "common/ui/frmTexto.h"
#include "common/util/modGeneral.h"

using namespace Qt::StringLiterals;

namespace {

using Pasos = std::function<void(frmTexto&)>;

// Runs Ejecutar with these steps inside the modal display.
bool Ejecuta(frmTexto& f, Pasos pasos, const QString& Nombre = QString(), bool CorrigeMays = true) {
    // The steps must be in place before Ejecutar, which does not return until the display has
    // ended. They may capture the test's locals by reference for the same reason: they run while
    // the test function is still waiting in that call.
    frmTexto::ProximaRespuesta = [pasos = std::move(pasos)](frmTexto& t) {
        // The keys need an active window for the focus checks and for typed text. A QVERIFY that
        // fails here leaves only this lambda: the steps are skipped, but the test function goes on
        // to its own checks.
        QVERIFY(QTest::qWaitForWindowActive(&t));
        pasos(t);
    };
    return f.Ejecutar(Nombre, CorrigeMays);
}

// The character key that shows this character, in either case.
KBoton* Tecla(frmTexto& f, QChar c) {
    // The search goes by the captions of the moment, so the answer depends on the mode: "€" is
    // found only while the symbols are shown, "e" only while the letters are. Null means that no
    // key shows the character now.
    for (KBoton* k : f.cmdChar) {
        if (k->text().compare(QString(c), Qt::CaseInsensitive) == 0) return k;
    }
    return nullptr;
}

// Presses keys by what they show; ⇧ is the capitals key, § the symbol key, ⌫ delete.
void Pulsa(frmTexto& f, const QString& teclas) {
    // Each key is looked up just before its click, since the press before it may have changed the
    // captions. In "§€§e" the "€" exists only after the first "§", and "e" only after the second.
    // The case in the string does not matter; a capital by hand needs "⇧" before it.
    for (QChar c : teclas) {
        KBoton* k = c == u'⇧' ? f.cmdMays : c == u'§' ? f.cmdSimbolos : c == u'⌫' ? f.cmdBorrar : Tecla(f, c);
        QVERIFY2(k, qPrintable(QStringLiteral("no key shows ") + c));
        QTest::mouseClick(k, Qt::LeftButton);
    }
}

// Initial text, and whether it starts wholly selected, given as the callers give it.
void ConTexto(frmTexto& f, const QString& texto, bool sel, std::int16_t maximo = 0) {
    // The handler copies its values, so it can run later, inside Ejecutar, when these arguments
    // are gone. A maximo of 0 is the value the form itself passes in, and sets no limit.
    f.PrepararDatos = [=](QString&, QString&, QString& strTexto, bool& blnSel, std::int16_t& MaxLength,
                          std::int16_t&, QString&) {
        strTexto = texto;
        blnSel = sel;
        MaxLength = maximo;
    };
}

// A short silent wave file for the click.
void EscribeClick(const QString& archivo) {
    // 800 bytes are 400 samples of two bytes, which at 8000 Hz last 50 ms.
    const quint32 datos = 800;
    QByteArray wav("RIFF");
    auto u32 = [&wav](quint32 v) {
        // Lowest byte first, as RIFF wants: 836 is 0x344 and goes out as 44 03 00 00.
        for (int i = 0; i < 4; ++i) wav.append(char(v >> (8 * i) & 0xFF));
    };
    auto u16 = [&wav](quint16 v) { wav.append(char(v & 0xFF)).append(char(v >> 8)); };
    // The RIFF size leaves out its own first 8 bytes: the header is 44 bytes, so 44 + 800 - 8 =
    // 836.
    u32(36 + datos);
    wav.append("WAVEfmt ");
    u32(16);  // PCM, mono, 8000 Hz, 16 bits
    u16(1);
    u16(1);
    u32(8000);
    // Bytes per second: 8000 samples of one channel and 2 bytes. The 2 after it is the size of one
    // sample frame, and both must agree with the rate and the bit depth.
    u32(16000);
    u16(2);
    u16(16);
    wav.append("data");
    u32(datos);
    wav.append(QByteArray(datos, '\0'));
    QFile f(archivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(wav);
}

}  // namespace

// Each test builds its own form, acts on it through Ejecuta, and can still read Text1 afterwards,
// because the form object outlives its modal display.
class tst_frmTexto : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and each data row. The hook is static, so steps left over
    // from a failed row would otherwise run in the next form, with references to locals that no
    // longer exist.
    void init() { frmTexto::ProximaRespuesta = nullptr; }
    void teclas_data();
    void teclas();
    void mayusculasSoloDondeTocan_data();
    void mayusculasSoloDondeTocan();
    void simbolosYVuelta();
    void seleccion_data();
    void seleccion();
    void clicEnElTextoRecasaLasTeclas();
    void longitudMaxima();
    void eventosEnSuOrden();
    void aceptar_data();
    void aceptar();
    void tarjetaSocio_data();
    void tarjetaSocio();
    void escCierra();
    void esperaSinTocarCierra_data();
    void esperaSinTocarCierra();
    void sonidoDeCadaTecla_data();
    void sonidoDeCadaTecla();
    void distribucion();
};

// An accent key waits for the next key: it joins a vowel ("´e" gives "é"), gives way to a letter
// it does not fit ("´b" gives "b"), and counts once when pressed twice. The accent uses up the
// opening capital, so "Á" needs "⇧", whereas a symbol does not: "§€§e" gives "€E". A second blank
// in a row is dropped.
void tst_frmTexto::teclas_data() {
    QTest::addColumn<bool>("corrige");
    QTest::addColumn<QString>("teclas");
    QTest::addColumn<QString>("texto");
    QTest::newRow("´ e") << true << u"´e"_s << u"é"_s;
    QTest::newRow("´ B") << true << u"´b"_s << u"b"_s;
    QTest::newRow("¨ u") << true << u"¨u"_s << u"ü"_s;
    QTest::newRow("´ ´") << true << u"´´"_s << u"´"_s;
    QTest::newRow("´ blanco") << true << u"´ "_s << u" "_s;
    QTest::newRow("´ capital A") << true << u"´⇧a"_s << u"Á"_s;
    QTest::newRow("x ¨ O") << true << u"x¨⇧o"_s << u"XÖ"_s;
    QTest::newRow("blanco al empezar, no dos") << true << u"  a"_s << u" a"_s;
    QTest::newRow("Hola M") << true << u"hola m"_s << u"Hola M"_s;
    QTest::newRow("Hola m") << false << u"hola m"_s << u"Hola m"_s;
    QTest::newRow("dos blancos entre palabras") << false << u"a  b"_s << u"A b"_s;
    // The first "a" is a capital by itself, one "⇧" makes the "B", and two in a row cancel out,
    // which leaves "c" small.
    QTest::newRow("capitales a mano") << false << u"a⇧b⇧⇧c"_s << u"ABc"_s;
    QTest::newRow("borrar") << true << u"abc⌫"_s << u"Ab"_s;
    QTest::newRow("borrar vacío") << true << u"⌫a"_s << u"A"_s;
    QTest::newRow("símbolo y vuelta") << true << u"§€§e"_s << u"€E"_s;
    QTest::newRow("cifras y símbolos") << true << u"1§ª"_s << u"1ª"_s;
}

void tst_frmTexto::teclas() {
    QFETCH(bool, corrige);
    QFETCH(QString, teclas);
    frmTexto f;
    const bool aceptado = Ejecuta(
        f,
        [&](frmTexto& t) {
            Pulsa(t, teclas);
            // Clicking the on-screen keys must not take the focus from the text box, or physical
            // typing would stop reaching it.
            QVERIFY(t.Text1->hasFocus());
        },
        QString(), corrige);
    QTEST(f.Text1->text(), "texto");
    // The accept key was not pressed, so the result is false even though text was typed.
    QVERIFY(!aceptado);
}

// The caption of the M key before every press of H, O, L, A, blank, M.
void tst_frmTexto::mayusculasSoloDondeTocan_data() {
    // Seven captions for six presses, the last one read after the final key. With CorrigeMays the
    // capital returns once, after the blank; without it only the empty text starts with a capital.
    QTest::addColumn<bool>("corrige");
    QTest::addColumn<QString>("vistas");
    QTest::newRow("CorrigeMays") << true << u"MmmmmMm"_s;
    QTest::newRow("sin CorrigeMays") << false << u"Mmmmmmm"_s;
}

void tst_frmTexto::mayusculasSoloDondeTocan() {
    QFETCH(bool, corrige);
    frmTexto f;
    QString vistas;
    Ejecuta(
        f,
        [&](frmTexto& t) {
            for (QChar c : u"hola m"_s) {
                vistas += Tecla(t, u'm')->text();
                Pulsa(t, QString(c));
            }
            vistas += Tecla(t, u'm')->text();
        },
        QString(), corrige);
    QTEST(vistas, "vistas");
}

namespace {

// Joins the captions in index order, so one comparison checks both what each key shows and which
// key shows it.
QString Rotulos(const frmTexto& t) {
    QString r;
    for (const KBoton* k : t.cmdChar) r += k->text();
    return r;
}

}  // namespace

// The 22 keys with a symbol change, the others stay; a second press brings back the case they had.
void tst_frmTexto::simbolosYVuelta() {
    frmTexto f;
    Ejecuta(f, [](frmTexto& t) {
        // One letter uses up the opening capital, so the small case is the one that has to return
        // from the symbols.
        Pulsa(t, u"a"_s);
        const QString letras = u"1234567890´¨qwertyuiopasdfghjklñzxcvbnm,.@ "_s;
        QCOMPARE(Rotulos(t), letras);
        Pulsa(t, u"§"_s);
        QCOMPARE(Rotulos(t), u"ªº#$-_/+()¡!qw€rtyui=%a$dfghjk¿?zxçvbnm;:* "_s);
        Pulsa(t, u"§"_s);
        QCOMPARE(Rotulos(t), letras);
        // Index 14 is the "e" key: 12 keys in the top row, then q and w. Its Tag still holds the
        // symbol while the caption shows the letter again.
        QCOMPARE(t.cmdChar[14]->Tag, u"€"_s);
    });
}

// Selecting the whole text means replacing it; any other selection only matters for a typed
// character. In "banana" with 2 letters selected from 2, "na" goes, "bana" stays and "x" is added
// at the end. Delete ignores a partial selection and takes the last letter, and a cursor in the
// middle does not change where text is added.
void tst_frmTexto::seleccion_data() {
    QTest::addColumn<QString>("inicial");
    QTest::addColumn<int>("desde");  // -1: the whole text selected by the caller; -2: as prepared
    QTest::addColumn<int>("largo");
    QTest::addColumn<QString>("teclas");
    QTest::addColumn<QString>("texto");
    QTest::newRow("todo seleccionado, tecla") << u"Nota vieja"_s << -1 << 0 << u"x"_s << u"X"_s;
    QTest::newRow("todo seleccionado, borrar") << u"Nota vieja"_s << -1 << 0 << u"⌫"_s << u""_s;
    QTest::newRow("parte, solo esas letras") << u"banana"_s << 2 << 2 << u"x"_s << u"banax"_s;
    QTest::newRow("parte, borrar quita la última") << u"banana"_s << 0 << 2 << u"⌫"_s << u"banan"_s;
    QTest::newRow("sin selección, queda todo") << u"ab"_s << -2 << 0 << u"c"_s << u"abc"_s;
    QTest::newRow("cursor en medio, al final") << u"hola"_s << 1 << 0 << u"x"_s << u"holax"_s;
}

void tst_frmTexto::seleccion() {
    QFETCH(QString, inicial);
    QFETCH(int, desde);
    QFETCH(int, largo);
    QFETCH(QString, teclas);
    frmTexto f;
    ConTexto(f, inicial, desde == -1);
    Ejecuta(
        f,
        [&](frmTexto& t) {
            // A partial selection can only be made once the form is on display, since
            // PrepararDatos offers the whole text or nothing. A length of 0 merely places the
            // cursor.
            if (desde >= 0) t.Text1->setSelection(desde, largo);
            Pulsa(t, teclas);
        },
        QString(), false);
    QTEST(f.Text1->text(), "texto");
}

void tst_frmTexto::clicEnElTextoRecasaLasTeclas() {
    frmTexto f;
    ConTexto(f, u"Hola"_s, true);
    Ejecuta(f, [](frmTexto& t) {
        QCOMPARE(Tecla(t, u'a')->text(), u"A"_s);  // a selection is replaced from a capital
        // Near the right edge, past the end of "Hola": the click drops the selection and leaves
        // the cursor after a letter, so the keys must turn small without one of them being
        // pressed.
        QTest::mouseClick(t.Text1, Qt::LeftButton, {}, QPoint(t.Text1->width() - 5, t.Text1->height() / 2));
        QVERIFY(!t.Text1->hasSelectedText());
        QCOMPARE(Tecla(t, u'a')->text(), u"a"_s);
    });
}

void tst_frmTexto::longitudMaxima() {
    frmTexto f;
    ConTexto(f, u"ab"_s, false, 3);
    // The prepared text counts towards the limit: "ab" leaves room for "c", and "d" and "e" are
    // dropped.
    Ejecuta(f, [](frmTexto& t) { Pulsa(t, u"cde"_s); });
    QCOMPARE(f.Text1->text(), u"abc"_s);
}

// Every event with its parameters, in order; AddCaracter may change or swallow a character.
void tst_frmTexto::eventosEnSuOrden() {
    // The log is compared whole, so a missing, extra or misplaced event fails. The wait appears as
    // 30 in PrepararDatos and as 30000 in CaracterPulsado: seconds in the first, milliseconds in
    // the second, under the same parameter name.
    frmTexto f;
    QStringList log;
    f.PrepararDatos = [&](QString& strTitulo, QString& strCaption, QString& strTexto, bool& blnSel,
                          std::int16_t& MaxLength, std::int16_t& intSegundosEspera, QString& Nombre) {
        log << u"PrepararDatos %1 '%2' %3 %4 %5"_s.arg(Nombre, strTexto)
                   .arg(blnSel)
                   .arg(MaxLength)
                   .arg(intSegundosEspera);
        strTitulo = u"Nota del Kart"_s;
        strCaption = u"Modificar la Nota del Kart"_s;
    };
    f.AddCaracter = [&](QString& Caracter, QString& Nombre) {
        log << u"AddCaracter %1 %2"_s.arg(Caracter, Nombre);
        // The handler changes the character before it reaches the text, and CaracterPulsado then
        // reports the result: "b" arrives there as "7", and the swallowed "c" as an empty string.
        if (Caracter == u"b") Caracter = u"7"_s;
        if (Caracter == u"c") Caracter.clear();
    };
    f.CaracterPulsado = [&](QString& Caracter, std::int16_t& intSegundosEspera, QString& Nombre) {
        log << u"CaracterPulsado '%1' %2 %3"_s.arg(Caracter).arg(intSegundosEspera).arg(Nombre);
    };
    f.AceptarTexto = [&](QString& Texto, bool& blnAceptar, QString& Nombre) {
        log << u"AceptarTexto %1 %2 %3"_s.arg(Texto).arg(blnAceptar).arg(Nombre);
        // The form offers false, so nothing is accepted unless a handler sets this. TextoAceptado
        // then receives it as 1, with blnCerrar already at 1.
        blnAceptar = true;
    };
    f.TextoAceptado = [&](QString& Texto, bool& blnAceptar, bool& blnCerrar, QString& Nombre) {
        log << u"TextoAceptado %1 %2 %3 %4"_s.arg(Texto).arg(blnAceptar).arg(blnCerrar).arg(Nombre);
    };
    const bool aceptado = Ejecuta(
        f,
        [](frmTexto& t) {
            QCOMPARE(t.windowTitle(), u"Nota del Kart"_s);
            QCOMPARE(t.Label1->text(), u"Modificar la Nota del Kart"_s);
            // "7" takes the place of the waiting accent, "c" adds nothing and delete removes the
            // "7", so the box is empty again before "´a". Delete raises CaracterPulsado but not
            // AddCaracter.
            Pulsa(t, u"´bc⌫"_s);
            Pulsa(t, u"´a"_s);
            QTest::mouseClick(t.cmdAceptar, Qt::LeftButton);
        },
        u"Nota"_s);
    QVERIFY(aceptado);
    QCOMPARE(log, (QStringList{
                      u"PrepararDatos Nota '' 0 0 30"_s,
                      u"AddCaracter ´ Nota"_s,
                      u"CaracterPulsado '´' 30000 Nota"_s,
                      u"AddCaracter b Nota"_s,
                      u"CaracterPulsado '7' 30000 Nota"_s,
                      u"AddCaracter c Nota"_s,
                      u"CaracterPulsado '' 30000 Nota"_s,
                      u"CaracterPulsado '' 30000 Nota"_s,
                      u"AddCaracter ´ Nota"_s,
                      u"CaracterPulsado '´' 30000 Nota"_s,
                      u"AddCaracter a Nota"_s,
                      u"CaracterPulsado 'á' 30000 Nota"_s,
                      u"AceptarTexto á 0 Nota"_s,
                      u"TextoAceptado á 1 1 Nota"_s,
                  }));
}

// What the handlers leave in blnAceptar and blnCerrar decides the result and whether the window
// stays open.
void tst_frmTexto::aceptar_data() {
    // The result follows aceptar alone. The window stays open in just one case, when the text is
    // neither accepted nor to be closed; accepting hides it even with cerrar at false.
    QTest::addColumn<bool>("aceptar");
    QTest::addColumn<bool>("cerrar");
    QTest::addColumn<bool>("abierta");
    QTest::newRow("aceptado y cerrado") << true << true << false;
    QTest::newRow("aceptado, oculta sin cerrar") << true << false << false;
    QTest::newRow("no aceptado, cerrado") << false << true << false;
    QTest::newRow("no aceptado, sigue abierta") << false << false << true;
}

void tst_frmTexto::aceptar() {
    QFETCH(bool, aceptar);
    QFETCH(bool, cerrar);
    frmTexto f;
    QString recibido;
    f.AceptarTexto = [&](QString&, bool& blnAceptar, QString&) { blnAceptar = aceptar; };
    f.TextoAceptado = [&](QString& Texto, bool&, bool& blnCerrar, QString&) {
        // TextoAceptado runs whatever AceptarTexto decided: the check on recibido below holds for
        // the refused rows too.
        recibido = Texto;
        blnCerrar = cerrar;
    };
    bool abierta = false;
    const bool resultado = Ejecuta(f, [&](frmTexto& t) {
        Pulsa(t, u"ok"_s);
        QTest::mouseClick(t.cmdAceptar, Qt::LeftButton);
        // Read inside the steps, while the display still runs; after Ejecutar returns it would no
        // longer tell whether the accept key had closed the window.
        abierta = t.isVisible();
    });
    QCOMPARE(resultado, aceptar);
    QCOMPARE(recibido, u"Ok"_s);
    QTEST(abierta, "abierta");
}

void tst_frmTexto::tarjetaSocio_data() {
    // Enter looks at the last 8 characters: "OK" in either case, then six digits. So "abcOK123456"
    // gives 123456 and "OK000042" gives 42 without its zeros. With 8 or more characters that do
    // not fit, the text becomes the error message; with fewer, as in "OK12345", it stays as typed.
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<int>("socio");  // -1: no member-card event
    QTest::addColumn<QString>("texto");
    QTest::newRow("abcOK123456") << u"abcOK123456"_s << 123456 << u"Socio 123456"_s;
    QTest::newRow("abcok123456") << u"abcok123456"_s << 123456 << u"Socio 123456"_s;
    QTest::newRow("OK000042, 8 justos") << u"OK000042"_s << 42 << u"Socio 42"_s;
    QTest::newRow("abcXY123456") << u"abcXY123456"_s << -1 << u"ERROR Tarjeta"_s;
    QTest::newRow("abcOK12345x") << u"abcOK12345x"_s << -1 << u"ERROR Tarjeta"_s;
    QTest::newRow("OK12345, 7") << u"OK12345"_s << -1 << u"OK12345"_s;
}

void tst_frmTexto::tarjetaSocio() {
    QFETCH(QString, tecleado);
    frmTexto f;
    int socio = -1;
    f.TarjetaSocio = [&](std::int32_t& CodSocio, QString& strTexto, QString& Nombre) {
        QCOMPARE(Nombre, u"CodBarras"_s);
        socio = CodSocio;
        // What the handler leaves in strTexto replaces the card text in the box, and the cursor
        // must then stand at its end.
        strTexto = u"Socio "_s + QString::number(CodSocio);
    };
    bool abierta = false;
    const bool resultado = Ejecuta(
        f,
        [&](frmTexto& t) {
            QTest::keyClicks(t.Text1, tecleado);
            QTest::keyClick(t.Text1, Qt::Key_Return);
            abierta = t.isVisible();
            QCOMPARE(t.Text1->cursorPosition(), t.Text1->text().size());
        },
        u"CodBarras"_s);
    QTEST(socio, "socio");
    QTEST(f.Text1->text(), "texto");
    QVERIFY(abierta);  // Enter never accepts
    QVERIFY(!resultado);
}

void tst_frmTexto::escCierra() {
    frmTexto f;
    bool cerrada = false;
    const bool resultado = Ejecuta(f, [&](frmTexto& t) {
        Pulsa(t, u"a"_s);
        QTest::keyClick(t.Text1, Qt::Key_Escape);
        // Checked straight after the key, so the close has to come from Esc itself and not from
        // the end of the steps.
        cerrada = !t.isVisible();
    });
    QVERIFY(cerrada);
    QVERIFY(!resultado);
}

// Physical typing does not keep the window open: typed far more often than the idle time, it
// closes all the same. An on-screen key does: pressed well inside the idle time, the window is
// still open past the first deadline (a busy machine makes the close late, never early).
void tst_frmTexto::esperaSinTocarCierra_data() {
    QTest::addColumn<bool>("enPantalla");
    QTest::newRow("teclado físico") << false;
    QTest::newRow("tecla en pantalla") << true;
}

void tst_frmTexto::esperaSinTocarCierra() {
    QFETCH(bool, enPantalla);
    constexpr int kEsperaMs = 2000;
    frmTexto f;
    f.FijarEsperaMs(kEsperaMs);
    QElapsedTimer reloj;
    bool abiertaTrasTeclear = false;
    qint64 pulsada = -1;
    // Started before the form opens, so the time measured is never shorter than the time the
    // window was up.
    reloj.start();
    const bool resultado = Ejecuta(f, [&](frmTexto& t) {
        if (enPantalla) {
            // Pressed at about 500 ms, which moves the deadline from 2000 to about 2500 ms. The
            // last check measures from this press, so a close at the first deadline fails it.
            QTest::qWait(kEsperaMs / 4);
            Pulsa(t, u"x"_s);
            pulsada = reloj.elapsed();
        } else {
            // Ten times the idle time of keys a fifth of it apart.
            for (int i = 0; i < 50 && t.isVisible(); ++i) {
                QTest::keyClicks(t.Text1, u"ab"_s);
                QTest::qWait(kEsperaMs / 5);
            }
            // The loop ends early once the window closes, so true here means that typing kept it
            // open for the full 50 rounds of 400 ms, 20 s against a wait of 2 s.
            abiertaTrasTeclear = t.isVisible();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!t.isVisible(), 30000);
    });
    const qint64 ms = reloj.elapsed();
    QVERIFY(!abiertaTrasTeclear);
    // A tenth of slack for a timer that fires slightly early: at least 1800 of the 2000 ms.
    QVERIFY2(ms >= kEsperaMs * 9 / 10, qPrintable(QString::number(ms)));
    if (enPantalla) QVERIFY2(pulsada >= 0 && ms >= pulsada + kEsperaMs * 9 / 10, qPrintable(u"%1 %2"_s.arg(pulsada).arg(ms)));
    QVERIFY(!resultado);
}

// Every key plays the click: the player's last file comes from the program folder set just before.
void tst_frmTexto::sonidoDeCadaTecla_data() {
    QTest::addColumn<QString>("tecla");
    // Each row's name is also its data: the test picks the widget by comparing this string, and a
    // name it does not know would fall through to cmdAceptar.
    for (const char* n : {"cmdChar", "cmdBorrar", "cmdMays", "cmdSimbolos", "cmdAceptar"})
        QTest::newRow(n) << n;
}

void tst_frmTexto::sonidoDeCadaTecla() {
    QFETCH(QString, tecla);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"audio"_s));
    EscribeClick(dir.filePath(u"audio/click.wav"_s));
    const QString antes = CarpetaPrograma();
    frmTexto f;
    Ejecuta(f, [&](frmTexto& t) {
        // Changed only now, with the form already open, so a file under this folder must come from
        // the press below and not from anything played earlier.
        FijarCarpetaPrograma(dir.path());
        QWidget* k = tecla == u"cmdChar"       ? t.cmdChar[20]
                     : tecla == u"cmdBorrar"   ? t.cmdBorrar
                     : tecla == u"cmdMays"     ? t.cmdMays
                     : tecla == u"cmdSimbolos" ? t.cmdSimbolos
                                               : t.cmdAceptar;
        QTest::mouseClick(k, Qt::LeftButton);
    });
    // The program folder is shared by the whole process. It is put back before the check, because
    // a failing check returns at once and would leave it pointing at a directory that is about to
    // be deleted.
    FijarCarpetaPrograma(antes);
    QVERIFY2(SonidoArchivo().startsWith(dir.path()), qPrintable(SonidoArchivo()));
}

// One keyboard: every key inside the window, none over another, the character keys squares of one
// size a fingertip covers, and the rows as the Spanish layout has them.
void tst_frmTexto::distribucion() {
    // The form is never shown here: the geometry and captions come from its construction alone.
    // The letters are capitals because the text is still empty.
    frmTexto f;
    QList<QWidget*> teclas(f.cmdChar.begin(), f.cmdChar.end());
    teclas << f.cmdMays << f.cmdSimbolos << f.cmdBorrar << f.cmdAceptar;
    for (int i = 0; i < teclas.size(); ++i) {
        QVERIFY(f.rect().contains(teclas[i]->geometry()));
        QVERIFY(!teclas[i]->geometry().intersects(f.Text1->geometry()));
        // Starting at i + 1 compares each pair once and keeps a key from being tested against
        // itself.
        for (int j = i + 1; j < teclas.size(); ++j)
            QVERIFY(!teclas[i]->geometry().intersects(teclas[j]->geometry()));
    }
    const QSize lado = f.cmdChar[0]->size();
    QVERIFY(lado.width() >= 48 && lado.width() == lado.height());
    for (int i = 0; i < 42; ++i) QCOMPARE(f.cmdChar[i]->size(), lado);
    QString filas;
    for (int i = 0; i < 42; ++i) {
        // A change of height between neighbours starts a new row, so the string checks the order
        // of the keys and the row breaks together.
        if (i && f.cmdChar[i]->y() != f.cmdChar[i - 1]->y()) filas += u'|';
        filas += f.cmdChar[i]->text();
    }
    QCOMPARE(filas, u"1234567890´¨|QWERTYUIOP|ASDFGHJKLÑ|ZXCVBNM,.@"_s);
    QCOMPARE(f.cmdChar[42]->text(), u" "_s);
    // The blank bar spans seven keys and the six gaps between them. QRect::right() is the last
    // pixel inside, hence the - 1 in the gap: a key at 0 of width 50 ends at 49, and with the next
    // at 54 the gap is 4 and the bar 374.
    QCOMPARE(f.cmdChar[42]->width(),
             7 * lado.width() + 6 * (f.cmdChar[1]->x() - f.cmdChar[0]->geometry().right() - 1));
    // Index 22 is the "A" key, so the accept key reaches from the top of that row to the bottom of
    // the blank bar, three rows in all. The + 1 is there because bottom() is also the last pixel
    // inside.
    QCOMPARE(f.cmdAceptar->height(), f.cmdChar[42]->geometry().bottom() - f.cmdChar[22]->y() + 1);
}

QTEST_MAIN(tst_frmTexto)
#include "tst_frmTexto.moc"
