// The two real-time sound outputs: SDL's device (the dummy driver here) and the silent
// pacer used without one. Both call the source from their own thread, report a heard frame
// that never runs ahead of what was rendered, and stop calling once destroyed.

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_settings.hpp"
#include "platform/silent_output.hpp"

namespace tk {
namespace {

using namespace std::chrono_literals;

// Fills every requested frame with silence and adds the count to an atomic total, because the
// output calls render from its own thread while the test reads `rendered` from the main thread.
class CountingSource : public AudioSource {
  public:
    void render(std::int16_t* out, std::size_t frames) override {
        for (std::size_t i = 0; i < frames * kAudioChannels; ++i) out[i] = 0;
        rendered += frames;
    }
    std::atomic<std::uint64_t> rendered{0};
};

// Waits (at most a few seconds) until the output reports `frames` heard.
bool wait_heard(const AudioOutput& out, std::uint64_t frames) {
    // Polls every 2 ms against a five-second steady-clock deadline, returning true as soon as
    // enough frames are reported heard and false only if the deadline passes first.
    for (auto until = std::chrono::steady_clock::now() + 5s;
         std::chrono::steady_clock::now() < until;) {
        if (out.frames_heard() >= frames) return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

// Takes ownership of the output, so the reset below destroys it; the checks need a tenth of a
// second heard first so that the output is known to be running.
void expect_plays_and_stops(std::unique_ptr<AudioOutput> out, CountingSource& source) {
    std::uint64_t last = 0;
    ASSERT_TRUE(wait_heard(*out, kAudioRate / 10)) << "heard " << out->frames_heard();
    for (int i = 0; i < 20; ++i) {
        std::uint64_t heard = out->frames_heard();
        EXPECT_GE(heard, last);
        // `heard` is read before `rendered` and the count only grows, so a heard frame ahead of
        // anything rendered would show up here.
        EXPECT_LE(heard, source.rendered.load());
        last = heard;
        std::this_thread::sleep_for(1ms);
    }
    out.reset();
    // After destruction no more render calls may come; 30 ms later the count must still equal this
    // snapshot.
    const std::uint64_t after = source.rendered.load();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(source.rendered.load(), after);
}

TEST(SilentPacer, RendersAheadOfTheHeardFrameAndStopsWhenClosed) {
    CountingSource source;
    expect_plays_and_stops(open_silent_output(source), source);
}

// Sets an environment variable for one scope and on destruction restores its earlier value, or
// removes it if it had none; `name` must outlive the object, as the string literals used here do.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copies the old value into a string, since the pointer from getenv may not stay valid
        // after setenv changes the same variable.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        setenv(name, value, 1);
    }
    ~ScopedEnv() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(SdlAudio, PlaysThroughTheDeviceAndClosesIt) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ScopedEnv audio("TUIKEKONE_AUDIO", "sdl");
    CountingSource source;
    auto out = open_sdl_audio(source, sdl_settings_from_environment().sound);
    // Opening with the dummy driver leaves SDL's audio subsystem initialised; the check after the
    // outputs are destroyed shows that closing quits it again.
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    expect_plays_and_stops(std::move(out), source);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST(SdlAudio, WithSoundTurnedOff_PacesSilentlyWithoutADevice) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ScopedEnv audio("TUIKEKONE_AUDIO", "none");
    CountingSource source;
    auto out = open_sdl_audio(source, sdl_settings_from_environment().sound);
    // With sound set to "none", SDL audio is never initialised, yet the silent pacer still calls
    // the source and reports frames heard.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    expect_plays_and_stops(std::move(out), source);
}

TEST(SdlAudio, WithoutAnyDevice_PacesSilently) {
    // An unknown driver makes the device fail to open; the check below shows that the subsystem is
    // not left initialised and that the output falls back to silent pacing.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    ScopedEnv audio("TUIKEKONE_AUDIO", "sdl");
    CountingSource source;
    auto out = open_sdl_audio(source, sdl_settings_from_environment().sound);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    expect_plays_and_stops(std::move(out), source);
}

}  // namespace
}  // namespace tk
