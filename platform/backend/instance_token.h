// "Is another copy of this program running?" answered by the kernel: a name in the abstract
// unix-socket namespace that only one process can hold, and that the kernel frees when the
// process ends, however it ends.
#pragma once

#include <string>

namespace plat {

// True when this process holds, or now takes, the one token for `key` among the processes of
// this user (in this network namespace). The token is kept for the life of the process.
bool AcquireInstanceToken(const std::string& key);

}  // namespace plat
