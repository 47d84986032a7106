#include "platform/sdl/sdl_platform.hpp"

#include <SDL.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string_view>
#include <thread>

#include "platform/cp437.hpp"
#include "platform/display_pixels.hpp"
#include "platform/sdl/scan_codes.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/text_raster.hpp"
#include "platform/version.hpp"

namespace tk {
namespace {

// What the signals asked for, and whether the keyboard hook is installed, in one word: a
// signal is judged by the phase it arrived in, however late the platform looks at it. One
// that came during the show and is still unseen when the hook goes is the show's stop, not
// a Ctrl-Break at the abort's console.
constexpr std::uint8_t kHookInstalled = 1;
constexpr std::uint8_t kSignalBreak = 2;
constexpr std::uint8_t kSignalStop = 4;
std::atomic<std::uint8_t> g_signals{0};
static_assert(std::atomic<std::uint8_t>::is_always_lock_free, "used in a signal handler");

constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_saved[std::size(kHandledSignals)];

extern "C" void on_signal(int number) {
    std::uint8_t state = g_signals.load();
    std::uint8_t next = 0;
    do {
        if (state & kHookInstalled) {
            // During the show every one of them takes Esc's road.
            next = state | kSignalStop;
        } else {
            // At the console each is Ctrl-Break; a request to end also cuts the waits short.
            next = state | kSignalBreak | (number == SIGINT ? 0 : kSignalStop);
        }
    } while (!g_signals.compare_exchange_weak(state, next));
}

void install_signal_handlers() {
    g_signals.store(0);
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kHandledSignals); ++i) {
        sigaction(kHandledSignals[i], &action, &g_saved[i]);
    }
}

void restore_signal_handlers() {
    for (std::size_t i = 0; i < std::size(kHandledSignals); ++i) {
        sigaction(kHandledSignals[i], &g_saved[i], nullptr);
    }
}

// SDL falls back to these when no display can be reached; a window on them shows nothing.
bool shows_nothing(const char* video_driver) {
    if (video_driver == nullptr) return true;
    const std::string_view name = video_driver;
    return name == "offscreen" || name == "dummy";
}

bool video_driver_chosen_by_user() {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    return chosen != nullptr && *chosen != '\0';
}

// Ticks are 1/25,175,000 s: 1007 ticks every 40,000 ns. Split so no product overflows.
Ticks nanoseconds_to_ticks(std::uint64_t ns) {
    return (ns / 40000) * 1007 + (ns % 40000) * 1007 / 40000;
}

std::uint64_t ticks_to_nanoseconds_rounded_up(Ticks t) {
    return (t / 1007) * 40000 + ((t % 1007) * 40000 + 1006) / 1007;
}

}  // namespace

SdlPlatform::SdlPlatform(const SdlSettings& settings)
    : start_(std::chrono::steady_clock::now()), settings_(settings) {
    // The program's own handlers turn SIGINT into Ctrl-Break; SDL's would make it a quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        const std::string error = SDL_GetError();
        SDL_Quit();
        throw WindowUnavailable(error);
    }
    // Unseen, the show would run to its end and then wait for a key nobody can press.
    // Such a driver is used only when asked for by name (as the tests do).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!video_driver_chosen_by_user() && shows_nothing(driver)) {
        const std::string message = "no display found (SDL could only use its \"" +
                                    std::string(driver != nullptr ? driver : "") +
                                    "\" video driver)";
        SDL_Quit();
        throw WindowUnavailable(message);
    }

    fullscreen_ = settings_.fullscreen;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(kVersionLine, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960,
                               720, flags);
    // The VGA keeps its own pace, so the renderer must not wait for the monitor.
    if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (window_ != nullptr && renderer_ == nullptr) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ != nullptr) {
        graphics_texture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              int(kScreenWidth), int(kScreenHeight));
        text_texture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              kTextRasterWidth, kTextRasterHeight);
    }
    if (graphics_texture_ == nullptr || text_texture_ == nullptr) {
        const std::string error = SDL_GetError();
        close_window();
        throw WindowUnavailable(error);
    }
    scaler_ = std::make_unique<WindowScaler>(renderer_, settings_.scale);
    if (fullscreen_) SDL_ShowCursor(SDL_DISABLE);
    graphics_pixels_.resize(kPictureArea);
    graphics_next_.resize(kPictureArea);
    text_pixels_.resize(std::size_t(kTextRasterWidth) * kTextRasterHeight);
    install_signal_handlers();
    capture(0);
    present_captured();
}

