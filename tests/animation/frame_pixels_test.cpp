// Every frame the saver shows, pinned by hash: the screen at each present, then the back
// buffer and the scratch surface as the drawing calls left them, one hash each, kept in
// frame_hashes.txt beside this file. The hashes were taken from the straightforward drawing
// code; a faster platform must show the same pixels. A failure writes the first picture that
// differs (and the frame before it) as PNG files.

#include <fcntl.h>
#include <ft2build.h>
#include <sys/file.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "password/scrambler.h"
#include "platform/backend/headless/image_io.h"
#include "platform/core/calendar.h"
#include "platform/gdi/font_engine.h"
#include "platform/gdi/gdi_internal.h"
#include "support/pixel_hash.h"
#include "tests/saver_fixture.h"

namespace {

struct FrameCase {
    int width, height;
    int rows;
    int ticks;  // animation ticks before the end (or before the wake-up input)
    DWORD clock;
    bool prompt;  // protection on: wake it, type a wrong password, dismiss the notice
};

// One picture of a case: "frame1", "frame2", ... for the screen at each present, then
// "back" and "scratch".
struct Picture {
    std::string name;
    uint64_t hash;
    bool operator==(const Picture&) const = default;
};

// Set in the environment, the cases pin what they show instead of comparing it.
bool Pinning() {
    const char* v = std::getenv("MARIVELLE_PIN_FRAMES");
    return v && *v && std::string(v) != "0";
}

// The pins: one line "<key> <picture> <hex hash>" per picture, in the order shown; '#' starts
// a comment. The key is the case's name, with the text rendering for the cases with text.
std::vector<Picture> LoadPins(const std::string& key) {
    std::vector<Picture> pins;
    std::ifstream in(MARIVELLE_FRAME_HASHES);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string k, name, hex;
        if (!(fields >> k >> name >> hex) || k[0] == '#' || k != key) continue;
        pins.push_back({name, std::stoull(hex, nullptr, 16)});
    }
    return pins;
}

// Replaces the key's lines with `pictures` where they stood (a new key goes to the end),
// keeping every other line; locked, as ctest runs the cases side by side.
bool StorePins(const std::string& key, const std::vector<Picture>& pictures) {
    int fd = open(MARIVELLE_FRAME_HASHES, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) {
        if (fd >= 0) close(fd);
        return false;
    }
    std::vector<std::string> lines;
    {
        std::ifstream in(MARIVELLE_FRAME_HASHES);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    std::vector<std::string> mine;
    for (const Picture& p : pictures) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(p.hash));
        mine.push_back(key + " " + p.name + " " + hex);
    }
    std::vector<std::string> out;
    bool placed = false;
    for (const std::string& line : lines) {
        if (line.compare(0, key.size() + 1, key + " ") != 0) {
            out.push_back(line);
        } else if (!placed) {
            out.insert(out.end(), mine.begin(), mine.end());
            placed = true;
        }
    }
    if (!placed) out.insert(out.end(), mine.begin(), mine.end());
    bool ok;
    {
        std::ofstream file(MARIVELLE_FRAME_HASHES, std::ios::trunc);
        for (const std::string& line : out) file << line << '\n';
        ok = static_cast<bool>(file.flush());
    }
    close(fd);
    return ok;
}

uint64_t FileHash(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return support::HashBytes(bytes.data(), bytes.size());
}

std::string FreeTypeVersion() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return "?";
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(lib, &major, &minor, &patch);
    FT_Done_FreeType(lib);
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

// The frames with the prompt hold text, whose pixels FreeType draws from the installed face
// files; another FreeType or other face files draw other (equally right) pixels. So their
// pins are kept per FreeType version and face files, each exact where it was taken: the key
// "<case>@<FreeType version>/<hash of the two face files>". Empty, with `why`, when no
// dialog face is installed.
std::string TextKey(const std::string& name, std::string& why) {
    auto dialog = plat::text::DialogFont();
    auto system = plat::text::SystemFont();
    if (!dialog || !system) {
        why = "no dialog face is installed (scripts/install-deps.sh installs Liberation Sans)";
        return "";
    }
    const uint64_t faces = FileHash(dialog->FilePath()) * 31 + FileHash(system->FilePath());
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(faces));
    why = "(text drawn by FreeType " + FreeTypeVersion() + " from " + dialog->FilePath() + " and " +
          system->FilePath() + ")";
    return name + "@" + FreeTypeVersion() + "/" + hex;
}

class FramePixels : public SaverFixture, public ::testing::WithParamInterface<FrameCase> {
protected:
    // Runs the case and checks every frame shown; with `lentBuffers`, the display lends that
    // many buffers of its own as the screen and shows each in turn, and what it shows must be
    // the same frames. `shared`: the screen is write-protected from each present until the
    // drawing says it is about to touch it, as memory an X server is still reading.
    void Check(int lentBuffers, bool shared = false);
};

