// Fontconfig's view of the installed fonts: for a family and a style, the file it would
// use, kept only when the file really is of that family (fontconfig otherwise offers its
// nearest substitute, which would change every text the platform draws).

#include "platform/gdi/font_lookup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/gdi/font_calls.h"

namespace plat::text {

namespace {

std::string StyleFile(const FontCalls& fc, FcConfig* config, const std::string& family, bool bold, bool italic) {
    FcPattern* want = fc.FcPatternCreate();
    if (!want) return {};
    fc.FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    fc.FcPatternAddInteger(want, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    fc.FcPatternAddInteger(want, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    fc.FcPatternAddBool(want, FC_SCALABLE, FcTrue);
    fc.FcConfigSubstitute(config, want, FcMatchPattern);
    fc.FcDefaultSubstitute(want);
    FcResult result = FcResultNoMatch;
    FcPattern* got = fc.FcFontMatch(config, want, &result);
    fc.FcPatternDestroy(want);
    std::string path;
    if (got) {
        FcChar8* name = nullptr;
        FcChar8* file = nullptr;
        int weight = 0, slant = 0;
        bool sameFamily = fc.FcPatternGetString(got, FC_FAMILY, 0, &name) == FcResultMatch &&
                          std::strcmp(reinterpret_cast<const char*>(name), family.c_str()) == 0;
        // A regular face offered for a bold or slanted request is the caller's own fallback
        // to make, not this one's.
        bool sameStyle = fc.FcPatternGetInteger(got, FC_WEIGHT, 0, &weight) == FcResultMatch &&
                         fc.FcPatternGetInteger(got, FC_SLANT, 0, &slant) == FcResultMatch &&
                         (weight >= FC_WEIGHT_DEMIBOLD) == bold && (slant != FC_SLANT_ROMAN) == italic;
        if (sameFamily && sameStyle && fc.FcPatternGetString(got, FC_FILE, 0, &file) == FcResultMatch)
            path = reinterpret_cast<const char*>(file);
        fc.FcPatternDestroy(got);
    }
    return path;
}

}  // namespace

std::vector<FaceFamily> FindFaceFamilies(const std::vector<std::string>& names) {
    std::vector<FaceFamily> out;
    const FontCalls* fc = Fonts();
    FcConfig* config = fc ? fc->FcInitLoadConfigAndFonts() : nullptr;
    if (!config) return out;
    for (const std::string& name : names) {
        FaceFamily f{StyleFile(*fc, config, name, false, false), StyleFile(*fc, config, name, true, false),
                     StyleFile(*fc, config, name, false, true), StyleFile(*fc, config, name, true, true)};
        if (!f.regular.empty() || !f.bold.empty()) out.push_back(std::move(f));
    }
    fc->FcConfigDestroy(config);
    return out;
}

int FontFilesOutOfReach() {
    const FontCalls* fc = Fonts();
    FcChar8* file = fc ? fc->FcConfigFilename(nullptr) : nullptr;
    const char* path = file ? reinterpret_cast<const char*>(file) : "/etc/fonts/fonts.conf";
    // Fontconfig reads its configuration with three files open at once (fonts.conf, the
    // conf.d directory and a file it includes), and quietly skips what it cannot open.
    int fds[3] = {-1, -1, -1};
    int error = 0;
    for (int& fd : fds) {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = errno;
            break;
        }
    }
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
    if (file) fc->FcStrFree(file);
    return error == EMFILE || error == ENFILE || error == ENOMEM ? error : 0;
}

}  // namespace plat::text
