/*
 * Computes sound effects sample by sample as doubles at kRate and turns the result into MP3 bytes.
 * The generators shape a wave or filtered noise with an envelope and return a new buffer, keeping
 * no state between calls. mix layers buffers without limiting, so sums may pass 1.0; finish then
 * rescales the whole sound, and encodeMp3 clips what is still out of range. Run finish after the
 * last mix, since it measures the loudest sample and fades both ends.
 */
#include "Synth.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>

#include "Output.h"
#include "Rng.h"

namespace ag::synth {

namespace {

// Truncates to whole samples, so 0.002 s gives 88 (from 88.2). A negative duration counts as zero,
// which keeps the cast to an unsigned type valid.
size_t samples(double dur) {
    return static_cast<size_t>(std::max(0.0, dur) * kRate);
}

// Both branches meet at 1 when t equals attack. An attack of 0 skips the ramp and so never divides
// by it, but decay must be above 0.
double envelope(const Env& e, double t) {
    if (t < e.attack) return t / e.attack;
    return std::exp(-(t - e.attack) / e.decay);
}

// Interpolates by ratio, so equal times give equal musical intervals: 400 to 100 Hz passes 200 Hz
// halfway. Both frequencies must be positive; past `dur` the result stays at f1.
double glide(double f0, double f1, double t, double dur) {
    return f0 * std::pow(f1 / f0, std::min(1.0, t / dur));
}

double shapeAt(Shape s, double phase) {
    switch (s) {
        case Shape::Sine:
            return std::sin(phase);
        case Shape::Triangle:
            return 2 / M_PI * std::asin(std::sin(phase));
        case Shape::SoftSquare:
            // Dividing by tanh(2.5) brings the flattened peaks back to exactly 1.
            return std::tanh(2.5 * std::sin(phase)) / std::tanh(2.5);
        case Shape::SoftSaw: {
            double v = 0;
            // Six harmonics at 1/k strength approximate a saw while limiting how far the spectrum
            // reaches above the pitch.
            for (int k = 1; k <= 6; ++k) v += std::sin(k * phase) / k;
            return v * 0.6;
        }
    }
    return 0;
}

// RBJ biquad band-pass (constant peak gain) and low-pass, coefficients set per sample.
struct Biquad {
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    // Past inputs and outputs. The coefficient setters leave them alone, so a filter can be
    // retuned between samples without restarting.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void bandPass(double f, double q) {
        // The cap of 0.45 * kRate (19845 Hz) keeps w below pi, where sin(w) and thus alpha stay
        // positive.
        double w = 2 * M_PI * std::min(f, kRate * 0.45) / kRate, alpha = std::sin(w) / (2 * q),
               a0 = 1 + alpha;
        b0 = alpha / a0;
        b1 = 0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    void lowPass(double f, double q) {
        double w = 2 * M_PI * std::min(f, kRate * 0.45) / kRate, alpha = std::sin(w) / (2 * q),
               a0 = 1 + alpha;
        double c = std::cos(w);
        b0 = (1 - c) / 2 / a0;
        b1 = (1 - c) / a0;
        b2 = b0;
        a1 = -2 * c / a0;
        a2 = (1 - alpha) / a0;
    }
    double run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

}  // namespace

Buffer tone(double dur, double f0, double f1, Shape shape, Env env) {
    Buffer b(samples(dur));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / kRate;
        // Phase is summed step by step because the frequency moves; computing it as frequency
        // times t would bend the pitch away from the glide.
        phase += 2 * M_PI * glide(f0, f1, t, dur) / kRate;
        b[i] = shapeAt(shape, phase) * envelope(env, t);
    }
    return b;
}

Buffer noise(double dur, double f0, double f1, double q, Env env, uint64_t seed) {
    Buffer b(samples(dur));
    Rng rng(seed);
    Biquad f;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / kRate;
        f.bandPass(glide(f0, f1, t, dur), q);
        b[i] = f.run(rng.uniform(-1, 1)) * envelope(env, t) * 2.2;
    }
    return b;
}

Buffer rumble(double dur, double f0, double f1, Env env, uint64_t seed) {
    Buffer b(samples(dur));
    Rng rng(seed);
    Biquad f;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / kRate;
        f.lowPass(glide(f0, f1, t, dur), 0.9);
        b[i] = f.run(rng.uniform(-1, 1)) * envelope(env, t) * 1.6;
    }
    return b;
}

