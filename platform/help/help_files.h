// The help files built into the platform: each a bare file name and its topics, found by the
// context number a program asks for. The viewer shows what this table holds.
#pragma once

#include <span>

#include "platform/win16.h"

namespace plat::help {

struct HelpTopic {
    DWORD context;
    const char* title;
    const char* text;  // paragraphs separated by an empty line
};

struct HelpFile {
    const char* name;
    std::span<const HelpTopic> topics;
};

// The topic of `file` with this context number, or null. The file is named as a program
// names it: any directory part is ignored and letter case does not matter.
const HelpTopic* FindHelpTopic(const char* file, DWORD context);

}  // namespace plat::help
