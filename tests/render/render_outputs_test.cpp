// Where the render's outputs go: a link is followed and the file it leads to replaced, a
// FIFO, a device or standard output is written in place and stays what it was.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>

#include "render/render_binary.hpp"
#include "support/child_process.hpp"
#include "support/songs.hpp"
#include "support/temp_dir.hpp"

namespace tk {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A FIFO and a reader on it, from before the program opens it until it has closed it.
class FifoReader {
  public:
    // If mkfifo or open fails, fd_ stays -1, no thread starts and ok() reports false.
    explicit FifoReader(const fs::path& path) {
        if (::mkfifo(path.c_str(), 0600) != 0) return;
        // Not blocking: the program may open its end at any time, or never.
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // The read end is already open, so the program's later open for writing finds a reader.
        // The thread collects whatever it writes from then on.
        if (fd_ >= 0) thread_ = std::thread([this] { run(); });
    }
    // Destruction stops and joins the thread, so the thread never touches members of a destroyed
    // object.
    ~FifoReader() { finish(); }

    bool ok() const { return fd_ >= 0; }
    // What was read, once the program has ended.
    const std::string& bytes() {
        // finish joins the reader thread before bytes_ is handed out, so nothing appends to the
        // string while the caller reads it.
        finish();
        return bytes_;
    }

  private:
    void finish() {
        // After stop_ is set, run keeps draining while data is there and returns after the first
        // pass that finds none. finish can be called twice: the thread is joined only while
        // joinable, and fd_ is closed only while not -1.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    void run() {
        char buffer[65536];
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            // stop_ is read before the poll. A stop request that arrives during a pass therefore
            // still gets one more poll and read, and bytes already in the FIFO are not lost.
            const bool stopping = stop_;
            // The 20 ms timeout keeps the loop coming back to the stop check while no writer is
            // present.
            if (::poll(&p, 1, 20) > 0) {
                const ssize_t n = ::read(fd_, buffer, sizeof buffer);
                if (n > 0) {
                    bytes_.append(buffer, std::size_t(n));
                    continue;
                }
                // A zero read without POLLHUP falls through to the stop check instead of ending
                // the loop.
                if (n == 0 && (p.revents & POLLHUP)) return;  // the writer has closed it
            }
            if (stopping) return;
        }
    }

    int fd_ = -1;
    // Atomic because finish writes it from the test's thread while run reads it on the reader
    // thread.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    // Only the reader thread appends to it until finish has joined that thread.
    std::string bytes_;
};

// Shared by make_null_device, which creates a node with this number, and is_null_device, which
// compares st_rdev against it.
const dev_t kNullDevice = makedev(1, 3);

// A device node of our own, a null device: only root can make one.
bool make_null_device(const fs::path& path) {
    // Returns false when not running as root or when mknod fails; the callers then skip the case
    // or leave that name out.
    return ::getuid() == 0 && ::mknod(path.c_str(), S_IFCHR | 0666, kNullDevice) == 0;
}

bool is_null_device(const fs::path& path) {
    // lstat, so a link at the path is not followed: the node itself must be the character device.
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode) &&
           info.st_rdev == kNullDevice;
}

