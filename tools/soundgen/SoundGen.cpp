// Synthesises every sound of the game and its music loop and writes them as OGG files. The
// synthesis is fixed (no clock, no system random source: noise comes from a seeded generator
// of its own), so a rerun writes the same sounds.
//
//     zeph_soundgen [output directory]      (default: assets/sounds)

#include <SFML/Audio/OutputSoundFile.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace zeph::soundgen {

namespace {

constexpr unsigned kRate = 22050;
constexpr float kPi = 3.14159265f;

using Samples = std::vector<float>;

// A small linear congruential generator: the same numbers on every machine.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state(seed) {}
    // Uniform in [-1, 1).
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.f - 1.f;
    }

private:
    std::uint32_t state;
};

std::size_t samplesFor(float seconds) {
    return static_cast<std::size_t>(seconds * kRate);
}

// Waveforms of a phase in cycles.
float sine(float phase) {
    return std::sin(2 * kPi * phase);
}
float triangle(float phase) {
    const float p = phase - std::floor(phase);
    return 4 * std::abs(p - 0.5f) - 1;
}
float square(float phase, float duty = 0.5f) {
    const float p = phase - std::floor(phase);
    return p < duty ? 1.f : -1.f;
}
float saw(float phase) {
    const float p = phase - std::floor(phase);
    return 2 * p - 1;
}

// Attack, then an exponential decay to silence by the end.
float envelope(float t, float length, float attack, float decayRate) {
    if (t < 0 || t >= length) {
        return 0;
    }
    const float rise = attack > 0 ? std::min(1.f, t / attack) : 1.f;
    // A short fade at the very end, so that nothing stops with a click.
    const float tail = std::min(1.f, (length - t) / 0.01f);
    return rise * std::exp(-decayRate * t) * tail;
}

float noteFrequency(int midiNote) {
    return 440.f * std::pow(2.f, static_cast<float>(midiNote - 69) / 12.f);
}

// One tone whose frequency glides from `from` to `to` (Hz, exponentially) over `length`,
// added into `out` at `start` seconds. `wave` maps a phase to a sample; `vibratoDepth` is a
// fraction of the frequency at `vibratoRate` Hz.
struct Tone {
    float start = 0, length = 0.2f, from = 440, to = 440, gain = 0.5f;
    float attack = 0.005f, decay = 4;
    float vibratoRate = 0, vibratoDepth = 0;
    std::function<float(float)> wave = sine;
};

void addTone(Samples& out, const Tone& tone, bool wrap = false) {
    const std::size_t first = samplesFor(tone.start);
    const std::size_t count = samplesFor(tone.length);
    float phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float glide = std::pow(tone.to / tone.from, t / tone.length);
        const float vibrato = 1 + tone.vibratoDepth * std::sin(2 * kPi * tone.vibratoRate * t);
        phase += tone.from * glide * vibrato / kRate;
        const float value =
            tone.wave(phase) * tone.gain * envelope(t, tone.length, tone.attack, tone.decay);
        std::size_t at = first + i;
        if (wrap) {
            at %= out.size();
        } else if (at >= out.size()) {
            break;
        }
        out[at] += value;
    }
}

// Noise through a one-pole low-pass filter whose cut-off glides from `from` to `to` Hz.
void addNoise(Samples& out, Noise& noise, float start, float length, float from, float to,
              float gain, float attack, float decay) {
    const std::size_t first = samplesFor(start);
    const std::size_t count = samplesFor(length);
    float filtered = 0;
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float cutoff = from * std::pow(to / from, t / length);
        const float a = 1 - std::exp(-2 * kPi * cutoff / kRate);
        filtered += a * (noise.next() - filtered);
        out[first + i] += filtered * gain * envelope(t, length, attack, decay);
    }
}

// Scales the sound so that its loudest sample is `peak`.
void normalise(Samples& samples, float peak) {
    float loudest = 0;
    for (float s : samples) {
        loudest = std::max(loudest, std::abs(s));
    }
    if (loudest > 0) {
        for (float& s : samples) {
            s *= peak / loudest;
        }
    }
}

bool write(const std::string& directory, const std::string& name, Samples samples,
           float peak = 0.8f) {
    normalise(samples, peak);
    std::vector<sf::Int16> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        pcm[i] = static_cast<sf::Int16>(std::lround(std::clamp(samples[i], -1.f, 1.f) * 32767));
    }
    // The OGG writer numbers its stream with std::rand(): the same number for every run.
    std::srand(1);
    const std::string path = directory + "/" + name + ".ogg";
    sf::OutputSoundFile file;
    if (!file.openFromFile(path, kRate, 1)) {
        std::cerr << "Cannot write " << path << std::endl;
        return false;
    }
    file.write(pcm.data(), pcm.size());
    std::cout << path << " (" << static_cast<float>(pcm.size()) / kRate << " s)" << std::endl;
    return true;
}

// ---- The sounds

