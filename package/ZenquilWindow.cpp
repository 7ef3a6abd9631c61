// The window library's entry point: the window's code linked in makes the window.
#include <type_traits>

#include "SearchWindowLibrary.h"
#include "ZenquilFrm.h"

extern "C" __attribute__((visibility("default"))) TZenquilForm*
CreateZenquilWindow(TComponent* Owner) {
    return CreateSearchWindow(Owner);
}
static_assert(std::is_same_v<decltype(&CreateZenquilWindow), TCreateSearchWindowProc>);
