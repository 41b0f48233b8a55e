#pragma once
// What a screenshot or a rendered control shows, measured as a person's eye would take it.
#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>

// Pixels of the image within `tolerancia` of this colour in each channel.
inline int CuentaCercanos(const QImage& imagen, QRgb color, int tolerancia) {
    int n = 0;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x) {
            const QRgb p = imagen.pixel(x, y);
            n += qAbs(qRed(p) - qRed(color)) < tolerancia && qAbs(qGreen(p) - qGreen(color)) < tolerancia &&
                 qAbs(qBlue(p) - qBlue(color)) < tolerancia;
        }
    return n;
}

// Contrast of two colours as the eye weighs it (1 = none, 21 = black on white).
inline double Contraste(const QColor& a, const QColor& b) {
    auto luz = [](const QColor& c) {
        auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
    };
    const double x = luz(a), y = luz(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}
