// The host calls of a recorded run made again, directly on the reference host's objects and
// without the module: what the host work alone costs. A trace (refhost::recorder, nested calls
// included) is compiled once into calls whose arguments are ready (texts as BSTRs, values as
// VARIANTs, objects as slots), so that running it does no work beyond the calls themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/com_ptr.h"
#include "platform/utf.h"
#include "refhost/trace.h"

namespace bench {

// The objects a replay runs on: one slot per object the recorded run saw, filled either by the
// caller (the objects the host handed to the module: kernel, component model, lists, item
// objects) or by the replayed calls' results (objects the module created or was handed back).
using object_slots = std::vector<platform::com_ptr<IUnknown>>;

class host_call_replay {
public:
    // Compiles the recorded calls. `bound` gives the slot of every object that the recorded run
    // received from outside its host calls, by its identity in the trace. Throws
    // std::runtime_error for a call it cannot make again (an operation it does not know, an object
    // that no call produced and no binding names).
    host_call_replay(const std::vector<refhost::trace_entry>& entries, const std::map<refhost::trace_identity, std::size_t>& bound,
                     std::size_t bound_slots);
    ~host_call_replay();
    host_call_replay(host_call_replay&&) noexcept = default;
    host_call_replay& operator=(host_call_replay&&) = delete;

    // Makes every call in order on `slots` (sized by slot_count(), the bound slots filled). A call
    // whose HRESULT differs from the recorded one throws std::runtime_error naming it.
    void run(object_slots& slots) const;

    std::size_t slot_count() const noexcept { return slot_count_; }
    std::size_t calls() const noexcept { return calls_.size(); }

    // One compiled call: its state (receiver slot, ready arguments) lies in the replay's arena, one
    // after the other in call order, so that running the calls reads memory in order.
    struct compiled_call {
        bool (*invoke)(void* state, object_slots& slots);  // makes the call; false: another HRESULT
        void (*destroy)(void* state) noexcept;
        void* state;
    };
    // Places a call's state in the arena.
    template <class Call>
    void append(Call&& call);
    // Places a text in BSTR form (byte count, characters, null) in the arena, as the module keeps
    // its texts in static storage: the host only reads the texts it is handed by value.
    BSTR place_text(olestring_view text);

private:
    // Room for `size` bytes at `alignment` in the arena (a block of its own when larger than one).
    std::byte* reserve(std::size_t size, std::size_t alignment);

    std::vector<compiled_call> calls_;
    std::vector<std::unique_ptr<std::byte[]>> arena_;
    std::size_t arena_used_ = 0;  // in the newest block
    std::vector<std::unique_ptr<std::byte[]>> oversized_;  // what does not fit into a block
    static constexpr std::size_t arena_block = 64 * 1024;
    std::vector<std::string> names_;  // "DDVariable.SetLabel", for the message of a call that differs
    std::size_t slot_count_ = 0;
    // After call i the objects in release_slots_[release_begin_[i] .. release_begin_[i + 1]) are
    // let go of: their last use in the recorded run was that call.
    std::vector<std::uint32_t> release_slots_;
    std::vector<std::uint32_t> release_begin_;
};

template <class Call>
void host_call_replay::append(Call&& call) {
    using state = std::decay_t<Call>;
    static_assert(alignof(state) <= alignof(std::max_align_t));
    state* made = new (reserve(sizeof(state), alignof(state))) state(std::forward<Call>(call));
    calls_.push_back({[](void* self, object_slots& slots) { return (*static_cast<state*>(self))(slots); },
                      [](void* self) noexcept { static_cast<state*>(self)->~state(); }, made});
}

}  // namespace bench
