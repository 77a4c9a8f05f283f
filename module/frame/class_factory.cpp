// A class factory per class: refuses aggregation, counts LockServer locks.
#include "module/frame/class_factory.h"

#include "module/frame/library_lifetime.h"
#include "platform/boundary.h"
#include "platform/unknown_object.h"

namespace qrv {
namespace {

class class_factory final : public platform::unknown_object<IClassFactory> {
public:
    class_factory(object_maker make, olestring_view source) noexcept : make_(make), source_(source) {}

    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** object) override {
        return platform::com_boundary(source_, [&] {
            platform::require_pointer(object);
            if (outer) platform::fail(CLASS_E_NOAGGREGATION, "CreateInstance: the class cannot be aggregated");
            // The maker's one reference belongs to this local pointer. A successful QueryInterface
            // adds a second for the caller, and leaving the lambda releases the first, so the
            // caller ends up with exactly one. If QueryInterface fails, that release destroys the
            // new object.
            platform::com_ptr<IUnknown> created = make_();
            void* answer = nullptr;
            platform::check(created->QueryInterface(riid, &answer), "CreateInstance: QueryInterface");
            *object = answer;
        });
    }

    STDMETHOD(LockServer)(BOOL lock) override {
        return platform::com_boundary(source_, [&] {
            // unlock() reports false when the count is already zero, so a surplus unlock becomes
            // E_UNEXPECTED and the count never goes negative.
            if (lock) server_locks().lock();
            else if (!server_locks().unlock()) platform::fail(E_UNEXPECTED, "LockServer: no lock is held");
        });
    }

private:
    // Counts the factory itself as a live object, so the library stays loaded while a client holds
    // only the factory.
    live_object alive_;
    object_maker make_;
    olestring_view source_;
};

}  // namespace

platform::com_ptr<IClassFactory> make_class_factory(object_maker make, olestring_view source) {
    return platform::make_object<class_factory>(make, source);
}

}  // namespace qrv
