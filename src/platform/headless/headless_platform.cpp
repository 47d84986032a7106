/*
 * A virtual-time platform: advance_to() walks each refresh boundary up to the target, delivering
 * scheduled scan codes, rendering audio up to that instant, optionally recording a display hash
 * and calling the refresh hook. Sound comes from the one attached HeadlessAudio, which renders
 * only when the clock moves, so frames_heard() equals the frames rendered.
 */
#include "platform/headless/headless_platform.hpp"

#include <cstring>

namespace tk {

// The song rendered in lock step with the virtual clock: at every advance the source is
// asked for exactly the frames up to the new time.
class HeadlessAudio : public AudioOutput {
  public:
    HeadlessAudio(HeadlessPlatform& owner, AudioSource& source, std::vector<std::int16_t>* keep)
        : owner_(owner), source_(source), keep_(keep) {}
    ~HeadlessAudio() override { owner_.audio_detached(this); }

    std::uint64_t frames_heard() const override { return frames_; }

    void render_until(Ticks t, const HeadlessPlatform::AudioSink& sink) {
        // Frames due by tick t, rounded down: one second, 25,175,000 ticks, gives 44,100 frames,
        // rendered as 43 chunks of 1024 and one of 68.
        const std::uint64_t target = audio_frames_in(t, kTicksPerSecond);
        while (frames_ < target) {
            std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(target - frames_, kChunk));
            source_.render(chunk_, n);
            if (keep_ != nullptr) keep_->insert(keep_->end(), chunk_, chunk_ + n * kAudioChannels);
            if (sink) sink(chunk_, n);
            frames_ += n;
        }
    }

  private:
    static constexpr std::size_t kChunk = 1024;
    HeadlessPlatform& owner_;
    AudioSource& source_;
    std::vector<std::int16_t>* keep_;
    std::uint64_t frames_ = 0;
    std::int16_t chunk_[kChunk * kAudioChannels] = {};
};

HeadlessPlatform::HeadlessPlatform() = default;

HeadlessPlatform::~HeadlessPlatform() = default;

void HeadlessPlatform::audio_detached(HeadlessAudio* audio) {
    // Only the current output is forgotten; destroying an older output after a newer one opened
    // leaves audio_ alone.
    if (audio_ == audio) audio_ = nullptr;
}

void HeadlessPlatform::deliver_scan_codes(Ticks up_to) {
    while (!scheduled_.empty() && scheduled_.begin()->first <= up_to) {
        std::uint8_t code = scheduled_.begin()->second;
        scheduled_.erase(scheduled_.begin());
        // Without a hook the key goes to the system; nothing of it is kept here.
        if (hook_) hook_(code);
    }
    if (stop_at_ && *stop_at_ <= up_to) stop_requested_ = true;
}

void HeadlessPlatform::advance_to(Ticks t) {
    // Each boundary crossed gets its keys, its audio, its record and its hook, in that order,
    // before the clock moves on.
    while (next_retrace_after(now_) <= t) {
        now_ = next_retrace_after(now_);
        deliver_scan_codes(now_);
        if (audio_ != nullptr) audio_->render_until(now_, audio_sink_);
        if (record_) {
            refreshes_.push_back(Refresh{now_ / kTicksPerRefresh, vga_.mode, display_hash()});
        }
        if (refresh_hook_) refresh_hook_(*this);
    }
    // The remainder after the last boundary: delay_ms(10) from 0 is 251,750 ticks, short of the
    // 359,200-tick refresh, so only this part runs.
    now_ = t;
    deliver_scan_codes(now_);
    if (audio_ != nullptr) audio_->render_until(now_, audio_sink_);
}

void HeadlessPlatform::wait_retrace() {
    // Strictly after: from a time exactly on a boundary it waits one whole refresh, e.g. 359,200
    // to 718,400.
    advance_to(next_retrace_after(now_));
}

void HeadlessPlatform::delay_ms(std::uint32_t ms) {
    advance_to(now_ + Ticks{ms} * kTicksPerMs);
}

