// The saver module's compiled-in resources, handed to the platform with its entry point.
#pragma once

#include "platform/kernel/module.h"

extern const plat::ModuleResources SaverResources;
