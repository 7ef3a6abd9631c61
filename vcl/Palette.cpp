/*
 * Measures how well two colours contrast and shifts a colour towards white or black until it can
 * be read on its background.
 */
#include "Palette.h"

#include <cmath>

namespace vcl {

namespace {

constexpr double CReadable = 4.5;

// Undoes the sRGB gamma of each channel before weighting them, so black gives 0 and white 1.
double Luminance(const QColor& C) {
    const auto Channel = [](double V) {
        return V <= 0.03928 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * Channel(C.redF()) + 0.7152 * Channel(C.greenF()) + 0.0722 * Channel(C.blueF());
}

} // namespace

double ContrastRatio(const QColor& A, const QColor& B) {
    const double LA = Luminance(A), LB = Luminance(B);
    return (std::max(LA, LB) + 0.05) / (std::min(LA, LB) + 0.05);
}

QColor ReadableOn(const QColor& Wanted, const QColor& Background) {
    if (ContrastRatio(Wanted, Background) >= CReadable)
        return Wanted;
    // Around 0.18 white and black contrast about equally with the background, at roughly 4.6, so
    // the chosen end can reach CReadable.
    const QColor Towards = Luminance(Background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    // Steps of 5% keep the result close to the wanted colour.
    for (int Step = 1; Step <= 20; ++Step) {
        const double T = Step / 20.0;
        const QColor Mixed =
            QColor::fromRgbF(float(Wanted.redF() + (Towards.redF() - Wanted.redF()) * T),
                             float(Wanted.greenF() + (Towards.greenF() - Wanted.greenF()) * T),
                             float(Wanted.blueF() + (Towards.blueF() - Wanted.blueF()) * T));
        if (ContrastRatio(Mixed, Background) >= CReadable)
            return Mixed;
    }
    return Towards;
}

} // namespace vcl
