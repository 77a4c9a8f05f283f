// Per-thread objects that are destroyed when their thread ends. (The Windows toolchain's own
// thread_local destructors can run after the thread's storage is gone, so objects with
// destructors are kept behind a plain thread_local pointer and destroyed from here.)
#pragma once

namespace platform {

// Runs cleanup(data) when the calling thread ends, most recently registered first.
void at_thread_exit(void (*cleanup)(void*), void* data);

// The calling thread's own T, made on first use and destroyed when the thread ends.
template <class T>
T& thread_instance() {
    thread_local T* instance = nullptr;
    if (!instance) {
        T* made = new T();
        at_thread_exit([](void* object) { delete static_cast<T*>(object); }, made);
        instance = made;
    }
    return *instance;
}

}  // namespace platform