// A copy of a memory DC's pixels, read through BitBlt as any other caller would.
plat::Surface ReadDC(HDC source, int16_t w, int16_t h) {
    HDC copy = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(copy, w, h);
    HGDIOBJ old = SelectObject(copy, bitmap);
    BitBlt(copy, 0, 0, w, h, source, 0, 0, SRCCOPY);
    plat::Surface pixels(w, h);
    pixels.CopyFrom(*plat::gdi::SurfaceOfDC(copy), pixels.Bounds(), 0, 0);
    SelectObject(copy, old);
    DeleteObject(bitmap);
    DeleteDC(copy);
    return pixels;
}

// The pictures a case shows, hashed as they come and held against the pins; the first
// one that differs is written at once, with the frame shown before it, while both exist.
class Pictures {
public:
    Pictures(std::vector<Picture> pins, bool compare) : pins_(std::move(pins)), compare_(compare) {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        stem_ = ::testing::TempDir() + "frame_pixels_" + name.substr(name.find('/') + 1) + "_";
    }

    // `before` is the frame shown before this picture, if there was one.
    void Add(const std::string& name, const plat::Surface& pixels, const plat::Surface* before) {
        const Picture p{name, support::HashPixels(pixels)};
        const size_t i = shown_.size();
        shown_.push_back(p);
        if (!compare_ || first_ || (i < pins_.size() && pins_[i] == p)) return;
        first_ = i + 1;
        written_ = plat::WritePng(pixels, stem_ + name + ".png");
        if (before) written_ = written_ && plat::WritePng(*before, stem_ + "before_" + name + ".png");
        hadBefore_ = before != nullptr;
    }

    const std::vector<Picture>& Shown() const { return shown_; }
    bool Differs() const { return shown_ != pins_; }

    // Which picture differs first and where it went, as the failure's message.
    std::string Report() const {
        const size_t i = first_ ? first_ - 1 : shown_.size();
        auto describe = [i](const std::vector<Picture>& list) {
            if (i >= list.size()) return std::string("nothing");
            char hex[17];
            std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(list[i].hash));
            return list[i].name + " (hash " + hex + ")";
        };
        std::string r = "Picture " + std::to_string(i + 1) + " of the " + std::to_string(shown_.size()) + " shown (" +
                        std::to_string(pins_.size()) + " pinned) is the first that differs: " + describe(shown_) +
                        " where the pins have " + describe(pins_) + ".\n";
        if (!first_) return r;
        if (!written_) return r + "Its picture could not be written to " + stem_ + "*.png.\n";
        r += "It is " + stem_ + shown_[i].name + ".png";
        if (hadBefore_) r += "; the frame shown before it, " + stem_ + "before_" + shown_[i].name + ".png";
        return r + ".\n";
    }

private:
    std::vector<Picture> pins_;
    bool compare_;
    std::vector<Picture> shown_;
    size_t first_ = 0;  // 1 + the index of the first picture that differs; 0 while none does
    bool written_ = false, hadBefore_ = false;
    std::string stem_;
};