Samples sheep() {
    Samples out(samplesFor(0.7f));
    // A nasal bleat: a pulse wave with a fast, wide vibrato.
    Tone bleat{0,     0.65f, 520, 470,   0.5f,
               0.03f, 2.5f,  17,  0.05f, [](float p) { return square(p, 0.25f); }};
    addTone(out, bleat);
    Tone body = bleat;
    body.from = 1040;
    body.to = 940;
    body.gain = 0.15f;
    body.wave = sine;
    addTone(out, body);
    return out;
}

Samples pig() {
    Samples out(samplesFor(0.45f));
    Noise noise(7);
    // Two low, rough grunts.
    for (float start : {0.f, 0.2f}) {
        Tone grunt{start, 0.18f, 150, 110, 0.5f, 0.01f, 6, 40, 0.15f, saw};
        addTone(out, grunt);
        addNoise(out, noise, start, 0.18f, 900, 300, 0.4f, 0.01f, 8);
    }
    return out;
}

Samples chicken() {
    Samples out(samplesFor(0.5f));
    // Three quick clucks, the last one higher.
    const float starts[] = {0.f, 0.12f, 0.24f};
    const float pitches[] = {900, 950, 1300};
    for (int i = 0; i < 3; ++i) {
        Tone cluck{starts[i],  0.09f,
                   pitches[i], pitches[i] * 0.7f,
                   0.5f,       0.003f,
                   25,         0,
                   0,          [](float p) { return square(p, 0.3f); }};
        addTone(out, cluck);
    }
    return out;
}

Samples cow() {
    Samples out(samplesFor(1.1f));
    // A long, low moo that rises and falls.
    Tone moo{0, 1.05f, 110, 95, 0.5f, 0.15f, 1.2f, 4, 0.03f, saw};
    addTone(out, moo);
    Tone nose{0, 1.05f, 220, 190, 0.25f, 0.2f, 1.5f, 4, 0.03f, triangle};
    addTone(out, nose);
    return out;
}

Samples bump() {
    Samples out(samplesFor(0.35f));
    Noise noise(11);
    addTone(out, Tone{0, 0.3f, 140, 50, 0.8f, 0.002f, 14, 0, 0, sine});
    addNoise(out, noise, 0, 0.2f, 2000, 200, 0.6f, 0.001f, 25);
    return out;
}

Samples dash() {
    Samples out(samplesFor(0.3f));
    Noise noise(13);
    // A rising whoosh with a bright chirp on top.
    addNoise(out, noise, 0, 0.28f, 400, 5000, 0.7f, 0.04f, 6);
    addTone(out, Tone{0, 0.15f, 500, 1400, 0.25f, 0.005f, 12, 0, 0, triangle});
    return out;
}

Samples dashMiss() {
    Samples out(samplesFor(0.35f));
    Noise noise(17);
    // A falling, dull whiff.
    addNoise(out, noise, 0, 0.3f, 2500, 250, 0.7f, 0.02f, 7);
    addTone(out, Tone{0, 0.25f, 400, 180, 0.2f, 0.005f, 8, 0, 0, triangle});
    return out;
}

Samples rainbow() {
    Samples out(samplesFor(1.0f));
    // A sparkling major arpeggio upwards.
    const int notes[] = {72, 76, 79, 84, 88, 91};
    for (int i = 0; i < 6; ++i) {
        const float f = noteFrequency(notes[i]);
        addTone(out, Tone{0.07f * i, 0.5f, f, f, 0.35f, 0.003f, 6, 6, 0.01f, sine});
        addTone(out, Tone{0.07f * i, 0.3f, 2 * f, 2 * f, 0.1f, 0.003f, 10, 0, 0, triangle});
    }
    return out;
}

Samples speed() {
    Samples out(samplesFor(0.7f));
    // A zap sweeping up twice.
    for (float start : {0.f, 0.25f}) {
        addTone(out, Tone{start, 0.35f, 200, 1600, 0.4f, 0.005f, 3, 0, 0,
                          [](float p) { return square(p, 0.5f); }});
    }
    return out;
}

Samples lowEnergy() {
    Samples out(samplesFor(0.6f));
    // Two warning beeps, high then low.
    addTone(out, Tone{0, 0.18f, 880, 880, 0.4f, 0.005f, 3, 0, 0, triangle});
    addTone(out, Tone{0.25f, 0.25f, 660, 660, 0.4f, 0.005f, 3, 0, 0, triangle});
    return out;
}

Samples death() {
    Samples out(samplesFor(1.3f));
    Noise noise(19);
    // A wobbling fall with a puff of feathers.
    addTone(out, Tone{0, 1.2f, 700, 90, 0.5f, 0.01f, 1.5f, 9, 0.08f, triangle});
    addNoise(out, noise, 0, 0.5f, 3000, 500, 0.3f, 0.005f, 6);
    return out;
}

