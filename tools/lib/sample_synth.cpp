/*
 * Generates 8-bit instrument sounds from formulas. Four functions make one cycle of a waveform,
 * and three make decaying percussion hits. Every sample goes through clamp8, which rounds and
 * limits it to -127..127. The drum envelopes are powers of (1 - t), where t runs from 0 towards 1
 * over the length. Noise gives the snare and hi-hat a seeded xorshift sequence, so the same seed
 * always gives the same sound. A length of 0 yields an empty vector.
 */
#include "sample_synth.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tk::tools {
namespace {

std::int8_t clamp8(double v) {
    // -128 is never produced, so the range is symmetric.
    return static_cast<std::int8_t>(std::clamp(static_cast<int>(std::lround(v)), -127, 127));
}

// A small xorshift generator: the noise is the same on every machine.
class Noise {
  public:
    // Seed 0 is replaced by 1, because an xorshift state of 0 stays 0 for ever.
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1) {}
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // state % 2001 gives 0..2000, mapped to -1.0..1.0 in steps of 0.001.
        return static_cast<double>(state_ % 2001) / 1000.0 - 1.0;
    }

  private:
    std::uint32_t state_;
};

}  // namespace

std::vector<std::int8_t> square_cycle(std::size_t length, int amplitude) {
    std::vector<std::int8_t> out(length);
    for (std::size_t i = 0; i < length; ++i)
        out[i] = clamp8(i < length / 2 ? amplitude : -amplitude);
    return out;
}

std::vector<std::int8_t> triangle_cycle(std::size_t length, int amplitude) {
    std::vector<std::int8_t> out(length);
    for (std::size_t i = 0; i < length; ++i) {
        double phase = static_cast<double>(i) / static_cast<double>(length);
        // The wave rises from -1 at phase 0 to +1 at phase 0.5, then falls back towards -1. At
        // phase 0.25 it is 0.
        double v = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
        out[i] = clamp8(v * amplitude);
    }
    return out;
}

std::vector<std::int8_t> saw_cycle(std::size_t length, int amplitude) {
    std::vector<std::int8_t> out(length);
    for (std::size_t i = 0; i < length; ++i) {
        double phase = static_cast<double>(i) / static_cast<double>(length);
        // The saw climbs from -amplitude to just below +amplitude, then restarts.
        out[i] = clamp8((2.0 * phase - 1.0) * amplitude);
    }
    return out;
}

std::vector<std::int8_t> organ_cycle(std::size_t length, int amplitude) {
    std::vector<std::int8_t> out(length);
    const double two_pi = 2.0 * std::numbers::pi;
    for (std::size_t i = 0; i < length; ++i) {
        double x = two_pi * static_cast<double>(i) / static_cast<double>(length);
        // The division by 1.4 scales the three-partial sum back towards the range of a single
        // sine; clamp8 limits anything left over.
        double v = (std::sin(x) + 0.35 * std::sin(2 * x) + 0.15 * std::sin(3 * x)) / 1.4;
        out[i] = clamp8(v * amplitude);
    }
    return out;
}

std::vector<std::int8_t> kick_drum(std::size_t length) {
    std::vector<std::int8_t> out(length);
    double phase = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        double t = static_cast<double>(i) / static_cast<double>(length);
        // A falling pitch under a falling level: the thump of a bass drum.
        phase += 2.0 * std::numbers::pi * (0.05 * (1.0 - t) + 0.008);
        out[i] = clamp8(120.0 * std::sin(phase) * std::pow(1.0 - t, 2.0));
    }
    return out;
}

std::vector<std::int8_t> snare_drum(std::size_t length, std::uint32_t seed) {
    std::vector<std::int8_t> out(length);
    Noise noise(seed);
    for (std::size_t i = 0; i < length; ++i) {
        double t = static_cast<double>(i) / static_cast<double>(length);
        // A fixed tone of 0.03 cycles per sample sits under the noise, and both decay as (1 - t)
        // cubed.
        double tone = std::sin(2.0 * std::numbers::pi * 0.03 * static_cast<double>(i));
        out[i] = clamp8((70.0 * noise.next() + 30.0 * tone) * std::pow(1.0 - t, 3.0));
    }
    return out;
}

std::vector<std::int8_t> hi_hat(std::size_t length, std::uint32_t seed) {
    std::vector<std::int8_t> out(length);
    Noise noise(seed);
    double previous = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        double t = static_cast<double>(i) / static_cast<double>(length);
        double n = noise.next();
        // The difference of two noise values keeps the hiss and drops the rumble.
        out[i] = clamp8(60.0 * (n - previous) * std::pow(1.0 - t, 4.0));
        previous = n;
    }
    return out;
}

}  // namespace tk::tools
