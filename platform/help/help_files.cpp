// The help files shipped inside the platform, as data, and the look-up of a topic by file
// name and context number.

#include "platform/help/help_files.h"

namespace plat::help {

namespace {

const HelpTopic kControlTopics[] = {
    {9000, "Screen Saver Password",
     "A screen saver password keeps passers-by from simply turning the screen saver off: "
     "before it gives the screen back, the screen saver asks for the password.\n\n"
     "To set a password, type it in the New Password box, type it again in the Retype New "
     "Password box, and choose OK.\n\n"
     "To change the password, first type the old one in the Old Password box; then type the "
     "new one twice.\n\n"
     "Capital and small letters count as the same. A password has at most 20 characters. To "
     "remove it, leave both new password boxes empty and choose OK."},
};

const HelpFile kFiles[] = {
    {"control.hlp", kControlTopics},
};

// The name after the last directory separator of either kind, or after a drive letter.
const char* BareName(const char* path) {
    const char* bare = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') bare = p + 1;
    return bare;
}

}  // namespace

const HelpTopic* FindHelpTopic(const char* file, DWORD context) {
    if (!file) return nullptr;
    const char* bare = BareName(file);
    for (const HelpFile& f : kFiles) {
        if (lstrcmpi(f.name, bare) != 0) continue;
        for (const HelpTopic& t : f.topics)
            if (t.context == context) return &t;
        return nullptr;
    }
    return nullptr;
}

}  // namespace plat::help
