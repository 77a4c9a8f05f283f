// qrv410 info: every answer of the module's KernelInformation, and its version block.
#include <algorithm>
#include <charconv>
#include <map>

#include "platform/bstr.h"
#include "platform/icon_picture.h"
#include "platform/module_resources.h"
#include "platform/utf.h"
#include "tools/qrv410/commands.h"
#include "host_operations/errors.h"
#include "host_operations/json_model.h"
#include "host_operations/text_table.h"

namespace qrv410 {
namespace {

// Asks the module's KernelInformation for its texts, menu entries and icons, and prints them with
// the version block of the module's file. run_info has the module create the object, and
// kernel_information_json collects each answer through string_property or icon_json into one json
// object. Both output forms are made from that object, the readable one with a few more version
// fields. Output starts only when all answers are in, so a failing call ends the command with an
// exception and no partial listing.
constexpr int first_menu_position = -1;
// Both ends are asked for, so -1 to 13 makes 15 calls.
constexpr int last_menu_position = 13;
// A count, not a last position: entries 0 and 1 are asked for.
constexpr int extended_menu_positions = 2;

// Reads one String property; its failure is the module's.
template <class Getter>
std::string string_property(const char* name, Getter&& get) {
    // Owns the string the call hands out, which under COM rules the caller must free. The getter
    // makes the call; the name only serves the error text.
    platform::bstr text;
    HRESULT hr = get(text.put());
    if (FAILED(hr)) throw host_failure(hr, std::string("IKernelInformation::") + name + " failed with " + platform::format_hresult(hr));
    return platform::to_utf8(text.view());
}

// The getter comes as a member pointer, so that both icons share the same checks and conversion.
json icon_json(const char* name, IKernelInformation& info, HRESULT (IKernelInformation::*get)(IPicture**)) {
    com_ptr<IPicture> picture;
    HRESULT hr = (info.*get)(picture.put());
    // A call may report success and still give no picture. That counts as a failure too, with
    // E_POINTER as its code because the call's own code would say success.
    if (FAILED(hr) || !picture)
        throw host_failure(FAILED(hr) ? hr : E_POINTER, std::string("IKernelInformation::") + name + " gave no picture");
    SHORT type = 0;
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    platform::check(picture->get_Type(&type), "IPicture::get_Type");
    platform::check(picture->get_Width(&width), "IPicture::get_Width");
    platform::check(picture->get_Height(&height), "IPicture::get_Height");
    // IPicture gives its size in HIMETRIC units, hundredths of a millimetre, hence the conversion.
    // The "width" key is also what shown recognises an icon by.
    return json{{"type", type}, {"width", platform::himetric_to_pixels(width)}, {"height", platform::himetric_to_pixels(height)}};
}

// A number given as decimal or 0x-hexadecimal text, or nothing.
std::optional<long> number_of(const std::string& text) {
    long value = 0;
    int base = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0 ? 16 : 10;
    // from_chars does not accept a 0x prefix and would stop after the zero, so the prefix is
    // skipped: "0x0409" is read from "0409" and gives 1033.
    const char* first = text.data() + (base == 16 ? 2 : 0);
    auto [end, error] = std::from_chars(first, text.data() + text.size(), value, base);
    // The whole text must be a number that fits a long: "12a", a bare "0x", an empty text and an
    // overflowing value all give nothing.
    if (error != std::errc() || end != text.data() + text.size() || first == end) return std::nullopt;
    return value;
}

// The version block: the fixed fields that hosts read and every string field. With `all`, also
// the remaining fixed fields (flags, subtype), which only the readable form shows.
json version_json(const std::string& module_file, bool all) {
    std::map<std::string, std::string> resources;
    try {
        resources = platform::read_module_resources(module_file);
    } catch (const platform::hresult_error& failure) {
        throw host_failure(failure.code(), "cannot read the resources of " + module_file + ": " + error_text(failure));
    }
    // These fields are added first and in this order; one the resources lack is left out without
    // an error.
    static const std::vector<std::string> ordered{"FixedFileVersion", "FixedProductVersion", "FileOS",         "FileType",
                                                  "Language",         "CodePage",            "CompanyName",    "ProductName",
                                                  "FileVersion",      "ProductVersion",      "InternalName",   "OriginalFilename",
                                                  "OLESelfRegister",  "LegalCopyright"};
    const std::string prefix = "version.";
    json version = json::object();
    auto add = [&](const std::string& field, const std::string& value) {
        // These two become JSON numbers when their text can be read as one; otherwise they stay
        // text like the other fields.
        if (field == "Language" || field == "CodePage") {
            if (auto number = number_of(value)) {
                version[field] = *number;
                return;
            }
        }
        version[field] = value;
    };
    for (const std::string& field : ordered)
        if (auto found = resources.find(prefix + field); found != resources.end()) add(field, found->second);
    static const std::vector<std::string> other_fixed{"FileFlags", "FileFlagsMask", "FileSubtype"};
    // Adds what the list above did not name, in the map's key order. Keys without the prefix
    // belong to other resources and are passed over.
    for (const auto& [key, value] : resources) {
        if (key.rfind(prefix, 0) != 0) continue;
        std::string field = key.substr(prefix.size());
        bool fixed = std::find(other_fixed.begin(), other_fixed.end(), field) != other_fixed.end();
        // The contains test keeps the fields already added from being written again. FileFlags,
        // for example, passes only with `all`, while an unlisted string field passes in both
        // forms.
        if (!version.contains(field) && (all || !fixed)) add(field, value);
    }
    return version;
}

json kernel_information_json(IKernelInformation& info, const std::string& module_file, bool all_version_fields) {
    json answers = json::object();
    answers["ServerName"] = string_property("ServerName", [&](BSTR* out) { return info.ServerName(out); });
    answers["ServerPath"] = string_property("ServerPath", [&](BSTR* out) { return info.ServerPath(out); });
    answers["GetLocalVersion"] = string_property("GetLocalVersion", [&](BSTR* out) { return info.GetLocalVersion(out); });
    answers["DeviceName"] = string_property("DeviceName", [&](BSTR* out) { return info.DeviceName(out); });
    answers["DeviceDescription"] = string_property("DeviceDescription", [&](BSTR* out) { return info.DeviceDescription(out); });
    answers["ManufacturerName"] = string_property("ManufacturerName", [&](BSTR* out) { return info.ManufacturerName(out); });
    answers["ExternalHelpFile"] = string_property("ExternalHelpFile", [&](BSTR* out) { return info.ExternalHelpFile(out); });
    // The reference is used only until the next key is added to answers: a json type that keeps
    // insertion order may move its elements as it grows.
    json& menus = answers["StdMenuEntry"] = json::object();
    for (int id = first_menu_position; id <= last_menu_position; ++id)
        menus[std::to_string(id)] = string_property("StdMenuEntry", [&](BSTR* out) { return info.StdMenuEntry(id, out); });
    json& extended = answers["ExtMenuEntry"] = json::object();
    for (int index = 0; index < extended_menu_positions; ++index)
        extended[std::to_string(index)] = string_property("ExtMenuEntry", [&](BSTR* out) { return info.ExtMenuEntry(index, out); });
    answers["ManufacturerIcon"] = icon_json("ManufacturerIcon", info, &IKernelInformation::ManufacturerIcon);
    answers["DeviceIcon"] = icon_json("DeviceIcon", info, &IKernelInformation::DeviceIcon);
    answers["version"] = version_json(module_file, all_version_fields);
    return answers;
}

// Texts are quoted so that an empty answer is still visible as "". An icon of 32 by 32 with type 1
// becomes "32 x 32 pixels, picture type 1", and anything else, such as a numeric Language, is
// shown as its JSON text.
std::string shown(const json& value) {
    if (value.is_string()) return "\"" + value.get<std::string>() + "\"";
    if (value.is_object() && value.contains("width"))
        return std::to_string(value["width"].get<long>()) + " x " + std::to_string(value["height"].get<long>()) + " pixels, picture type " +
               std::to_string(value["type"].get<int>());
    return value.dump();
}

void print_text(const json& answers, std::ostream& out) {
    text_table table;
    for (const auto& [key, value] : answers.items()) {
        // These three are objects with a table of their own below; here each would be one row of
        // raw JSON.
        if (key == "StdMenuEntry" || key == "ExtMenuEntry" || key == "version") continue;
        table.add({key, shown(value)});
    }
    table.print(out);
    out << "\nStandard menu positions (StdMenuEntry)\n";
    text_table menus("  ");
    for (const auto& [id, name] : answers["StdMenuEntry"].items()) menus.add({id, shown(name)});
    menus.print(out);
    out << "\nExtended menu entries (ExtMenuEntry)\n";
    text_table extended("  ");
    for (const auto& [index, name] : answers["ExtMenuEntry"].items()) extended.add({index, shown(name)});
    extended.print(out);
    out << "\nVersion block\n";
    text_table version("  ");
    for (const auto& [field, value] : answers["version"].items()) version.add({field, shown(value)});
    version.print(out);
}

void run_info(const common_options& common, std::ostream& out) {
    std::unique_ptr<device_host> host = open_host(common);
    com_ptr<IKernelInformation> info;
    try {
        info = host->module().create_kernel_information();
    } catch (const platform::hresult_error& failure) {
        throw host_failure(failure.code(), "creating the module's KernelInformation failed: " + error_text(failure));
    }
    json answers = kernel_information_json(*info.get(), host->module().path(), !common.json);
    info.reset();
    if (common.json)
        out << json_text(answers) << '\n';
    else
        print_text(answers, out);
}

}  // namespace

command_run declare_info(CLI::App&, const common_options& common, const typed_words&) {
    return [&common](std::ostream& out) { run_info(common, out); };
}

}  // namespace qrv410
