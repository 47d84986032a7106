#pragma once
// The platform without a window: a virtual clock that moves only when the show waits, a
// record of every refresh, scripted keys and typed lines, and the music rendered in lock
// step with the clock. It never sleeps; a whole show runs in moments, always the same way.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace tk {

class HeadlessAudio;

// One refresh as the display showed it.
struct Refresh {
    std::uint64_t index = 0;  // k for the refresh at k / 70.086 s; the first one is 1
    VideoMode mode = VideoMode::text;
    std::uint64_t hash = 0;  // of the shown pixels: frame memory and colour table, or text
};

class HeadlessPlatform : public Platform {
  public:
    HeadlessPlatform();
    ~HeadlessPlatform() override;

    Vga& vga() override { return vga_; }
    const Vga& vga() const { return vga_; }
    void wait_retrace() override;
    void delay_ms(std::uint32_t ms) override;
    Ticks now() const override { return now_; }

    void install_keyboard_hook(ScanCodeHook hook) override;
    void remove_keyboard_hook() override;
    std::optional<KeyPress> read_key() override;
    bool break_requested() const override { return break_requested_; }
    bool stop_requested() const override { return stop_requested_; }
    void bell() override { ++bells_; }
    void report(std::string_view english_line) override { reports_.emplace_back(english_line); }

    std::unique_ptr<AudioOutput> open_audio(AudioSource& source) override;
    std::optional<std::string> environment(std::string_view name) const override;

    // --- Scripting ----------------------------------------------------------------------
    void set_environment(std::string name, std::string value) {
        env_[std::move(name)] = std::move(value);
    }
    // A key event at show time `at` (a press with repeat = false, or a release).
    void schedule_scan_code(Ticks at, std::uint8_t scan_code);
    // Keys typed for line input, taken in order by read_key; a line ends with Enter.
    void type_keys(std::vector<KeyPress> keys);
    void type_line(std::string_view cp437);
    // Ctrl+C at the console when read_key finds nothing more to take (else Enter).
    void break_when_keys_run_out(bool on) { break_at_end_of_keys_ = on; }
    // A stop request (window closed) at show time `at`.
    void schedule_stop(Ticks at) { stop_at_ = at; }
    // Called at every refresh, after it is recorded; may throw to end the run.
    void on_refresh(std::function<void(const HeadlessPlatform&)> hook) {
        refresh_hook_ = std::move(hook);
    }
    // Keep a hash of every refresh (on by default).
    void record_refreshes(bool on) { record_ = on; }

    // --- What happened ------------------------------------------------------------------
    const std::vector<Refresh>& refreshes() const { return refreshes_; }
    int bells() const { return bells_; }
    // The lines given to report(), in order.
    const std::vector<std::string>& reports() const { return reports_; }
    // The sound rendered so far (interleaved stereo, 44100 Hz), while keep_audio is on
    // (the default).
    const std::vector<std::int16_t>& audio() const { return kept_audio_; }
    void keep_audio(bool on) { keep_audio_ = on; }
    // Receives every piece of sound as it is rendered.
    using AudioSink = std::function<void(const std::int16_t* frames, std::size_t count)>;
    void set_audio_sink(AudioSink sink) { audio_sink_ = std::move(sink); }
    bool audio_open() const { return audio_ != nullptr; }
    void audio_detached(HeadlessAudio* audio);

    // Hash of what the display shows now.
    std::uint64_t display_hash() const;

  private:
    void advance_to(Ticks t);
    void deliver_scan_codes(Ticks up_to);

    Vga vga_;
    Ticks now_ = 0;
    std::vector<Refresh> refreshes_;
    bool record_ = true;
    std::function<void(const HeadlessPlatform&)> refresh_hook_;

    ScanCodeHook hook_;
    std::multimap<Ticks, std::uint8_t> scheduled_;
    std::deque<KeyPress> typed_;
    bool break_at_end_of_keys_ = false;
    bool break_requested_ = false;
    bool stop_requested_ = false;
    std::optional<Ticks> stop_at_;
    int bells_ = 0;
    std::vector<std::string> reports_;

    std::map<std::string, std::string> env_;
    HeadlessAudio* audio_ = nullptr;  // owned by the AudioOutput handed out
    bool keep_audio_ = true;
    std::vector<std::int16_t> kept_audio_;
    AudioSink audio_sink_;
};

}  // namespace tk
