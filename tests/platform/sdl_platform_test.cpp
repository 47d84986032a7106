// The window backend in this process, on SDL's offscreen video driver: key events are fed in
// through SDL's own queue, signals are raised for real.

#include "platform/sdl/sdl_platform.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tk {
namespace {

// Builds a key event as SDL delivers one and puts it on SDL's own queue. The pressed state follows
// from the type, and sym, mod and repeat default to a fresh press with no keycode or modifiers.
void push_key(Uint32 type, SDL_Scancode code, SDL_Keycode sym = SDLK_UNKNOWN, Uint16 mod = 0,
              Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = code;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// The event is zeroed first and at most size-1 bytes are copied, so the text stays terminated.
void push_text(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

void push_quit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// A wait that never ends would hang the suite: after a while a SIGTERM, which the platform
// takes as a request to end, makes every wait return so that the test fails instead.
class Watchdog {
  public:
    // The watch thread starts at construction and waits up to 10 s for cancellation. The predicate
    // also covers spurious wakeups and a cancel that came before the wait began.
    Watchdog()
        : thread_([this] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, std::chrono::seconds(10), [this] { return cancelled_; })) {
                  kill(getpid(), SIGTERM);
              }
          }) {}
    // The flag is set under the lock before the notify, so the waiting thread cannot miss it. The
    // join means no SIGTERM is sent after the watchdog is gone, and tests declare it after the
    // platform, so it is destroyed first.
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            cancelled_ = true;
        }
        done_.notify_one();
        thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool cancelled_ = false;
    // It is declared last so that the mutex, condition and flag it uses exist before the thread
    // starts.
    std::thread thread_;
};

class SdlPlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The offscreen driver needs no display. Fullscreen is unset so each platform starts
        // windowed, which the F11 test asserts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        unsetenv("TUIKEKONE_FULLSCREEN");
    }
};

TEST_F(SdlPlatformTest, HookGetsEveryKeyEventAndNothingTypedIsKept) {
    SdlPlatform platform;
    Watchdog watchdog;
    std::vector<std::uint8_t> codes;
    platform.install_keyboard_hook([&](std::uint8_t code) { codes.push_back(code); });
    // Trace of the expected codes: Escape press gives 0x01, its repeat 0x01 again, and its release
    // 0x81 with the high bit set. Up is extended, so 0xE0 comes before 0x48 and before its release
    // 0xC8. Left Ctrl gives 0x1D and C gives 0x2E, while the text event adds nothing.
    push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_UNKNOWN, 0, 1);
    push_key(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_UP);
    push_key(SDL_KEYUP, SDL_SCANCODE_UP);
    // Ctrl+C is only keys to the hook, not a break.
    push_key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL);
    push_text("a");
    // The retrace wait is where the queued events reach the hook.
    platform.wait_retrace();
    EXPECT_EQ(codes,
              (std::vector<std::uint8_t>{0x01, 0x01, 0x81, 0xE0, 0x48, 0xE0, 0xC8, 0x1D, 0x2E}));
    EXPECT_FALSE(platform.break_requested());
    EXPECT_FALSE(platform.stop_requested());

    // Typed while the hook was in place but not yet looked at: gone with the hook.
    push_key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    push_text("a");
    // Removing the hook drops the A and its text still queued, so the next key read is Return.
    platform.remove_keyboard_hook();
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
    const auto key = platform.read_key();
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->scan_code, 0x1C);
    EXPECT_EQ(key->character, 0x0D);
    EXPECT_EQ(codes.size(), 9u);
}

