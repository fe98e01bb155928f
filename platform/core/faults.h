// Fault injection: tests tell a failure-handling call to fail, to prove that the caller's
// "failure is silent" path really works.
#pragma once

#include <cstdint>

namespace plat {

enum class Fault : uint8_t {
    None,  // no fault: injecting it changes nothing (a table's "no fault" row)
    ProcInstance,
    LocalAlloc,
    GlobalAlloc,
    GlobalLock,
    FindResource,
    LoadResource,
    LockResource,
    CreatePalette,
    CreateBrush,
    CreateBitmap,
    CreateDC,
    RegisterClass,
    CreateWindow,
    RegisterWindowMessage,
    DialogBox,
    WinHelp,
    ProfileWrite,  // a write that fails as a full disk would, leaving the file as it was
    ProfileRead,   // a read that runs out of memory for the file's text
};
constexpr int kFaultKinds = static_cast<int>(Fault::ProfileRead) + 1;

// Fail the next `count` calls of this kind after `skip` successful ones (count < 0: forever).
void InjectFault(Fault f, int count = -1, int skip = 0);
void ClearFaults();
// Called by the platform at each fallible step; true means "fail this one".
bool ShouldFail(Fault f);

}  // namespace plat
