// The search window's variable, declared in ZenquilFrm.h, in a library of its own: hostide's
// package defines it in its registering library, which registers its address, and the window
// library uses that one. The header is not included: it needs the window's generated layout.
class TZenquilForm;

__attribute__((visibility("default"))) TZenquilForm* ZenquilForm = nullptr;
