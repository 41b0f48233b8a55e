#include "console/KTimer.h"

KTimer::KTimer(QObject* parent, int interval, bool enabled)
    : QObject(parent), interval_(interval), enabled_(enabled) {
    // A coarse timer may fire 5 % early, which a 3-second pause or a 1-second countdown would show.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &KTimer::Timer);
    Aplicar();
}

void KTimer::SetInterval(int ms) {
    interval_ = ms;
    Aplicar();
}

void KTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Aplicar();
}

void KTimer::Aplicar() {
    if (enabled_ && interval_ > 0) {
        timer_.start(interval_);
    } else {
        timer_.stop();
    }
}