TEST_F(SdlPlatformTest, ReadKeyGivesScanCodeAndCodePage437Character) {
    SdlPlatform platform;
    Watchdog watchdog;
    push_key(SDL_KEYDOWN, SDL_SCANCODE_APOSTROPHE, 0xE4);
    push_text("\xC3\xA4");  // a-umlaut on a Finnish layout
    push_key(SDL_KEYUP, SDL_SCANCODE_APOSTROPHE, 0xE4);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT);
    push_text("A");
    push_key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_LEFT, SDLK_LEFT);
    push_text("\xE2\x82\xAC");  // the euro sign, which code page 437 lacks
    struct Expected {
        std::uint8_t scan, character;
    };
    // Releases and Shift alone give nothing. The ä key gives its position's scan code with the
    // code page byte from its text. Keys that type no text give their control character or 0, and
    // keypad Enter reads like Return. Text with no key of its own reads as scan 0, with an
    // underscore for the euro.
    for (const Expected& e :
         {Expected{0x28, 0x84}, Expected{0x1E, 'A'}, Expected{0x0E, 0x08}, Expected{0x01, 0x1B},
          Expected{0x1C, 0x0D}, Expected{0x4B, 0x00}, Expected{0x00, '_'}}) {
        const auto key = platform.read_key();
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->scan_code, e.scan);
        EXPECT_EQ(key->character, e.character);
    }
}

TEST_F(SdlPlatformTest, F11AndAltEnterToggleFullscreenAndTypeNothing) {
    SdlPlatform platform;
    Watchdog watchdog;
    SDL_Window* window = nullptr;
    // The platform's window is found by probing SDL window IDs.
    for (Uint32 id = 1; id < 16 && window == nullptr; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    auto fullscreen = [&] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; };
    ASSERT_FALSE(fullscreen());

    // A repeat toggles nothing, Alt+Enter toggles as F11 does, and Shift does not stop F11 from
    // toggling.
    struct Step {
        SDL_Scancode code;
        SDL_Keycode sym;
        Uint16 mod;
        Uint8 repeat;
        bool fullscreen_after;
    } steps[] = {
        {SDL_SCANCODE_F11, SDLK_F11, 0, 0, true},
        {SDL_SCANCODE_F11, SDLK_F11, 0, 1, true},  // held down: no second toggle
        {SDL_SCANCODE_F11, SDLK_F11, 0, 0, false},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, 0, true},
        {SDL_SCANCODE_F11, SDLK_F11, KMOD_LSHIFT, 0, false},
    };
    for (const Step& step : steps) {
        push_key(SDL_KEYDOWN, step.code, step.sym, step.mod, step.repeat);
        push_key(SDL_KEYUP, step.code, step.sym, step.mod);
        // A short delay lets the platform handle the queued pair before the window flags are read.
        platform.delay_ms(1);
        EXPECT_EQ(fullscreen(), step.fullscreen_after) << SDL_GetScancodeName(step.code);
    }
    // None of them is a key at the console: the next one read is the one typed after.
    push_key(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x);
    push_text("x");
    const auto key = platform.read_key();
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->character, 'x');
}

TEST_F(SdlPlatformTest, CtrlCAtTheWindowIsABreak) {
    SdlPlatform platform;
    push_key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
    // Without a hook, Ctrl+C ends the read with no key, not even the Return queued after it, and
    // sets only the break flag. No watchdog is needed because the read does not wait.
    EXPECT_FALSE(platform.read_key().has_value());
    EXPECT_TRUE(platform.break_requested());
    EXPECT_FALSE(platform.stop_requested());
}

