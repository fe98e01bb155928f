// Fontconfig's view of the installed fonts: for a family and a style, the file it would
// use, kept only when the file really is of that family (fontconfig otherwise offers its
// nearest substitute, which would change every text the platform draws).

#include "platform/gdi/font_lookup.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat::text {

namespace {

std::string StyleFile(FcConfig* config, const std::string& family, bool bold, bool italic) {
    FcPattern* want = FcPatternCreate();
    if (!want) return {};
    FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(want, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(want, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(want, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result = FcResultNoMatch;
    FcPattern* got = FcFontMatch(config, want, &result);
    FcPatternDestroy(want);
    std::string path;
    if (got) {
        FcChar8* name = nullptr;
        FcChar8* file = nullptr;
        int weight = 0, slant = 0;
        bool sameFamily = FcPatternGetString(got, FC_FAMILY, 0, &name) == FcResultMatch &&
                          std::strcmp(reinterpret_cast<const char*>(name), family.c_str()) == 0;
        // A regular face offered for a bold or slanted request is the caller's own fallback
        // to make, not this one's.
        bool sameStyle = FcPatternGetInteger(got, FC_WEIGHT, 0, &weight) == FcResultMatch &&
                         FcPatternGetInteger(got, FC_SLANT, 0, &slant) == FcResultMatch &&
                         (weight >= FC_WEIGHT_DEMIBOLD) == bold && (slant != FC_SLANT_ROMAN) == italic;
        if (sameFamily && sameStyle && FcPatternGetString(got, FC_FILE, 0, &file) == FcResultMatch)
            path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(got);
    }
    return path;
}

}  // namespace

std::vector<FaceFamily> FindFaceFamilies(const std::vector<std::string>& names) {
    std::vector<FaceFamily> out;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return out;
    for (const std::string& name : names) {
        FaceFamily f{StyleFile(config, name, false, false), StyleFile(config, name, true, false),
                     StyleFile(config, name, false, true), StyleFile(config, name, true, true)};
        if (!f.regular.empty() || !f.bold.empty()) out.push_back(std::move(f));
    }
    FcConfigDestroy(config);
    return out;
}

int FontFilesOutOfReach() {
    FcChar8* file = FcConfigFilename(nullptr);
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
    if (file) FcStrFree(file);
    return error == EMFILE || error == ENFILE || error == ENOMEM ? error : 0;
}

}  // namespace plat::text
