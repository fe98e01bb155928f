// Finding, loading and locking the module's resources, its string table (LoadString) and
// its dialog templates.
#include "platform/kernel/resources.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/faults.h"
#include "platform/core/handle_ranges.h"
#include "platform/core/handle_table.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/global_heap.h"
#include "platform/kernel/kernel.h"

namespace plat::kernel {
namespace {

// Turns resource names into handles and handles into bytes, over whichever module table is
// current. FindResource matches a name and type to a table entry and gives that entry a handle;
// LoadResource takes the handle back to the entry and makes a global block over its data, which
// LockResource and FreeResource then work on. LoadString and FindDialogTemplate read the current
// module's tables directly, with no handle. Changing the table drops the handles found so far, so
// a search has to be repeated after it.
const ModuleResources kNoResources{};
const ModuleResources* g_module = &kNoResources;
const ModuleResources* g_moduleOverride = nullptr;
uint32_t g_moduleGeneration = 0;

// FindResource hands out one stable handle per resource: the old API has no call that
// would free it, so a fresh handle per call would only pile up.
class ResourceHandles {
public:
    ResourceHandles() : table_(ranges::kResourceBase, ranges::kResourceCap) {}

    // A full table gives 0, which is not remembered, so a later call for the same resource tries
    // again.
    uint16_t HandleFor(const ResourceData* resource) {
        if (auto it = byResource_.find(resource); it != byResource_.end()) return it->second;
        uint16_t handle = table_.Add(std::make_unique<const ResourceData*>(resource));
        if (handle) byResource_[resource] = handle;
        return handle;
    }
    const ResourceData* Get(uint16_t handle) const {
        const ResourceData* const* entry = table_.Get(handle);
        return entry ? *entry : nullptr;
    }
    void Clear() {
        table_.Clear();
        byResource_.clear();
    }

private:
    HandleTable<const ResourceData*> table_;
    std::map<const ResourceData*, uint16_t> byResource_;
};

ResourceHandles& Handles() {
    static ResourceHandles handles;
    return handles;
}

// "#123" means the number 123; anything else after '#' is an ordinary name.
bool ParseNumberName(const char* text, uint16_t& id) {
    if (text[0] != '#' || text[1] == '\0') return false;
    uint32_t value = 0;
    for (const char* p = text + 1; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + static_cast<uint32_t>(*p - '0');
        // Checked after each digit, so value is at most 65535 before the next multiplication and
        // cannot overflow 32 bits. "#65535" is a number; "#65536" fails here and is matched as a
        // name.
        if (value > 0xFFFF) return false;
    }
    id = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

ResourceName::ResourceName(LPCSTR name) {
    if (IS_INTRESOURCE(name)) {
        // A null name has the value 0 and so becomes id 0, which matches nothing.
        id_ = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name));
    } else if (!ParseNumberName(name, id_)) {
        isId_ = false;
        for (const char* p = name; *p; ++p)
            text_ += static_cast<char>(AnsiUpperChar(static_cast<uint8_t>(*p)));
    }
}

const ModuleResources& CurrentModule() { return g_moduleOverride ? *g_moduleOverride : *g_module; }

bool IsModuleInstance(HINSTANCE instance) {
    return instance == ranges::kInstanceHandle || instance == ranges::kPreviousInstanceHandle;
}

const ResourceData* FindModuleResource(LPCSTR name, LPCSTR type) {
    ResourceName wantedName(name), wantedType(type);
    const ModuleResources& module = CurrentModule();
    for (size_t i = 0; i < module.resourceCount; ++i) {
        const ResourceData& r = module.resources[i];
        // Table names go through the same parsing as the wanted one, so an entry named "#7" is
        // found by the number 7. The first match in table order wins.
        if (ResourceName(r.type).Matches(wantedType) && ResourceName(r.name).Matches(wantedName)) return &r;
    }
    return nullptr;
}

void ResetResourceHandles() { Handles().Clear(); }

// Handles are keyed by the address of a table entry, so they must go when the table changes.
// Global blocks already loaded stay as they are and still point into the previous module's data.
// The generation rises even when the same table is set again.
void UseModuleResources(const ModuleResources* module) {
    g_moduleOverride = module;
    ResetResourceHandles();
    ++g_moduleGeneration;
}

void SetModuleResources(const ModuleResources* module) {
    g_module = module ? module : &kNoResources;
    // Also ends any override, so the module just set is the one in use.
    UseModuleResources(nullptr);
}

uint32_t ModuleGeneration() { return g_moduleGeneration; }

size_t LiveLoadedResources() { return Globals().LiveReferenceCount(); }

}  // namespace plat::kernel

namespace plat {

const DialogTemplate* FindDialogTemplate(HINSTANCE instance, LPCSTR name) {
    if (!kernel::IsModuleInstance(instance)) return nullptr;
    kernel::ResourceName wanted(name);
    if (!wanted.IsId()) return nullptr;  // the module's dialogs are all known by number
    const ModuleResources& module = kernel::CurrentModule();
    for (size_t i = 0; i < module.dialogCount; ++i)
        if (module.dialogs[i].id != 0 && module.dialogs[i].id == wanted.Id()) return &module.dialogs[i];
    return nullptr;
}

}  // namespace plat

using namespace plat::kernel;

HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type) {
    if (plat::ShouldFail(plat::Fault::FindResource)) return 0;
    if (!IsModuleInstance(instance)) return 0;
    const plat::ResourceData* resource = FindModuleResource(name, type);
    // 0 stands both for a resource that was not found and for a handle table with no room.
    return resource ? Handles().HandleFor(resource) : 0;
}

HGLOBAL LoadResource(HINSTANCE instance, HRSRC res) {
    if (plat::ShouldFail(plat::Fault::LoadResource)) return 0;
    if (!IsModuleInstance(instance)) return 0;
    const plat::ResourceData* resource = Handles().Get(res);
    // The block refers to the compiled-in bytes; loading the same resource again shares it.
    return resource ? Globals().Refer(resource->data, resource->size) : 0;
}

void* LockResource(HGLOBAL res) {
    if (plat::ShouldFail(plat::Fault::LockResource)) return nullptr;
    return Globals().Lock(res);
}

BOOL FreeResource(HGLOBAL res) {
    // As of old: FALSE when released, TRUE when the handle was refused.
    if (res == 0) return FALSE;
    // Keeps a block that owns its bytes from being freed through this call. A resource loaded
    // twice shares one block and needs two calls before it goes.
    if (!Globals().IsReference(res)) return TRUE;
    return Globals().Free(res) ? FALSE : TRUE;
}

int16_t LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int16_t size) {
    if (!buffer || size <= 0) return 0;
    // Emptied before the checks that follow, so a foreign instance or an unknown id leaves an
    // empty string.
    buffer[0] = '\0';
    if (!IsModuleInstance(instance)) return 0;
    const plat::ModuleResources& module = CurrentModule();
    for (size_t i = 0; i < module.stringCount; ++i) {
        const plat::StringEntry& entry = module.strings[i];
        if (entry.id != id || !entry.text) continue;
        size_t n = std::strlen(entry.text);
        // The size includes the terminating zero: with size 5, "Landscape" is cut to "Land" and 4
        // is returned.
        if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
        std::memcpy(buffer, entry.text, n);
        buffer[n] = '\0';
        return static_cast<int16_t>(n);
    }
    return 0;
}
