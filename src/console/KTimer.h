#pragma once
// A window timer as the console's handlers expect it: Enabled and Interval are set apart, it ticks
// only while enabled with an Interval above 0 (Interval 0 never fires), and its Tag keeps a text
// (usually a millisecond tick in decimal).
#include <QObject>
#include <QString>
#include <QTimer>

class KTimer : public QObject {
    Q_OBJECT
public:
    explicit KTimer(QObject* parent = nullptr, int interval = 0, bool enabled = false);

    QString Tag;

    int Interval() const { return interval_; }
    bool Enabled() const { return enabled_; }
    // Changing either restarts the count from now, as a window timer does.
    void SetInterval(int ms);
    void SetEnabled(bool enabled);
    // Ticking now: enabled with an Interval above 0.
    bool Activo() const { return timer_.isActive(); }

Q_SIGNALS:
    void Timer();

private:
    void Aplicar();

    QTimer timer_;
    int interval_ = 0;
    bool enabled_ = false;
};
