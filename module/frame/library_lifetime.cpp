// The library-wide counts of live objects and server locks.
#include "module/frame/library_lifetime.h"

namespace qrv {

platform::module_lifetime& live_objects() noexcept {
    static platform::module_lifetime count;
    return count;
}

platform::server_lock_count& server_locks() noexcept {
    static platform::server_lock_count count;
    return count;
}

}  // namespace qrv
