#include "platform/sdl/sdl_audio.hpp"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/silent_output.hpp"

namespace tk {
namespace {

using Clock = std::chrono::steady_clock;

// The steady clock's time in sound frames.
std::int64_t clock_frames() {
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch());
    return static_cast<std::int64_t>(
        audio_frames_in(static_cast<std::uint64_t>(ns.count()), 1'000'000'000u));
}

class SdlAudioOutput : public AudioOutput {
  public:
    SdlAudioOutput(AudioSource& source) : source_(source) {}

    // Opens the default device; false when there is none to be had.
    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        subsystem_ = true;
        SDL_AudioSpec want{};
        want.freq = kAudioRate;
        want.format = AUDIO_S16SYS;
        want.channels = kAudioChannels;
        want.samples = 0;  // SDL's default: about 46 ms
        want.callback = &SdlAudioOutput::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) return false;
        buffer_frames_ = have.samples;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    ~SdlAudioOutput() override {
        // Closing waits for a running callback: the source is not called afterwards.
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // The device has about one buffer queued when it asks for the next; from the moment of
    // that request the queued sound plays out at the rate.
    std::uint64_t frames_heard() const override {
        const std::int64_t handed = handed_before_.load(std::memory_order_acquire);
        const std::int64_t origin = origin_frames_.load(std::memory_order_acquire);
        if (handed <= 0) return 0;
        std::int64_t heard = std::clamp<std::int64_t>(clock_frames() - origin, 0, handed);
        // Never backwards, though the estimate jitters from one request to the next.
        std::int64_t last = last_heard_.load(std::memory_order_relaxed);
        while (heard > last &&
               !last_heard_.compare_exchange_weak(last, heard, std::memory_order_relaxed)) {
        }
        return static_cast<std::uint64_t>(std::max(heard, last));
    }

  private:
    static void callback(void* user, Uint8* stream, int length) {
        auto* self = static_cast<SdlAudioOutput*>(user);
        const std::size_t frames = static_cast<std::size_t>(length) / (kAudioChannels * 2);
        // Heard at this instant: all handed so far but the one buffer still queued.
        const std::int64_t heard_now = self->handed_ - self->buffer_frames_;
        self->origin_frames_.store(clock_frames() - heard_now, std::memory_order_release);
        self->handed_before_.store(self->handed_, std::memory_order_release);
        self->source_.render(reinterpret_cast<std::int16_t*>(stream), frames);
        self->handed_ += static_cast<std::int64_t>(frames);
    }

    AudioSource& source_;
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    std::int64_t buffer_frames_ = 0;
    std::int64_t handed_ = 0;  // audio thread only
    std::atomic<std::int64_t> handed_before_{0};
    std::atomic<std::int64_t> origin_frames_{0};
    mutable std::atomic<std::int64_t> last_heard_{0};
};

}  // namespace

std::unique_ptr<AudioOutput> open_sdl_audio(AudioSource& source, bool sound) {
    if (sound) {
        auto output = std::make_unique<SdlAudioOutput>(source);
        if (output->open()) return output;
    }
    return open_silent_output(source);
}

}  // namespace tk
