// The game's sound effects, synthesised and encoded to MP3 into "music/": short clicks, thuds,
// chimes, whooshes and soft explosions, kept gentle (no harsh highs, soft-limited).
#include <cmath>
#include <string>

#include "Jobs.h"
#include "Rng.h"
#include "Synth.h"

namespace ag {

namespace {

using namespace synth;

// Semitones from A4 of the notes used.
enum : int {
    // Plain ints, so arithmetic on notes works: an octave is 12, which puts C5 at 3, C6 at 15 and
    // C7 at 27, and soundNewBest adds semitones to C7.
    E4 = -5,
    F4 = -4,
    Fs4 = -3,
    G4 = -2,
    C5 = 3,
    D5 = 5,
    E5 = 7,
    G5 = 10,
    B5 = 14,
    C6 = 15,
    D6 = 17,
    E6 = 19,
    G6 = 22,
    B6 = 26,
    C7 = 27
};

// A short hard knock: the body of a die hitting wood.
Buffer knock(double pitch, uint64_t seed) {
    // The pitch sags to 70% during the knock, so 720 falls to 504. Callers that stack knocks pass
    // different seeds, so their noise bursts differ.
    Buffer b = tone(0.09, pitch, pitch * 0.7, Shape::Triangle, {0.001, 0.02});
    mix(b, noise(0.04, 2600, 1800, 1.5, {0.0005, 0.008}, seed), 0, 0.5);
    return b;
}

Buffer chime(int n, double dur = 0.5) {
    return bell(dur, note(n), 2.0, 1.2, {0.003, dur * 0.35});
}

// Starts a chime and a quiet saw every step seconds. Steps are shorter than the 0.5 s chime, so
// the notes ring over one another.
Buffer arpeggio(std::initializer_list<int> notes, double step, double tail) {
    Buffer b;
    double at = 0;
    for (int n : notes) {
        mix(b, chime(n), at, 0.6);
        mix(b, tone(0.3, note(n), note(n), Shape::SoftSaw, {0.005, 0.09}), at, 0.12);
        at += step;
    }
    // Silence at gain 0 adds no sound and can only lengthen the result to at + tail. In
    // soundCelebrate the last chime runs from 0.3 to 0.8 s and this stretches the buffer to 0.85
    // s.
    mix(b, Buffer(static_cast<size_t>(tail * kRate)), at, 0);
    return b;
}

// Layers a rumble, a falling low tone and 14 crackles. bright scales only the frequency the rumble
// starts from. Crackle times draw on seed + 1 and crackle noises on seed + 10 to seed + 23, so no
// two layers of a blast share a seed.
Buffer explosion(double dur, double bright, uint64_t seed) {
    Buffer b = rumble(dur, 2400 * bright, 180, {0.004, dur * 0.28}, seed);
    mix(b, tone(dur * 0.8, 75, 38, Shape::Sine, {0.003, dur * 0.25}), 0, 0.9);
    Rng rng(seed + 1);
    for (int i = 0; i < 14; ++i) {
        double at = rng.uniform(0.02, dur * 0.7);
        // Later crackles are quieter: one halfway through gets 0.125. Since at stays below 0.7 *
        // dur, the gain never drops under 0.075.
        mix(b, noise(0.03, 1800, 1200, 2, {0.001, 0.006}, seed + 10 + i), at, 0.25 * (1 - at / dur));
    }
    return b;
}

Buffer soundClick() {
    Buffer b = tone(0.06, 1500, 950, Shape::Sine, {0.001, 0.014});
    mix(b, noise(0.02, 3200, 3000, 2, {0.0005, 0.004}, 1), 0, 0.3);
    return b;
}

Buffer soundDeal() {
    Buffer b;
    mix(b, knock(720, 2), 0, 1);
    mix(b, knock(640, 3), 0.065, 0.7);
    mix(b, knock(760, 4), 0.12, 0.45);
    return b;
}

Buffer soundTurn() {
    Buffer b = noise(0.18, 700, 3200, 2.5, {0.05, 0.05}, 5);
    mix(b, tone(0.04, 1800, 1400, Shape::Sine, {0.001, 0.01}), 0.12, 0.25);
    return b;
}

Buffer soundPutDown() {
    Buffer b = tone(0.22, 190, 85, Shape::Sine, {0.001, 0.06});
    mix(b, tone(0.08, 430, 380, Shape::Triangle, {0.001, 0.02}), 0, 0.5);
    mix(b, rumble(0.06, 1500, 600, {0.001, 0.015}, 6), 0, 0.4);
    return b;
}

Buffer soundRattle() {
    Buffer b;
    Rng rng(7);
    for (int i = 0; i < 26; ++i) {
        // Jitter stays below the 0.045 s step, so knocks keep their order. The gain fades from at
        // most 0.65 to about 0.2 at the last knock, near 1.14 s.
        double at = i * 0.045 + rng.uniform(0, 0.02);
        mix(b, knock(rng.uniform(500, 900), 100 + i), at, 0.55 * (1 - at / 1.4) + 0.1);
    }
    return b;
}

Buffer soundMagicBlast() {
    Buffer b = explosion(1.1, 0.6, 8);
    int notes[] = {C6, E6, G6, C7, G6, E6, C7, E6};
    // The count must match the notes array. The last chime starts at 0.71 s and rings to 1.31 s,
    // outlasting the 1.1 s blast.
    for (int i = 0; i < 8; ++i) mix(b, chime(notes[i], 0.6), 0.08 + i * 0.09, 0.35);
    mix(b, noise(0.9, 6000, 9000, 1.2, {0.2, 0.3}, 9), 0.05, 0.12);
    return b;
}

Buffer soundCountdown() {
    Buffer b;
    mix(b, bell(0.25, note(E5), 1.0, 0.3, {0.004, 0.08}), 0, 0.7);
    mix(b, bell(0.25, note(E5), 1.0, 0.3, {0.004, 0.08}), 0.3, 0.7);
    // The final beep is an octave above the first two and twice as long, which marks the end of
    // the count.
    mix(b, bell(0.5, note(E6), 1.0, 0.4, {0.004, 0.18}), 0.6, 0.8);
    return b;
}

Buffer soundToJar() {
    return arpeggio({C6, E6, G6, C7}, 0.06, 0.3);
}

Buffer soundSlide() {
    Buffer b = noise(0.28, 2200, 600, 1.8, {0.06, 0.09}, 10);
    mix(b, tone(0.08, 300, 520, Shape::Sine, {0.002, 0.03}), 0.2, 0.4);
    return b;
}

Buffer soundBombPut() {
    Buffer b = tone(0.18, 170, 80, Shape::Sine, {0.001, 0.05});
    Buffer hiss = noise(0.45, 3600, 4200, 1.2, {0.03, 0.25}, 11);
    // Flutters the hiss 23 times a second between 0.4 and 1.0 of its level, so it is never
    // boosted. Done before mixing, which leaves the thud steady.
    for (size_t i = 0; i < hiss.size(); ++i) hiss[i] *= 0.7 + 0.3 * std::sin(i / kRate * 2 * M_PI * 23);
    mix(b, hiss, 0.04, 0.25);
    return b;
}

Buffer soundWindUp() {
    Buffer b;
    double at = 0;
    for (int i = 0; i < 11; ++i) {
        mix(b, noise(0.02, 2800 + i * 120, 2600, 3, {0.0005, 0.004}, 12 + i), at, 0.6);
        mix(b, tone(0.02, 2000 + i * 60, 1800, Shape::Sine, {0.0005, 0.004}), at, 0.3);
        // Gaps shrink from 0.07 s by 0.004 s a tick, so the winding speeds up. They stay positive
        // for 11 ticks, but from i = 18 on the step would be negative and move at backwards.
        at += 0.07 - i * 0.004;
    }
    return b;
}

Buffer soundHammer() {
    Buffer b = tone(0.3, 115, 55, Shape::Sine, {0.001, 0.08});
    mix(b, rumble(0.12, 2200, 500, {0.001, 0.03}, 13), 0, 0.6);
    mix(b, bell(0.35, 620, 2.7, 1.5, {0.001, 0.12}), 0.005, 0.25);
    return b;
}

Buffer soundBomb() {
    return explosion(0.95, 1.0, 14);
}

Buffer soundRocket() {
    Buffer b = noise(0.9, 300, 2600, 1.2, {0.25, 0.3}, 15);
    mix(b, rumble(0.9, 300, 200, {0.05, 0.4}, 16), 0, 0.6);
    return b;
}

Buffer soundMissileHit() {
    return explosion(0.45, 0.8, 17);
}

Buffer soundBreak() {
    Buffer b = noise(0.05, 4200, 3000, 1.5, {0.0005, 0.02}, 18);
    Rng rng(19);
    // Four shards ring 25 ms apart at random pitches, each sagging by 4%.
    for (int i = 0; i < 4; ++i) {
        double f = rng.uniform(2300, 3500);
        mix(b, tone(0.12, f, f * 0.96, Shape::Sine, {0.001, 0.03}), i * 0.025, 0.25);
    }
    mix(b, tone(0.12, 160, 90, Shape::Sine, {0.001, 0.04}), 0, 0.6);
    return b;
}

Buffer soundZap() {
    Buffer b = tone(0.35, 1700, 220, Shape::SoftSquare, {0.002, 0.12});
    mix(b, noise(0.3, 3000, 800, 2, {0.002, 0.1}, 20), 0, 0.3);
    // The blast comes in at 0.22 s, while the 0.35 s falling tone is still sounding, so the two
    // join without a gap.
    mix(b, explosion(0.4, 0.5, 21), 0.22, 0.6);
    return b;
}

Buffer soundCelebrate() {
    return arpeggio({C5, E5, G5, C6}, 0.1, 0.45);
}

Buffer soundDuckArrives() {
    Buffer b;
    // Wing flaps start every 0.08 s and the last ends at 0.46 s, just as the first quack begins.
    for (int i = 0; i < 6; ++i) mix(b, rumble(0.06, 900, 500, {0.01, 0.02}, 22 + i), i * 0.08, 0.5);
    mix(b, quack(0.16, 620, 470), 0.45, 1.0);
    mix(b, quack(0.2, 600, 430), 0.7, 1.0);
    return b;
}

Buffer soundQuack() {
    Buffer b = quack(0.2, 620, 450);
    mix(b, tone(0.06, 1200, 1500, Shape::Sine, {0.005, 0.02}), 0.17, 0.2);
    return b;
}

Buffer soundCoin() {
    Buffer b = bell(0.08, note(B5), 1.0, 0.5, {0.001, 0.04});
    // Starts 10 ms before the first note ends, so the two notes run together.
    mix(b, bell(0.4, note(E6), 1.0, 0.6, {0.001, 0.14}), 0.07, 0.9);
    return b;
}

Buffer soundPop() {
    Buffer b = tone(0.09, 380, 920, Shape::Sine, {0.002, 0.03});
    mix(b, tone(0.1, 600, 1250, Shape::Sine, {0.002, 0.035}), 0.1, 0.7);
    return b;
}

Buffer soundReward() {
    Buffer b = arpeggio({G5, B5, D6, G6, B6}, 0.05, 0.4);
    mix(b, noise(0.6, 7000, 9000, 1, {0.1, 0.2}, 30), 0.05, 0.08);
    return b;
}

Buffer soundBoardDrop() {
    Buffer b = knock(520, 31);
    mix(b, tone(0.45, 900, 300, Shape::Sine, {0.03, 0.2}), 0.06, 0.35);
    return b;
}

Buffer soundTaskStart() {
    Buffer b;
    mix(b, chime(G5), 0, 0.7);
    mix(b, tone(0.2, note(G5), note(G5), Shape::SoftSaw, {0.01, 0.08}), 0, 0.15);
    mix(b, bell(0.6, note(C6), 2.0, 1.2, {0.003, 0.25}), 0.16, 0.85);
    mix(b, tone(0.5, note(C6), note(C6), Shape::SoftSaw, {0.01, 0.2}), 0.16, 0.18);
    return b;
}

Buffer soundTaskWin() {
    // No tail is needed: the chord mixed in at 0.5 s lasts until 1.4 s, well past the last chime's
    // end at 0.86 s.
    Buffer b = arpeggio({C5, E5, G5, C6, E6}, 0.09, 0.0);
    for (int n : {C5, E5, G5, C6})
        mix(b, tone(0.9, note(n), note(n), Shape::SoftSaw, {0.02, 0.35}), 0.5, 0.12);
    mix(b, chime(C7, 0.9), 0.5, 0.4);
    return b;
}

Buffer soundTaskLose() {
    Buffer b;
    int notes[] = {G4, Fs4, F4, E4};
    for (int i = 0; i < 4; ++i) {
        // Notes start every 0.3 s, so the first three leave a 20 ms gap. The last is held for 0.7
        // s and sinks by 3%, about half a semitone.
        double dur = i == 3 ? 0.7 : 0.28;
        Buffer t = tone(dur, note(notes[i]), note(notes[i]) * (i == 3 ? 0.97 : 1), Shape::SoftSaw,
                        {0.02, dur * 0.6});
        // A 5.5 Hz tremolo between 0.85 and 1.15, restarted on each note because k counts from
        // that note's start.
        for (size_t k = 0; k < t.size(); ++k) t[k] *= 1 + 0.15 * std::sin(k / kRate * 2 * M_PI * 5.5);
        mix(b, t, i * 0.3, 0.5);
    }
    return b;
}

Buffer soundNewBest() {
    Buffer b = arpeggio({C5, G5, C6, E6, G6}, 0.08, 0.0);
    for (int n : {C6, E6, G6}) mix(b, tone(1.1, note(n), note(n), Shape::SoftSaw, {0.02, 0.45}), 0.45, 0.1);
    // Cycles twice through C7 and the notes 4 and 8 semitones above it, over the held chord.
    for (int i = 0; i < 6; ++i) mix(b, chime(C7 + (i % 3) * 4, 0.4), 0.5 + i * 0.11, 0.22);
    return b;
}

Buffer soundGameOver() {
    Buffer b;
    mix(b, bell(0.5, note(E5), 2.0, 0.8, {0.004, 0.2}), 0, 0.7);
    mix(b, bell(0.5, note(D5), 2.0, 0.8, {0.004, 0.2}), 0.22, 0.7);
    mix(b, bell(0.9, note(C5), 2.0, 0.8, {0.004, 0.35}), 0.44, 0.8);
    // Halving the frequency puts this an octave below C5, as a bass under the final bell.
    mix(b, tone(0.9, note(C5) / 2, note(C5) / 2, Shape::Triangle, {0.02, 0.3}), 0.44, 0.3);
    return b;
}

struct SoundDef {
    // Must be unique, since the output path depends on nothing else.
    const char* name;  // written as music/<name>.mp3
    Buffer (*make)();
};

// A new entry here is enough to get a sound built: makeSounds takes the count from the table, and
// the entry's position decides which job makes it.
const SoundDef kSounds[] = {
    {"dianji", soundClick},
    {"diushaizi", soundDeal},
    {"shaizizhuandong", soundTurn},
    {"shaizifangxia", soundPutDown},
    {"hechengdiaoluo", soundRattle},
    {"mofangbaozha", soundMagicBlast},
    {"daojishi", soundCountdown},
    {"jindong", soundToJar},
    {"youxiadaoju", soundSlide},
    {"tntpush", soundBombPut},
    {"fatiao", soundWindUp},
    {"chuizi", soundHammer},
    {"zhadan", soundBomb},
    {"rkt", soundRocket},
    {"daojudaodandiaoluo", soundMissileHit},
    {"shaizipolie", soundBreak},
    {"daodan", soundZap},
    {"huang", soundCelebrate},
    {"xiaoyazichuxian1", soundDuckArrives},
    {"xiaoyazichuxian", soundQuack},
    {"getcoin", soundCoin},
    {"stage", soundPop},
    {"signGet", soundReward},
    {"banzidiao", soundBoardDrop},
    {"starttask", soundTaskStart},
    {"taskwin", soundTaskWin},
    {"tasklose", soundTaskLose},
    {"pojilu", soundNewBest},
    {"meipijilu", soundGameOver},
};

// Handles entries From, From + Step and so on. With 29 sounds and Step 4, the first job makes 8
// and the others 7 each. Step must not be 0, or the loop would not end.
template <size_t From, size_t Step>
void makeSounds(Output& out) {
    constexpr size_t n = sizeof(kSounds) / sizeof(kSounds[0]);
    for (size_t i = From; i < n; i += Step) {
        Buffer b = kSounds[i].make();
        // Works in place on the summed layers, so it has to run before encoding.
        finish(b);
        out.write(std::string("music/") + kSounds[i].name + ".mp3", encodeMp3(b));
    }
}

}  // namespace

// Encoding is the slow part, so the table is split over a few jobs.
std::vector<Job> soundJobs() {
    // Starts 0 to 3 with Step 4 cover each index exactly once. To change the number of jobs,
    // change Step in all of them and list every start below it, or sounds get skipped or made
    // twice.
    return {{"sounds-1", makeSounds<0, 4>},
            {"sounds-2", makeSounds<1, 4>},
            {"sounds-3", makeSounds<2, 4>},
            {"sounds-4", makeSounds<3, 4>}};
}

}  // namespace ag
