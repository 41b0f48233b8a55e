#pragma once
// Thin widgets for the windows: each keeps a Tag text and its colours as 0xBBGGRR values, and labels,
// pictures and frames report a click, so the handlers can keep their state where the windows keep it.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <cstdint>
#include <initializer_list>

// What every control of ours holds besides its Qt state. The colours read back exactly as set, so a
// system colour such as 0x80000011 stays recognisable.
class KControl {
public:
    virtual ~KControl() = default;

    QString Tag;

    std::uint32_t BackColor() const { return back_; }
    std::uint32_t ForeColor() const { return fore_; }
    void SetBackColor(std::uint32_t color);
    void SetForeColor(std::uint32_t color);

protected:
    KControl(QWidget* control, QPalette::ColorRole fondo, QPalette::ColorRole texto);

private:
    QWidget* control_;
    QPalette::ColorRole fondo_;
    QPalette::ColorRole texto_;
    std::uint32_t back_;
    std::uint32_t fore_;
};

// Gives these palette roles of the control a 0xBBGGRR colour.
void PonColor(QWidget* control, std::initializer_list<QPalette::ColorRole> papeles, std::uint32_t color);

// The Tag of any widget: ours, or a plain Qt widget's dynamic property "Tag".
QString TagDe(const QWidget* control);

class KLabel : public QLabel, public KControl {
    Q_OBJECT
public:
    explicit KLabel(QWidget* parent = nullptr) : KLabel(QString(), parent) {}
    explicit KLabel(const QString& caption, QWidget* parent = nullptr);
Q_SIGNALS:
    void Click();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // The second press of a double click is no new click: a double tap acts once.
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    bool pulsado_ = false;
};

// A picture from a file, stretched to the control's size.
class KImagen : public KLabel {
    Q_OBJECT
public:
    explicit KImagen(QWidget* parent = nullptr);
    // An empty name or an unreadable file clears the picture; false then.
    bool CargarImagen(const QString& archivo);
};

// A double tap presses a button once: its second press would undo or repeat what the first did (a
// light cycled twice, a mark set and taken off). Keys that type take both presses (RepiteDobleToque),
// so "11" can be typed at a finger's pace.
class KBoton : public QPushButton, public KControl {
    Q_OBJECT
public:
    explicit KBoton(const QString& caption = QString(), QWidget* parent = nullptr);
    bool RepiteDobleToque = false;

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

// Setting the value from code runs the click handler as a click would: Click follows every change.
// A double tap ticks or unticks it once.
class KCheck : public QCheckBox, public KControl {
    Q_OBJECT
public:
    explicit KCheck(const QString& caption = QString(), QWidget* parent = nullptr);
    bool Value() const { return isChecked(); }
    void SetValue(bool valor) { setChecked(valor); }
Q_SIGNALS:
    void Click();

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

// An option of a group (the options of one parent exclude each other); Click when it becomes chosen,
// by a click or from code.
class KOpcion : public QRadioButton, public KControl {
    Q_OBJECT
public:
    explicit KOpcion(const QString& caption = QString(), QWidget* parent = nullptr);
    bool Value() const { return isChecked(); }
    void SetValue(bool valor) { setChecked(valor); }
Q_SIGNALS:
    void Click();
};

class KMarco : public QGroupBox, public KControl {
    Q_OBJECT
public:
    explicit KMarco(const QString& caption = QString(), QWidget* parent = nullptr);
Q_SIGNALS:
    void Click();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    bool pulsado_ = false;
};

// A drawn rectangle: an outline of BorderColor and BorderWidth pixels, filled with BackColor when
// Relleno is on; no thicker than its border, it shows as a line. Clicks pass through it to what lies
// below.
class KForma : public QWidget, public KControl {
    Q_OBJECT
public:
    explicit KForma(QWidget* parent = nullptr);

    std::uint32_t BorderColor() const { return borde_; }
    void SetBorderColor(std::uint32_t color);
    int BorderWidth() const { return ancho_; }
    void SetBorderWidth(int pixeles);
    bool Relleno() const { return relleno_; }
    void SetRelleno(bool relleno);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::uint32_t borde_ = 0x000000;
    int ancho_ = 1;
    bool relleno_ = false;
};

// A frame around the whole window, above its controls: BorderColor and BorderWidth as given.
KForma* MarcoVentana(QWidget* ventana, std::uint32_t color, int ancho);
