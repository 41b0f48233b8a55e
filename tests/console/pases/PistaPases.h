#pragma once
// What the pass tests share: the track's services of the session tests, the speech service that
// logs every text the console asks it for, a program folder of the test's own (sound files), and a
// day of sales written relative to today.
#include <QStringList>
#include <QTemporaryDir>

#include "ConsolaTandas.h"

// The console's own date and time (by the program's clock, as it reads "today"), moved by
// `segundos` (and the date by `dias`), as quoted SQL: "'yyyy-MM-dd'" or "'HH:mm:ss'".
QString FechaConsola(qint64 segundos = 0, int dias = 0);
QString HoraConsola(qint64 segundos = 0);

class PistaPases : public Pista {
public:
    // Services, speech service (answers nothing playable when `silencioso`) and program folder.
    bool IniciarPases(bool silencioso);
    void PararPases();
    // The texts the console asked the speech service for since the last call.
    QStringList Dicho();
    // A wave file of the program folder ("audio/x" gives audio/x.wav); removed with Sin().
    bool ConSonido(const QString& nombre, int ms = 300);
    void SinSonidos();

    // Models 3 "BIPLAZA" (colour 15), 7 "NEGRO" (colour 0) and 8 "O'RAPIDO"; tickets 1 (two hours
    // ago), 2 (now, cancelled) and 3 (now); line 1 of ticket 1 (model 7), line 2 of ticket 2 and line 3
    // of ticket 3 (model 3), line 4 of ticket 3 (model 8).
    bool Catalogo();
    // The passes, replaced: "id,line,model,state,used,turn" per entry, "" for NULL; a turn "01" is
    // today's turn 01.
    bool PonVenta(const QStringList& pases);
    // Today's turns as "NN:blocked:page".
    bool PonTurnos(const QStringList& turnos);
    // "estado/usado" of one pass.
    QString Pase(int id);

private:
    ProcesoPrueba habla_;
    QString registro_;
    qsizetype leidos_ = 0;
    QTemporaryDir programa_;
};

// The rows of the summary grid, cell texts joined by "|", hidden columns left out.
QStringList Rejilla(const frmPrincipal& w);