SdlPlatform::~SdlPlatform() {
    restore_signal_handlers();
    close_window();
}

void SdlPlatform::close_window() {
    scaler_.reset();
    if (text_texture_ != nullptr) SDL_DestroyTexture(text_texture_);
    if (graphics_texture_ != nullptr) SDL_DestroyTexture(graphics_texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    text_texture_ = graphics_texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_Quit();
}

// --- Time ---------------------------------------------------------------------------------

Ticks SdlPlatform::now() const {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return nanoseconds_to_ticks(
        std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()));
}

void SdlPlatform::sleep_until(Ticks t) {
    std::this_thread::sleep_until(start_ +
                                  std::chrono::nanoseconds(ticks_to_nanoseconds_rounded_up(t)));
}

void SdlPlatform::wait_retrace() {
    // A show that fell behind sees the next boundary from now, not the ones it missed.
    const Ticks boundary = next_retrace_after(now());
    // The refresh before is put in the window now, while the show has nothing to do, so
    // that the show's frame time after the boundary is its own.
    present_captured();
    pump_events();
    sleep_until(boundary);
    capture(boundary / kTicksPerRefresh);
}

template <typename Interrupted>
void SdlPlatform::run_until(Ticks end, Interrupted interrupted) {
    // A refresh taken by the last retrace wait is shown, however short its time on screen.
    present_captured();
    pump_events();
    while (!interrupted()) {
        const Ticks t = now();
        if (t >= end) return;
        const Ticks boundary = next_retrace_after(t);
        if (boundary > end) {
            sleep_until(end);
            pump_events();
            return;
        }
        sleep_until(boundary);
        capture(boundary / kTicksPerRefresh);
        present_captured();
        pump_events();
    }
}

void SdlPlatform::delay_ms(std::uint32_t ms) {
    // A pause ends early when the program is being ended anyway.
    run_until(now() + Ticks(ms) * kTicksPerMs,
              [this] { return break_requested() || stop_requested(); });
}

// --- Display ------------------------------------------------------------------------------

void SdlPlatform::capture(std::uint64_t refresh) {
    if (vga_.mode != captured_mode_) window_stale_ = true;
    captured_mode_ = vga_.mode;
    captured_ = true;
    if (vga_.mode == VideoMode::graphics) {
        graphics_pixels(vga_, graphics_next_.data());
        if (graphics_next_ != graphics_pixels_) {
            graphics_pixels_.swap(graphics_next_);
            window_stale_ = true;
        }
        return;
    }
    const bool cursor = text_cursor_on(refresh);
    if (!drawn_text_ || *drawn_text_ != vga_.text || drawn_cursor_ != cursor) {
        rasterise_text(vga_.text, cursor, text_pixels_.data());
        drawn_text_ = vga_.text;
        drawn_cursor_ = cursor;
        text_changed_ = true;
        window_stale_ = true;
    }
}

void SdlPlatform::present_captured() {
    if (!captured_) return;
    captured_ = false;
    if (!window_stale_) return;
    window_stale_ = false;
    if (captured_mode_ == VideoMode::graphics) {
        SDL_UpdateTexture(graphics_texture_, nullptr, graphics_pixels_.data(),
                          int(kScreenWidth) * 4);
        scaler_->draw(graphics_texture_, int(kScreenWidth), int(kScreenHeight));
    } else {
        if (text_changed_) {
            SDL_UpdateTexture(text_texture_, nullptr, text_pixels_.data(), kTextRasterWidth * 4);
            text_changed_ = false;
        }
        scaler_->draw(text_texture_, kTextRasterWidth, kTextRasterHeight);
    }
    SDL_RenderPresent(renderer_);
}

void SdlPlatform::toggle_fullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
}

void SdlPlatform::hold() {
    if (break_requested() || stop_requested()) return;
    drop_typed_keys();
    holding_ = true;
    hold_key_pressed_ = false;
    run_until(std::numeric_limits<Ticks>::max() / 2,
              [this] { return hold_key_pressed_ || break_requested() || stop_requested(); });
    holding_ = false;
}

// --- Events -------------------------------------------------------------------------------

bool SdlPlatform::break_requested() const {
    return break_ || (g_signals.load() & kSignalBreak) != 0;
}

bool SdlPlatform::stop_requested() const {
    return stop_ || (g_signals.load() & kSignalStop) != 0;
}

void SdlPlatform::pump_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle_event(event);
}

