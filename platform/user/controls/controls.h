// The built-in control classes ("button", "static", "edit", "scrollbar") and the dialog
// class, each registered by its own file.
#pragma once

namespace plat::user {

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterScrollBarClass();
void RegisterDialogClass();
void RegisterBuiltinClasses();

}  // namespace plat::user
