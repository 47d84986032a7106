#pragma once
// The platform in a web page: the VGA drawn into the page's canvas at its own 70.086 Hz pace,
// keys from the page, the music through Web Audio. Every wait yields to the browser (the
// program is built with ASYNCIFY), so the page stays alive while the show runs.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace tk {

class WebAudioOutput;

class WebPlatform : public Platform {
  public:
    WebPlatform();
    ~WebPlatform() override;
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    Vga& vga() override { return vga_; }
    void wait_retrace() override;
    void delay_ms(std::uint32_t ms) override;
    Ticks now() const override;

    void install_keyboard_hook(ScanCodeHook hook) override;
    void remove_keyboard_hook() override;
    std::optional<KeyPress> read_key() override;
    bool break_requested() const override { return break_; }
    bool stop_requested() const override { return stop_; }

    void report(std::string_view english_line) override;
    std::unique_ptr<AudioOutput> open_audio(AudioSource& source) override;
    std::optional<std::string> environment(std::string_view name) const override;

    // Called by the sound output as it ends.
    void audio_closed(WebAudioOutput* output);

  private:
    // Yields to the page until show time `end`, drawing every refresh passed on the way and
    // keeping the sound fed. Returns early once `done()` is true.
    template <typename Done>
    void run_until(Ticks end, Done done);
    void present(std::uint64_t refresh);
    void take_page_events();

    double start_ms_ = 0;
    Vga vga_;
    std::vector<std::uint32_t> pixels_;
    std::uint64_t presented_refresh_ = ~std::uint64_t{0};

    ScanCodeHook hook_;
    std::deque<KeyPress> typed_;
    bool break_ = false;
    bool stop_ = false;
    WebAudioOutput* audio_ = nullptr;
};

}  // namespace tk
