// The one class factory: hands out new objects of one class from a creation function, for a
// component library's exports, a host's own classes and the tests' stand-ins alike.
#pragma once

#include <type_traits>
#include <utility>

#include "boundary.h"
#include "com_ptr.h"
#include "module_lifetime.h"
#include "unknown_object.h"

namespace platform {

// What a factory counts toward its library's DllCanUnloadNow: LockServer's locks, and the live
// objects, the factory itself among them while it exists. A class that no unloading depends on (a
// host's own, a test's) counts neither, and its LockServer just succeeds.
struct library_counts {
    server_lock_count* locks = nullptr;
    module_lifetime* live_objects = nullptr;
};

// `Create` makes a new object of the class (com_ptr<IUnknown>, one reference) and throws its
// failures; it is called either with no argument or with the interface asked for, for a creation
// that records it (the factory queries the object for that interface itself either way). `source`
// names the class in error info and outlives the factory (a literal, as a rule).
//
// A factory may also be a static object (a host's classes, kept as long as the process): its
// starting reference is then never given up, so it is never deleted.
template <class Create>
class class_factory final : public unknown_object<IClassFactory> {
public:
    class_factory(Create create, olestring_view source, library_counts counts = {})
        : create_(std::move(create)), source_(source), counts_(counts) {
        if (counts_.live_objects) counts_.live_objects->lock();
    }
    ~class_factory() override {
        if (counts_.live_objects) counts_.live_objects->unlock();
    }

    // The caller's pointer is null before anything can fail, and holds the object only on success.
    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** object) override {
        return com_boundary(source_, [&] {
            require_pointer(object);
            *object = nullptr;
            if (outer) fail(CLASS_E_NOAGGREGATION, "CreateInstance: the class cannot be aggregated");
            com_ptr<IUnknown> created = create(riid);
            if (!created) fail(E_UNEXPECTED, "CreateInstance: the class made no object");
            void* answer = nullptr;
            check(created->QueryInterface(riid, &answer), "CreateInstance: QueryInterface");
            *object = answer;
        });
    }

    STDMETHOD(LockServer)(BOOL lock) override {
        return com_boundary(source_, [&] {
            if (!counts_.locks) return;
            if (lock)
                counts_.locks->lock();
            else if (!counts_.locks->unlock())
                fail(E_UNEXPECTED, "LockServer: no lock is held");
        });
    }

private:
    com_ptr<IUnknown> create(REFIID riid) {
        if constexpr (std::is_invocable_v<Create&, REFIID>)
            return create_(riid);
        else
            return create_();
    }

    Create create_;
    olestring_view source_;
    library_counts counts_;
};

// A new factory on the heap, owned by the pointer returned.
template <class Create>
com_ptr<IClassFactory> make_class_factory(Create create, olestring_view source, library_counts counts = {}) {
    return make_object<class_factory<Create>>(std::move(create), source, counts);
}

}  // namespace platform
