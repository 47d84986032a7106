#pragma once
// The machine as the show sees it: display, clock, keyboard, sound output and environment.
// The show talks to nothing else; the SDL window and the headless recorder implement it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio.hpp"
#include "platform/clock.hpp"
#include "platform/keyboard.hpp"
#include "platform/vga.hpp"

namespace tk {

class Platform {
  public:
    virtual ~Platform() = default;

    // --- Display ------------------------------------------------------------------------
    // The display state the show writes. Presented (or recorded) at every retrace.
    virtual Vga& vga() = 0;
    // Switches to mode 13h (frame memory cleared, BIOS colours) or mode 03h (text screen
    // cleared, cursor top left). Does not wait.
    virtual void set_mode(VideoMode mode);

    // --- Time ---------------------------------------------------------------------------
    // Returns at the end of the next vertical retrace: the next 1/70.086 s boundary. The
    // display state as it stands then is what that refresh shows.
    virtual void wait_retrace() = 0;
    // Pauses for ms milliseconds (0: no pause). Refreshes that fall inside are shown.
    virtual void delay_ms(std::uint32_t ms) = 0;
    // Show time since the platform was made.
    virtual Ticks now() const = 0;

    // --- Keyboard -----------------------------------------------------------------------
    // While a hook is installed every key event goes to it and to nothing else, and
    // nothing typed is kept for read_key afterwards.
    virtual void install_keyboard_hook(ScanCodeHook hook) = 0;
    virtual void remove_keyboard_hook() = 0;
    // Waits for the next key pressed (for line input). Returns nothing when a break was
    // requested meanwhile (see break_requested).
    virtual std::optional<KeyPress> read_key() = 0;
    // Ctrl+C at the window or SIGINT at the terminal: the console's Ctrl-Break. Sticky.
    virtual bool break_requested() const = 0;
    // The user asked the program to end: the window was closed, SIGTERM or SIGHUP, or a
    // break while the keyboard hook is installed. Sticky. The show treats it as Esc held
    // down. Whether a request is a stop or a break is settled by the hook as it was when
    // the request came, not when it is looked at.
    virtual bool stop_requested() const = 0;

    // --- Console bell -------------------------------------------------------------------
    virtual void bell() {}

    // --- Diagnostics --------------------------------------------------------------------
    // One line in English for the user, beside the system's own texts (which stay as they
    // are): why something the show met could not be done. Goes to standard error.
    virtual void report(std::string_view english_line) = 0;

    // --- Sound --------------------------------------------------------------------------
    // Starts playing source. A platform without a sound device returns an output that
    // consumes the sound silently at real-time pace; it never fails.
    virtual std::unique_ptr<AudioOutput> open_audio(AudioSource& source) = 0;

    // --- Environment --------------------------------------------------------------------
    virtual std::optional<std::string> environment(std::string_view name) const = 0;
};

}  // namespace tk
