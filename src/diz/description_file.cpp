#include "diz/description_file.hpp"

#include <array>
#include <string>
#include <string_view>

#include "diz/description_lines.hpp"
#include "diz/replacement_file.hpp"
#include "dos/text_file.hpp"
#include "picture/screen.hpp"
#include "platform/cp437.hpp"
#include "platform/version.hpp"

namespace tk {
namespace {

constexpr std::string_view kDescriptionFile = "file_id.diz";

// The first lines older versions of the system wrote; a file that begins with one of them
// is theirs and is replaced. DDh DCh DEh is the little block emblem they began with.
constexpr std::array<std::string_view, 3> kOldHeaders = {
    "\xDD\xDC\xDE ORV teki uuden demon tekee",
    "\xDD\xDC\xDE TAAS UUSI VUOLASKA!! T\x84ll\x84",
    "\xDD\xDC\xDE UUTTAKIN UUDEMPI VUOLASKA!",
};
static_assert(kOldHeaders[0].size() == 30 && kOldHeaders[1].size() == 30 &&
              kOldHeaders[2].size() == 30);

constexpr std::uint32_t kPauseBeforePrompt = 600;
constexpr std::uint32_t kPauseAfterWriting = 2000;

// Where a guarded operation of the rewrite stops, for the I/O error line. The numbers are
// part of the output and never change.
enum Site : std::uint16_t {
    kSiteOldLine = 0x0410,
    kSiteReplaceLine = 0x0418,
    kSiteEmptyLine = 0x0420,
    kSitePrompt = 0x0428,
    kSiteName = 0x0430,
    kSiteCreate = 0x0440,
    kSiteFileLine = 0x0448,
    kSiteClose = 0x0460,
    kSiteDoneEmptyLine = 0x0470,
    kSiteDoneLine = 0x0478,
};

// The first line of the description file by the text-file rules, unguarded: a file that
// cannot be opened or read leaves its error pending and an empty line.
std::string first_line(const Directory& dir, IoStatus& io) {
    TextFile file(io);
    file.open_read(dir.path_for(kDescriptionFile));
    std::string line = file.read_line();
    file.close();
    return line;
}

bool is_old_header(std::string_view line) {
    for (std::string_view header : kOldHeaders) {
        if (line == header) return true;
    }
    return false;
}

void rewrite(const Directory& dir, Platform& platform, Console& c, IoStatus& io) {
    set_text_mode(platform);
    c.text_colour(kLightRed);
    c.write_line(std::string(kVersionLine) + " virhe: vanha file_id.diz.");
    c.check_io(kSiteOldLine);
    c.write_line(cp437::text("             tehdäänpä uusi sen tilalle!"));
    c.check_io(kSiteReplaceLine);
    c.write_line();
    c.check_io(kSiteEmptyLine);
    c.delay(kPauseBeforePrompt);

    c.text_colour(kLightGrey);
    c.write("kirjoita demon nimi ja paina enter: ");
    c.check_io(kSitePrompt);
    c.text_colour(kLightCyan);
    std::string demo_name = c.read_line();
    c.check_io(kSiteName);

    // Replaced under the name it already has, whatever its case.
    ReplacementFile file(io);
    file.create(dir.path_for(kDescriptionFile));
    c.check_io(kSiteCreate);
    std::uint16_t site = kSiteFileLine;
    for (const std::string& line : description_lines(demo_name)) {
        file.write_line(line);
        c.check_io(site++);
    }
    file.close();
    c.check_io(kSiteClose);

    c.write_line();
    c.check_io(kSiteDoneEmptyLine);
    c.text_colour(kLightGrey);
    c.write_line("kiva! luodaan uusi file_id.diz tiedosto.");
    c.check_io(kSiteDoneLine);
    c.delay(kPauseAfterWriting);
    set_graphics_mode(platform);
}

}  // namespace

bool description_file_is_current(const Directory& dir) {
    IoStatus io;
    std::string line = first_line(dir, io);
    return !is_old_header(line) && io.take() == 0;
}

void check_description_file(const Directory& dir, Platform& platform, Console& console,
                            IoStatus& io) {
    std::string line = first_line(dir, io);
    // The line is compared before the error is looked at: only a line that is no old
    // header needs a clean read for the file to be left alone.
    if (!is_old_header(line) && io.take() == 0) return;
    rewrite(dir, platform, console, io);
}

}  // namespace tk
