// The kernel's view of the module's resources: how a resource name or type is matched, and
// the lookups that FindResource, LoadBitmap, LoadIcon and the dialog manager share.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/module.h"
#include "platform/win16.h"

namespace plat::kernel {

// A resource name or type as the API passes it: a MAKEINTRESOURCE number, a "#n" text that
// means the same number, or a name matched without regard to case.
class ResourceName {
public:
    explicit ResourceName(LPCSTR name);

    bool IsId() const { return isId_; }
    uint16_t Id() const { return id_; }
    // Id 0 is no resource, so it matches nothing.
    bool Matches(const ResourceName& other) const {
        if (isId_ != other.isId_) return false;
        return isId_ ? id_ != 0 && id_ == other.id_ : text_ == other.text_;
    }

private:
    bool isId_ = true;
    uint16_t id_ = 0;
    std::string text_;  // upper-cased by the code page
};

// The module in use: the booted module's resources unless a test has put others in their place.
const ModuleResources& CurrentModule();
// Instance handles that name this module; any other is foreign and finds nothing.
bool IsModuleInstance(HINSTANCE instance);
// The module's resource of that name and type, or null; no fault injection applies here.
const ResourceData* FindModuleResource(LPCSTR name, LPCSTR type);

// Resets of the kernel's resource state, for ResetForTests and for a change of module.
void ResetResourceHandles();
// Changes whenever the module's resources are put in another's place, so that what was
// made from the old ones (the windowing layer's icons) is known to be stale.
uint32_t ModuleGeneration();

}  // namespace plat::kernel
