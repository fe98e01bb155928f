// The platform's own window classes, registered anew at every boot.

#include "platform/user/controls/controls.h"
#include "platform/user/user.h"

namespace plat::user {

void RegisterBuiltinClasses() {
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterEditClass();
    RegisterScrollBarClass();
    RegisterDialogClass();
}

}  // namespace plat::user