TEST_F(SdlPlatformTest, SigintIsABreakAtTheConsoleAndAStopDuringTheShow) {
    struct sigaction before {};
    // The handler in place before is recorded, so the check at the end shows that each platform
    // puts it back.
    sigaction(SIGINT, nullptr, &before);
    {
        SdlPlatform platform;
        raise(SIGINT);
        platform.delay_ms(1);
        EXPECT_TRUE(platform.break_requested());
        EXPECT_FALSE(platform.stop_requested());
        // With no hook SIGINT is a break. With a hook it is a stop, and removing the hook
        // afterwards does not turn it into a break.
        EXPECT_FALSE(platform.read_key().has_value());
    }
    {
        SdlPlatform platform;
        platform.install_keyboard_hook([](std::uint8_t) {});
        raise(SIGINT);
        platform.wait_retrace();
        EXPECT_TRUE(platform.stop_requested());
        platform.remove_keyboard_hook();
        EXPECT_FALSE(platform.break_requested());
    }
    {
        SdlPlatform platform;
        platform.install_keyboard_hook([](std::uint8_t) {});
        raise(SIGTERM);
        platform.wait_retrace();
        EXPECT_TRUE(platform.stop_requested());
    }
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// A signal is judged by whether the keyboard hook was installed when it arrived, however
// late the platform looks at it: one that came during the show and is still unseen when
// the hook goes must not turn into a Ctrl-Break at the abort's console.
TEST_F(SdlPlatformTest, ASignalCountsInThePhaseItArrivedIn) {
    struct Case {
        int signal_number;
        bool hook;
        bool is_break;
        bool is_stop;
    };
    // At the console every signal is a break, and SIGTERM and SIGHUP are also stops. In the show
    // each one is only a stop.
    const Case cases[] = {
        {SIGINT, true, false, true},  {SIGTERM, true, false, true}, {SIGHUP, true, false, true},
        {SIGINT, false, true, false}, {SIGTERM, false, true, true}, {SIGHUP, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal_number)) +
                     (c.hook ? " in the show" : " at the console"));
        // Each round gets a new platform, so no flag carries over from the case before.
        SdlPlatform platform;
        struct sigaction taken {};
        sigaction(c.signal_number, nullptr, &taken);
        // Unhandled, it would end the test program itself.
        ASSERT_NE(taken.sa_handler, SIG_DFL);
        if (c.hook) platform.install_keyboard_hook([](std::uint8_t) {});
        raise(c.signal_number);
        // The hook goes before the platform has looked at any event, so only the phase at arrival
        // can decide the outcome.
        if (c.hook) platform.remove_keyboard_hook();
        EXPECT_EQ(platform.break_requested(), c.is_break);
        EXPECT_EQ(platform.stop_requested(), c.is_stop);
        // Looking at the events afterwards changes nothing.
        platform.wait_retrace();
        EXPECT_EQ(platform.break_requested(), c.is_break);
        EXPECT_EQ(platform.stop_requested(), c.is_stop);
    }
    struct sigaction after {};
    sigaction(SIGHUP, nullptr, &after);
    // SIGHUP is back to its default once the last platform is gone.
    EXPECT_EQ(after.sa_handler, SIG_DFL);
}

TEST_F(SdlPlatformTest, ClosingTheWindowStopsTheShowOrBreaksTheConsole) {
    {
        SdlPlatform platform;
        platform.install_keyboard_hook([](std::uint8_t) {});
        push_quit();
        platform.wait_retrace();
        EXPECT_TRUE(platform.stop_requested());
        EXPECT_FALSE(platform.break_requested());
    }
    {
        SdlPlatform platform;
        // With no hook, a close ends the read and is both a break and a stop.
        push_quit();
        EXPECT_FALSE(platform.read_key().has_value());
        EXPECT_TRUE(platform.break_requested());
        EXPECT_TRUE(platform.stop_requested());
    }
}

TEST_F(SdlPlatformTest, WaitsEndOnTheRefreshGridOfTheMonotonicClock) {
    SdlPlatform platform;
    for (int i = 0; i < 3; ++i) {
        // Each retrace wait ends on or after the next refresh boundary counted from before the
        // wait.
        const Ticks before = platform.now();
        platform.wait_retrace();
        EXPECT_GE(platform.now(), next_retrace_after(before));
    }
    const Ticks before = platform.now();
    platform.delay_ms(20);
    EXPECT_GE(platform.now(), before + 20 * kTicksPerMs);
    const Ticks t = platform.now();
    // A zero delay returns within one refresh period.
    platform.delay_ms(0);
    EXPECT_LT(platform.now() - t, kTicksPerRefresh);
}

TEST_F(SdlPlatformTest, HoldEndsAtAFreshKeyPressNotARepeat) {
    SdlPlatform platform;
    Watchdog watchdog;
    platform.vga().text.write("held");
    std::atomic<bool> fresh_press_sent{false};
    // After 30 ms the typist sends Shift alone and a repeated Escape, neither of which may end the
    // hold, and 60 ms later a fresh Space. The flag is set before that push, so a hold that ended
    // early would find it still false.
    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        push_key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
        push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        fresh_press_sent = true;
        push_key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE);
    });
    platform.hold();
    EXPECT_TRUE(fresh_press_sent.load());
    typist.join();
    EXPECT_FALSE(platform.break_requested());
}

}  // namespace
}  // namespace tk
