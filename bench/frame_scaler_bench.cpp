// One exported frame: the display drawn into an image of video size and turned into RGB, per
// scaling mode, for a graphics frame that changes every time and for the text screen.

#include <benchmark/benchmark.h>

#include "export/frame_scaler.hpp"
#include "platform/vga.hpp"

namespace {

using tk::ScaleMode;

void graphics_frame(benchmark::State& state, ScaleMode mode) {
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    tk::FrameScaler scaler(width, height, mode);
    tk::Vga vga;
    vga.mode = tk::VideoMode::graphics;
    for (std::size_t i = 0; i < vga.dac.size(); ++i) vga.dac[i] = std::uint8_t(i * 7 % 64);
    std::uint8_t shift = 0;
    for (auto _ : state) {
        // A new picture each frame, as a plasma warp gives.
        ++shift;
        for (std::size_t i = 0; i < tk::kPictureArea; ++i) {
            vga.frame[i] = std::uint8_t(i % 320 + i / 320 + shift);
        }
        scaler.draw(vga, false);
        benchmark::DoNotOptimize(scaler.rgb());
    }
}

void text_frame(benchmark::State& state, ScaleMode mode) {
    tk::FrameScaler scaler(int(state.range(0)), int(state.range(1)), mode);
    tk::Vga vga;
    for (int i = 0; i < 1900; ++i) vga.text.write(std::string(1, char('A' + i % 26)));
    bool cursor = false;
    for (auto _ : state) {
        cursor = !cursor;  // a change each frame
        scaler.draw(vga, cursor);
        benchmark::DoNotOptimize(scaler.rgb());
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({1440, 1080})->Args({1920, 1080})->Args({960, 720})->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(graphics_frame, sharp, ScaleMode::sharp)->Apply(sizes);
BENCHMARK_CAPTURE(graphics_frame, nearest, ScaleMode::nearest)->Apply(sizes);
BENCHMARK_CAPTURE(graphics_frame, integer, ScaleMode::integer)->Apply(sizes);
BENCHMARK_CAPTURE(text_frame, sharp, ScaleMode::sharp)->Apply(sizes);
BENCHMARK_CAPTURE(text_frame, nearest, ScaleMode::nearest)->Apply(sizes);

}  // namespace
