// Rendering speed of the song player: seconds of audio made per second of CPU time, for a
// 4-channel module with all channels busy.

#include <benchmark/benchmark.h>

#include <libopenmpt/libopenmpt.hpp>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "mod_writer.hpp"
#include "music/module_loader.hpp"
#include "music/song_player.hpp"
#include "sample_synth.hpp"

namespace {

using namespace tk;

std::vector<std::uint8_t> busy_mod() {
    tools::ModSong song;
    song.samples = {{"organ", tools::organ_cycle(32), 48, 0, 0, 32},
                    {"saw", tools::saw_cycle(64), 48, 0, 0, 64},
                    {"square", tools::square_cycle(32), 32, 0, 0, 32},
                    {"snare", tools::snare_drum(3000), 48}};
    song.orders = {0, 1};
    song.patterns.resize(2);
    for (int p = 0; p < 2; ++p) {
        for (int row = 0; row < tools::kPatternRows; ++row) {
            for (int ch = 0; ch < 4; ++ch) {
                tools::Cell& c = song.patterns[p].at(row, ch);
                if (row % 2 == 0) {
                    c.note = tools::note(1 + ch % 3, (row + 3 * ch + p) % 12);
                    c.instrument = static_cast<std::uint8_t>(ch + 1);
                }
                if (ch == 2) c = tools::Cell{c.note, c.instrument, 0x0, 0x47};          // arpeggio
                if (ch == 0 && row % 2) c = tools::Cell{tools::kNoNote, 0, 0x4, 0x46};  // vibrato
            }
        }
    }
    return tools::encode_mod(song);
}

std::unique_ptr<SongPlayer> busy_player() {
    auto loaded = load_module(busy_mod(), ModulePlayer::mod);
    return std::make_unique<SongPlayer>(
        std::move(std::get<std::unique_ptr<openmpt::module>>(loaded)));
}

// One second of sound in the blocks a sound device asks for.
void BM_RenderOneSecond(benchmark::State& state) {
    const auto block = static_cast<std::size_t>(state.range(0));
    auto player = busy_player();
    std::vector<std::int16_t> buffer(block * kAudioChannels);
    for (auto _ : state) {
        for (std::size_t done = 0; done < static_cast<std::size_t>(kAudioRate); done += block) {
            player->render(buffer.data(), block);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    // Iterations per CPU second = seconds of audio per CPU second.
    state.counters["audio_s_per_cpu_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderOneSecond)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

// The same sound straight from libopenmpt in one block, for comparison: what the split
// into pieces at row boundaries costs.
void BM_RenderOneSecondUnsplit(benchmark::State& state) {
    auto bytes = busy_mod();
    openmpt::module module(bytes);
    module.set_repeat_count(-1);
    std::vector<std::int16_t> buffer(kAudioRate * kAudioChannels);
    for (auto _ : state) {
        module.read_interleaved_stereo(kAudioRate, kAudioRate, buffer.data());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["audio_s_per_cpu_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderOneSecondUnsplit)->Unit(benchmark::kMillisecond);

// What the show pays for each read of the song position.
void BM_OrderAtFrame(benchmark::State& state) {
    auto player = busy_player();
    std::vector<std::int16_t> buffer(4096 * kAudioChannels);
    for (int i = 0; i < 200; ++i) player->render(buffer.data(), 4096);
    std::uint64_t frame = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(player->order_at(frame));
        frame = (frame + 7919) % (200 * 4096);
    }
}
BENCHMARK(BM_OrderAtFrame);

}  // namespace
