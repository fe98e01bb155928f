// Every frame the saver shows, pinned by hash: the screen at each present, then the back
// buffer and the scratch surface as the drawing calls left them. The hashes were taken from
// the straightforward drawing code; a faster platform must show the same pixels.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "password/scrambler.h"
#include "platform/backend/headless/image_io.h"
#include "platform/core/calendar.h"
#include "platform/gdi/font_engine.h"
#include "platform/gdi/gdi_internal.h"
#include "support/pixel_hash.h"
#include "tests/saver_fixture.h"

namespace {

using support::PixelHash;

struct FrameCase {
    int width, height;
    int rows;
    int ticks;  // animation ticks before the end (or before the wake-up input)
    DWORD clock;
    bool prompt;  // protection on: wake it, type a wrong password, dismiss the notice
    uint64_t hash;
};

// The frames with the prompt hold text, whose pixels FreeType draws from the installed face
// files; another FreeType or other face files draw other (equally right) pixels. So their
// hashes are kept per FreeType version and face files, each exact where it was taken.
struct TextRendering {
    const char* freetype;  // FreeType's version
    uint64_t faces;        // FNV-1a of the dialog face's and the system face's files
    struct Pin {
        const char* name;  // the case's test name
        uint64_t hash;
    } pins[3];
};

const TextRendering kTextRenderings[] = {
    // Debian 12: FreeType 2.12.1, fonts-liberation2 2.1.5-1
    {"2.12.1", 0xb96bd496652809d3ull,
     {{"640x480_rows100_ticks3_prompt", 0xf6e0ca92a425c746ull},
      {"1920x1080_rows20_ticks3_prompt", 0x9425bdc2e0e805d7ull},
      {"1920x1080_rows100_ticks2_prompt", 0x38d74beb99267475ull}}},
    // Debian 13: FreeType 2.13.3, fonts-liberation 2.1.5-3 (one pixel of the bold caption
    // differs from Debian 12's)
    {"2.13.3", 0x8e0c8e2b4932c29dull,
     {{"640x480_rows100_ticks3_prompt", 0x8f9fc0f694d4c227ull},
      {"1920x1080_rows20_ticks3_prompt", 0xdd59123f489e8f66ull},
      {"1920x1080_rows100_ticks2_prompt", 0x0d51ebb251eec2d8ull}}},
};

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

// The pinned hash of a case with text on this machine's FreeType and faces, or 0 with `why`.
uint64_t TextPin(const std::string& name, std::string& why) {
    auto dialog = plat::text::DialogFont();
    auto system = plat::text::SystemFont();
    if (!dialog || !system) {
        why = "no dialog face is installed (scripts/install-deps.sh installs Liberation Sans)";
        return 0;
    }
    const std::string freetype = FreeTypeVersion();
    const uint64_t faces = FileHash(dialog->FilePath()) * 31 + FileHash(system->FilePath());
    for (const TextRendering& r : kTextRenderings)
        if (freetype == r.freetype && faces == r.faces)
            for (const TextRendering::Pin& pin : r.pins)
                if (name == pin.name) return pin.hash;
    char key[160];
    std::snprintf(key, sizeof key, "{\"%s\", 0x%016llxull}", freetype.c_str(), static_cast<unsigned long long>(faces));
    why = "no hash is pinned for text drawn by FreeType " + freetype + " from " + dialog->FilePath() + " and " +
          system->FilePath() + " (kTextRenderings key " + key + "): look at the frames, then pin them";
    return 0;
}

class FramePixels : public SaverFixture, public ::testing::WithParamInterface<FrameCase> {};

// A copy of a memory DC's pixels, read through BitBlt as any other caller would.
void HashDC(PixelHash& hash, HDC source, int16_t w, int16_t h) {
    HDC copy = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(copy, w, h);
    HGDIOBJ old = SelectObject(copy, bitmap);
    BitBlt(copy, 0, 0, w, h, source, 0, 0, SRCCOPY);
    hash.Add(*plat::gdi::SurfaceOfDC(copy));
    SelectObject(copy, old);
    DeleteObject(bitmap);
    DeleteDC(copy);
}

// A failed case's last frame and back buffer as PNG files, for a look at what changed; where
// they went, as a line of the failure message.
std::string SavePictures(const plat::Surface& lastFrame, HDC back, int16_t w, int16_t h) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string stem = ::testing::TempDir() + "frame_pixels_" + name.substr(name.find('/') + 1);
    HDC copy = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(copy, w, h);
    HGDIOBJ old = SelectObject(copy, bitmap);
    BitBlt(copy, 0, 0, w, h, back, 0, 0, SRCCOPY);
    bool saved = plat::WritePng(lastFrame, stem + "_screen.png") && plat::WritePng(*plat::gdi::SurfaceOfDC(copy), stem + "_back.png");
    SelectObject(copy, old);
    DeleteObject(bitmap);
    DeleteDC(copy);
    return saved ? "The last frame and the back buffer: " + stem + "_screen.png, " + stem + "_back.png.\n"
                 : "The pictures could not be written to " + stem + "_*.png.\n";
}

