// The 15 methods of the device, in registration order: one row per method, naming its attribute
// procedure, validity procedure and body. Validity is left as the host holds it for all 15; five
// methods have no attributes of their own.
#include "module/methods/method_table.h"

#include "module/methods/method_attributes.h"
#include "module/methods/method_procedures.h"
#include "module/schema/item_names.h"

namespace qrv {
namespace {

using namespace text_literals;

// The optional holds a text here, so fill_method does call SetLabel. That sets it apart from
// no_label, where the call is skipped.
constexpr method_definition empty_label{.label = ""_t};
constexpr method_definition init_upload{.label = "__XDL__init_upload"_t};
constexpr method_definition post_upload{.label = "__XDL__post_upload"_t};
constexpr method_definition init_download{.label = "__XDL__init_download"_t};
// The label is absent, but a row with this definition still gets its class flags cleared and flag
// 8 set. A row without any attributes entry gets neither.
constexpr method_definition no_label{};
// The languages share one string, with a tag such as |de| before each translation. fill_method
// hands it to SetLabel whole and picks no language itself.
constexpr method_definition device_reset{.label = "|en|Device reset|de|Gerät zurücksetzen"_t};
constexpr method_definition last_diagnostic_reset{.label = "Last diagnostics reset|de|Letzte Diagnose zurücksetzen"_t};
constexpr method_definition config_changed_reset{.label = "Reset configuration changed flag|de|Configuration Changed Flag zurücksetzen"_t};
constexpr method_definition indicators_reset{.label = "Reset indicators|de|Schleppzeiger zurücksetzen"_t};

// The definition is a template argument by reference, so each one yields its own plain function
// pointer with the signature a row expects, and no data has to travel with the row. This needs
// definitions with static storage, which the namespace-scope constants above have.
template <const method_definition& Definition>
constexpr item_procedure<IDDMethod> described = &fill_from_definition<fill_method, Definition, IDDMethod>;

// Designated initializers must follow the member order of method_entry: name, attributes,
// validity, body. A member left out takes its null default, as validity does in each row and
// attributes in the first five. Rows may share a definition: post_edit_security_locking_OFFLINE
// and __XDL__post_download both use empty_label.
constexpr method_entry method_rows[] = {
    {.name = method::recalc_offset_relative.name, .body = &methods::recalc_offset_relative},
    {.name = method::reset_measured_unit.name, .body = &methods::reset_measured_unit},
    {.name = method::reset_offset_to_default.name, .body = &methods::reset_offset_to_default},
    {.name = method::method_loc_product_code.name, .body = &methods::method_loc_product_code},
    {.name = method::post_read_firmware_version.name, .body = &methods::post_read_firmware_version},
    {.name = method::post_edit_security_locking_OFFLINE.name, .attributes = described<empty_label>,
     .body = &methods::post_edit_security_locking_OFFLINE},
    {.name = method::__XDL__init_upload.name, .attributes = described<init_upload>, .body = &methods::__XDL__init_upload},
    {.name = method::__XDL__post_upload.name, .attributes = described<post_upload>, .body = &methods::__XDL__post_upload},
    {.name = method::__XDL__init_download.name, .attributes = described<init_download>, .body = &methods::__XDL__init_download},
    {.name = method::__XDL__post_download.name, .attributes = described<empty_label>, .body = &methods::__XDL__post_download},
    {.name = method::merge_diagnostic_code_and_simulation_mode.name, .attributes = described<no_label>,
     .body = &methods::merge_diagnostic_code_and_simulation_mode},
    {.name = method::Method_Preset.name, .attributes = described<device_reset>, .body = &methods::Method_Preset},
    {.name = method::ST_Method_ResetLastDiagnostic.name, .attributes = described<last_diagnostic_reset>,
     .body = &methods::ST_Method_ResetLastDiagnostic},
    {.name = method::HO_Method_ResetConfigChanged_1.name, .attributes = described<config_changed_reset>,
     .body = &methods::HO_Method_ResetConfigChanged_1},
    {.name = method::Method_ResetIndicators.name, .attributes = described<indicators_reset>, .body = &methods::Method_ResetIndicators},
};

}  // namespace

// The span refers to the constant array itself. Nothing is copied, and it stays valid for as long
// as the program runs.
std::span<const method_entry> item_table<host::item_kind::method>::rows() { return method_rows; }

}  // namespace qrv
