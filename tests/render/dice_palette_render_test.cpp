// The colour-blind dice as drawn: the faces of the seven values stay far apart in colour for
// everyone and under simulated deuteranopia and protanopia (Machado, Oliveira and Fernandes 2009,
// full severity), measured as CIE 1976 colour differences.
#include <array>
#include <cmath>
#include <string>

#include "Classes/AppDelegate.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "render/GLTestFixture.h"

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;
using Lab = std::array<double, 3>;

constexpr Matrix kSeeing{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Matrix kDeuteranopia{
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
constexpr Matrix kProtanopia{
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
// Apart by this much a colour difference is plain at a glance (2.3 is the least noticeable).
constexpr double kLeastApart = 20;

double linear(uint8_t c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The colour as an eye seeing through `m` sees it, in CIELAB (D65).
Lab seen(const eng::Color4B& c, const Matrix& m) {
    const double in[3] = {linear(c.r), linear(c.g), linear(c.b)};
    double rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = std::clamp(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2], 0.0, 1.0);
    const double x = (0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.95047;
    const double y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    const double z = (0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

class DicePaletteRender : public GLTest {
  protected:
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        eng::FileUtils::getInstance().setSearchPaths(AppDelegate::searchPaths());
    }
};

TEST_F(DicePaletteRender, TheSevenValuesStayApartUnderBothSimulations) {
    writeSetting(SettingsKeys::colourBlindDice, true);
    eng::Layer* layer = eng::Layer::create();
    scene()->addChild(layer);
    // A die's face left of its pips, half way down: 10 points in and 45 down from its corner.
    std::array<eng::Vec2, 7> probes;
    for (int v = 1; v <= 7; ++v) {
        eng::Sprite* die = eng::Sprite::create(SpecialEfficiency::diePicture(v));
        const eng::Vec2 centre(80 + 80 * (v - 1) % 480, 300 + 200 * ((v - 1) / 6));
        die->setPosition(centre);
        layer->addChild(die);
        probes[v - 1] = centre + eng::Vec2(-46 + 10, 52 - 45);
    }
    advance(0.1);
    const eng::Image image = capture();
    std::array<eng::Color4B, 7> faces;
    for (int v = 0; v < 7; ++v) faces[v] = at(image, probes[v].x, probes[v].y);
    const std::pair<const char*, Matrix> eyes[] = {
        {"seeing all colours", kSeeing}, {"deuteranopia", kDeuteranopia}, {"protanopia", kProtanopia}};
    for (const auto& [eye, matrix] : eyes)
        for (int a = 0; a < 7; ++a)
            for (int b = a + 1; b < 7; ++b) {
                const Lab p = seen(faces[a], matrix), q = seen(faces[b], matrix);
                const double apart = std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
                EXPECT_GE(apart, kLeastApart) << eye << ": " << a + 1 << " and " << b + 1;
            }
}

}  // namespace
