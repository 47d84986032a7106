/*
 * Runs the whole show in order: start-up checks and modes, choosing the song, and setting up the
 * buffers and the Esc hook. It then shows one picture per *.PCX file, each for as long as the song
 * position stays put, and finishes with the closing text. Stops are thrown as ProgramExit, which
 * run_show catches so it can give back the keyboard and the sound and return the exit code. Each
 * guarded console step is followed by check_io with a fixed site number. An observer in the
 * options, when one is given, is told when each picture starts, when each frame is drawn and when
 * a picture ends.
 */
#include "show/show.hpp"

#include <cstring>

#include "diz/description_file.hpp"
#include "dos/text_file.hpp"
#include "effects/effect_choice.hpp"
#include "effects/frame_effects.hpp"
#include "effects/wave_tables.hpp"
#include "music/music.hpp"
#include "picture/loader.hpp"
#include "picture/screen.hpp"
#include "platform/cp437.hpp"
#include "platform/program_exit.hpp"
#include "platform/version.hpp"
#include "platform/word16.hpp"
#include "show/abort.hpp"

namespace tk {
namespace {

// Where a guarded operation of the show stops, for the I/O error line. The numbers are part
// of the output and never change.
enum Site : std::uint16_t {
    kSiteNoMusicLine = 0x0110,
    kSiteTextOpen = 0x0240,
    kSiteTextEof = 0x0252,
    kSiteTextRead = 0x0261,
    kSiteTextWrite = 0x0270,
    kSiteTextClose = 0x0288,
    kSiteCreditLine = 0x02A0,
};

void start_up(ShowState& s) {
    if (s.platform.vga().mode != VideoMode::text) set_text_mode(s.platform);
    s.music.emplace(s.platform, s.console);
    std::optional<std::string> pause = s.platform.environment("VUOLASKA.TEXT");
    // The short pause is on when the option is set or when VUOLASKA.TEXT is exactly OFF; any other
    // value leaves it off.
    s.short_pause = s.options.short_pause || (pause && *pause == "OFF");
    build_wave_tables(s.waves);
    set_graphics_mode(s.platform);
    s.escape_held = false;
    if (!s.options.skip_description_file) {
        check_description_file(s.directory, s.platform, s.console, s.io);
    }
}

void choose_music(ShowState& s) {
    if (const int error = s.directory.listing_error()) {
        // The show goes on as DOS would, finding nothing; the user learns why.
        s.platform.report("cannot read the directory " + s.directory.root().string() + ": " +
                          std::strerror(error));
    }
    if (auto music = find_music(s.directory)) {
        s.music->start_song(music->file, music->player);
        return;
    }
    set_text_mode(s.platform);
    s.console.text_colour(kLightRed);
    s.console.write_line(std::string(kVersionLine) + cp437::text(" ei löydä musiikkia!"));
    s.console.check_io(kSiteNoMusicLine);
    // The message stays for 1 or 3 seconds before exit_without_music throws.
    s.console.delay(s.short_pause ? 1000 : 3000);
    exit_without_music(s);
}

void set_up_show(ShowState& s) {
    install_keyboard_hook(s);
    s.work_buffer = std::make_unique<Block>();
    s.picture_buffer = std::make_unique<Block>();
    clear_buffer(screen(s.platform));
    clear_buffer(s.work_buffer->data());
    clear_buffer(s.picture_buffer->data());
}

void show_picture(ShowState& s, const FoundFile& file) {
    // The position is taken before the picture loads. As a result, the loop below always draws at
    // least one frame, and it ends on the first frame after the song moves on.
    s.start_position = s.song_position();
    load_picture(s.io, file.path, s.picture_buffer->data(), kScreenWidth, kScreenHeight, s.palette);
    wait_retrace(s.platform);
    // All colours go black first, so nothing shows while the frame is cleared and the new palette
    // is written.
    for (int i = 0; i < 256; ++i) set_colour(s.platform, static_cast<std::uint8_t>(i), 0, 0, 0);
    clear_buffer(screen(s.platform));
    write_palette(s.platform, s.palette);
    wait_retrace(s.platform);
    s.effect = choose_effect(file.name, s.waves);
    s.frame_counter = 0;
    if (s.options.observer) s.options.observer->picture_started(s, file);
    for (;;) {
        draw_effect_frame(s.effect, {s.platform, s.console, *s.picture_buffer, *s.work_buffer,
                                     s.palette, s.waves, s.frame_counter});
        // A closed window or a signal stops the show the way Esc does.
        if (s.escape_held || s.platform.stop_requested()) abort_show(s, "");
        if (s.options.observer) s.options.observer->frame_drawn(s);
        // The counter goes back to 0 after 65535.
        s.frame_counter = wrap16(s.frame_counter + 1);
        if (s.song_position() != s.start_position) break;
    }
    if (s.options.observer) s.options.observer->picture_ended(s);
}

void show_closing_text(ShowState& s, const FoundFile& file) {
    s.console.text_colour(kLightGrey);
    TextFile text(s.io);
    text.open_read(file.path);
    s.console.check_io(kSiteTextOpen);
    for (;;) {
        // eof is tested before every read, so an empty file writes nothing. The text is copied one
        // byte at a time, with its I/O checked after each step.
        bool at_end = text.eof();
        s.console.check_io(kSiteTextEof);
        if (at_end) break;
        char c = static_cast<char>(text.read_char());
        s.console.check_io(kSiteTextRead);
        s.console.write(std::string_view(&c, 1));
        s.console.check_io(kSiteTextWrite);
    }
    text.close();
    s.console.check_io(kSiteTextClose);
}

void closing(ShowState& s) {
    remove_keyboard_hook(s);
    // A stop that came during the show after the last frame's test is still the show's.
    if (s.platform.stop_requested()) abort_show(s, "");
    s.shut_down_music();
    wait_retrace(s.platform);
    set_text_mode(s.platform);
    wait_retrace(s.platform);
    // Only the first *.TXT match is shown; if there is none, the credit line is written instead.
    if (auto txt = DirectorySearch(s.directory, "*.TXT").next()) {
        show_closing_text(s, *txt);
    } else {
        s.console.text_colour(kLightCyan);
        s.console.write_line("made with " + std::string(kVersionLine) + " by VIRNA/ORV");
        s.console.check_io(kSiteCreditLine);
    }
    s.work_buffer.reset();
    s.picture_buffer.reset();
}

}  // namespace

int run_show(ShowState& s) {
    try {
        start_up(s);
        choose_music(s);
        set_up_show(s);
        DirectorySearch pictures(s.directory, "*.PCX");
        while (auto file = pictures.next()) show_picture(s, *file);
        closing(s);
        return 0;
    } catch (const ProgramExit& exit) {
        // The stops that end the program elsewhere (the I/O error stop, Ctrl-Break at the
        // console) still give the keyboard and the sound back.
        remove_keyboard_hook(s);
        // shut_down_music may itself throw ProgramExit. That second exit is swallowed, so the
        // first exit's code is the one returned. Exceptions of any other type are not caught here.
        try {
            s.shut_down_music();
        } catch (const ProgramExit&) {
            // Already on the way out with the first exit's code.
        }
        return exit.code;
    }
}

int run_show(Platform& platform, const std::filesystem::path& directory,
             const ShowOptions& options) {
    // Both overloads only build a ShowState from the given directory and run it.
    ShowState state(platform, directory, options);
    return run_show(state);
}

int run_show(Platform& platform, const Directory& directory, const ShowOptions& options) {
    ShowState state(platform, directory, options);
    return run_show(state);
}

}  // namespace tk
