// The simulated I/O system's layout file and the device files of its sub-devices.
#include "host_operations/gateway_store.h"

#include <filesystem>
#include <set>
#include <utility>

#include "platform/file_io.h"
#include "host_operations/errors.h"
#include "host_operations/literals.h"

namespace host_operations {
namespace {

// Builds the simulated gateway, either for one run or from a layout file and the device files it
// names, and writes the sub-devices' states back. The constructor first creates the files when the
// layout does not exist, then reads the layout in either case, so a new one passes the same checks
// as an old one. For each entry it opens a device_store and copies its state into a slot of the
// gateway. The stores and the slots share one order, on which save() relies to pair them.
constexpr std::size_t max_layout_bytes = 1 << 20;

// The name is the layout's stem, the card and the channel: "lab.json" with card 1, channel 3 gives
// "lab.1-3.json". Devices sharing a channel differ by polling address, so a nonzero one is
// appended ("lab.0-0-p2.json") to keep their files apart.
std::string device_file_name(const std::filesystem::path& layout, const simulator::sub_device_slot& slot) {
    std::string name = layout.stem().string() + "." + std::to_string(slot.card) + "-" + std::to_string(slot.channel);
    if (slot.unit.state().polling_address != 0) name += "-p" + std::to_string(slot.unit.state().polling_address);
    return name + ".json";
}

// Reads a required whole number within low and high, both included. The range is tested as long
// long before the narrowing to int; 4294967297 would otherwise typically wrap to 1 and pass.
int layout_number(const json& document, const char* key, int low, int high, const std::string& source) {
    const json* value = document.contains(key) ? &document.at(key) : nullptr;
    if (!value || !value->is_number_integer() || value->get<long long>() < low || value->get<long long>() > high)
        throw usage_error(source + ": \"" + key + "\" is a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return value->get<int>();
}

}  // namespace

gateway_store::gateway_store(const std::optional<std::string>& file, const gateway_shape& shape, bool shape_given) {
    const auto made = [&] {
        return simulator::make_gateway(static_cast<std::uint8_t>(shape.cards), static_cast<std::uint8_t>(shape.channels),
                                       static_cast<std::uint8_t>(shape.multidrop));
    };
    // Without a file stores_ stays empty, so save() has nothing to write and returns an empty
    // list.
    if (!file) {
        gateway_.emplace(made());
        return;
    }
    const std::filesystem::path layout_path(*file);
    const std::filesystem::path folder = layout_path.parent_path();
    const std::string source = "--devices " + quoted_input(*file);
    if (!std::filesystem::exists(layout_path)) {
        // A new layout: the default gateway, each sub-device in a file of its own beside it.
        simulator::gateway fresh = made();
        json listed = json::array();
        for (const simulator::sub_device_slot& slot : fresh.sub_devices()) {
            const std::string name = device_file_name(layout_path, slot);
            listed.push_back(json{{"card", slot.card}, {"channel", slot.channel}, {"device", name}});
            // This store lives for one turn of the loop only; the same file is opened again below,
            // for as long as the gateway_store exists.
            device_store kept((folder / name).string());
            kept.state() = slot.unit.state();
            kept.save();
        }
        const json layout{{"cards", shape.cards},
                          {"channels", shape.channels},
                          {"io_system", {{"device_id", fresh.identity().device_id}, {"long_tag", fresh.identity().long_tag}}},
                          {"sub_devices", std::move(listed)}};
        try {
            // Written after the device files, so that a failure among them leaves no layout naming
            // files that were never made.
            platform::replace_file(*file, layout.dump(2) + "\n");
        } catch (const std::exception& failure) {
            throw host_failure(E_FAIL, source + ": " + failure.what());
        }
    }
    json layout;
    try {
        // A json::exception is also a std::exception, so its handler has to stand first to give
        // the "no layout" message.
        layout = json::parse(platform::read_regular_file(*file, max_layout_bytes));
    } catch (const json::exception& failure) {
        throw usage_error(source + ": no layout (" + failure.what() + ")");
    } catch (const std::exception& failure) {
        throw usage_error(source + ": " + failure.what());
    }
    if (!layout.is_object() || !layout.contains("sub_devices") || !layout.at("sub_devices").is_array())
        throw usage_error(source + ": a layout is an object with \"cards\", \"channels\" and a list \"sub_devices\"");
    const int cards = layout_number(layout, "cards", 1, 16, source);
    const int channels = layout_number(layout, "channels", 1, 16, source);
    if (shape_given && (cards != shape.cards || channels != shape.channels))
        throw usage_error(source + " holds a gateway of " + std::to_string(cards) + " cards with " + std::to_string(channels) +
                          " channels: --cards and --channels make a new layout only");
    // Starts from the identity a fresh gateway has. The layout's fields replace it one by one, and
    // a field that is missing, of the wrong type or too large leaves the default without an error.
    simulator::gateway_identity identity = made().identity();
    if (const auto io = layout.find("io_system"); io != layout.end() && io->is_object()) {
        if (const auto id = io->find("device_id"); id != io->end() && id->is_number_unsigned() && id->get<unsigned long long>() <= 0xFFFFFF)
            identity.device_id = id->get<std::uint32_t>();
        if (const auto tag = io->find("long_tag"); tag != io->end() && tag->is_string() && tag->get<std::string>().size() <= 32)
            identity.long_tag = tag->get<std::string>();
    }
    std::vector<simulator::sub_device_slot> slots;
    std::set<std::string> files;
    for (const json& entry : layout.at("sub_devices")) {
        if (!entry.is_object() || !entry.contains("device") || !entry.at("device").is_string())
            throw usage_error(source + ": each sub-device is {\"card\", \"channel\", \"device\": FILE}");
        // The bounds follow the counts read above: with 2 cards, only card 0 or 1 is taken.
        const int card = layout_number(entry, "card", 0, cards - 1, source);
        const int channel = layout_number(entry, "channel", 0, channels - 1, source);
        // A relative name counts from the layout's folder, not from the working directory; an
        // absolute one replaces the folder in this join.
        const std::string device_file = (folder / entry.at("device").get<std::string>()).string();
        // Compared in canonical form, so that "a.json" and "sub/../a.json" count as one file. Two
        // stores on one file would each write their own state to it.
        if (!files.insert(std::filesystem::weakly_canonical(device_file).string()).second)
            throw usage_error(source + ": the device file " + quoted_input(device_file) + " is named twice");
        stores_.push_back(std::make_unique<device_store>(device_file));
        stores_.back()->check_savable();
        simulator::sub_device_slot slot;
        slot.card = static_cast<std::uint8_t>(card);
        slot.channel = static_cast<std::uint8_t>(channel);
        slot.unit = simulator::device(stores_.back()->state());
        slots.push_back(std::move(slot));
    }
    gateway_.emplace(identity, static_cast<std::uint8_t>(cards), static_cast<std::uint8_t>(channels), std::move(slots));
}

std::vector<std::string> gateway_store::save() {
    std::vector<std::string> saved;
    const auto slots = gateway_->sub_devices();
    // Slot and store belong together by position alone, so the constructor must add to both in the
    // same turn of its loop.
    for (std::size_t at = 0; at < stores_.size() && at < slots.size(); ++at) {
        stores_[at]->state() = slots[at].unit.state();
        // Only a store whose save() returns a name appears in the result.
        if (const std::optional<std::string> name = stores_[at]->save()) saved.push_back(*name);
    }
    return saved;
}

}  // namespace host_operations
