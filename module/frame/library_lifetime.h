// What keeps the library loaded (DllCanUnloadNow): every live object of the module (class
// factories included) and every server lock.
#pragma once

#include "platform/module_lifetime.h"

namespace qrv {

// The objects of the library that are alive now.
platform::module_lifetime& live_objects() noexcept;

// A member of every module object: counts the object as live from its construction to its
// destruction. The object's IUnknown is platform::unknown_object's.
class live_object {
public:
    live_object() noexcept { live_objects().lock(); }
    live_object(const live_object&) = delete;
    live_object& operator=(const live_object&) = delete;
    ~live_object() { live_objects().unlock(); }
};

// LockServer's locks.
platform::server_lock_count& server_locks() noexcept;

inline bool library_in_use() noexcept { return !live_objects().can_unload() || !server_locks().none(); }

}  // namespace qrv
