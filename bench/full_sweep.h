// A host opening the device: every item registered, then every item's attributes and every
// validity computed once on fresh host objects, in three host states. The same work replayed
// without the module (host_call_replay.h) is the floor the module's part is measured against.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/host_call_replay.h"
#include "host/item_kinds.h"
#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/variant.h"
#include "refhost/session.h"

namespace bench {

// Values that change what the procedures call, over the factory data set.
struct sweep_state {
    const char* title;
    std::vector<std::pair<const char*, platform::variant>> values;
};
// The factory data set; online with a locked device; sensor type 0.
const std::vector<sweep_state>& sweep_states();

struct sweep_item {
    std::string name;
    host::item_kind kind;
    platform::bstr text;  // the name as the module is handed it
};
// Every item the module registers, in registration order.
std::vector<sweep_item> registered_items(IDDDataModel* model);

// One host about to open the device in one state: its session on the state's values and a fresh
// object for every item, made before anything is measured.
class sweep_host {
public:
    sweep_host(const sweep_state& state, std::vector<sweep_item>& items);

    // Registers every item and computes each one's attributes (and validity, where its kind has
    // one) through `model`. The module's own allocations are counted meanwhile. Throws
    // std::runtime_error when a request fails.
    void open_device(IDDDataModel* model);

    // The objects the host hands to the module (kernel, component model, the two lists, the
    // fresh item objects) by their trace identities, each with its replay slot; and the slots
    // filled with them.
    std::map<refhost::trace_identity, std::size_t> bindings() const;
    object_slots bound_slots(std::size_t slot_count) const;

    refhost::session& session() noexcept { return session_; }

private:
    std::vector<sweep_item>& items_;  // the module is handed each name by reference
    refhost::session session_;
    std::vector<platform::com_ptr<IUnknown>> objects_;  // one per item
};

// The host calls of opening the device in every state, recorded once (nested computations
// included), compiled for replay.
struct recorded_sweep {
    std::vector<std::vector<refhost::trace_entry>> entries;  // one trace per state
    std::vector<host_call_replay> replays;
};
recorded_sweep record_sweep(IDDDataModel* model, std::vector<sweep_item>& items);

// Replays each state's calls on a host of that state without a module, traced, and compares them
// with the recorded ones: the same operations on the same receivers with the same arguments and
// results (std::runtime_error naming the first that differs).
void check_replay(const recorded_sweep& recorded, std::vector<sweep_item>& items);

}  // namespace bench
