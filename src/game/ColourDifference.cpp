/*
 * Scores how far apart two colours look, with 0 for identical ones. Difference passes both colours
 * through Simulate, which decodes them to linear light, applies the matrix of the chosen vision
 * and encodes them again. ToLab then decodes the results once more and gives Ciede2000 its inputs.
 * The functions share only constants, so they can be called in any order.
 */
#include "game/ColourDifference.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plexo::colour {
namespace {

double Linear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
// The clamp matters after a simulation: pure green under protanopia gives a linear red of
// 1.052583, which must come back as 1.
double Encoded(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

// Row-major 3x3 matrices indexed by the Vision value, so their order must match the enum. Each
// matrix row sums to about 1, which leaves greys unchanged.
constexpr double kSimulation[4][9] = {
    {1, 0, 0, 0, 1, 0, 0, 0, 1},
    {0.152286, 1.052583, -0.204868, 0.114503, 0.786281, 0.099216, -0.003882, -0.048116, 1.051998},
    {0.367322, 0.860646, -0.227968, 0.280085, 0.672501, 0.047413, -0.011820, 0.042940, 0.968881},
    {1.255528, -0.076749, -0.178779, -0.078411, 0.930809, 0.147602, 0.004733, 0.691367, 0.303900},
};

double Deg(double rad) { return rad * 180.0 / std::numbers::pi; }
double Rad(double deg) { return deg * std::numbers::pi / 180.0; }

}  // namespace

const char* VisionName(Vision v) {
    switch (v) {
        case Vision::Normal: return "normal vision";
        case Vision::Protanopia: return "protanopia";
        case Vision::Deuteranopia: return "deuteranopia";
        case Vision::Tritanopia: return "tritanopia";
    }
    return "";
}

Lab ToLab(Color4 c) {
    const double r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
    // Dividing x and z by the D65 white point makes white come out as x = y = z = 1, hence L = 100
    // and a = b = 0.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

Color4 Simulate(Color4 c, Vision v) {
    const double* m = kSimulation[static_cast<int>(v)];
    const double r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
    return {static_cast<float>(Encoded(m[0] * r + m[1] * g + m[2] * b)),
            static_cast<float>(Encoded(m[3] * r + m[4] * g + m[5] * b)),
            static_cast<float>(Encoded(m[6] * r + m[7] * g + m[8] * b)), c.a};
}

double Ciede2000(const Lab& x, const Lab& y) {
    const double c7 = std::pow((std::hypot(x.a, x.b) + std::hypot(y.a, y.b)) / 2, 7);
    // Stretches the a axis for dull colours: near zero chroma g is 0.5 and a grows by half, while
    // for vivid colours g tends to 0.
    const double g = 0.5 * (1 - std::sqrt(c7 / (c7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
    const double c1 = std::hypot(a1, x.b), c2 = std::hypot(a2, y.b);
    auto hue = [](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        const double h = Deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(x.b, a1), h2 = hue(y.b, a2);
    // A grey has no hue. If either colour is grey, dh stays 0 and hMean stays the plain sum, which
    // is the other colour's hue.
    const bool chromatic = c1 * c2 != 0;
    double dh = 0;
    if (chromatic) {
        dh = h2 - h1;
        // Takes the shorter way round the circle: from 350 to 10 degrees, -340 becomes 20. The
        // mean hue below wraps likewise and gives 0, not 180.
        if (dh > 180) dh -= 360;
        else if (dh < -180) dh += 360;
    }
    const double dL = y.L - x.L, dC = c2 - c1;
    const double dH = 2 * std::sqrt(c1 * c2) * std::sin(Rad(dh / 2));
    const double lMean = (x.L + y.L) / 2, cMean = (c1 + c2) / 2;
    double hMean = h1 + h2;
    if (chromatic) {
        if (std::fabs(h1 - h2) <= 180) hMean = (h1 + h2) / 2;
        else hMean = (h1 + h2 < 360 ? h1 + h2 + 360 : h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(Rad(hMean - 30)) + 0.24 * std::cos(Rad(2 * hMean)) +
                     0.32 * std::cos(Rad(3 * hMean + 6)) - 0.20 * std::cos(Rad(4 * hMean - 63));
    const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    const double cm7 = std::pow(cMean, 7);
    const double rC = 2 * std::sqrt(cm7 / (cm7 + std::pow(25.0, 7)));
    const double sL = 1 + 0.015 * (lMean - 50) * (lMean - 50) / std::sqrt(20 + (lMean - 50) * (lMean - 50));
    const double sC = 1 + 0.045 * cMean, sH = 1 + 0.015 * cMean * t;
    const double rT = -std::sin(Rad(2 * dTheta)) * rC;
    const double l = dL / sL, c = dC / sC, h = dH / sH;
    // rT is never positive, so chroma and hue differences of the same sign lower the sum, most
    // strongly for mean hues near 275 degrees.
    return std::sqrt(l * l + c * c + h * h + rT * c * h);
}

double Difference(Color4 x, Color4 y, Vision v) { return Ciede2000(ToLab(Simulate(x, v)), ToLab(Simulate(y, v))); }

}  // namespace plexo::colour
