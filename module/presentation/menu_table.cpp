// The 23 menus of the device, in registration order: each a definition that reads like its entry
// list, filled by fill_menu.
#include "module/presentation/menu_definition.h"
#include "module/presentation/presentation_tables.h"

namespace qrv {
namespace {

using namespace text_literals;

// Online: __XDL__OnlineMode is 1 (not offline, and not online synchronous).
condition online(const call_context& context) { return read(context, var::__XDL__OnlineMode) == 1; }
// Decides whether calibration_menu offers user_linearisation_menu, the menu with the coefficients.
condition polynomial_rtd(const call_context& context) { return read(context, var::sensor_type) == 10; }
// A temperature sensor: not one of the sensor types 0, 1 and 2; each comparison reads afresh.
condition temperature_sensor(const call_context& context) {
    // The braced list is built in full before all is called, so all three reads are made, left to
    // right, even when the first comparison already settles the answer; && would stop early.
    // Sensor type 2 fails the second comparison, while type 10 passes all three.
    return all({read(context, var::sensor_type) != 1, read(context, var::sensor_type) != 2, read(context, var::sensor_type) != 0});
}

// Shared by DTM_DIAGNOSIS_MENU and diagnosis_menu, so a change shows in both.
constexpr text health_status_label = "Instrument health status|de|Gerätestatus"_t;
// Used by the online and the offline group menu alike, as service_label is by both service menus.
constexpr text group_select_label = "|en|Group Select|de|Gruppenwahl|fr|Fonctions|it|Selez. Gruppo"_t;
constexpr text service_label = "Service|de|Service"_t;

namespace definition {

// The first two entries are looked up through the members of DTMData on every compute, so the
// strings must match the member names in the collection table exactly. Only the address entry
// carries the qualifier.
constexpr menu_definition __XDL__connection_menu{
    "Communication|de|Kommunikation"_t,
    {member(collection::DTMData, "TAG"_t), member(collection::DTMData, "ADDRESSNr"_t).q1(), entry(var::__XDL__DynAvailTime),
     entry(var::__XDL__StaticAvailTime), entry(var::__XDL__RefreshOnConnect)}};

constexpr menu_definition HEADER{"QRV430"_t, {entry(var::security_locking), entry(var::diagnostic_code)}};

constexpr menu_definition DTM_DIAGNOSIS_MENU{health_status_label, {entry(var::diagnostic_code)}};

// The same three variables as in menuObserveTrend, with the last two in the other order.
constexpr menu_definition observe_menu{"Dynamic Variables|de|Beobachten"_t,
                                       {entry(var::measured_temp), entry(var::output_current), entry(var::temp_compensation)}};

constexpr menu_definition trend_menu{"Process Trend|de|Trenddarstellung"_t, {entry(var::measured_temp), entry(var::temp_compensation)}};

constexpr menu_definition lock_unlock_menu{"Lock/Unlock|de|Sperren/Freigeben"_t,
                                           {entry(var::security_locking), entry(var::write_protect)}};

constexpr menu_definition reset_menu{"Reset|de|Zurücksetzen"_t, {entry(var::default_values)}};

// These two variables also refresh each other, through sim_value_refresh and sim_mode_refresh in
// the relation table.
constexpr menu_definition simulation_menu{"Simulation|de|Simulation"_t, {entry(var::simulation_mode), entry(var::simulation_value)}};

// Holds a submenu instead of variables. The entry uses the name constant
// menu::diagnosis_menu_item, not the definition below, so menus can refer to each other whatever
// the order of the definitions.
constexpr menu_definition diagnosis_menu{health_status_label, {entry(menu::diagnosis_menu_item)}};

constexpr menu_definition diagnosis_menu_item{"Diagnosis|de|Diagnose"_t, {entry(var::device_status)}};

// The variables a host reads from the device for an upload; the label is seven blanks.
constexpr menu_definition upload_variables{
    "       "_t,
    {entry(var::measured_temp),      entry(var::output_current),   entry(var::measured_unit),
     entry(var::unit),               entry(var::temp_compensation), entry(var::input_filter),
     entry(var::rj_mode),            entry(var::ext_rj_value),     entry(var::bias),
     entry(var::sensor_type),        entry(var::direction_output), entry(var::matrix_4ma_value),
     entry(var::matrix_20ma_value),  entry(var::rtd_connection),   entry(var::rtd_value_2_wire),
     entry(var::alarm_selection),    entry(var::coeff_x0),         entry(var::coeff_x1),
     entry(var::coeff_x2),           entry(var::coeff_x3),         entry(var::coeff_x4),
     entry(var::diagnostic_code),    entry(var::last_diagnostic_code), entry(var::configuration_changed),
     entry(var::min_indicator),      entry(var::max_indicator),    entry(var::default_values),
     entry(var::simulation_mode),    entry(var::simulation_value), entry(var::product_code),
     entry(var::software_version),   entry(var::kv_serial_no),     entry(var::tag),
     entry(var::polling_address),    entry(var::descriptor),       entry(var::message),
     entry(var::date),               entry(var::software_revision), entry(var::universal_revision),
     entry(var::hardware_revision),  entry(var::security_locking), entry(var::__XDLsingleStorage_write_protect_offline)}};

// The variables a host writes to the device for a download; the unit only for temperature sensors.
constexpr menu_definition download_variables{
    ""_t,
    {entry(var::nul_unit),          entry(var::sensor_type),      entry(var::measured_unit).only_when(temperature_sensor),
     entry(var::temp_compensation), entry(var::input_filter),     entry(var::rj_mode),
     entry(var::ext_rj_value),      entry(var::bias),             entry(var::direction_output),
     entry(var::matrix_4ma_value),  entry(var::matrix_20ma_value), entry(var::rtd_connection),
     entry(var::rtd_value_2_wire),  entry(var::alarm_selection),  entry(var::coeff_x0),
     entry(var::coeff_x1),          entry(var::coeff_x2),         entry(var::coeff_x3),
     entry(var::coeff_x4),          entry(var::simulation_mode),  entry(var::simulation_value),
     entry(var::tag),               entry(var::polling_address),  entry(var::descriptor),
     entry(var::message),           entry(var::date)}};

// Root of the online tree: it leads through group_select_menu to service_menu. The offline root is
// built in parallel with its own group and service menus, and the two trees share
// device_info_menu, working_parameters_menu and calibration_menu.
constexpr menu_definition root_menu{"QRV410"_t, {entry(menu::group_select_menu), entry(menu::device_info_menu)}};

// Differs from root_menu only in the group menu it opens.
constexpr menu_definition root_menu_OFFLINE{"QRV410"_t, {entry(menu::group_select_menu_OFFLINE), entry(menu::device_info_menu)}};

constexpr menu_definition group_select_menu{
    group_select_label, {entry(menu::working_parameters_menu), entry(menu::calibration_menu), entry(menu::service_menu)}};

// Differs from group_select_menu only in its last entry, so a group added to one usually belongs
// in the other as well.
constexpr menu_definition group_select_menu_OFFLINE{
    group_select_label, {entry(menu::working_parameters_menu), entry(menu::calibration_menu), entry(menu::service_menu_OFFLINE)}};

// All six entries are unconditional, so their order here is the order in which they are added.
constexpr menu_definition working_parameters_menu{
    "Working parameters|de|Arbeitsparameter"_t,
    {entry(var::measured_temp), entry(var::temp_compensation), entry(var::input_filter), entry(var::rj_mode),
     entry(var::ext_rj_value), entry(var::bias)}};

// The submenu at the end is present only while sensor_type is 10. The test is read on every
// compute, so a changed sensor type takes effect the next time the menu is filled.
constexpr menu_definition calibration_menu{
    "Calibration|de|Grundabgleich"_t,
    {entry(var::sensor_type), entry(var::measured_unit), entry(var::direction_output), entry(var::matrix_4ma_value),
     entry(var::matrix_20ma_value), entry(var::rtd_connection), entry(var::rtd_value_2_wire), entry(var::alarm_selection),
     entry(menu::user_linearisation_menu).only_when(polynomial_rtd)}};

// The condition for showing these coefficients sits on the entry in calibration_menu, not here.
// The upload and download menus list the same five coefficients without any condition.
constexpr menu_definition user_linearisation_menu{
    "User linearisation|de|User Linear."_t,
    {entry(var::coeff_x0), entry(var::coeff_x1), entry(var::coeff_x2), entry(var::coeff_x3), entry(var::coeff_x4)}};

// When online is false, the four methods drop out and the eight variables remain. An untested
// entry after a dropped one, such as min_indicator, is present again. Method_Preset must stay
// directly behind HO_Method_ResetConfigChanged_1: with an untested entry placed between them it
// would take over that entry's presence and show offline too. The test is read three times, not
// four, since the preset shares the last answer.
constexpr menu_definition service_menu{
    service_label,
    {entry(var::diagnostic_code), entry(var::last_diagnostic_code), entry(method::ST_Method_ResetLastDiagnostic).only_when(online),
     entry(var::min_indicator).q1(), entry(var::max_indicator).q1(), entry(method::Method_ResetIndicators).only_when(online),
     entry(var::simulation_mode), entry(var::simulation_value), entry(var::security_locking),
     entry(var::configuration_changed).q1(), entry(method::HO_Method_ResetConfigChanged_1).only_when(online),
     entry(method::Method_Preset).under_the_same_test()}};

// Offline the locking shows the host's stored copy, and the preset takes the place of resetting
// the indicators.
constexpr menu_definition service_menu_OFFLINE{
    service_label,
    {entry(var::diagnostic_code), entry(var::last_diagnostic_code), entry(method::ST_Method_ResetLastDiagnostic).only_when(online),
     entry(var::min_indicator).q1(), entry(var::max_indicator).q1(), entry(method::Method_Preset).only_when(online),
     entry(var::simulation_mode), entry(var::simulation_value), entry(var::XDLsingleStorage__security_locking_OFFLINE),
     entry(var::configuration_changed).q1(), entry(method::HO_Method_ResetConfigChanged_1).only_when(online)}};

// Reached from both root menus, so a change here shows online and offline.
constexpr menu_definition device_info_menu{
    "Device Data|de|Geraete Daten"_t,
    {entry(var::tag), entry(var::descriptor), entry(var::message), entry(var::date), entry(var::kv_serial_no),
     entry(var::__XDL__XDLsingleStorage_local_firmware_version), entry(var::__XDL__XDLsingleStorage_loc_product_code),
     entry(var::universal_revision), entry(var::hardware_revision)}};

constexpr menu_definition menuObserveTrend{"Observe"_t,
                                           {entry(var::measured_temp), entry(var::temp_compensation), entry(var::output_current)}};

}  // namespace definition

// The same identifier picks the name from namespace menu and the data from namespace definition;
// the separate namespaces keep the two constants apart. Each row points at its own instantiation
// of fill_from_definition, with fill_menu and that definition as template arguments. A name in
// QRV_MENUS without a definition does not compile.
#define QRV_MENU_ROW(menu_item_name) {.name = menu::menu_item_name.name, .attributes = &fill_from_definition<fill_menu, definition::menu_item_name>},
// The rows follow QRV_MENUS, so moving a definition above does not change the registration order.
constexpr menu_entry menus[] = {QRV_MENUS(QRV_MENU_ROW)};
#undef QRV_MENU_ROW

}  // namespace

// Defined outside the unnamed namespace because item_table is declared in the header for other
// files to use.
std::span<const menu_entry> item_table<host::item_kind::menu>::rows() { return menus; }

}  // namespace qrv