bool is_a_fifo(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

std::uint32_t le32(const std::string& b, std::size_t at) {
    // Little-endian 32-bit read. Each byte goes through uint8_t first, so bytes above 0x7F are not
    // sign-extended. Bytes 01 00 00 00 give 1, and FF FF FF FF gives 0xFFFFFFFF.
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 |
           std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

// Names left behind by a write under a temporary name.
std::vector<std::string> temporaries_under(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        // Matches any entry under dir, file or directory, whose name contains ".part-" anywhere.
        if (e.path().filename().string().find(".part-") != std::string::npos) {
            found.push_back(e.path().string());
        }
    }
    return found;
}

enum class Where { fifo, device, link, dangling_link, standard_output, own_descriptor };

struct OutputCase {
    const char* option;  // --timeline, --audio, --frames (its first frame) or --video
    Where where;
    // The case's name, used both by PrintTo and as the instantiated test's suffix.
    const char* name;
};

// Lets gtest print a case by its name rather than as the struct's raw bytes.
void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderOutputs : public ::testing::TestWithParam<OutputCase> {};

// The bytes are what the option writes; `in_place` when nothing could go back over them.
void expect_output(const std::string& option, const std::string& bytes, bool in_place) {
    // A WAV header alone is 44 bytes, so each kind of output must carry some content beyond that
    // size.
    ASSERT_GT(bytes.size(), 44u);
    if (option == "--timeline") {
        const json t = json::parse(bytes);
        EXPECT_EQ(t["pictures"].size(), 1u);
        EXPECT_EQ(t["exit_code"], 0);
    } else if (option == "--audio") {
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(bytes.substr(8, 4), "WAVE");
        EXPECT_EQ(bytes.substr(36, 4), "data");
        // The sample data after the 44-byte header comes in whole 4-byte frames.
        EXPECT_EQ((bytes.size() - 44) % 4, 0u);
        // Written in place, the sizes cannot be filled in at the end: "up to the end".
        EXPECT_EQ(le32(bytes, 4), in_place ? 0xFFFFFFFFu : bytes.size() - 8);
        // For a file that can be rewritten at the end, a 1044-byte result holds 1036 at offset 4
        // and 1000 at offset 40.
        EXPECT_EQ(le32(bytes, 40), in_place ? 0xFFFFFFFFu : bytes.size() - 44);
    } else if (option == "--frames") {
        // Only the first frame's PNG signature is checked, since --frames names a directory and
        // the case prepared its first file.
        EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1A\n");
    } else {
        // A whole Matroska file that ffprobe reads, picture and sound.
        test::TempDir probe_dir;
        // ffprobe is given a path to open, so bytes taken from a FIFO or from standard output are
        // first copied into a temporary file.
        const fs::path copy = probe_dir.write("v.mkv", bytes);
        auto probe = test::run_program(
            "/usr/bin/ffprobe",
            {"-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", copy.string()});
        EXPECT_EQ(probe.exit_code, 0) << probe.err;
        // csv=p=0 prints one codec_type per line in stream order: the picture stream first, then
        // the sound.
        EXPECT_EQ(probe.out, "video\naudio\n");
    }
}

TEST_P(RenderOutputs, AreWrittenWhereThePathLeadsAndItStaysWhatItWas) {
    const OutputCase& c = GetParam();
    const std::string option = c.option;
    // elsewhere holds link targets outside the output directory, so the checks can tell the link
    // from the file it leads to.
    test::TempDir demo, out, elsewhere;
    test::write_fast_mod(demo, "SONG.MOD", 2);
    demo.write("MITÄÄN1.PCX", test::fixture_pcx(1));

    // --timeline and --frames both get .json here; for --frames the name is replaced just below.
    std::string extension = option == "--audio" ? ".wav" : option == "--video" ? ".mkv" : ".json";
    fs::path name = out / ("out" + extension);
    std::string argument = name.string();
    // --frames takes a directory and writes 000000.png first, so that name is the one made into a
    // FIFO, a device or a link.
    if (option == "--frames") {
        fs::create_directory(out / "f");
        name = out / "f" / "000000.png";
        argument = (out / "f").string();
    }
    const fs::path target = elsewhere / ("target" + extension);
    std::optional<FifoReader> reader;
    switch (c.where) {
        case Where::fifo:
            // The reader is opened before the render runs, so it is there whenever the program
            // opens the FIFO.
            reader.emplace(name);
            ASSERT_TRUE(reader->ok());
            break;
        case Where::device:
            if (!make_null_device(name)) GTEST_SKIP() << "making a device node needs root";
            break;
        case Where::link:
            // The target exists with mode 0640 so the test can show that replacing it keeps the
            // permissions.
            elsewhere.write(target.filename().string(), "the old contents");
            ::chmod(target.c_str(), 0640);
            fs::create_symlink(target, name);
            break;
        case Where::dangling_link:
            // A relative link to a file that does not exist yet: the render has to create the file
            // where the link leads.
            fs::create_symlink(fs::relative(target, name.parent_path()), name);
            break;
        case Where::standard_output:
            argument = "-";
            break;
        case Where::own_descriptor:
            // /dev/fd/1 names the program's own standard output by path rather than by "-".
            argument = "/dev/fd/1";
            break;
    }
    std::vector<std::string> args = {option, argument, "--size", "64x48", "--hold", "0"};
    // Standard output has no file name to take the container from, so --format names it.
    if (option == "--video" && argument == "-") args.insert(args.end(), {"--format", "mkv"});
    if (c.where == Where::link) args.push_back("--force");  // it replaces the old contents
    args.push_back(demo.path().string());

    auto run = test::run_render(args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    switch (c.where) {
        case Where::fifo:
            EXPECT_TRUE(is_a_fifo(name));
            // A FIFO cannot be rewound, so its bytes are checked as written in place.
            expect_output(option, reader->bytes(), true);
            break;
        case Where::device:
            // The device swallows the bytes, so only the node's survival as the same null device
            // is checked.
            EXPECT_TRUE(is_null_device(name));
            break;
        case Where::link:
        case Where::dangling_link:
            EXPECT_TRUE(fs::is_symlink(name));
            // Both sides are canonicalised, so the link still resolving to the target shows that
            // the render wrote through it and did not replace the link itself.
            EXPECT_EQ(fs::canonical(name), fs::canonical(target));
            // symlink_status on the target: what the render left there is a regular file, not
            // another link.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
            if (c.where == Where::link) {
                // The file it replaces keeps its permissions.
                EXPECT_EQ(fs::status(target).permissions(),
                          fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
            }
            // A regular file can be rewritten at the end, so the WAV sizes must be filled in.
            expect_output(option, test::read_file(target), false);
            break;
        case Where::standard_output:
        case Where::own_descriptor:
            expect_output(option, run.out, true);
            break;
    }
    // Only the standard-output cases may leave anything on the program's standard output.
    if (c.where != Where::standard_output && c.where != Where::own_descriptor) {
        EXPECT_EQ(run.out, "");
    }
    // No temporary names may remain next to the output or next to a link's target.
    EXPECT_EQ(temporaries_under(out.path()), std::vector<std::string>{});
    EXPECT_EQ(temporaries_under(elsewhere.path()), std::vector<std::string>{});
}

// Twenty cases: --frames has no standard-output case, and --audio and --video have no /dev/fd/1
// case.
INSTANTIATE_TEST_SUITE_P(
    Paths, RenderOutputs,
    ::testing::Values(OutputCase{"--timeline", Where::fifo, "TimelineFifo"},
                      OutputCase{"--timeline", Where::device, "TimelineDevice"},
                      OutputCase{"--timeline", Where::link, "TimelineLink"},
                      OutputCase{"--timeline", Where::dangling_link, "TimelineDanglingLink"},
                      OutputCase{"--timeline", Where::standard_output, "TimelineDash"},
                      OutputCase{"--timeline", Where::own_descriptor, "TimelineDevFd1"},
                      OutputCase{"--audio", Where::fifo, "AudioFifo"},
                      OutputCase{"--audio", Where::device, "AudioDevice"},
                      OutputCase{"--audio", Where::link, "AudioLink"},
                      OutputCase{"--audio", Where::dangling_link, "AudioDanglingLink"},
                      OutputCase{"--audio", Where::standard_output, "AudioDash"},
                      OutputCase{"--frames", Where::fifo, "FrameFifo"},
                      OutputCase{"--frames", Where::device, "FrameDevice"},
                      OutputCase{"--frames", Where::link, "FrameLink"},
                      OutputCase{"--frames", Where::dangling_link, "FrameDanglingLink"},
                      OutputCase{"--video", Where::fifo, "VideoFifo"},
                      OutputCase{"--video", Where::device, "VideoDevice"},
                      OutputCase{"--video", Where::link, "VideoLink"},
                      OutputCase{"--video", Where::dangling_link, "VideoDanglingLink"},
                      OutputCase{"--video", Where::standard_output, "VideoDash"}),
    [](const auto& info) { return std::string(info.param.name); });

// An interrupted render takes back the frames it wrote, and only those: a frame's name that
// is a link loses the file written through it, a FIFO or a device stays.
TEST(RenderOutputs, AnInterruptedRenderRemovesOnlyTheFilesItWrote) {
    test::TempDir demo, out, elsewhere;
    test::write_fast_mod(demo, "SONG.MOD", 1);  // never moves on: the show runs until stopped
    demo.write("MITÄÄN1.PCX", test::fixture_pcx(1));
    const fs::path frames = out / "f";
    fs::create_directory(frames);
    // Frame 0 is a link to a file that does not exist yet, so the render creates first.png in
    // elsewhere through it.
    fs::create_symlink(elsewhere / "first.png", frames / "000000.png");
    // Frame 1 is a FIFO with a reader waiting on it.
    FifoReader reader(frames / "000001.png");
    ASSERT_TRUE(reader.ok());
    // Without root, frame 2 becomes an ordinary frame file, which the render then has to remove.
    const bool device = make_null_device(frames / "000002.png");
    // A file the render never wrote, which must survive the clean-up.
    elsewhere.write("kept.txt", "not the render's");

    // ChildProcess is used directly, rather than run_render, so the test can signal the render
    // while it is still running.
    test::ChildProcess render({TK_RENDER_BINARY, "--no-progress", "--seconds", "3600", "--frames",
                               frames.string(), "--size", "64x48", demo.path().string()},
                              demo.path(), {});
    // Polls every 10 ms, up to about 10 s, for the 101st frame.
    for (int i = 0; i < 1000 && !fs::exists(frames / "000100.png"); ++i) ::usleep(10'000);
    EXPECT_TRUE(fs::exists(frames / "000100.png"));
    EXPECT_TRUE(fs::exists(elsewhere / "first.png"));
    // Exit code 130 follows the shell convention for a signal: 128 plus SIGINT's number 2.
    render.signal(SIGINT);
    ASSERT_EQ(render.wait(std::chrono::seconds(60)), 130) << render.err();

    EXPECT_TRUE(fs::is_symlink(frames / "000000.png"));
    // The file written through the link is removed, while the link itself stays.
    EXPECT_FALSE(fs::exists(elsewhere / "first.png"));
    EXPECT_TRUE(is_a_fifo(frames / "000001.png"));
    // The reader still holds the PNG that went into the FIFO before the interrupt.
    EXPECT_EQ(reader.bytes().substr(0, 4), "\x89PNG");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(frames)) left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    if (device) {
        EXPECT_TRUE(is_null_device(frames / "000002.png"));
        // Every frame from 000003.png on is gone, and only the prepared names remain.
        EXPECT_EQ(left, (std::vector<std::string>{"000000.png", "000001.png", "000002.png"}));
    } else {
        EXPECT_EQ(left, (std::vector<std::string>{"000000.png", "000001.png"}));
    }
    EXPECT_EQ(test::read_file(elsewhere / "kept.txt"), "not the render's");
}

// An existing file is replaced only with --force (standard input here is no terminal, so
// there is no one to ask): without it, one line, the file as it was, and nothing else written.
TEST(RenderOutputs, AnExistingFileIsReplacedOnlyWithForce) {
    test::TempDir demo;
    test::write_fast_mod(demo, "SONG.MOD", 2);
    demo.write("MITÄÄN1.PCX", test::fixture_pcx(1));
    // Each output option gets a fresh output directory of its own but the same demo.
    for (const char* option : {"--timeline", "--audio", "--frames", "--video"}) {
        SCOPED_TRACE(option);
        test::TempDir out;
        const std::string o = option;
        fs::path existing = out / (o == "--audio" ? "a.wav" : o == "--video" ? "v.mkv" : "t.json");
        std::string argument = existing.string();
        if (o == "--frames") {
            fs::create_directory(out / "f");
            existing = out / "f" / "000000.png";
            argument = (out / "f").string();
        }
        // The existing file is written by its path relative to out, for example "f/000000.png" for
        // --frames.
        out.write(fs::relative(existing, out.path()).string(), "an earlier render's");
        // The timeline beside it shows that nothing at all is written.
        std::vector<std::string> args = {option, argument, "--size", "64x48", "--hold", "0"};
        // --timeline gets no second output, since its own file is the one refused.
        if (o != "--timeline") args.insert(args.end(), {"--timeline", (out / "u.json").string()});
        args.push_back(demo.path().string());

        auto refused = test::run_render(args);
        // The refusal exits with 1, unlike the 2 of a command-line mistake.
        EXPECT_EQ(refused.exit_code, 1);
        EXPECT_NE(refused.err.find(existing.string() + " exists; --force replaces it"),
                  std::string::npos)
            << refused.err;
        // Exactly one newline on standard error: the refusal line and nothing more.
        EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
        EXPECT_EQ(test::read_file(existing), "an earlier render's");
        EXPECT_FALSE(fs::exists(out / "u.json"));

        // The arguments are otherwise the same, so --force alone decides whether the file is
        // replaced.
        args.insert(args.begin(), "--force");
        auto forced = test::run_render(args);
        EXPECT_EQ(forced.exit_code, 0) << forced.err;
        EXPECT_NE(test::read_file(existing), "an earlier render's");
    }
}

// The render on a terminal (a pseudo-terminal): what it wrote there, and its exit code. It is
// given `answer` once it asks its question.
std::pair<std::string, int> render_on_a_terminal(std::vector<std::string> args,
                                                 const std::string& answer) {
    // The binary's path becomes argv[0], and execv runs that path.
    args.insert(args.begin(), TK_RENDER_BINARY);
    std::vector<char*> argv;
    // The pointers point into args, which stays alive until execv in the child.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int terminal = -1;
    // forkpty gives the child a pseudo-terminal as its standard input, output and error, and gives
    // the parent the master side in terminal.
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // A failed forkpty returns this text with code -1.
    if (pid < 0) return {"forkpty failed", -1};
    std::string seen;
    bool answered = false;
    // Until the program has gone (the terminal then reads as an error); a guard, not a timing.
    for (int waited = 0; waited < 60'000;) {
        pollfd fd = {terminal, POLLIN, 0};
        // Only poll timeouts add to waited: 600 idle polls of 100 ms end the loop, however long
        // the reads took before.
        if (::poll(&fd, 1, 100) == 0) {
            waited += 100;
            continue;
        }
        char buffer[256];
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, std::size_t(n));
        // The answer is sent only after the prompt has appeared. answered records only a complete
        // write, so a short write is tried again after the next read.
        if (!answered && seen.find("[y/N] ") != std::string::npos) {
            answered = ::write(terminal, answer.data(), answer.size()) == ssize_t(answer.size());
        }
    }
    ::close(terminal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1.
    return {seen, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(RenderOutputs, OnATerminalTheUserIsAskedBeforeAFileIsReplaced) {
    test::TempDir demo, out;
    test::write_fast_mod(demo, "SONG.MOD", 2);
    demo.write("MITÄÄN1.PCX", test::fixture_pcx(1));
    const fs::path existing = out.write("t.json", "an earlier render's");
    const std::vector<std::string> args = {"--no-progress", "--timeline", existing.string(),
                                           demo.path().string()};

    const auto [no_screen, no_code] = render_on_a_terminal(args, "n\n");
    // The prompt carries the file's full path and ends with the [y/N] choice.
    EXPECT_NE(no_screen.find("replace " + existing.string() + "? [y/N] "), std::string::npos)
        << no_screen;
    EXPECT_EQ(no_code, 1) << no_screen;
    EXPECT_EQ(test::read_file(existing), "an earlier render's");

    const auto [yes_screen, yes_code] = render_on_a_terminal(args, "y\n");
    EXPECT_EQ(yes_code, 0) << yes_screen;
    // The "y" run replaced the old text with a full timeline holding the demo's one picture.
    EXPECT_EQ(test::read_json(existing)["pictures"].size(), 1u);
}

TEST(RenderOutputs, StandardOutputTakesOneOutputAndAVideoNeedsItsContainerNamed) {
    // Each of these is a usage error with one line: a video on standard output without --format,
    // two outputs on standard output, frames on standard output, --format without a video on
    // standard output, and a container named avi.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--video", "-", "d"},
          {"--audio", "-", "--timeline", "-", "d"},
          {"--video", "-", "--format", "mkv", "--audio", "-", "d"},
          {"--frames", "-", "d"},
          {"--format", "mkv", "d"},
          {"--video", "-", "--format", "avi", "d"}}) {
        auto run = test::run_render(args);
        EXPECT_EQ(run.exit_code, 2) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

}  // namespace
}  // namespace tk