TEST_P(FramePixels, EveryFrameAsBefore) {
    const FrameCase& c = GetParam();
    Boot(c.width, c.height);
    plat::SetCalendarClock(c.clock);
    std::string profile = "[ScreenSaver.Marivelle]\r\nTrelvos=" + std::to_string(c.rows) + "\r\n";
    if (c.prompt) {
        char stored[21] = "SECRET";
        ScramblePassword(stored);
        profile += "PWProtected=1\r\nRefresh Speed=40\r\n[ScreenSaver]\r\nPassword=" + std::string(stored) + "\r\n";
    }
    WriteProfile(profile);

    PixelHash hash;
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
        hash.Add(b.Screen());
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                if (shown.At(x, y) == b.Screen().At(x, y)) continue;
                bool in = false;
                for (const plat::IRect& r : b.LastPresented()) in = in || r.Contains(x, y);
                if (!in) ++unpresented;
            }
        shown.CopyFrom(b.Screen(), b.Screen().Bounds(), 0, 0);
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
    hash.Add(static_cast<uint64_t>(frames));
    HashDC(hash, SaverCanvas.backDC, ClientArea.width, ClientArea.height);
    HashDC(hash, SaverCanvas.scratchDC, kScratchSize, kScratchSize);
    backend_->SetPresentHandler(nullptr);
    uint64_t want = c.hash;
    std::string why;
    if (c.prompt) {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        want = TextPin(name.substr(name.find('/') + 1), why);
    }
    if (hash.value() != want)
        ADD_FAILURE() << std::hex << "the frames hash to 0x" << hash.value() << ", pinned 0x" << want << " " << why
                      << "\n"
                      << SavePictures(backend_->Screen(), SaverCanvas.backDC, ClientArea.width, ClientArea.height)
                      << "If the new pixels are meant, look at the pictures, then pin the new hash in "
                      << (c.prompt ? "kTextRenderings" : "kCases")
                      << " in tests/animation/frame_pixels_test.cpp and say why in the commit.";
    if (IsWindow(SaverWindow)) DestroyWindow(SaverWindow);
}

// Sizes from small to 4K, row counts on both sides of the 50-row switch to whole-buffer
// copies, the first frames and later ones, and the prompt and its notice over the saver.
const FrameCase kCases[] = {
    // width, height, rows, ticks, clock, prompt, hash (with the prompt: in kTextRenderings)
    {640, 480, 0, 5, 1000, false, 0xfd6b775f53eddb45ull},
    {640, 480, 1, 40, 1000, false, 0x3b624cf7d77c0fb1ull},
    {640, 480, 5, 30, 77, false, 0xd96c4842ba87b497ull},
    {800, 600, 10, 30, 1000, false, 0xfbd50d56e1112b23ull},
    {800, 600, 25, 20, 123456, false, 0x17a01c1e2fe35113ull},
    {800, 600, 50, 20, 1000, false, 0x9eac7051654e2846ull},
    {800, 600, 51, 20, 1000, false, 0x751983153b9773a5ull},
    {800, 600, 100, 20, 4000000000u, false, 0x426633feb959c34eull},
    {1920, 1080, 49, 12, 1000, false, 0xd51dbf0bcde35aceull},
    {1920, 1080, 50, 12, 99, false, 0xde4fdf3a75689176ull},
    {1920, 1080, 51, 12, 99, false, 0x749fddeba626dad2ull},
    {1920, 1080, 100, 12, 1000, false, 0x9ecf9ce7b822db10ull},
    {3840, 2160, 100, 4, 1000, false, 0x3b4af4d4405cd80eull},
    {3840, 2160, 30, 4, 5, false, 0xd88bbd75d8dffd50ull},
    {640, 480, 100, 3, 1000, true, 0},
    {1920, 1080, 20, 3, 1000, true, 0},
    {1920, 1080, 100, 2, 31337, true, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, FramePixels, ::testing::ValuesIn(kCases), [](const ::testing::TestParamInfo<FrameCase>& param) {
    const FrameCase& c = param.param;
    return std::to_string(c.width) + "x" + std::to_string(c.height) + "_rows" + std::to_string(c.rows) + "_ticks" +
           std::to_string(c.ticks) + (c.prompt ? "_prompt" : "");
});

}  // namespace