void HeadlessPlatform::install_keyboard_hook(ScanCodeHook hook) {
    // Keys that went down before now went to the system, not to the hook.
    deliver_scan_codes(now_);
    hook_ = std::move(hook);
    // Lines typed for the console are not for the show.
    typed_.clear();
}

void HeadlessPlatform::remove_keyboard_hook() {
    hook_ = nullptr;
}

std::optional<KeyPress> HeadlessPlatform::read_key() {
    if (typed_.empty()) {
        // With typed keys exhausted, either a break is requested and nothing returned, or Enter is
        // given on every further call.
        if (break_at_end_of_keys_) {
            break_requested_ = true;
            return std::nullopt;
        }
        return KeyPress{kScanEnter, 0x0D};
    }
    KeyPress key = typed_.front();
    typed_.pop_front();
    return key;
}

void HeadlessPlatform::schedule_scan_code(Ticks at, std::uint8_t scan_code) {
    scheduled_.emplace(at, scan_code);
}

void HeadlessPlatform::type_keys(std::vector<KeyPress> keys) {
    typed_.insert(typed_.end(), keys.begin(), keys.end());
}

void HeadlessPlatform::type_line(std::string_view cp437) {
    for (char c : cp437) typed_.push_back(KeyPress{0, static_cast<std::uint8_t>(c)});
    typed_.push_back(KeyPress{kScanEnter, 0x0D});
}

std::unique_ptr<AudioOutput> HeadlessPlatform::open_audio(AudioSource& source) {
    // audio_ now points at the new output; an earlier one still alive is no longer advanced by the
    // clock.
    auto out = std::make_unique<HeadlessAudio>(*this, source, keep_audio_ ? &kept_audio_ : nullptr);
    audio_ = out.get();
    return out;
}

std::optional<std::string> HeadlessPlatform::environment(std::string_view name) const {
    auto it = env_.find(std::string(name));
    if (it == env_.end()) return std::nullopt;
    return it->second;
}

namespace {

// A fast 64-bit hash over whole words; good enough to tell refreshes apart.
struct Hasher {
    std::uint64_t h = 0x9E3779B97F4A7C15ULL;
    void add(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            mix(w);
        }
        // The last 0 to 7 bytes are zero-padded into one word; a one-byte input, such as the mode,
        // is only this word.
        std::uint64_t tail = 0;
        std::memcpy(&tail, p + i, size - i);
        // Folding in the size keeps inputs that differ only by trailing zero bytes apart.
        mix(tail ^ (std::uint64_t{size} << 56));
    }
    void mix(std::uint64_t w) {
        h ^= w + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9ULL;
    }
};

}  // namespace

std::uint64_t HeadlessPlatform::display_hash() const {
    Hasher hasher;
    std::uint8_t mode = static_cast<std::uint8_t>(vga_.mode);
    hasher.add(&mode, 1);
    if (vga_.mode == VideoMode::graphics) {
        hasher.add(vga_.frame.data(), kPictureArea);
        ColourTable shown;
        // Only the low six bits are hashed, matching what the display shows, so tables differing
        // above 63 give the same hash.
        for (std::size_t i = 0; i < shown.size(); ++i) shown[i] = vga_.dac[i] & 0x3F;
        hasher.add(shown.data(), shown.size());
    } else {
        for (int r = 0; r < kTextRows; ++r) {
            for (int c = 0; c < kTextColumns; ++c) {
                const TextCell& cell = vga_.text.cell(r, c);
                std::uint8_t pair[2] = {cell.character, cell.attribute};
                hasher.add(pair, 2);
            }
        }
        // Text mode hashes cell pairs and the cursor position; the graphics frame and colours are
        // left out.
        int cursor[2] = {vga_.text.cursor_row(), vga_.text.cursor_column()};
        hasher.add(cursor, sizeof cursor);
    }
    return hasher.h;
}

}  // namespace tk