void SdlPlatform::handle_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT:
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            window_stale_ = true;
            break;
        case SDL_QUIT:
            // The window's close button: the show stops; a console wait ends as at Ctrl-Break.
            stop_ = true;
            if (!hook_) break_ = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            handle_key(event.key);
            break;
        case SDL_TEXTINPUT:
            if (!hook_ && !holding_) handle_text(event.text.text);
            break;
        default:
            break;
    }
}

void SdlPlatform::handle_key(const SDL_KeyboardEvent& key) {
    const bool down = key.type == SDL_KEYDOWN;
    const SDL_Scancode code = key.keysym.scancode;
    const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
    const bool alt_enter = down && !key.repeat && enter && (key.keysym.mod & KMOD_ALT);
    // F11 is the other fullscreen key; neither types anything at the console.
    const bool f11 = code == SDL_SCANCODE_F11;
    if (alt_enter || (down && !key.repeat && f11)) toggle_fullscreen();

    if (hook_) {
        // The hook is the whole keyboard while installed: every press, repeat and release.
        const Set1Key set1 = set1_key(code);
        if (set1.code == 0) return;
        if (set1.extended) hook_(kScanExtendedPrefix);
        hook_(down ? set1.code : std::uint8_t(set1.code | kScanBreakBit));
        return;
    }
    if (!down || alt_enter || f11) return;
    if (holding_) {
        if (!key.repeat && !is_modifier_key(code)) hold_key_pressed_ = true;
        return;
    }
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    if (ctrl && (key.keysym.sym == SDLK_c || code == SDL_SCANCODE_PAUSE)) {
        break_ = true;
        return;
    }
    if (is_modifier_key(code)) return;

    KeyPress press{set1_key(code).code, 0};
    switch (code) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            press.character = 0x0D;
            break;
        case SDL_SCANCODE_BACKSPACE:
            press.character = 0x08;
            break;
        case SDL_SCANCODE_ESCAPE:
            press.character = 0x1B;
            break;
        case SDL_SCANCODE_TAB:
            press.character = 0x09;
            break;
        default:
            break;
    }
    typed_.push_back(press);
    // Keys named by a character may type one (arrows, F-keys and the like never do); the
    // character itself comes in the text event, after the layout and dead keys have had
    // their say.
    const SDL_Keycode sym = key.keysym.sym;
    awaiting_text_ = press.character == 0 && sym > 0 && (sym & SDLK_SCANCODE_MASK) == 0 && !ctrl;
}

void SdlPlatform::handle_text(const char* utf8) {
    for (const char c : cp437::from_utf8(utf8)) {
        const auto character = static_cast<std::uint8_t>(c);
        if (awaiting_text_ && !typed_.empty()) {
            typed_.back().character = character;
            awaiting_text_ = false;
        } else {
            typed_.push_back(KeyPress{0, character});
        }
    }
}

void SdlPlatform::drop_typed_keys() {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    typed_.clear();
    awaiting_text_ = false;
}

// --- Keyboard -----------------------------------------------------------------------------

void SdlPlatform::install_keyboard_hook(ScanCodeHook hook) {
    hook_ = std::move(hook);
    g_signals.fetch_or(kHookInstalled);
}

void SdlPlatform::remove_keyboard_hook() {
    g_signals.fetch_and(std::uint8_t(~kHookInstalled));
    hook_ = nullptr;
    // What was typed at the hook is gone, as it never reached the keyboard buffer.
    drop_typed_keys();
}

std::optional<KeyPress> SdlPlatform::read_key() {
    present_captured();
    for (;;) {
        pump_events();
        // A closed window cannot be typed into any more: that ends the input too.
        if (break_requested() || stop_requested()) return std::nullopt;
        if (!typed_.empty()) {
            const KeyPress press = typed_.front();
            typed_.pop_front();
            if (typed_.empty()) awaiting_text_ = false;
            return press;
        }
        const Ticks boundary = next_retrace_after(now());
        sleep_until(boundary);
        capture(boundary / kTicksPerRefresh);
        present_captured();
    }
}

// --- The rest -----------------------------------------------------------------------------

void SdlPlatform::report(std::string_view english_line) {
    std::fprintf(stderr, "tuikekone: %.*s\n", static_cast<int>(english_line.size()),
                 english_line.data());
}

std::unique_ptr<AudioOutput> SdlPlatform::open_audio(AudioSource& source) {
    return open_sdl_audio(source, settings_.sound);
}

std::optional<std::string> SdlPlatform::environment(std::string_view name) const {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace tk
