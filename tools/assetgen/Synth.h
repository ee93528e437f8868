#pragma once
#include <cstdint>
#include <vector>

// A small synthesiser for the game's sound effects: tones with glides, filtered noise, FM bells,
// mixing, and the MP3 encoder. Mono, 44.1 kHz.
namespace ag::synth {

constexpr double kRate = 44100;

using Buffer = std::vector<double>;

enum class Shape { Sine, Triangle, SoftSquare, SoftSaw };

// Envelope: linear attack, then exponential decay with time constant `decay` (seconds).
struct Env {
    double attack = 0.002;
    double decay = 0.1;
};

// A tone gliding exponentially from f0 to f1 over `dur` seconds.
Buffer tone(double dur, double f0, double f1, Shape shape, Env env);
// White noise through a resonant band-pass whose centre glides from `f0` to `f1`; q ~ 0.5..8.
Buffer noise(double dur, double f0, double f1, double q, Env env, uint64_t seed);
// Low-passed noise (rumbles and booms), cutoff gliding from f0 to f1.
Buffer rumble(double dur, double f0, double f1, Env env, uint64_t seed);
// A bell: FM with modulator at `ratio` x f and an index that decays with the note.
Buffer bell(double dur, double f, double ratio, double index, Env env);
// A duck's quack: a buzzy tone through two formants, pitch falling from f0 to f1.
Buffer quack(double dur, double f0, double f1);

// Adds `b` into `into` starting at `at` seconds, scaled by `gain` (grows `into` as needed).
void mix(Buffer& into, const Buffer& b, double at, double gain);
// Frequency of a note: semitones from A4 (440 Hz).
double note(int semitonesFromA4);

// Removes DC, softly limits, normalises the peak to `peak` and fades the last milliseconds.
void finish(Buffer& b, double peak = 0.7);
// Encodes to MP3 (constant 112 kbit/s, no tags): same samples, same bytes.
std::vector<unsigned char> encodeMp3(const Buffer& b);

}  // namespace ag::synth