void FramePixels::Check(int lentBuffers, bool shared) {
    const FrameCase& c = GetParam();
    std::string key = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    key = key.substr(key.find('/') + 1);
    std::string why;
    if (c.prompt) key = TextKey(key, why);
    ASSERT_FALSE(key.empty()) << why;
    const bool pinning = Pinning();
    if (pinning && (lentBuffers || shared)) GTEST_SKIP() << "the pins are taken from the display's own screen";
    Pictures pictures(LoadPins(key), !pinning);

    Boot(c.width, c.height);
    backend_->SetLentBuffers(lentBuffers);
    backend_->SetSharedScreen(shared);
    plat::SetCalendarClock(c.clock);
    std::string profile = "[ScreenSaver.Marivelle]\r\nTrelvos=" + std::to_string(c.rows) + "\r\n";
    if (c.prompt) {
        char stored[21] = "SECRET";
        ScramblePassword(stored);
        profile += "PWProtected=1\r\nRefresh Speed=40\r\n[ScreenSaver]\r\nPassword=" + std::string(stored) + "\r\n";
    }
    WriteProfile(profile);

    int frames = 0;
    bool promptSeen = false;
    // A real display shows only what is presented: every pixel that changed since the last
    // present must lie in a rectangle of this one.
    plat::Surface shown(c.width, c.height);
    shown.Fill(shown.Bounds(), 0);
    long unpresented = 0;
    backend_->SetPresentHandler([&](plat::HeadlessBackend& b) {
        ++frames;
        if (GetActiveWindow() != SaverWindow) promptSeen = true;
        const plat::Surface& now = b.Shown();
        pictures.Add("frame" + std::to_string(frames), now, frames > 1 ? &shown : nullptr);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                if (shown.At(x, y) == now.At(x, y)) continue;
                bool in = false;
                for (const plat::IRect& r : b.LastPresented()) in = in || r.Contains(x, y);
                if (!in) ++unpresented;
            }
        shown.CopyFrom(now, now.Bounds(), 0, 0);
    });
    StartSaver();
    ASSERT_TRUE(SaverWindow);
    ASSERT_TRUE(RunTicks(c.ticks));
    if (c.prompt) {
        Script(events::KeyDown('A'));  // wakes the saver: the prompt
        Script(events::KeyUp('A'), 1);
        Script(events::Text("x"), 300);
        Script(events::KeyDown(VK_RETURN), 400);  // wrong: the notice over the prompt
        Script(events::KeyUp(VK_RETURN), 401);
        Script(events::KeyDown(VK_RETURN), 800);  // dismissed: the saver goes on
        Script(events::KeyUp(VK_RETURN), 801);
        Script(events::Of(plat::EventType::Terminate), 1200);
        EXPECT_EQ(RunUntilQuit(), 0);
        EXPECT_TRUE(promptSeen);
        EXPECT_TRUE(IsWindow(SaverWindow));
    }
    EXPECT_EQ(unpresented, 0) << "pixels changed without being presented";
    backend_->SetPresentHandler(nullptr);
    pictures.Add("back", ReadDC(SaverCanvas.backDC, ClientArea.width, ClientArea.height), nullptr);
    pictures.Add("scratch", ReadDC(SaverCanvas.scratchDC, kScratchSize, kScratchSize), nullptr);
    if (IsWindow(SaverWindow)) DestroyWindow(SaverWindow);

    if (!pictures.Differs()) return;
    if (pinning) {
        EXPECT_TRUE(StorePins(key, pictures.Shown())) << "could not write " << MARIVELLE_FRAME_HASHES;
        std::printf("[  pinned  ] %zu pictures of %s in %s\n", pictures.Shown().size(), key.c_str(),
                    MARIVELLE_FRAME_HASHES);
        return;
    }
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() +
                             std::string(".") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ADD_FAILURE() << "The pictures of " << key << " are not the pinned ones" << (why.empty() ? "" : " ") << why << ".\n"
                  << pictures.Report()
                  << "If the new pixels are meant, look at them, then pin them all and review the change:\n"
                  << "  MARIVELLE_PIN_FRAMES=1 " << std::filesystem::read_symlink("/proc/self/exe").string()
                  << " --gtest_filter='" << test << "'\n"
                  << "  git diff " << MARIVELLE_FRAME_HASHES << "\n"
                  << "and say in the commit why the pixels changed.";
}

TEST_P(FramePixels, EveryFrameAsBefore) { Check(0); }
// Two buffers, as a display that lets go of a buffer as soon as the next is shown; three, as
// one that still reads the shown buffer while the next waits.
TEST_P(FramePixels, EveryFrameAsBeforeOnTwoLentBuffers) { Check(2); }
TEST_P(FramePixels, EveryFrameAsBeforeOnThreeLentBuffers) { Check(3); }
// A write to the screen the drawing gate did not announce would fault.
TEST_P(FramePixels, EveryFrameAsBeforeOnASharedScreen) { Check(0, true); }

// Sizes from small to 4K, row counts on both sides of the 50-row switch to whole-buffer
// copies, the first frames and later ones, and the prompt and its notice over the saver.
const FrameCase kCases[] = {
    // width, height, rows, ticks, clock, prompt
    {640, 480, 0, 5, 1000, false},
    {640, 480, 1, 40, 1000, false},
    {640, 480, 5, 30, 77, false},
    {800, 600, 10, 30, 1000, false},
    {800, 600, 25, 20, 123456, false},
    {800, 600, 50, 20, 1000, false},
    {800, 600, 51, 20, 1000, false},
    {800, 600, 100, 20, 4000000000u, false},
    {1920, 1080, 49, 12, 1000, false},
    {1920, 1080, 50, 12, 99, false},
    {1920, 1080, 51, 12, 99, false},
    {1920, 1080, 100, 12, 1000, false},
    {3840, 2160, 100, 4, 1000, false},
    {3840, 2160, 30, 4, 5, false},
    {640, 480, 100, 3, 1000, true},
    {1920, 1080, 20, 3, 1000, true},
    {1920, 1080, 100, 2, 31337, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, FramePixels, ::testing::ValuesIn(kCases), [](const ::testing::TestParamInfo<FrameCase>& param) {
    const FrameCase& c = param.param;
    return std::to_string(c.width) + "x" + std::to_string(c.height) + "_rows" + std::to_string(c.rows) + "_ticks" +
           std::to_string(c.ticks) + (c.prompt ? "_prompt" : "");
});

}  // namespace
