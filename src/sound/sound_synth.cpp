// sound_synth.cpp: each sound as a few partials (a tone or a band of noise, its pitch gliding,
// under an envelope), summed and brought to the sound's level.
#include "sound/sound_synth.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace cirkulon {

namespace {

constexpr double kTwoPi = 6.283185307179586;

enum class shape : std::uint8_t {
    sine,
    triangle,
    square, // band-limited: the odd harmonics below the device's highest frequency
    noise,  // white noise through a band-pass filter centred on the partial's pitch
};

// One voice of a sound. The pitch glides from from_hz to to_hz over the length, evenly in
// octaves. The envelope rises over attack_ms, then decays by e every decay_ms (0: it holds),
// and fades out over the last kFadeMs, so the partial starts and ends at 0.
struct partial {
    double start_ms;
    double length_ms;
    double from_hz;
    double to_hz;
    shape form;
    double level; // share of the sound, before the sound is brought to its level
    double attack_ms = 2.0;
    double decay_ms = 0.0;
    double wobble_hz = 0.0;    // vibrato rate
    double wobble_depth = 0.0; // vibrato depth, as a share of the pitch
};

struct recipe {
    float level; // the loudest sample of the finished sound
    std::vector<partial> partials;
};

constexpr double kFadeMs = 4.0;
constexpr double kNoiseBandQ = 2.5; // the noise band's sharpness: higher is narrower
constexpr int kMostHarmonics = 15;  // of a square, however low its pitch

// Named notes, in Hz.
constexpr double kG3 = 196.0;
constexpr double kA3 = 220.0;
constexpr double kC4 = 261.63;
constexpr double kD4 = 293.66;
constexpr double kF4 = 349.23;
constexpr double kG4 = 392.0;
constexpr double kA4 = 440.0;
constexpr double kC5 = 523.25;
constexpr double kE5 = 659.26;
constexpr double kG5 = 783.99;
constexpr double kGs5 = 830.61;
constexpr double kA5 = 880.0;
constexpr double kB5 = 987.77;
constexpr double kC6 = 1046.5;
constexpr double kD6 = 1174.66;
constexpr double kE6 = 1318.51;
constexpr double kG6 = 1567.98;

// A glass brick rings with an overtone that is not a whole multiple: it sounds struck, not blown.
constexpr double kGlassOvertone = 2.76;

// What each sound is made of, in the order of sound_id.
recipe recipe_for(sound_id id) {
    switch (id) {
    case sound_id::paddle:
        // A dull knock: a low tone that drops, a short body and a click of noise.
        return {0.30f,
                {{0, 90, kG3, 150, shape::sine, 1.0, 1, 30},
                 {0, 40, kG4, kG4, shape::triangle, 0.4, 1, 12},
                 {0, 15, 1500, 1500, shape::noise, 0.5, 0.5, 5}}};
    case sound_id::brick_touched:
        // A soft dull tick: many of them come at once, and they count for nothing.
        return {0.10f, {{0, 50, kE5, kE5, shape::sine, 1.0, 1, 15}}};
    case sound_id::brick_counted:
        // Struck glass: bright, with a short tail.
        return {0.22f,
                {{0, 220, kC6, kC6, shape::sine, 1.0, 1, 80},
                 {0, 160, kC6 * 2, kC6 * 2, shape::sine, 0.4, 1, 40},
                 {0, 120, kC6 * kGlassOvertone, kC6 * kGlassOvertone, shape::sine, 0.3, 1, 25}}};
    case sound_id::mother:
        // The last brick: a rolled major chord of bells over a low C.
        return {
            kLoudestSound,
            {{0, 1300, kC4, kC4, shape::sine, 0.7, 5, 500},
             {0, 1200, kC5, kC5, shape::sine, 0.6, 2, 400},
             {40, 1160, kE5, kE5, shape::sine, 0.5, 2, 380},
             {80, 1120, kG5, kG5, shape::sine, 0.5, 2, 360},
             {120, 1080, kC6, kC6, shape::sine, 0.5, 2, 340},
             {120, 600, kC6 * kGlassOvertone, kC6 * kGlassOvertone, shape::sine, 0.15, 2, 120}}};
    case sound_id::split:
        // Two quick rising chirps, the second a fifth above: one ball becomes two.
        return {0.25f,
                {{0, 70, 500, 1000, shape::triangle, 1.0, 2, 60},
                 {70, 80, 750, 1500, shape::triangle, 1.0, 2, 60}}};
    case sound_id::split_refused:
        // A low buzz, twice: no more balls.
        return {0.22f,
                {{0, 70, kG3 / 2, kG3 / 2, shape::square, 1.0, 3},
                 {110, 90, kG3 / 2, kG3 / 2, shape::square, 1.0, 3}}};
    case sound_id::transverser:
        // A rising whoosh of air: the balls go through.
        return {0.25f,
                {{0, 320, 400, 3000, shape::noise, 1.0, 90, 0},
                 {40, 260, kA5, kA5 * 2, shape::sine, 0.25, 60, 150}}};
    case sound_id::speed:
        // A fast rising arpeggio.
        return {0.22f,
                {{0, 50, kE5, kE5, shape::square, 1.0, 2, 40},
                 {45, 50, kGs5, kGs5, shape::square, 1.0, 2, 40},
                 {90, 50, kB5, kB5, shape::square, 1.0, 2, 40},
                 {135, 90, kE6, kE6, shape::square, 1.0, 2, 50}}};
    case sound_id::inverser:
        // Down and back up, wobbling: the world turned round.
        return {0.25f,
                {{0, 160, kE5, kE5 / 2, shape::triangle, 1.0, 5, 0, 12, 0.03},
                 {150, 170, kE5 / 2, kE5, shape::triangle, 1.0, 5, 200, 12, 0.03}}};
    case sound_id::bigger:
        // Three low steps up.
        return {0.28f,
                {{0, 90, kG3, kG3, shape::triangle, 1.0, 2, 70},
                 {80, 90, kD4, kD4, shape::triangle, 1.0, 2, 70},
                 {160, 160, kG4, kG4, shape::triangle, 1.0, 2, 90},
                 {160, 160, kG4 * 2, kG4 * 2, shape::sine, 0.3, 2, 60}}};
    case sound_id::smaller:
        // Three high steps down, short.
        return {0.20f,
                {{0, 60, kG6, kG6, shape::sine, 1.0, 1, 40},
                 {55, 60, kD6, kD6, shape::sine, 1.0, 1, 40},
                 {110, 90, kG5, kG5, shape::sine, 1.0, 1, 50}}};
    case sound_id::bonus_over:
        return {0.15f,
                {{0, 90, kA5, kA5, shape::sine, 1.0, 2, 50},
                 {80, 120, kE5, kE5, shape::sine, 1.0, 2, 60}}};
    case sound_id::ball_lost:
        // A falling moan.
        return {0.28f, {{0, 450, 700, 175, shape::triangle, 1.0, 5, 300, 8, 0.02}}};
    case sound_id::last_ball:
        // A slow falling minor arpeggio that ends low and long: the game is over.
        return {0.33f,
                {{0, 200, kA4, kA4, shape::triangle, 1.0, 3, 150},
                 {180, 200, kF4, kF4, shape::triangle, 1.0, 3, 150},
                 {360, 200, kD4, kD4, shape::triangle, 1.0, 3, 150},
                 {540, 800, kA3, kA3 * 0.94, shape::triangle, 1.0, 3, 450, 5, 0.015},
                 {540, 800, kA3 / 2, kA3 / 2 * 0.94, shape::sine, 0.6, 3, 450}}};
    case sound_id::paused:
        return {0.18f,
                {{0, 70, kE6, kE6, shape::sine, 1.0, 1, 50},
                 {70, 110, kB5, kB5, shape::sine, 1.0, 1, 60}}};
    case sound_id::resumed:
        return {0.18f,
                {{0, 70, kB5, kB5, shape::sine, 1.0, 1, 50},
                 {70, 110, kE6, kE6, shape::sine, 1.0, 1, 60}}};
    case sound_id::start:
        // A short fanfare.
        return {0.30f,
                {{0, 100, kC5, kC5, shape::triangle, 1.0, 2, 80},
                 {90, 100, kE5, kE5, shape::triangle, 1.0, 2, 80},
                 {180, 100, kG5, kG5, shape::triangle, 1.0, 2, 80},
                 {270, 450, kC6, kC6, shape::triangle, 1.0, 2, 250},
                 {270, 450, kC5, kC5, shape::sine, 0.5, 2, 250}}};
    }
    return {0.0f, {}};
}

// The noise's own generator: the game's random numbers are the field's, and stay untouched.
struct noise_source {
    std::uint32_t state = 0x9e3779b9u;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

double square_wave(double phase, double hz, double highest_hz) {
    double sum = 0.0;
    for (int k = 1; k <= 2 * kMostHarmonics - 1 && k * hz < highest_hz; k += 2) {
        sum += std::sin(phase * k) / k;
    }
    return sum * 4.0 / 3.141592653589793;
}

double triangle_wave(double phase) {
    const double turn = phase / kTwoPi;
    const double at = turn - std::floor(turn); // 0 to 1 through the cycle
    return at < 0.5 ? 4.0 * at - 1.0 : 3.0 - 4.0 * at;
}

// The envelope of a partial at t ms into it, whose last sample is at last_ms: 0 at both ends.
double envelope(const partial &p, double t, double last_ms) {
    const double rise = p.attack_ms > 0.0 ? std::min(1.0, t / p.attack_ms) : 1.0;
    const double decay = p.decay_ms > 0.0 ? std::exp(-t / p.decay_ms) : 1.0;
    const double fade = std::clamp((last_ms - t) / kFadeMs, 0.0, 1.0);
    return rise * decay * fade;
}

void add_partial(const partial &p, int rate, std::vector<double> &sum) {
    const double per_ms = rate / 1000.0;
    const auto first = static_cast<std::size_t>(std::lround(p.start_ms * per_ms));
    const auto count = static_cast<std::size_t>(std::lround(p.length_ms * per_ms));
    // Above this a tone would fold back as a false pitch; the noise band's filter stays stable.
    const double highest_hz = rate / 2.2;
    const double band_limit_hz = rate / 8.0;
    noise_source noise;
    double phase = 0.0;
    double low = 0.0;
    double band = 0.0;
    const double last_ms = count > 0 ? static_cast<double>(count - 1) / per_ms : 0.0;
    for (std::size_t i = 0; i < count && first + i < sum.size(); ++i) {
        const double t = static_cast<double>(i) / per_ms;
        const double glide = std::pow(p.to_hz / p.from_hz, t / p.length_ms);
        const double wobble = 1.0 + p.wobble_depth * std::sin(kTwoPi * p.wobble_hz * t / 1000.0);
        const double hz = p.from_hz * glide * wobble;
        double value = 0.0;
        switch (p.form) {
        case shape::sine:
            value = hz < highest_hz ? std::sin(phase) : 0.0;
            break;
        case shape::triangle:
            value = hz < highest_hz ? triangle_wave(phase) : 0.0;
            break;
        case shape::square:
            value = square_wave(phase, hz, highest_hz);
            break;
        case shape::noise: {
            // A state-variable band-pass filter, tuned anew each sample as the band glides.
            const double tune = 2.0 * std::sin(3.141592653589793 * std::min(hz, band_limit_hz) /
                                               static_cast<double>(rate));
            const double high = noise.next() - low - band / kNoiseBandQ;
            band += tune * high;
            low += tune * band;
            value = band / kNoiseBandQ;
            break;
        }
        }
        phase += kTwoPi * hz / rate;
        if (phase > kTwoPi) {
            phase -= kTwoPi;
        }
        sum[first + i] += p.level * envelope(p, t, last_ms) * value;
    }
}

} // namespace

sound_wave sound_synthesize(sound_id id, int frames_per_second) {
    const recipe made = recipe_for(id);
    double end_ms = 0.0;
    for (const partial &p : made.partials) {
        end_ms = std::max(end_ms, p.start_ms + p.length_ms);
    }
    std::vector<double> sum(
        static_cast<std::size_t>(std::lround(end_ms * frames_per_second / 1000.0)) + 1);
    for (const partial &p : made.partials) {
        add_partial(p, frames_per_second, sum);
    }
    double peak = 0.0;
    for (const double value : sum) {
        peak = std::max(peak, std::fabs(value));
    }
    const double scale = peak > 0.0 ? static_cast<double>(made.level) / peak : 0.0;
    sound_wave wave(sum.size());
    for (std::size_t i = 0; i < sum.size(); ++i) {
        wave[i] = static_cast<float>(sum[i] * scale);
    }
    return wave;
}

sound_bank sound_make_bank(int frames_per_second) {
    sound_bank bank;
    for (std::size_t i = 0; i < kSoundCount; ++i) {
        bank[i] = sound_synthesize(static_cast<sound_id>(i), frames_per_second);
    }
    return bank;
}

} // namespace cirkulon
