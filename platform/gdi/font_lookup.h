// Finding the UI face's files through fontconfig, by family name, as the desktop has them
// installed, instead of at fixed paths.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/font_engine.h"

namespace plat::text {

// The four style files of each family that fontconfig knows by exactly that name; a family
// it does not have is left out, a style it lacks is empty.
std::vector<FaceFamily> FindFaceFamilies(const std::vector<std::string>& names);

// EMFILE, ENFILE or ENOMEM when the process cannot open as many files at once as fontconfig
// needs to read its configuration (tried on that configuration's own file), else 0: no font
// is then missing, and installing one would not help.
int FontFilesOutOfReach();

}  // namespace plat::text
