// One frame of each effect, the buffer copy that every frame ends with, and the loading of
// a picture. The effects' cost is best read as a multiple of BM_CopyBuffer.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "effect_stage.hpp"
#include "effects/frame_effects.hpp"
#include "effects/warp_rows.hpp"
#include "effects/wave_tables.hpp"
#include "pcx_writer.hpp"
#include "picture/loader.hpp"
#include "picture/screen.hpp"
#include "platform/headless/headless_platform.hpp"

namespace tk {
namespace {

// A picture with runs and literals, much like a drawn one.
tools::Picture sample_picture() {
    tools::Picture p;
    p.pixels.resize(64000);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            p.pixels[320 * y + x] = static_cast<std::uint8_t>((x / (1 + y % 9)) * 17 + y);
        }
    }
    for (int i = 0; i < 768; ++i) p.colours[i] = static_cast<std::uint8_t>(i * 5);
    return p;
}

struct Scratch {
    std::filesystem::path dir;
    Scratch() {
        std::string templ = (std::filesystem::temp_directory_path() / "tk-bench-XXXXXX").string();
        if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir = templ;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// What the effects work with, on the headless display whose waits cost nothing but
// bookkeeping.
struct Stage : tools::EffectStage {
    Scratch scratch;

    Stage() {
        platform.record_refreshes(false);
        const tools::Picture p = sample_picture();
        std::copy(p.pixels.begin(), p.pixels.end(), picture_buffer->begin());
        for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(p.colours[i] >> 2);
    }
};

void BM_CopyBuffer(benchmark::State& state) {
    Stage st;
    for (auto _ : state) {
        copy_buffer(st.picture_buffer->data(), st.work_buffer->data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_CopyBuffer);

void BM_PlasmaWarp(benchmark::State& state) {
    Stage st;
    const auto p = static_cast<std::uint16_t>(state.range(0));
    rebuild_wave_tables(st.waves, static_cast<std::uint8_t>(p));
    std::uint16_t f = 0;
    for (auto _ : state) {
        plasma_warp(st.waves, st.picture_buffer->data(), st.work_buffer->data(), f, p);
        f = static_cast<std::uint16_t>((f + 1) % 1000);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlasmaWarp)->Arg(1)->Arg(7);

// The warp's 200 rows by each way this processor can run them (0: plain loads, 1: gather
// loads), for a frame's worth of shuffled positions.
void BM_PlasmaRows(benchmark::State& state) {
    Stage st;
    const RowWarp warp = state.range(0) == 0 ? warp_row_plain : warp_row_gather();
    if (warp == nullptr) {
        state.SkipWithError("no gather loads on this processor");
        return;
    }
    std::array<std::uint16_t, kWarpRowWidth> from_column;
    for (int x = 0; x < kWarpRowWidth; ++x) {
        from_column[x] = static_cast<std::uint16_t>(320 * ((x * 7) % 23) + x);
    }
    for (auto _ : state) {
        for (int y = 0; y < 200; ++y) {
            warp(st.picture_buffer->data(), from_column.data(),
                 static_cast<std::uint16_t>(320 * y + y % 17), st.work_buffer->data() + 320 * y);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlasmaRows)->Arg(0)->Arg(1);

void BM_Wobble(benchmark::State& state) {
    Stage st;
    const auto p = static_cast<std::uint16_t>(state.range(0));
    std::uint16_t f = 0;
    for (auto _ : state) {
        wobble(st.picture_buffer->data(), st.work_buffer->data(), f, p);
        ++f;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Wobble)->Arg(0)->Arg(4);

// Whole frames through draw_effect_frame: the composing, the colour-table writes and the
// copy to the screen; the retrace waits and pauses only move the virtual clock.
void BM_EffectFrame(benchmark::State& state) {
    Stage st;
    const auto kind = static_cast<EffectKind>(state.range(0));
    for (auto _ : state) {
        draw_effect_frame({kind, 0}, st.frame());
        st.frame_counter = static_cast<std::uint16_t>(st.frame_counter + 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EffectFrame)->ArgName("kind")->DenseRange(1, 4);

void BM_LoadPcx(benchmark::State& state) {
    Stage st;
    const std::filesystem::path path = st.scratch.dir / "PIC.PCX";
    const std::vector<std::uint8_t> bytes = tools::encode_pcx(sample_picture());
    tools::write_file(path, bytes);
    for (auto _ : state) {
        load_picture(st.io, path, st.picture_buffer->data(), 320, 200, st.palette);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadPcx);

void BM_LoadRaw(benchmark::State& state) {
    Stage st;
    const std::filesystem::path path = st.scratch.dir / "RAW.PCX";
    const tools::Picture p = sample_picture();
    std::array<std::uint8_t, 768> colours;
    for (int i = 0; i < 768; ++i) colours[i] = static_cast<std::uint8_t>(p.colours[i] >> 2);
    tools::write_file(path, tools::encode_raw(p.pixels, colours));
    for (auto _ : state) {
        load_picture(st.io, path, st.picture_buffer->data(), 320, 200, st.palette);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LoadRaw);

void BM_WaveTables(benchmark::State& state) {
    WaveTables t;
    std::uint8_t p = 0;
    for (auto _ : state) {
        rebuild_wave_tables(t, p);
        p = static_cast<std::uint8_t>((p + 1) % 8);
        benchmark::DoNotOptimize(t.run.data());
    }
}
BENCHMARK(BM_WaveTables);

}  // namespace
}  // namespace tk
