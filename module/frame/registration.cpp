// Registration entries of the module as an in-process server with its own type library.
#include "module/frame/registration.h"

#include <cstdio>

#include "host/host_model.h"
#include "module/frame/identity.h"
#include "platform/library.h"

namespace qrv {
namespace {

using edit = platform::registration_edit;

// Each row holds references and bare pointers, not copies, so whatever it names must live as long
// as the table.
struct creatable_class {
    const CLSID& clsid;
    const char* name;              // class name, the default value of its CLSID key
    const IID& default_interface;  // the class's own (empty) default interface
    const char* interface_name;
};

// Registration and unregistration both loop over this table, so a new row is written and removed
// without further changes. A row taken out also drops out of the removal, leaving the keys of an
// earlier registration behind.
const creatable_class classes[] = {
    {CLSID_KernelInformation, "KernelInformation", platform::iid_of<_KernelInformation>(), "_KernelInformation"},
    {CLSID_DDDataModel, "DDDataModel", platform::iid_of<_DDDataModel>(), "_DDDataModel"},
};

// Serves as a key name under the library's key and as the version value of classes and interfaces.
// Unregistration removes only the key of this version.
constexpr char type_library_version[] = "1.0";
// The type library's platform key follows the width of the library's code.
constexpr const char* type_library_platform = sizeof(void*) == 8 ? "win64" : "win32";

// Joined with a dot, for example "XDLKVS_H9ed40201.KernelInformation".
std::string program_id(const creatable_class& c) { return std::string(identity::module_name) + "." + c.name; }
std::string class_key(const creatable_class& c) { return "CLSID\\" + format_guid(c.clsid); }
std::string interface_key(const creatable_class& c) { return "Interface\\" + format_guid(c.default_interface); }
// The library's key holds one key per registered version.
std::string type_library_root_key() { return "TypeLib\\" + format_guid(LIBID_XDLKVS_H9ed40201); }
std::string type_library_key() { return type_library_root_key() + "\\" + type_library_version; }

// An empty name addresses the key's default value.
edit set(std::string key, std::string name, std::string value) {
    return {edit::action::set_value, std::move(key), std::move(name), std::move(value)};
}
edit remove(std::string key) { return {edit::action::delete_tree, std::move(key), {}, {}}; }
// Spares a key that still holds something, where remove takes the whole tree.
edit remove_if_empty(std::string key) { return {edit::action::delete_if_empty, std::move(key), {}, {}}; }

}  // namespace

// The text takes 38 characters plus the terminator, so 39 of the 40 bytes are used.
std::string format_guid(const GUID& guid) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(guid.Data1),
                  static_cast<unsigned>(guid.Data2), static_cast<unsigned>(guid.Data3), guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

// Only builds the list of edits; nothing is written here. The path goes into the entries
// unchanged, and COM later loads the server from it.
std::vector<edit> registration_edits(const std::string& library_file) {
    const std::string libid = format_guid(LIBID_XDLKVS_H9ed40201);
    const std::string type_library = type_library_key();
    // The "0" level is the language-neutral locale, so 64-bit code puts its path under
    // "1.0\0\win64".
    std::vector<edit> edits{
        set(type_library, "", identity::module_name),
        set(type_library + "\\0\\" + type_library_platform, "", library_file),
        set(type_library + "\\FLAGS", "", "0"),
        set(type_library + "\\HELPDIR", "", platform::directory_of(library_file)),
    };
    for (const creatable_class& c : classes) {
        const std::string key = class_key(c);
        edits.push_back(set(key, "", c.name));
        edits.push_back(set(key + "\\InprocServer32", "", library_file));
        // With "Apartment", COM creates the objects in single-threaded apartments and marshals
        // calls from other apartments to them.
        edits.push_back(set(key + "\\InprocServer32", "ThreadingModel", "Apartment"));
        edits.push_back(set(key + "\\ProgID", "", program_id(c)));
        edits.push_back(set(key + "\\TypeLib", "", libid));
        edits.push_back(set(key + "\\VERSION", "", type_library_version));
        // The way back from programmatic identifier to class. It lies outside the CLSID key, so
        // unregistration has to remove it separately.
        edits.push_back(set(program_id(c) + "\\CLSID", "", format_guid(c.clsid)));
        edits.push_back(set(interface_key(c), "", c.interface_name));
        edits.push_back(set(interface_key(c) + "\\TypeLib", "", libid));
        edits.push_back(set(interface_key(c) + "\\TypeLib", "Version", type_library_version));
    }
    return edits;
}

// The version key comes first, because the library's key can only be empty once that is gone.
std::vector<edit> unregistration_edits() {
    // Another version of the library may still be registered under the library's key.
    std::vector<edit> edits{remove(type_library_key()), remove_if_empty(type_library_root_key())};
    // Three trees per class are enough: subkeys such as InprocServer32 go with their parent.
    for (const creatable_class& c : classes) {
        edits.push_back(remove(class_key(c)));
        edits.push_back(remove(program_id(c)));
        edits.push_back(remove(interface_key(c)));
    }
    return edits;
}

}  // namespace qrv
