// The colour chooser of the common dialogs. Configuration mode is not served yet: the
// chooser reports that no colour was picked, which callers treat as a cancel.

#include "platform/win16.h"

BOOL ChooseColor(CHOOSECOLOR* cc) {
    (void)cc;
    return FALSE;
}
