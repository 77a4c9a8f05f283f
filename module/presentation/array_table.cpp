// The 4 arrays of the device, in registration order, each with its elements as rows.
#include "module/presentation/arrays_and_collections.h"
#include "module/presentation/presentation_tables.h"

namespace qrv {
namespace {

using namespace text_literals;

// Both dynamic_variables and transmitter_variables use this text and sv_text, so a change here
// shows in two arrays.
constexpr text pv_text = "PV|fr|VP|de|PV|kt|.b.PV.e."_t;
constexpr text sv_text = "SV|fr|SV|de|SV|kt|.b.SV.e."_t;

// The device parameters by number, as commands 144 and 145 address them.
void variable_array_val(const call_context&, IDDArray* obj) {
    // The keys are sparse (5 is followed by 32, 40 by 48) and are the numbers that method bodies
    // put into variable_array_index before a command. Example: Method_Preset puts 149, which is
    // default_values here, and Method_ResetIndicators puts 147 and then 148, min_indicator and
    // max_indicator.
    fill_array(obj, std::nullopt, std::nullopt,
               {{1, var::temp_compensation},  {2, var::input_filter},         {3, var::rj_mode},
                {4, var::ext_rj_value},       {5, var::bias},                 {32, var::sensor_type},
                {33, var::polytc_ref_type},   {34, var::measured_unit},       {35, var::direction_output},
                {36, var::matrix_4ma_value},  {37, var::matrix_20ma_value},   {38, var::rtd_connection},
                {39, var::rtd_value_2_wire},  {40, var::alarm_selection},     {48, var::coeff_x0},
                {49, var::coeff_x1},          {50, var::coeff_x2},            {51, var::coeff_x3},
                {52, var::coeff_x4},          {144, var::diagnostic_code},    {145, var::last_diagnostic_code},
                {146, var::configuration_changed}, {147, var::min_indicator}, {148, var::max_indicator},
                {149, var::default_values},   {150, var::output_current},     {151, var::simulation_mode},
                {152, var::simulation_value}, {153, var::security_locking},   {162, var::product_code},
                {163, var::software_version}, {164, var::kv_serial_no}});
}

// The unit variable of each device parameter.
void variable_array_unit(const call_context&, IDDArray* obj) {
    // The keys are the same 32 as in variable_array_val, so one index finds a value in that array
    // and its unit in this one: 36 gives matrix_4ma_value there and measured_unit here, 150 gives
    // output_current and current_unit. A parameter added to one array needs its row in the other.
    fill_array(obj, std::nullopt, std::nullopt,
               {{1, var::unit},           {2, var::nul_unit},       {3, var::nul_unit},       {4, var::unit},
                {5, var::measured_unit},  {32, var::measured_unit}, {33, var::nul_unit},      {34, var::measured_unit},
                {35, var::nul_unit},      {36, var::measured_unit}, {37, var::measured_unit}, {38, var::nul_unit},
                {39, var::unit_ohm},      {40, var::nul_unit},      {48, var::nul_unit},      {49, var::nul_unit},
                {50, var::nul_unit},      {51, var::nul_unit},      {52, var::nul_unit},      {144, var::nul_unit},
                {145, var::nul_unit},     {146, var::nul_unit},     {147, var::measured_unit}, {148, var::measured_unit},
                {149, var::nul_unit},     {150, var::current_unit}, {151, var::nul_unit},     {152, var::current_unit},
                {153, var::nul_unit},     {162, var::nul_unit},     {163, var::nul_unit},     {164, var::nul_unit}});
}

// These elements are collections with a text of their own, and they count from 1.
void dynamic_variables(const call_context&, IDDArray* obj) {
    fill_array(obj, std::nullopt, std::nullopt, {{1, collection::pv, pv_text}, {2, collection::sv, sv_text}});
}

// The same two collections as in dynamic_variables, but counted from 0: index 1 is sv here and pv
// there. An index for one array must not be used with the other.
void transmitter_variables(const call_context&, IDDArray* obj) {
    // The adjacent literals of the second text join into one string before _t applies to the
    // whole. Nothing is inserted between the pieces, so each language tag has to stand in the
    // literals themselves.
    fill_array(obj, "Fld dev var|fr|Var instr|de|Variable Feldg.|kt|fwi-rudo debaisu bariaburu"_t,
               "Field Device Variable- Digital measurement that changes with respect to time without user intervention."
               "|fr|Variable d'instrument- Mesure numérique qui varie dans le temps sans intervention de l'utilisateur."
               "|de|Feldgeräte Variable- digitaler Meßwert der ohne Zutun des Bedieners zeitweise seinen Wert ändern kann."
               "|kt|fwi-rudodebaisu bariaburu - dezitarutiha zikannni ookikukannkeisi yu-za-no kannsyouniha "
               "eikyousaremasenn."_t,
               {{0, collection::pv, pv_text}, {1, collection::sv, sv_text}});
}

// One name serves twice, for the array's schema entry and for the function above that fills it.
// The function must therefore be spelled exactly like the item in QRV_ARRAYS; an item without such
// a function does not compile.
#define QRV_ARRAY_ROW(item) {.name = array::item.name, .attributes = &item},
// The rows take their order from QRV_ARRAYS, not from the order of the functions above.
constexpr array_entry arrays[] = {QRV_ARRAYS(QRV_ARRAY_ROW)};
#undef QRV_ARRAY_ROW

}  // namespace

// The span points at the constant array, so callers read the rows in place.
std::span<const array_entry> item_table<host::item_kind::array>::rows() { return arrays; }

}  // namespace qrv
