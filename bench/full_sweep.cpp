/*
 * Runs a reference host through opening the device, once per sweep state, and turns the host calls
 * traced on the way into a replay that needs no module. Recording builds a host, traces its sweep,
 * then compiles the trace while the host's objects still exist; checking builds new hosts for the
 * same states and compares what the replay does with what was recorded. Both rest on one slot
 * numbering: 0 to 3 for the kernel, the component model and the two lists, then 4 + i for item i.
 * The caller's item list must therefore keep its order and contents between recording and
 * checking.
 */
#include "bench/full_sweep.h"

#include <stdexcept>

#include "bench/allocation_count.h"
#include "platform/utf.h"
#include "refhost/data_set.h"
#include "refhost/objects.h"
#include "refhost/trace_json.h"

namespace bench {

using platform::com_ptr;

// The position of a state is also its index in the traces and replays of a recorded sweep, so the
// list must be the same when recording and when checking.
const std::vector<sweep_state>& sweep_states() {
    using platform::variant;
    static const std::vector<sweep_state> states{
        {"factory data set", {}},
        {"online, device locked", {{"__XDL__OnlineMode", variant::from_i2(1)}, {"write_protect", variant::from_i2(1)}}},
        {"sensor type 0", {{"sensor_type", variant::from_i2(0)}}},
    };
    return states;
}

// Lets a throwaway host on the factory data set run the registration, then copies what its
// registry holds, kind by kind. The text of each name is converted here, once, so that a sweep
// hands it over without converting it again.
std::vector<sweep_item> registered_items(IDDDataModel* model) {
    refhost::session scratch(refhost::factory_data_set());
    scratch.set_data_model(com_ptr<IDDDataModel>(model));
    scratch.initialise();
    std::vector<sweep_item> items;
    for (host::item_kind kind : host::item_kinds)
        for (const refhost::registered_item& item : scratch.items(kind))
            items.push_back({item.name, kind, platform::bstr(platform::from_utf8(item.name))});
    // The copied items hold names and texts of their own and need neither the scratch host nor its
    // model.
    scratch.set_data_model(nullptr);
    return items;
}

namespace {
// Starts from the factory values and sets the state's on top, so a state with an empty list is the
// plain factory data set.
refhost::data_set values_of(const sweep_state& state) {
    refhost::data_set values = refhost::factory_data_set();
    for (const auto& [name, value] : state.values) values.set(name, value);
    return values;
}

// The compute request of the item's kind, and its validity request where the kind has one.
template <host::item_kind Kind>
HRESULT compute(IDDDataModel* model, refhost::session& host, sweep_item& item, IUnknown* object) {
    using traits = host::kind_traits<Kind>;
    using item_interface = typename traits::item;
    // The cast checks nothing at run time: the object must have been created for this very kind.
    // It is, because the constructor and the sweep both take the kind from the same item.
    com_ptr<item_interface> obj(static_cast<item_interface*>(object));
    com_ptr<item_interface> result;
    HRESULT hr = (model->*traits::compute)(&host.kernel(), &host.component_model(), item.text.address(), obj.address(), result.put());
    // Kinds without a validity request have no such member to call, so the branch is dropped at
    // compile time for them. Where it exists, it is skipped after a failed compute, and the first
    // failing HRESULT is the one returned.
    if constexpr (traits::has_validity) {
        if (SUCCEEDED(hr)) {
            VARIANT_BOOL valid = VARIANT_FALSE;
            hr = (model->*traits::validity)(&host.kernel(), &host.component_model(), item.text.address(), obj.address(), &valid);
        }
    }
    return hr;
}
}  // namespace

// The list is held by reference and must outlive the host. Objects are made in list order, which
// ties objects_[i] to items_[i] and to slot 4 + i.
sweep_host::sweep_host(const sweep_state& state, std::vector<sweep_item>& items) : items_(items), session_(values_of(state)) {
    objects_.reserve(items.size());
    for (const sweep_item& item : items) objects_.push_back(session_.create_item(item.name, item.kind));
}

void sweep_host::open_device(IDDDataModel* model) {
    session_.set_data_model(com_ptr<IDDDataModel>(model));
    session_.make_current();
    {
        // The counting scope closes right after the registration, before the loop's own
        // bookkeeping.
        counting_allocations counting;
        session_.initialise();
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        sweep_item& item = items_[i];
        HRESULT hr;
        {
            counting_allocations counting;
            // Turns the run-time kind into a template argument. E_INVALIDARG from the fallback
            // ends in the throw below, like a failed request. That throw stands outside the
            // counting scope, so building its message is not counted.
            hr = host::visit_kind(item.kind, [&]<host::item_kind Kind>() { return compute<Kind>(model, session_, item, objects_[i].get()); },
                                  [] { return E_INVALIDARG; });
        }
        if (FAILED(hr)) throw std::runtime_error("computing " + item.name + " failed");
    }
    session_.set_data_model(nullptr);
}

// An identity is the object's address, so the map means something just as long as this host and
// its objects live. With 10 items the slots run from 0 to 13.
std::map<refhost::trace_identity, std::size_t> sweep_host::bindings() const {
    auto identity = [](IUnknown* object) { return reinterpret_cast<refhost::trace_identity>(object); };
    std::map<refhost::trace_identity, std::size_t> bound{
        {identity(&session_.kernel()), 0},
        {identity(&session_.component_model()), 1},
        {identity(&session_.command_list()), 2},
        {identity(&session_.relation_list()), 3},
    };
    for (std::size_t i = 0; i < objects_.size(); ++i) bound.emplace(identity(objects_[i].get()), 4 + i);
    return bound;
}

// Must fill the same numbers that bindings() gives out. slot_count has to be at least 4 plus the
// number of items; the slots beyond stay empty until the replay stores results in them.
object_slots sweep_host::bound_slots(std::size_t slot_count) const {
    object_slots slots(slot_count);
    slots[0] = com_ptr<IUnknown>(&session_.kernel());
    slots[1] = com_ptr<IUnknown>(&session_.component_model());
    slots[2] = com_ptr<IUnknown>(&session_.command_list());
    slots[3] = com_ptr<IUnknown>(&session_.relation_list());
    for (std::size_t i = 0; i < objects_.size(); ++i) slots[4 + i] = objects_[i];
    return slots;
}

recorded_sweep record_sweep(IDDDataModel* model, std::vector<sweep_item>& items) {
    recorded_sweep recorded;
    for (const sweep_state& state : sweep_states()) {
        sweep_host host(state, items);
        host.session().trace().set_tracing(true);
        // No module stands behind the replay to compute an item that a resolve call asks for, so
        // the calls made by nested computations must be in the trace themselves.
        host.session().trace().set_nested_tracing(true);
        host.open_device(model);
        recorded.entries.push_back(host.session().trace().take_entries());
        // Compiled while the host is alive, because the bindings are addresses of its objects. The
        // first free slot follows the last item's.
        recorded.replays.emplace_back(recorded.entries.back(), host.bindings(), 4 + items.size());
    }
    return recorded;
}

void check_replay(const recorded_sweep& recorded, std::vector<sweep_item>& items) {
    for (std::size_t s = 0; s < sweep_states().size(); ++s) {
        sweep_host host(sweep_states()[s], items);
        host.session().make_current();
        host.session().trace().set_tracing(true);
        object_slots slots = host.bound_slots(recorded.replays[s].slot_count());
        recorded.replays[s].run(slots);
        slots.clear();
        const std::vector<refhost::trace_entry> replayed = host.session().trace().take_entries();
        const std::vector<refhost::trace_entry>& expected = recorded.entries[s];
        // Checked first, so that the loop below can index both traces with one counter.
        if (replayed.size() != expected.size())
            throw std::runtime_error(std::string(sweep_states()[s].title) + ": the replay made " + std::to_string(replayed.size()) +
                                     " calls, the module " + std::to_string(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const refhost::trace_entry& a = expected[i];
            const refhost::trace_entry& b = replayed[i];
            // The receiver is compared by its recorded name; receiver_identity is left out, being
            // an address that differs from run to run. The message counts calls from 1.
            if (a.receiver != b.receiver || a.op != b.op || a.args != b.args || a.result != b.result || a.hr != b.hr)
                throw std::runtime_error(std::string(sweep_states()[s].title) + ": call " + std::to_string(i + 1) + " differs: recorded " +
                                         nlohmann::json(a).dump() + ", replayed " + nlohmann::json(b).dump());
        }
    }
}

}  // namespace bench
