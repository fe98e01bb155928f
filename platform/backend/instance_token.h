// "Is another saver running here?" answered by the kernel: an advisory lock on a file in a
// directory only this user can write to (the session's runtime directory), which the kernel
// drops when the process ends, however it ends.
#pragma once

#include <string>

namespace plat {

// What the token is for: the saver on this display (the one SDL would open).
std::string SaverTokenKey();

// True when this process holds, or now takes, the one token for `key` among the processes of
// this user; false only while another process holds it. When no safe place for the token can
// be had (no private directory), the answer is true with the reason in `problem`: two
// savers are better than none. The token is kept for the life of the process.
bool AcquireInstanceToken(const std::string& key, std::string* problem = nullptr);

}  // namespace plat
