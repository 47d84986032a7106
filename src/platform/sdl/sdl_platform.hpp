#pragma once
// The platform in a window: one SDL2 window shows the VGA at its own 70.086 Hz pace, the
// keyboard is read from it, and Ctrl+C at the window or SIGINT at the terminal is the
// console's Ctrl-Break. SIGTERM and SIGHUP ask the program to end: a stop during the show,
// Ctrl-Break at the console.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "platform/sdl/sdl_settings.hpp"
#include "platform/sdl/window_scaler.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;
struct SDL_KeyboardEvent;

namespace tk {

// No window could be opened (no display, no video driver). A driver that shows nothing
// (offscreen, dummy) counts as no display unless SDL_VIDEODRIVER names it.
class WindowUnavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class SdlPlatform : public Platform {
  public:
    // Opens the window as the settings ask. Throws WindowUnavailable.
    explicit SdlPlatform(const SdlSettings& settings = sdl_settings_from_environment());
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    Vga& vga() override { return vga_; }
    void wait_retrace() override;
    void delay_ms(std::uint32_t ms) override;
    Ticks now() const override;

    void install_keyboard_hook(ScanCodeHook hook) override;
    void remove_keyboard_hook() override;
    std::optional<KeyPress> read_key() override;
    bool break_requested() const override;
    bool stop_requested() const override;

    void report(std::string_view english_line) override;
    std::unique_ptr<AudioOutput> open_audio(AudioSource& source) override;
    std::optional<std::string> environment(std::string_view name) const override;

    // Keeps the window showing the display as it is until a key is pressed, the window is
    // closed, or the program is asked to end. Keys typed before the call do not count.
    void hold();

  private:
    void sleep_until(Ticks t);
    // Sleeps to `end`, showing every refresh boundary passed on the way. Returns early when
    // `interrupted` becomes true.
    template <typename Interrupted>
    void run_until(Ticks end, Interrupted interrupted);
    // Takes the display as it stands at a refresh boundary. Cheap: only pixels in memory.
    void capture(std::uint64_t refresh);
    // Puts the last captured refresh in the window, when not done yet. This is the costly
    // part, so a retrace wait does it in the time the show would wait anyway.
    void present_captured();
    void pump_events();
    void handle_event(const SDL_Event& event);
    void handle_key(const SDL_KeyboardEvent& key);
    void handle_text(const char* utf8);
    void toggle_fullscreen();
    void close_window();
    void drop_typed_keys();

    std::chrono::steady_clock::time_point start_;
    SdlSettings settings_;
    Vga vga_;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* graphics_texture_ = nullptr;
    SDL_Texture* text_texture_ = nullptr;
    std::unique_ptr<WindowScaler> scaler_;
    std::vector<std::uint32_t> graphics_pixels_;
    std::vector<std::uint32_t> graphics_next_;
    std::vector<std::uint32_t> text_pixels_;
    // The text screen last drawn into text_pixels_, to skip redrawing an unchanged screen.
    std::optional<TextScreen> drawn_text_;
    bool drawn_cursor_ = false;
    bool text_changed_ = false;
    VideoMode captured_mode_ = VideoMode::text;
    bool captured_ = false;
    // The window shows something else than the last capture (or was exposed or resized):
    // an unchanged picture is not put on screen again.
    bool window_stale_ = true;
    bool fullscreen_ = false;

    ScanCodeHook hook_;
    std::deque<KeyPress> typed_;
    // The last key typed may still get its character from the text event that follows it.
    bool awaiting_text_ = false;
    bool holding_ = false;
    bool hold_key_pressed_ = false;
    bool break_ = false;
    bool stop_ = false;
};

}  // namespace tk
