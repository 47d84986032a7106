/*
 * Runs the show's display, keys and sound inside a page, and hands every wait back to the browser
 * through emscripten_sleep. Each wait goes through run_until, which drains the page's key events,
 * tops up the audio output, draws the current refresh if it has not been drawn yet, and sleeps for
 * at most one refresh. Key events go to the installed scan-code hook, or, when there is none,
 * become queued KeyPress values for read_key. Ctrl+C sets stop_ while a hook is installed and
 * break_ otherwise. The audio output is recorded by open_audio, and audio_closed clears that
 * pointer when the output is destroyed.
 */
#include "platform/web/web_platform.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/cp437.hpp"
#include "platform/display_pixels.hpp"
#include "platform/text_raster.hpp"
#include "platform/web/page_bridge.hpp"
#include "platform/web/web_audio.hpp"

namespace tk {
namespace {

// These split an event from tk_page_take_key: bit 8 is Ctrl+C, and the character starts at bit 9.
constexpr int kCtrlCBit = 1 << 8;
constexpr int kCharShift = 9;
// The longest the show sleeps at a time: one refresh, so that no drawn refresh is late by
// more than the browser's timer makes it.
constexpr double kRefreshMs = 1000.0 / kRefreshHz;

// 0xAARRGGBB words to the canvas's byte order: red, green, blue, alpha.
void to_rgba(std::vector<std::uint32_t>& pixels) {
    for (std::uint32_t& p : pixels) {
        // Swaps the red and blue bytes. For example, 0xFF112233 becomes 0xFF332211, which
        // little-endian WebAssembly stores as the bytes 11 22 33 FF.
        p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
}

}  // namespace

WebPlatform::WebPlatform() : start_ms_(emscripten_get_now()) {}

WebPlatform::~WebPlatform() = default;

Ticks WebPlatform::now() const {
    const double ms = emscripten_get_now() - start_ms_;
    if (ms <= 0) return 0;
    return static_cast<Ticks>(ms * double(kTicksPerMs));
}

template <typename Done>
void WebPlatform::run_until(Ticks end, Done done) {
    for (;;) {
        take_page_events();
        if (audio_ != nullptr) audio_->feed();
        const Ticks t = now();
        present(t / kTicksPerRefresh);
        if (t >= end || done()) return;
        // The sleep is never under 1 ms, because t < end leaves at least one tick and ceil rounds
        // up. Every pass therefore yields to the page.
        const double ms = std::min(double(end - t) / double(kTicksPerMs), kRefreshMs);
        emscripten_sleep(static_cast<unsigned>(std::ceil(ms)));
    }
}

void WebPlatform::wait_retrace() {
    run_until(next_retrace_after(now()), [] { return false; });
}

void WebPlatform::delay_ms(std::uint32_t ms) {
    if (ms == 0) return;
    run_until(now() + Ticks{ms} * kTicksPerMs, [] { return false; });
}

void WebPlatform::present(std::uint64_t refresh) {
    // presented_refresh_ starts at all ones, so the first call always draws. After that, each
    // refresh number is drawn once.
    if (refresh == presented_refresh_) return;
    presented_refresh_ = refresh;
    if (vga_.mode == VideoMode::graphics) {
        pixels_.resize(std::size_t{kScreenWidth} * kScreenHeight);
        graphics_pixels(vga_, pixels_.data());
        to_rgba(pixels_);
        tk_page_draw(reinterpret_cast<const std::uint8_t*>(pixels_.data()),
                     static_cast<int>(kScreenWidth), static_cast<int>(kScreenHeight));
    } else {
        pixels_.resize(std::size_t{kTextRasterWidth} * kTextRasterHeight);
        rasterise_text(vga_.text, text_cursor_on(refresh), pixels_.data());
        to_rgba(pixels_);
        tk_page_draw(reinterpret_cast<const std::uint8_t*>(pixels_.data()), kTextRasterWidth,
                     kTextRasterHeight);
    }
}

void WebPlatform::take_page_events() {
    for (int event = tk_page_take_key(); event >= 0; event = tk_page_take_key()) {
        if ((event & kCtrlCBit) != 0) {
            // Ctrl-Break at the console; during the show it asks the show to end.
            if (hook_) {
                stop_ = true;
            } else {
                break_ = true;
            }
            continue;
        }
        const auto scan_code = static_cast<std::uint8_t>(event & 0xFF);
        if (hook_) {
            hook_(scan_code);
            continue;
        }
        if ((scan_code & kScanBreakBit) != 0) continue;
        KeyPress key;
        key.scan_code = scan_code;
        const auto ch = static_cast<char32_t>(event >> kCharShift);
        if (ch != 0 && !cp437::from_unicode(ch, key.character)) key.character = 0;
        typed_.push_back(key);
    }
}

void WebPlatform::install_keyboard_hook(ScanCodeHook hook) {
    // Pending events are taken before the hook is set, so keys pressed earlier are queued as typed
    // instead of reaching the hook.
    take_page_events();
    hook_ = std::move(hook);
}

void WebPlatform::remove_keyboard_hook() {
    hook_ = nullptr;
    typed_.clear();
}

std::optional<KeyPress> WebPlatform::read_key() {
    for (;;) {
        take_page_events();
        if (!typed_.empty()) {
            const KeyPress key = typed_.front();
            typed_.pop_front();
            return key;
        }
        // Queued keys are returned before a break is reported.
        if (break_) return std::nullopt;
        run_until(next_retrace_after(now()), [this] { return !typed_.empty() || break_; });
    }
}

void WebPlatform::report(std::string_view english_line) {
    tk_page_report(std::string(english_line).c_str());
}

std::unique_ptr<AudioOutput> WebPlatform::open_audio(AudioSource& source) {
    auto output = std::make_unique<WebAudioOutput>(*this, source);
    audio_ = output.get();
    return output;
}

void WebPlatform::audio_closed(WebAudioOutput* output) {
    if (audio_ == output) audio_ = nullptr;
}

std::optional<std::string> WebPlatform::environment(std::string_view) const {
    return std::nullopt;
}

}  // namespace tk
