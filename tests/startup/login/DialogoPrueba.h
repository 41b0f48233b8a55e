#pragma once
// Driving a modal dialog from a test: the steps run once the dialog is on the screen (not merely
// once the event loop turns, which waits inside the dialog's set-up already do), and a dialog still
// open after the watchdog's time is closed, so a failing step cannot leave the test waiting.
#include <QDialog>
#include <QTimer>
#include <functional>

inline void AlMostrarse(QDialog& d, std::function<void()> pasos, int vigilanciaMs = 20000) {
    auto* sondeo = new QTimer(&d);
    QObject::connect(sondeo, &QTimer::timeout, &d, [&d, sondeo, pasos] {
        if (!d.isVisible()) return;
        sondeo->stop();
        sondeo->deleteLater();
        pasos();
    });
    sondeo->start(10);
    QTimer::singleShot(vigilanciaMs, &d, [&d] {
        if (d.isVisible()) d.reject();
    });
}
