#include "show/show.hpp"

#include "diz/description_file.hpp"
#include "effects/effect_choice.hpp"
#include "effects/frame_effects.hpp"
#include "effects/wave_tables.hpp"
#include "music/music.hpp"
#include "picture/loader.hpp"
#include "picture/screen.hpp"
#include "platform/cp437.hpp"
#include "platform/program_exit.hpp"
#include "platform/text_file.hpp"
#include "show/abort.hpp"

namespace tk {
namespace {

// Where a guarded operation of the show stops, for the I/O error line.
enum Site : std::uint16_t {
    kSiteNoMusicLine = 0x0110,
    kSiteTextOpen = 0x0240,
    kSiteTextEof = 0x0252,
    kSiteTextRead = 0x0261,
    kSiteTextWrite = 0x0270,
    kSiteTextClose = 0x0288,
    kSiteCreditLine = 0x02A0,
};

constexpr std::uint8_t kLightGrey = 7;
constexpr std::uint8_t kLightCyan = 11;
constexpr std::uint8_t kLightRed = 12;

void start_up(ShowState& s) {
    if (s.platform.vga().mode != VideoMode::text) set_text_mode(s);
    music_set_up(s);
    s.palette_ref = &s.palette;
    std::optional<std::string> pause = s.platform.environment("VUOLASKA.TEXT");
    s.short_pause = pause && *pause == "OFF" ? 1 : 0;
    build_wave_tables(s.waves);
    set_graphics_mode(s);
    s.escape_held = 0;
    if (!s.options.skip_description_file) check_description_file(s);
}

void choose_music(ShowState& s) {
    if (auto s3m = DirectorySearch(s.directory, "*.S3M").next()) {
        start_song(s, *s3m, ModulePlayer::s3m);
        return;
    }
    if (auto mod = DirectorySearch(s.directory, "*.MOD").next()) {
        start_song(s, *mod, ModulePlayer::mod);
        return;
    }
    set_text_mode(s);
    s.console.text_colour(kLightRed);
    s.console.write_line(std::string(kVersionLine) + cp437::text(" ei löydä musiikkia!"));
    s.console.check_io(kSiteNoMusicLine);
    s.console.delay(s.short_pause == 1 ? 1000 : 3000);
    exit_without_music(s);
}

void set_up_show(ShowState& s) {
    install_keyboard_hook(s);
    s.work_buffer = std::make_unique<Block>();
    s.picture_buffer = std::make_unique<Block>();
    clear_buffer(s.screen());
    clear_buffer(s.work_buffer->data());
    clear_buffer(s.picture_buffer->data());
}

void show_picture(ShowState& s, const FoundFile& file) {
    s.start_position = song_position(s);
    load_picture(s, file, s.picture_buffer->data(), 320, 200);
    wait_retrace(s);
    for (int i = 0; i < 256; ++i) set_colour(s, static_cast<std::uint8_t>(i), 0, 0, 0);
    clear_buffer(s.screen());
    write_palette(s);
    wait_retrace(s);
    choose_effect(s, file.name);
    s.frame_counter = 0;
    if (s.options.observer) s.options.observer->picture_started(s, file);
    for (;;) {
        if (s.effect_kind == 0) {
            wait_retrace(s);
            copy_buffer(s.picture_buffer->data(), s.screen());
        } else {
            draw_effect_frame(s, s.effect_kind, s.effect_param);
        }
        // A closed window or a signal stops the show the way Esc does.
        if (s.escape_held == 1 || s.platform.stop_requested()) abort_show(s, "");
        if (s.options.observer) s.options.observer->frame_drawn(s);
        s.frame_counter = static_cast<std::uint16_t>(s.frame_counter + 1);
        if (song_position(s) != s.start_position) break;
    }
    if (s.options.observer) s.options.observer->picture_ended(s);
}

void show_closing_text(ShowState& s, const FoundFile& file) {
    s.console.text_colour(kLightGrey);
    TextFile text(s.io);
    text.open_read(file.path);
    s.console.check_io(kSiteTextOpen);
    for (;;) {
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
    music_shut_down(s);
    wait_retrace(s);
    set_text_mode(s);
    wait_retrace(s);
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
        try {
            music_shut_down(s);
        } catch (const ProgramExit&) {
            // Already on the way out with the first exit's code.
        }
        return exit.code;
    }
}

int run_show(Platform& platform, const std::filesystem::path& directory,
             const ShowOptions& options) {
    ShowState state(platform, directory, options);
    return run_show(state);
}

}  // namespace tk
