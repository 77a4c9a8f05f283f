// One class factory per creatable host class, registered in the platform's class table.
#include "refhost/class_factories.h"

#include <iterator>
#include <utility>

#include "platform/class_factory.h"
#include "platform/thread_exit.h"
#include "refhost/host_call.h"
#include "refhost/objects.h"

namespace refhost {

namespace {

using create_function = com_ptr<IUnknown> (*)(std::shared_ptr<call_environment>);

template <class T>
com_ptr<IUnknown> create(std::shared_ptr<call_environment> context) {
    return com_ptr<IUnknown>(make_object<T>(std::move(context)));
}

// Makes an object of one host class for the current session, as a host call of that class.
struct host_class_maker {
    const char* class_name;
    create_function make;

    com_ptr<IUnknown> operator()(REFIID riid) const {
        std::shared_ptr<call_environment> context = call_environment::current();
        if (!context) platform::fail(E_UNEXPECTED, "no refhost session is current on this thread");
        com_ptr<IUnknown> answer;
        platform::check(run_host_call(context.get(), nullptr, class_name, "CreateInstance", [&] {
                            com_ptr<IUnknown> made = make(context);
                            platform::check(made->QueryInterface(riid, answer.put_void()), "QueryInterface");
                            // Described by its class (a new object holds nothing yet), with its identity.
                            return described([&] { return trace_value(trace_object{class_name, reinterpret_cast<trace_identity>(answer.get())}); });
                        }),
                        "CreateInstance");
        return answer;
    }
};

// Factories live as long as the process (the class table keeps them): static objects.
struct registered_class {
    const CLSID& clsid;
    platform::class_factory<host_class_maker> factory;
};

// One per host class, each making the reference host's object of the class's name.
#define REFHOST_CLASS_FACTORY(class_name, interface_name, ...) \
    {CLSID_##class_name, {host_class_maker{#class_name, &create<class_name>}, error_source}},
registered_class factories[] = {HOST_CLASSES(REFHOST_CLASS_FACTORY)};
#undef REFHOST_CLASS_FACTORY

// The OS's COM keeps class objects per apartment: each thread registers the host classes in its
// own, and revokes them when it ends (after CoUninitialize the OS has revoked them already, and
// the revocation fails harmlessly).
class thread_registration {
public:
    thread_registration() {
        for (std::size_t i = 0; i < std::size(factories); ++i) register_class(i);
    }
    ~thread_registration() {
        for (DWORD cookie : cookies_)
            if (cookie != 0) CoRevokeClassObject(cookie);
    }
    thread_registration(const thread_registration&) = delete;
    thread_registration& operator=(const thread_registration&) = delete;

    std::size_t index_of(REFCLSID clsid) const {
        for (std::size_t i = 0; i < std::size(factories); ++i)
            if (factories[i].clsid == clsid) return i;
        platform::fail(REGDB_E_CLASSNOTREG, "host class override: no host class");
    }
    void register_class(std::size_t index) {
        DWORD cookie = 0;
        platform::check(
            CoRegisterClassObject(factories[index].clsid, &factories[index].factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
            "CoRegisterClassObject");
        cookies_[index] = cookie;
    }
    void revoke_class(std::size_t index) {
        platform::check(CoRevokeClassObject(std::exchange(cookies_[index], 0)), "CoRevokeClassObject");
    }

private:
    DWORD cookies_[std::size(factories)] = {};
};

thread_registration& registration_of_this_thread() { return platform::thread_instance<thread_registration>(); }

}  // namespace

void register_host_classes() { registration_of_this_thread(); }

host_class_override::host_class_override(REFCLSID clsid, IClassFactory* factory) {
    thread_registration& registration = registration_of_this_thread();
    index_ = registration.index_of(clsid);
    registration.revoke_class(index_);
    if (HRESULT result = CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_); FAILED(result)) {
        registration.register_class(index_);
        platform::check(result, "CoRegisterClassObject");
    }
}

host_class_override::~host_class_override() {
    CoRevokeClassObject(cookie_);
    try {
        registration_of_this_thread().register_class(index_);
    } catch (const platform::hresult_error&) {
        // The thread has left its apartment already: there is nothing to put the host class back in.
    }
}

}  // namespace refhost