Samples gameOver() {
    Samples out(samplesFor(1.8f));
    // Three falling notes, the last one long.
    const int notes[] = {67, 63, 60};
    const float lengths[] = {0.35f, 0.35f, 1.0f};
    float start = 0;
    for (int i = 0; i < 3; ++i) {
        const float f = noteFrequency(notes[i]);
        addTone(out, Tone{start, lengths[i], f, f, 0.4f, 0.01f, 1.5f, 5, 0.006f, triangle});
        addTone(out, Tone{start, lengths[i], f / 2, f / 2, 0.25f, 0.01f, 1.5f, 0, 0, sine});
        start += i < 2 ? 0.38f : 0;
    }
    return out;
}

Samples restart() {
    Samples out(samplesFor(0.9f));
    // A bright rising jingle.
    const int notes[] = {60, 64, 67, 72};
    for (int i = 0; i < 4; ++i) {
        const float f = noteFrequency(notes[i]);
        addTone(out, Tone{0.1f * i, 0.45f, f, f, 0.35f, 0.004f, 5, 0, 0,
                          [](float p) { return square(p, 0.25f); }});
    }
    return out;
}

// The sky's music: 16 bars at 120 beats per minute, 32 seconds. Every note is added with
// wrap-around, so what rings past the end sounds at the start: the loop has no seam.
Samples sky() {
    constexpr float beat = 0.5f;
    constexpr int bars = 16;
    Samples out(samplesFor(bars * 4 * beat));
    Noise noise(23);
    // I - vi - IV - V in C, a bar each.
    const int roots[] = {48, 45, 41, 43};
    const int thirds[] = {4, 3, 4, 4};
    // A pentatonic melody, chosen note by note by the seeded generator.
    const int scale[] = {72, 74, 76, 79, 81, 84};
    int melodyStep = 2;
    for (int bar = 0; bar < bars; ++bar) {
        const int root = roots[bar % 4];
        const float barStart = bar * 4 * beat;
        // Pad: the chord, soft and long.
        for (int interval : {0, thirds[bar % 4], 7}) {
            const float f = noteFrequency(root + 12 + interval);
            addTone(out,
                    Tone{barStart, 4 * beat + 0.4f, f, f, 0.09f, 0.4f, 0.4f, 5, 0.004f, triangle},
                    true);
        }
        // Bass: the root on every beat, the fifth on the off-beats of the second half.
        for (int b = 0; b < 4; ++b) {
            const float f = noteFrequency(root + (b == 3 ? 7 : 0));
            addTone(out, Tone{barStart + b * beat, beat * 0.9f, f, f, 0.3f, 0.01f, 3, 0, 0, sine},
                    true);
        }
        // Melody from the fifth bar on, in eighths with rests.
        if (bar >= 4) {
            for (int e = 0; e < 8; ++e) {
                const float r = noise.next();
                if (r < -0.2f && e % 2 == 1) {
                    continue;
                }
                melodyStep = std::clamp(melodyStep + (r > 0.4f ? 1 : r < -0.4f ? -1 : 0), 0, 5);
                const float f = noteFrequency(scale[melodyStep]);
                addTone(out,
                        Tone{barStart + e * beat / 2, beat * 0.6f, f, f, 0.12f, 0.01f, 5, 5, 0.005f,
                             [](float p) { return square(p, 0.25f) * 0.5f; }},
                        true);
            }
        }
        // Brushed hi-hat on the off-beats.
        for (int b = 0; b < 4; ++b) {
            Samples hat(samplesFor(0.08f));
            addNoise(hat, noise, 0, 0.08f, 7000, 5000, 0.08f, 0.001f, 40);
            const std::size_t at = samplesFor(barStart + b * beat + beat / 2);
            for (std::size_t i = 0; i < hat.size(); ++i) {
                out[(at + i) % out.size()] += hat[i];
            }
        }
    }
    return out;
}

} // namespace

int run(int argc, char** argv) {
    const std::string directory = argc > 1 ? argv[1] : "assets/sounds";
    struct Entry {
        const char* name;
        Samples (*make)();
    };
    const Entry entries[] = {
        {"eat_sheep", sheep},     {"eat_pig", pig},
        {"eat_chicken", chicken}, {"eat_cow", cow},
        {"bump", bump},           {"dash", dash},
        {"dash_miss", dashMiss},  {"powerup_rainbow", rainbow},
        {"powerup_speed", speed}, {"low_energy", lowEnergy},
        {"death", death},         {"gameover", gameOver},
        {"restart", restart},     {"music_sky", sky},
    };
    bool ok = true;
    for (const Entry& entry : entries) {
        ok = write(directory, entry.name, entry.make(),
                   std::string(entry.name) == "music_sky" ? 0.6f : 0.8f) &&
             ok;
    }
    return ok ? 0 : 1;
}

} // namespace zeph::soundgen

int main(int argc, char** argv) {
    return zeph::soundgen::run(argc, argv);
}