Buffer bell(double dur, double f, double ratio, double index, Env env) {
    Buffer b(samples(dur));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = i / kRate;
        double e = envelope(env, t);
        // The envelope scales the modulation as well as the output, so overtones die away along
        // with loudness. The pitch is fixed, so phase can come straight from t.
        double mod = std::sin(2 * M_PI * f * ratio * t) * index * e;
        b[i] = std::sin(2 * M_PI * f * t + mod) * e;
    }
    return b;
}

Buffer quack(double dur, double f0, double f1) {
    Buffer src = tone(dur, f0, f1, Shape::SoftSaw, {0.012, dur * 0.55});
    Buffer b(src.size());
    Biquad low, high;
    // The two resonances stay put while the source pitch glides, so they are tuned once, outside
    // the loop. A little of the unfiltered source is added back below.
    low.bandPass(1050, 3);
    high.bandPass(2400, 4);
    for (size_t i = 0; i < src.size(); ++i)
        b[i] = low.run(src[i]) * 1.6 + high.run(src[i]) * 0.9 + src[i] * 0.15;
    return b;
}

void mix(Buffer& into, const Buffer& b, double at, double gain) {
    size_t start = samples(at);
    // Growth pads with silence and keeps existing samples. With `at` 0.5 and 4410 samples in `b`,
    // start is 22050 and a shorter `into` grows to 26460.
    if (into.size() < start + b.size()) into.resize(start + b.size(), 0.0);
    for (size_t i = 0; i < b.size(); ++i) into[start + i] += b[i] * gain;
}

double note(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

void finish(Buffer& b, double peak) {
    if (b.empty()) return;
    // One-pole high-pass against DC and sub-bass thumps.
    double prevIn = 0, prevOut = 0, k = std::exp(-2 * M_PI * 25 / kRate);
    for (double& s : b) {
        double out = s - prevIn + k * prevOut;
        prevIn = s;
        prevOut = out;
        s = out;
    }
    // The floor keeps a silent buffer from dividing by zero. Measuring follows the high-pass so
    // that an offset doesn't count as loudness.
    double max = 1e-9;
    for (double s : b) max = std::max(max, std::fabs(s));
    // The loudest sample lands on `peak`, while quieter ones are lifted: one at half the maximum
    // comes out at about 0.64 of `peak`.
    for (double& s : b) s = std::tanh(1.2 * s / max) / std::tanh(1.2) * peak;
    // Both fades reach zero at the outermost sample to avoid clicks, and are cut to the buffer's
    // length for very short sounds.
    size_t fadeIn = std::min(b.size(), samples(0.002)), fadeOut = std::min(b.size(), samples(0.012));
    for (size_t i = 0; i < fadeIn; ++i) b[i] *= static_cast<double>(i) / fadeIn;
    for (size_t i = 0; i < fadeOut; ++i) b[b.size() - 1 - i] *= static_cast<double>(i) / fadeOut;
}

std::vector<unsigned char> encodeMp3(const Buffer& b) {
    std::vector<short> pcm(b.size());
    for (size_t i = 0; i < b.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(std::clamp(b[i], -1.0, 1.0) * 32767));
    lame_t lame = lame_init();
    if (!lame) fatal("cannot start the MP3 encoder");
    lame_set_in_samplerate(lame, static_cast<int>(kRate));
    lame_set_out_samplerate(lame, static_cast<int>(kRate));
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, 112);
    lame_set_quality(lame, 2);
    lame_set_bWriteVbrTag(lame, 0);
    lame_set_write_id3tag_automatic(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        fatal("cannot configure the MP3 encoder");
    }
    // Compressed output can outgrow its input in the worst case, hence 5/4 bytes per sample plus a
    // margin; the second 7200 leaves room for the flush.
    std::vector<unsigned char> out(pcm.size() * 5 / 4 + 7200 * 2);
    int n = lame_encode_buffer(lame, pcm.data(), pcm.data(), static_cast<int>(pcm.size()), out.data(),
                               static_cast<int>(out.size()));
    if (n < 0) {
        lame_close(lame);
        fatal("MP3 encoding failed");
    }
    // The encoder holds back samples until a frame is full, so the flush appends the tail after
    // the first n bytes. Without it the end of the sound would be lost.
    int m = lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
    lame_close(lame);
    if (m < 0) fatal("MP3 encoding failed");
    out.resize(static_cast<size_t>(n + m));
    return out;
}

}  // namespace ag::synth
