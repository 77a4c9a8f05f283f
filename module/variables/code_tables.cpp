// The sixteen HART code tables as constant enumerations, in the order their entries are added,
// and the company codes that private_label_distributor offers.
#include "module/variables/code_tables.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace qrv {
namespace {

using namespace text_literals;

// "Spcl" closes most tables as 253 and also stands alone in two of them.
constexpr text special = "Spcl|fr|Spécial|de|Sonder|kt|supesyaru"_t;

// The four entries that close most code tables; each table refers to these rows, none copies them.
constexpr enum_entry special_entries[] = {
    {250, "Not used|fr|Non utilisé|de|Nicht verwendet|kt|siyousinai"_t},
    {251, "None|fr|Néant|de|Kein|kt|nasi"_t},
    {252, "Unknown|fr|Inconnu|de|Unbekannt|kt|mikakuninn"_t},
    {253, special},
};

// A table's own rows followed by the four special entries, joined when compiled.
template <std::size_t N>
constexpr auto with_specials(const enum_entry (&rows)[N]) {
    // The size is the table's own row count plus that of special_entries, so a change to either is
    // picked up by every joined table. With the two rows of write_protect_rows it is 2 + 4 = 6.
    // The braces value-initialise every element first, and the two loops then overwrite all of
    // them, so no blank entry is left in the result.
    std::array<enum_entry, N + std::size(special_entries)> joined{};
    // One index runs through both loops and is not reset between them, which is what places the
    // closing entries directly after the table's own rows. For burst_mode_rows it goes from 0 to 2
    // in the first loop and from 2 to 6 in the second.
    std::size_t i = 0;
    // The rows keep the order in which they are written. Nothing is sorted and no values are
    // compared, so a row with a value from 250 to 253 would give the joined table two entries for
    // that value. unique_device_types, which has its own 253 row, is therefore used as it stands
    // and not passed through here.
    for (const enum_entry& row : rows) joined[i++] = row;
    // A changed or added closing entry reaches every joined table on the next build. An added
    // entry above 253 would also need a new largest value in the functions at the end, because
    // those write 253 as a plain number and do not work it out from the rows.
    for (const enum_entry& row : special_entries) joined[i++] = row;
    // The array leaves by value, and each call below is stored in a constexpr constant at
    // namespace scope. That gives the joined rows static storage, so an enumeration built over
    // them can be a constant itself, and whatever refers to the rows stays valid for the whole
    // run.
    return joined;
}

// A row whose help repeats its description.
constexpr enum_entry same_help(LONG value, text description) { return {value, description, description}; }

// This table brings its own 253 row and goes one further, to 254, so it takes only the shared text
// and not the four closing entries: 250, 251 and 252 have no row here. Joining it with
// special_entries would list 253 twice. A text starts with the English wording, followed by pairs
// of language code and wording; a language may be absent, as German is in the row for 0.
constexpr enum_entry unique_device_types[] = {
    {0, "ASCII Term|fr|Term ASCII|kt|.b.ASCII Term.e."_t},
    {253, special},
    {254, "Expansion|fr|Expansion|de|Expansion|kt|kakutyou"_t},
};

// The values are codes, not positions: 7 to 10 have no row, so the 35 rows run from 1 to 39 and
// the row for 11 stands at index 6. Look a row up by its value and never by its index. Rows 27 to
// 39 have a single wording without language pairs. The closing entries are not added, so 250 to
// 253 have no row in this table.
constexpr enum_entry rosemount_models[] = {
    {1, "3051|fr|3051 Pression|de|3051 Druck|kt|3051"_t},
    {2, "3044 Temp|fr|3044 Température|de|3044 Temperatur|kt|3044 .b.Temp.e."_t},
    {3, "1151|fr|1151 Pression|de|1151 Druck|kt|1151"_t},
    {4, "Mag Meter|fr|Débitmètre mag|de|Magnet. Durchfl.|kt|dennzi ryuuryoukei"_t},
    {5, "2001|kt|2001"_t},
    {6, "3051S/3051|fr|3051S/3051 Pression|de|3051S/3051 Druck|kt|3051.b.S.e./3051"_t},
    {11, "3001L HTG|fr|3001L Jaugeage hydro|de|3001L Hydrost. Tank|kt|3001.b.L HTG.e."_t},
    {12, "Mag HS|fr|Débitmètre mag HS|de|Magnet. Durchfl. HS|kt|dennzi ryuuryoukei .b.HS.e."_t},
    {13, "3044C Temp|fr|3044C Température|de|3044C Temperatur|kt|3044.b.C Temp.e."_t},
    {14, "3001C HTG|fr|3001C Jaugeage hydro|de|3001C Hydrost. Tank|kt|3001.b.C HTG.e."_t},
    {15, "3051 LP|fr|3051 LP Pression|de|3051 LP Druck|kt|3051 .b.LP.e."_t},
    {16, "Vortex|fr|Débitmètre vortex|de|Wirbelzähler|kt|uzu ryuuryoukei"_t},
    {17, "3201 SAM|fr|3201 Module SAM|de|3201 SAM-Modul|kt|3201 .b.SAM.e."_t},
    {18, "1152|fr|1152 Pression|de|1152 Druck|kt|1152"_t},
    {19, "3202 SAM|fr|3202 Module SAM|de|3202 SAM-Modul|kt|3202 .b.SAM.e."_t},
    {20, "3001S HTG|fr|3001S Jaugeage hydro|de|3001S Hydrost. Tank|kt|3001.b.S HTG.e."_t},
    {21, "3095FT|kt|3095.b.FT.e."_t},
    {22, "3095MV|kt|3095.b.MV.e."_t},
    {23, "544 Temp|kt|544 .b.Temp.e."_t},
    {24, "644 Temp|kt|644 .b.Temp.e."_t},
    {25, "3144P Temp|kt|3144.b.P Temp.e."_t},
    {26, "3244 Temp|kt|3244 .b.Temp.e."_t},
    {27, "3700"_t},
    {28, "3750"_t},
    {29, "Tri-Loop"_t},
    {30, "3095C"_t},
    {31, "3095MM"_t},
    {32, "3701"_t},
    {33, "3300"_t},
    {34, "3702 ASU"_t},
    {35, "2088 Smart"_t},
    {36, "ProBar"_t},
    {37, "Mass ProBar"_t},
    {38, "Pro-V"_t},
    {39, "2090 Smart"_t},
};

// The eight values lie in four separate pairs or runs between 6 and 81. They are counted
// independently of the other model tables: 6 stands for "2081 pH" here but for "3051S/3051" in
// rosemount_models, and 20 has a different text in each of the two. A model code therefore means
// something only together with the table it belongs to, and rows must not be merged across tables.
constexpr enum_entry rosemount_analytical_models[] = {
    {6, "2081 pH|fr|2081 pH|de|2081 pH|kt|2081 .b.pH.e."_t},
    {7, "2081 Cond|fr|2081 Conductivité|de|2081 Leitfähigk.|kt|2081 doudennritu"_t},
    {10, "2054 pH|fr|2054 pH|de|2054 pH|kt|2054 .b.pH.e."_t},
    {11, "2054 Cond|fr|2054 Conductivité|de|2054 Leitfähigk.|kt|2054 doudennritu"_t},
    {20, "3081pH|kt|3081.b.pH.e."_t},
    {21, "3081C|kt|3081.b.C.e."_t},
    {80, "54pH/ORP|kt|54.b.pH/ORP.e."_t},
    {81, "54eC"_t},
};

// Three rows with a gap from 10 to 14. The value 15 is also used in rosemount_models, where it
// reads "3051 LP", so the two tables cannot share a lookup. A value without a row, such as 250,
// gets no text from here because the closing entries are left out.
constexpr enum_entry kayray_models[] = {
    {8, "4050|kt|4050"_t},
    {9, "3680 Dens|fr|3680 Masse vol|de|3680 Dichte|kt|3680 .b.Dens.e."_t},
    {15, "3280 Steam qual|fr|3280 Qualité vapeur|de|3280 Dampfqual.|kt|3280 .b.Steam qual.e."_t},
};

// Four rows, again with gaps and without the closing entries. Rows 20 and 30 have only one
// wording, while 7 and 21 also carry French, German and kt texts. The values 7, 20 and 21 occur in
// rosemount_analytical_models too, with other meanings.
constexpr enum_entry micro_motion_models[] = {
    {7, "9712 Mass flo|fr|9712 Débit massique|de|9712 Massefluß|kt|9712 masu huro-"_t},
    {20, "9720"_t},
    {21, "9739 Mass flo|fr|9739 Débit massique|de|9739 Massefluß|kt|9739 masu huro-"_t},
    {30, "9701"_t},
};

// Grouped by quantity (temperature first), as the HART common tables list them.
constexpr enum_entry unit_rows[] = {
    {32, "degC|fr|°C|de|°C|kt|.b.degC.e."_t, "Degrees Celsius|fr|Degrés Celsius|de|Grad Celsius|kt|.b.Deg .e.serusiusu"_t},
    {33, "degF|fr|°F|de|°F|kt|.b.degF.e."_t,
        "Degrees Fahrenheit|fr|Degrés Fahrenheit|de|Grad Fahrenheit|kt|.b.Deg .e.fwa-rennhaito"_t},
    {34, "degR|fr|°R|de|°R|kt|.b.degR.e."_t, "Degrees Rankine|fr|Degrés Rankine|de|Grad Rankine|kt|.b.Deg .e.rannkinn"_t},
    {35, "Kelvin|de|Kelvin|kt|.b.Kelvin.e."_t, "Degrees Kelvin|fr|Degrés Kelvin|de|Grad Kelvin|kt|.b.Deg .e.kerubinn"_t},
    {1, "inH2O|kt|.b.inH2O.e."_t,
        "Inches of Water at 68 degF|fr|Pouces d'eau à 68 °F|de|Zoll Wassersäule bei 68 °F|kt|suityuu inti .b.(68 degF).e."_t},
    {2, "inHg|kt|.b.inHg.e."_t,
        "Inches of Mercury at 0 degC|fr|Pouces de mercure à 0 °C|de|Zoll Quecksilbersäule bei 0 °C|kt|suiginntyuu inti .b.(0 degC).e."_t},
    {3, "ftH2O|kt|.b.ftH2O.e."_t,
        "Feet of Water at 68 degF|fr|Pieds d'eau à 68 °F|de|Fuß Wassersäule bei 68 °F|kt|suityuu fwi-to .b.(68 degF).e."_t},
    {4, "mmH2O|kt|.b.mmH2O.e."_t,
        "Millimeters of Water at 68 degF|fr|Millimètres d'eau à 68 °F|de|Millimeter Wassersäule bei 68 °F|kt|suityuu mirime-toru .b.(68 degF).e."_t},
    {5, "mmHg|kt|.b.mmHg.e."_t,
        "Millimeters of Mercury at 0 degC|fr|Millimètres de mercure à 0 °C|de|Millimeter Quecksilbersäule bei 0 °C|kt|suiginntyuu mirime-toru .b.(0 degC).e."_t},
    {6, "psi|kt|.b.psi.e."_t,
        "Pounds per Square Inch|fr|Livres par pouce carré|de|Pfund pro Quadratzoll|kt|ponndo mai heihou inti"_t},
    {7, "bar|kt|.b.bar.e."_t, "Bars|fr|Bars|de|Bar|kt|ba-ru"_t},
    {8, "mbar|kt|.b.mbar.e."_t, "Millibars|fr|Millibars|de|Millibar|kt|miriba-ru"_t},
    {9, "g/Sqcm|fr|g/cm²|de|g/cm²|kt|.b.g/Sqcm.e."_t,
        "Grams per Square Centimeter|fr|Grammes par centimètre carré|de|Gramm pro Quadratzentimeter|kt|guramu mai heihou senntime-toru"_t},
    {10, "kg/Sqcm|fr|kg/cm²|de|kg/cm²|kt|.b.kg/Sqcm.e."_t,
        "Kilograms per Square Centimeter|fr|Kilogrammes par centimètre carré|de|Kilogramm pro Quadratzentimeter|kt|kiroguramu mai heihou senntime-toru"_t},
    {11, "Pa|kt|.b.Pa.e."_t, "Pascals|fr|Pascals|de|Pascal|kt|pasukaru"_t},
    {12, "kPa|kt|.b.kPa.e."_t, "Kilopascals|fr|Kilopascals|de|Kilopascal|kt|kiropasukaru"_t},
    {13, "torr|kt|.b.torr.e."_t, "Torr|fr|Torr|de|Torr|kt|toru"_t},
    {14, "ATM|fr|atm|de|atm|kt|.b.ATM.e."_t, "Atmospheres|fr|Atmosphères|de|Atmosphären|kt|kiatu"_t},
    {237, "MPa|kt|.b.MPa.e."_t, "Megapascals|fr|Mégapascals|de|Megapascal|kt|megapasukaru"_t},
    {238, "inH2O@4degC|fr|inH2O@4°C|de|inH2O@4°C|kt|.b.inH2O@4degC.e."_t,
        "Inches of Water at 4 degC|fr|Pouces d'eau à 4 °C|de|Zoll Wassersäule bei 4 °C|kt|suityuu inti .b.(4 degC).e."_t},
    {239, "mmH2O@4degC|fr|mmH2O@4°C|de|mmH2O@4°C|kt|.b.mmH2O@4degC.e."_t,
        "Millimeters of Water at 4 degC|fr|Millimètres d'eau à 4 °C|de|Millimeter Wassersäule bei 4 °C|kt|suityuu mirime-toru .b.(4 degC).e."_t},
    {15, "Cuft/min|fr|ft³/min|de|ft³/min|kt|.b.Cuft/min.e."_t,
        "Cubic Feet per Minute|fr|Pieds cubes par minute|de|Kubikfuß pro Minute|kt|riltupou fwi-to maifunn"_t},
    {16, "gal/min|kt|.b.gal/min.e."_t, "Gallons per Minute|fr|Gallons par minute|de|Gallonen pro Minute|kt|garonn maifunn"_t},
    {17, "L/min|kt|.b.L/min.e."_t, "Liters per Minute|fr|Litres par minute|de|Liter pro Minute|kt|riltutoru maifunn"_t},
    {18, "Impgal/min|kt|.b.Impgal/min.e."_t,
        "Imperial Gallons per Minute|fr|Gallons impériaux par minute|de|Britische Gallonen pro Minute|kt|ei garonn maifunn"_t},
    {19, "Cum/h|fr|m³/h|de|m³/h|kt|.b.Cum/h.e."_t,
        "Cubic Meters per Hour|fr|Mètres cubes par heure|de|Kubikmeter pro Stunde|kt|riltupou me-toru maizi"_t},
    {22, "gal/s|kt|.b.gal/s.e."_t, "Gallons per Second|fr|Gallons par seconde|de|Gallonen pro Sekunde|kt|garonn maibyou"_t},
    {23, "Mgal/d|fr|Mgal/j|kt|.b.Mgal/d.e."_t,
        "Million Gallons per Day|fr|Millions de gallons par jour|de|Millionen Gallonen pro Tag|kt|hyakumann garonn mainiti"_t},
    {24, "L/s|kt|.b.L/s.e."_t, "Liters per Second|fr|Litres par seconde|de|Liter pro Sekunde|kt|riltutoru maibyou"_t},
    {25, "ML/d|fr|ML/j|kt|.b.ML/d.e."_t,
        "Million Liters per Day|fr|Millions de litres par jour|de|Millionen Liter pro Tag|kt|hyakumann riltutoru mainiti"_t},
    {26, "Cuft/s|fr|ft³/s|de|ft³/s|kt|.b.Cuft/s.e."_t,
        "Cubic Feet per Second|fr|Pieds cubes par seconde|de|Kubikfuß pro Sekunde|kt|riltupou fwi-to maibyou"_t},
    {27, "Cuft/d|fr|ft³/j|de|ft³/d|kt|.b.Cuft/d.e."_t,
        "Cubic Feet per Day|fr|Pieds cubes par jour|de|Kubikfuß pro Tag|kt|riltupou fwi-to mainiti"_t},
    {28, "Cum/s|fr|m³/s|de|m³/s|kt|.b.Cum/s.e."_t,
        "Cubic Meters per Second|fr|Mètres cubes par seconde|de|Kubikmeter pro Sekunde|kt|riltupou me-toru maibyou"_t},
    {29, "Cum/d|fr|m³/j|de|m³/d|kt|.b.Cum/d.e."_t,
        "Cubic Meters per Day|fr|Mètres cubes par jour|de|Kubikmeter pro Tag|kt|riltupou me-toru mainiti"_t},
    {30, "Impgal/h|kt|.b.Impgal/h.e."_t,
        "Imperial Gallons per Hour|fr|Gallons impériaux par heure|de|Britische Gallonen pro Stunde|kt|ei garonn maizi"_t},
    {31, "Impgal/d|fr|Impgal/j|kt|.b.Impgal/d.e."_t,
        "Imperial Gallons per Day|fr|Gallons impériaux par jour|de|Britische Gallonen pro Tag|kt|ei garonn mainiti"_t},
    {121, "NmlCum/h|fr|Nm³/h|de|Nm³/h|kt|.b.NmlCum/h.e."_t,
        "Normal Cubic Meters per Hour|fr|Mètres cubes normaux par heure|de|Normkubikmeter pro Stunde|kt|norumaru riltupou me-toru maizi"_t},
    {122, "NmlL/h|fr|NL/h|de|NL/h|kt|.b.NmlL/h.e."_t,
        "Normal Liters per Hour|fr|Litres normaux par heure|de|Normliter pro Stunde|kt|norumaru riltutoru maizi"_t},
    {123, "StdCuft/min|fr|ft³ std/min|de|Std ft³/min|kt|.b.StdCuft/min.e."_t,
        "Standard Cubic Feet per Minute|fr|Pieds cubes standard par minute|de|Standardkubikfuß pro Minute|kt|hyouzyunn riltupou fwi-to maifunn"_t},
    {130, "Cuft/h|fr|ft³/h|de|ft³/h|kt|.b.Cuft/h.e."_t,
        "Cubic Feet per Hour|fr|Pieds cubes par heure|de|Kubikfuß pro Stunde|kt|riltupou fwi-to maizi"_t},
    {131, "Cum/min|fr|m³/min|de|m³/min|kt|.b.Cum/min.e."_t,
        "Cubic Meters per Minute|fr|Mètres cubes par minute|de|Kubikmeter pro Minute|kt|riltupou me-toru maifunn"_t},
    {132, "bbl/s|kt|.b.bbl/s.e."_t, "Barrels per Second|fr|Barils par seconde|de|Barrel pro Sekunde|kt|bareru maibyou"_t},
    {133, "bbl/min|kt|.b.bbl/min.e."_t, "Barrels per Minute|fr|Barils par minute|de|Barrel pro Minute|kt|bareru maifunn"_t},
    {134, "bbl/h|kt|.b.bbl/h.e."_t, "Barrels per Hour|fr|Barils par heure|de|Barrel pro Stunde|kt|bareru maizi"_t},
    {135, "bbl/d|fr|bbl/j|kt|.b.bbl/d.e."_t, "Barrels per Day|fr|Barils par jour|de|Barrel pro Tag|kt|bareru mainiti"_t},
    {136, "gal/h|kt|.b.gal/h.e."_t, "Gallons per Hour|fr|Gallons par heure|de|Gallonen pro Stunde|kt|garonn maizi"_t},
    {137, "Impgal/s|kt|.b.Impgal/s.e."_t,
        "Imperial Gallons per Second|fr|Gallons impériaux par seconde|de|Britische Gallonen pro Sekunde|kt|ei garonn maibyou"_t},
    {138, "L/h|kt|.b.L/h.e."_t, "Liters per Hour|fr|Litres par heure|de|Liter pro Stunde|kt|riltutoru maizi"_t},
    {235, "gal/d|fr|gal/j|kt|.b.gal/d.e."_t, "Gallons per Day|fr|Gallons par jour|de|Gallonen pro Tag|kt|garonn mainiti"_t},
    {20, "ft/s|kt|.b.ft/s.e."_t, "Feet per Second|fr|Pieds par seconde|de|Fuß pro Sekunde|kt|fwi-to maibyou"_t},
    {21, "m/s|kt|.b.m/s.e."_t, "Meters per Second|fr|Mètres par seconde|de|Meter pro Sekunde|kt|me-toru maibyou"_t},
    {114, "in/s|kt|.b.in/s.e."_t, "Inches per Second|fr|Pouces par seconde|de|Zoll pro Sekunde|kt|inti maibyou"_t},
    {115, "in/min|kt|.b.in/min.e."_t, "Inches per Minute|fr|Pouces par minute|de|Zoll pro Minute|kt|inti maifunn"_t},
    {116, "ft/min|kt|.b.ft/min.e."_t, "Feet per Minute|fr|Pieds par minute|de|Fuß pro Minute|kt|fwi-to maifunn"_t},
    {120, "m/h|kt|.b.m/h.e."_t, "Meters per Hour|fr|Mètres par heure|de|Meter pro Stunde|kt|me-toru maizi"_t},
    {40, "gal|kt|.b.gal.e."_t, "Gallons|fr|Gallons|de|Gallonen|kt|garonn"_t},
    {41, "L|kt|.b.L.e."_t, "Liters|fr|Litres|de|Liter|kt|riltutoru"_t},
    {42, "Impgal|kt|.b.Impgal.e."_t, "Imperial Gallons|fr|Gallons impériaux|de|Britische Gallonen|kt|ei garonn"_t},
    {43, "Cum|fr|m³|de|m³|kt|.b.Cum.e."_t, "Cubic Meters|fr|Mètres cubes|de|Kubikmeter|kt|riltupou me-toru"_t},
    {46, "bbl|kt|.b.bbl.e."_t, "Barrels|fr|Barils|de|Barrel|kt|bareru"_t},
    {110, "bush|fr|boiss|kt|.b.bush.e."_t, "Bushels|fr|Boisseaux|de|Bushel|kt|bultusyeru"_t},
    {111, "Cuyd|fr|yd³|de|yd³|kt|.b.Cuyd.e."_t, "Cubic Yards|fr|Yards cubes|de|Kubikyard|kt|riltupou ya-do"_t},
    {112, "Cuft|fr|ft³|de|ft³|kt|.b.Cuft.e."_t, "Cubic Feet|fr|Pieds cubes|de|Kubikfuß|kt|riltupou fwi-to"_t},
    {113, "CuIn|fr|in³|de|in³|kt|.b.CuIn.e."_t, "Cubic Inches|fr|Pouces cubes|de|Kubikzoll|kt|riltupou inti"_t},
    {124, "bbl liq|de|bbl flüss|kt|.b.bbl liq.e."_t,
        "Liquid Barrels|fr|Barils de liquide|de|Flüssigkeitsbarrel|kt|ekitai bareru"_t},
    {166, "NmlCum|fr|Nm³|de|Nm³|kt|.b.NmlCum.e."_t,
        "Normal Cubic Meters|fr|Mètres cubes normaux|de|Normkubikmeter|kt|norumaru riltupou me-toru"_t},
    {167, "NmlL|fr|NL|de|NL|kt|.b.NmlL.e."_t, "Normal Liters|fr|Litres normaux|de|Normliter|kt|norumaru riltutoru"_t},
    {168, "StdCuft|fr|ft³ std|de|Std ft³|kt|.b.StdCuft.e."_t,
        "Standard Cubic Feet|fr|Pieds cubes standard|de|Standardkubikfuß|kt|hyouzyunn riltupou fwi-to"_t},
    {236, "hL|kt|.b.hL.e."_t, "Hectoliters|fr|Hectolitres|de|Hektoliter|kt|hekutoriltutoru"_t},
    {44, "ft|kt|.b.ft.e."_t, "Feet|fr|Pieds|de|Fuß|kt|fwi-to"_t},
    {45, "m|kt|.b.m.e."_t, "Meters|fr|Mètres|de|Meter|kt|me-toru"_t},
    {47, "in|kt|.b.in.e."_t, "Inches|fr|Pouces|de|Zoll|kt|inti"_t},
    {48, "cm|kt|.b.cm.e."_t, "Centimeters|fr|Centimètres|de|Zentimeter|kt|senntime-toru"_t},
    {49, "mm|kt|.b.mm.e."_t, "Millimeters|fr|Millimètres|de|Millimeter|kt|mirime-toru"_t},
    {50, "min|kt|.b.min.e."_t, "Minutes|fr|Minutes|de|Minuten|kt|funn"_t},
    {51, "s|kt|.b.s.e."_t, "Seconds|fr|Secondes|de|Sekunden|kt|byou"_t},
    {52, "h|kt|.b.h.e."_t, "Hours|fr|Heures|de|Stunden|kt|zikann"_t},
    {53, "d|fr|j|kt|.b.d.e."_t, "Days|fr|Jours|de|Tage|kt|niti"_t},
    {60, "g|kt|.b.g.e."_t, "Grams|fr|Grammes|de|Gramm|kt|guramu"_t},
    {61, "kg|kt|.b.kg.e."_t, "Kilograms|fr|Kilogrammes|de|Kilogramm|kt|kiroguramu"_t},
    {62, "MetTon|fr|t|de|t|kt|.b.MetTon.e."_t, "Metric Tons|fr|Tonnes métriques|de|Metrische Tonnen|kt|me-toru tonn"_t},
    {63, "lb|kt|.b.lb.e."_t, "Pounds|fr|Livres|de|Pfund|kt|ponndo"_t},
    {64, "STon|kt|.b.STon.e."_t, "Short Tons|fr|Tonnes courtes|de|Amerikanische Tonnen|kt|syo-to tonn"_t},
    {65, "LTon|kt|.b.LTon.e."_t, "Long Tons|fr|Tonnes longues|de|Britische Tonnen|kt|ronngu tonn"_t},
    {125, "oz|kt|.b.oz.e."_t, "Ounces|fr|Onces|de|Unzen|kt|onnsu"_t},
    {70, "g/s|kt|.b.g/s.e."_t, "Grams per Second|fr|Grammes par seconde|de|Gramm pro Sekunde|kt|guramu maibyou"_t},
    {71, "g/min|kt|.b.g/min.e."_t, "Grams per Minute|fr|Grammes par minute|de|Gramm pro Minute|kt|guramu maifunn"_t},
    {72, "g/h|kt|.b.g/h.e."_t, "Grams per Hour|fr|Grammes par heure|de|Gramm pro Stunde|kt|guramu maizi"_t},
    {73, "kg/s|kt|.b.kg/s.e."_t,
        "Kilograms per Second|fr|Kilogrammes par seconde|de|Kilogramm pro Sekunde|kt|kiroguramu maibyou"_t},
    {74, "kg/min|kt|.b.kg/min.e."_t,
        "Kilograms per Minute|fr|Kilogrammes par minute|de|Kilogramm pro Minute|kt|kiroguramu maifunn"_t},
    {75, "kg/h|kt|.b.kg/h.e."_t, "Kilograms per Hour|fr|Kilogrammes par heure|de|Kilogramm pro Stunde|kt|kiroguramu maizi"_t},
    {76, "kg/d|fr|kg/j|kt|.b.kg/d.e."_t,
        "Kilograms per Day|fr|Kilogrammes par jour|de|Kilogramm pro Tag|kt|kiroguramu mainiti"_t},
    {77, "MetTon/min|fr|t/min|de|t/min|kt|.b.MetTon/min.e."_t,
        "Metric Tons per Minute|fr|Tonnes métriques par minute|de|Metrische Tonnen pro Minute|kt|me-toru tonn maifunn"_t},
    {78, "MetTon/h|fr|t/h|de|t/h|kt|.b.MetTon/h.e."_t,
        "Metric Tons per Hour|fr|Tonnes métriques par heure|de|Metrische Tonnen pro Stunde|kt|me-toru tonn maizi"_t},
    {79, "MetTon/d|fr|t/j|de|t/d|kt|.b.MetTon/d.e."_t,
        "Metric Tons per Day|fr|Tonnes métriques par jour|de|Metrische Tonnen pro Tag|kt|me-toru tonn mainiti"_t},
    {80, "lb/s|kt|.b.lb/s.e."_t, "Pounds per Second|fr|Livres par seconde|de|Pfund pro Sekunde|kt|ponndo maibyou"_t},
    {81, "lb/min|kt|.b.lb/min.e."_t, "Pounds per Minute|fr|Livres par minute|de|Pfund pro Minute|kt|ponndo maifunn"_t},
    {82, "lb/h|kt|.b.lb/h.e."_t, "Pounds per Hour|fr|Livres par heure|de|Pfund pro Stunde|kt|ponndo maizi"_t},
    {83, "lb/d|fr|lb/j|kt|.b.lb/d.e."_t, "Pounds per Day|fr|Livres par jour|de|Pfund pro Tag|kt|ponndo mainiti"_t},
    {84, "STon/min|kt|.b.STon/min.e."_t,
        "Short Tons per Minute|fr|Tonnes courtes par minute|de|Amerikanische Tonnen pro Minute|kt|syo-to tonn maifunn"_t},
    {85, "STon/h|kt|.b.STon/h.e."_t,
        "Short Tons per Hour|fr|Tonnes courtes par heure|de|Amerikanische Tonnen pro Stunde|kt|syo-to tonn maizi"_t},
    {86, "STon/d|fr|STon/j|kt|.b.STon/d.e."_t,
        "Short Tons per Day|fr|Tonnes courtes par jour|de|Amerikanische Tonnen pro Tag|kt|syo-to tonn mainiti"_t},
    {87, "LTon/h|kt|.b.LTon/h.e."_t,
        "Long Tons per Hour|fr|Tonnes longues par heure|de|Britische Tonnen pro Stunde|kt|ronngu tonn maizi"_t},
    {88, "LTon/d|fr|LTon/j|kt|.b.LTon/d.e."_t,
        "Long Tons per Day|fr|Tonnes longues par jour|de|Britische Tonnen pro Tag|kt|ronngu tonn mainiti"_t},
    {90, "SGU|kt|.b.SGU.e."_t,
        "Specific Gravity Units|fr|Unités de densité relative|de|Einheiten der relativen Dichte|kt|hizyuu"_t},
    {91, "g/Cucm|fr|g/cm³|de|g/cm³|kt|.b.g/Cucm.e."_t,
        "Grams per Cubic Centimeter|fr|Grammes par centimètre cube|de|Gramm pro Kubikzentimeter|kt|guramu mai riltupou senntime-toru"_t},
    {92, "kg/Cum|fr|kg/m³|de|kg/m³|kt|.b.kg/Cum.e."_t,
        "Kilograms per Cubic Meter|fr|Kilogrammes par mètre cube|de|Kilogramm pro Kubikmeter|kt|kiroguramu mai riltupou me-toru"_t},
    {93, "lb/gal|kt|.b.lb/gal.e."_t, "Pounds per Gallon|fr|Livres par gallon|de|Pfund pro Gallone|kt|ponndo mai garonn"_t},
    {94, "lb/Cuft|fr|lb/ft³|de|lb/ft³|kt|.b.lb/Cuft.e."_t,
        "Pounds per Cubic Foot|fr|Livres par pied cube|de|Pfund pro Kubikfuß|kt|ponndo mai riltupou fwi-to"_t},
    {95, "g/mL|kt|.b.g/mL.e."_t,
        "Grams per Milliliter|fr|Grammes par millilitre|de|Gramm pro Milliliter|kt|guramu mai miririltutoru"_t},
    {96, "kg/L|kt|.b.kg/L.e."_t,
        "Kilograms per Liter|fr|Kilogrammes par litre|de|Kilogramm pro Liter|kt|kiroguramu mai riltutoru"_t},
    {97, "g/L|kt|.b.g/L.e."_t, "Grams per Liter|fr|Grammes par litre|de|Gramm pro Liter|kt|guramu mai riltutoru"_t},
    {98, "lb/CuIn|fr|lb/in³|de|lb/in³|kt|.b.lb/CuIn.e."_t,
        "Pounds per Cubic Inch|fr|Livres par pouce cube|de|Pfund pro Kubikzoll|kt|ponndo mai riltupou inti"_t},
    {99, "STon/Cuyd|fr|STon/yd³|de|STon/yd³|kt|.b.STon/Cuyd.e."_t,
        "Short Tons per Cubic Yard|fr|Tonnes courtes par yard cube|de|Amerikanische Tonnen pro Kubikyard|kt|syo-to tonn mai riltupou ya-do"_t},
    {100, "degTwad|fr|°Tw|de|°Tw|kt|.b.degTwad.e."_t,
        "Degrees Twaddell|fr|Degrés Twaddell|de|Grad Twaddell|kt|.b.Deg .e.tuwadoru"_t},
    {102, "degBaum hv|fr|°Bé lourd|de|°Bé schwer|kt|.b.degBaum hv.e."_t,
        "Degrees Baume Heavy|fr|Degrés Baumé lourd|de|Grad Baumé schwer|kt|.b.Deg .e.bo-me zyuueki"_t},
    {103, "degBaum lt|fr|°Bé léger|de|°Bé leicht|kt|.b.degBaum lt.e."_t,
        "Degrees Baume Light|fr|Degrés Baumé léger|de|Grad Baumé leicht|kt|.b.Deg .e.bo-me keieki"_t},
    {104, "degAPI|fr|°API|de|°API|kt|.b.degAPI.e."_t, "Degrees API|fr|Degrés API|de|Grad API|kt|.b.Deg API.e."_t},
    {54, "cSt|kt|.b.cSt.e."_t, "Centistokes|fr|Centistokes|de|Zentistokes|kt|senntisuto-kusu"_t},
    {55, "cP|kt|.b.cP.e."_t, "Centipoise|fr|Centipoises|de|Zentipoise|kt|senntipoazu"_t},
    {36, "mV|kt|.b.mV.e."_t, "Millivolts|fr|Millivolts|de|Millivolt|kt|miriboruto"_t},
    {58, "V|kt|.b.V.e."_t, "Volts|fr|Volts|de|Volt|kt|boruto"_t},
    {39, "mA|kt|.b.mA.e."_t, "Milliamperes|fr|Milliampères|de|Milliampere|kt|miriannpea"_t},
    {37, "ohm|de|Ohm|kt|.b.ohm.e."_t, "Ohms|fr|Ohms|de|Ohm|kt|o-mu"_t},
    {163, "kohm|de|kOhm|kt|.b.kohm.e."_t, "Kiloohms|fr|Kiloohms|de|Kiloohm|kt|kiroo-mu"_t},
    {69, "Nm|kt|.b.Nm.e."_t, "Newton Meters|fr|Newtons-mètres|de|Newtonmeter|kt|nyu-tonn me-toru"_t},
    {89, "Dtherm|kt|.b.Dtherm.e."_t, "Deka Therms|fr|Décathermies|de|Dekatherm|kt|dekasa-mu"_t},
    {126, "ft lbf|kt|.b.ft lbf.e."_t, "Foot Pound Force|fr|Pieds-livres force|de|Fuß-Pfund-Kraft|kt|fwi-to ponndo ryoku"_t},
    {128, "kWh|kt|.b.kWh.e."_t, "Kilowatt Hours|fr|Kilowattheures|de|Kilowattstunden|kt|kirowaltutozi"_t},
    {164, "MJ|kt|.b.MJ.e."_t, "Megajoules|fr|Mégajoules|de|Megajoule|kt|megazyu-ru"_t},
    {165, "BTU|kt|.b.BTU.e."_t,
        "British Thermal Units|fr|Unités thermiques britanniques|de|Britische Wärmeeinheiten|kt|eikoku neturyou tanni"_t},
    {162, "Mcal|kt|.b.Mcal.e."_t, "Megacalories|fr|Mégacalories|de|Megakalorien|kt|megakarori-"_t},
    {127, "kW|kt|.b.kW.e."_t, "Kilowatts|fr|Kilowatts|de|Kilowatt|kt|kirowaltuto"_t},
    {129, "hp|fr|ch|de|PS|kt|.b.hp.e."_t, "Horsepower|fr|Chevaux-vapeur|de|Pferdestärken|kt|bariki"_t},
    {140, "Mcal/h|kt|.b.Mcal/h.e."_t,
        "Megacalories per Hour|fr|Mégacalories par heure|de|Megakalorien pro Stunde|kt|megakarori- maizi"_t},
    {141, "MJ/h|kt|.b.MJ/h.e."_t, "Megajoules per Hour|fr|Mégajoules par heure|de|Megajoule pro Stunde|kt|megazyu-ru maizi"_t},
    {142, "BTU/h|kt|.b.BTU/h.e."_t,
        "British Thermal Units per Hour|fr|Unités thermiques britanniques par heure|de|Britische Wärmeeinheiten pro Stunde|kt|eikoku neturyou tanni maizi"_t},
    {117, "deg/s|fr|°/s|de|°/s|kt|.b.deg/s.e."_t, "Degrees per Second|fr|Degrés par seconde|de|Grad pro Sekunde|kt|do maibyou"_t},
    {118, "rev/s|fr|tr/s|de|U/s|kt|.b.rev/s.e."_t,
        "Revolutions per Second|fr|Tours par seconde|de|Umdrehungen pro Sekunde|kt|kaitenn maibyou"_t},
    {119, "rpm|fr|tr/min|de|U/min|kt|.b.rpm.e."_t,
        "Revolutions per Minute|fr|Tours par minute|de|Umdrehungen pro Minute|kt|kaitenn maifunn"_t},
    {38, "Hz|kt|.b.Hz.e."_t, "Hertz|fr|Hertz|de|Hertz|kt|herutu"_t},
    {56, "uS|kt|.b.uS.e."_t, "Microsiemens|fr|Microsiemens|de|Mikrosiemens|kt|maikurozi-mennsu"_t},
    {57, "%|kt|.b.%.e."_t, "Percent|fr|Pour cent|de|Prozent|kt|pa-sennto"_t},
    {59, "pH|kt|.b.pH.e."_t, "pH|fr|pH|de|pH|kt|.b.pH.e."_t},
    {66, "mS/cm|kt|.b.mS/cm.e."_t,
        "Millisiemens per Centimeter|fr|Millisiemens par centimètre|de|Millisiemens pro Zentimeter|kt|mirizi-mennsu mai senntime-toru"_t},
    {67, "uS/cm|kt|.b.uS/cm.e."_t,
        "Microsiemens per Centimeter|fr|Microsiemens par centimètre|de|Mikrosiemens pro Zentimeter|kt|maikurozi-mennsu mai senntime-toru"_t},
    {68, "N"_t, "Newton- Unit of force."_t},
    {101, "degBrix|fr|°Brix|de|°Brix|kt|.b.degBrix.e."_t, "Degrees Brix|fr|Degrés Brix|de|Grad Brix|kt|.b.Deg .e.buriltukusu"_t},
    {105, "% sol/wt|fr|% sol/poids|de|% Fest/Gew|kt|.b.% sol/wt.e."_t,
        "Percent Solids per Weight|fr|Pour cent de solides en poids|de|Prozent Feststoff nach Gewicht|kt|kokeibunn zyuuryou pa-sennto"_t},
    {106, "% sol/vol|de|% Fest/Vol|kt|.b.% sol/vol.e."_t,
        "Percent Solids per Volume|fr|Pour cent de solides en volume|de|Prozent Feststoff nach Volumen|kt|kokeibunn taiseki pa-sennto"_t},
    {107, "degBall|fr|°Balling|de|°Balling|kt|.b.degBall.e."_t,
        "Degrees Balling|fr|Degrés Balling|de|Grad Balling|kt|.b.Deg .e.barinngu"_t},
    {108, "proof/vol|kt|.b.proof/vol.e."_t, "Proof per Volume|fr|Proof en volume|de|Proof nach Volumen|kt|puru-hu mai taiseki"_t},
    {109, "proof/mass|kt|.b.proof/mass.e."_t, "Proof per Mass|fr|Proof en masse|de|Proof nach Masse|kt|puru-hu mai situryou"_t},
    {139, "ppm|kt|.b.ppm.e."_t, "Parts per Million|fr|Parties par million|de|Teile pro Million|kt|hyakumannbunnritu"_t},
    {143, "deg|fr|°|de|°|kt|.b.deg.e."_t, "Degrees|fr|Degrés|de|Grad|kt|do"_t},
    {144, "rad|kt|.b.rad.e."_t, "Radians|fr|Radians|de|Radiant|kt|raziann"_t},
    {150, "% stm qual|fr|% titre vap|de|% Dampfqual|kt|.b.% stm qual.e."_t,
        "Percent Steam Quality|fr|Pour cent de titre de vapeur|de|Prozent Dampfqualität|kt|zyouki kawakido pa-sennto"_t},
    {151, "ft.in16|fr|ft.en16|kt|.b.ft.in16.e."_t},
    {152, "Cuft/lb|fr|ft³/lb|de|ft³/lb|kt|.b.Cuft/lb.e."_t,
        "Cubic Feet per Pound|fr|Pieds cubes par livre|de|Kubikfuß pro Pfund|kt|riltupou fwi-to mai ponndo"_t},
    {153, "pF|kt|.b.pF.e."_t, "Picofarads|fr|Picofarads|de|Pikofarad|kt|pikofwarado"_t},
    {160, "% plato|fr|% Plato|de|% Plato|kt|.b.% plato.e."_t,
        "Percent Plato|fr|Pour cent Plato|de|Prozent Plato|kt|pa-sennto purato-"_t},
};
// The own rows are grouped by quantity and so are not in order of value: 35 is followed by 1, and
// 239 by 15. A binary search over this array would miss entries, and the last of the own rows,
// 160, is not their largest value; that is 239. After joining, 253 is both the last and the
// largest. A new unit can go into its group without touching that maximum as long as its value
// stays below 250.
constexpr auto units = with_specials(unit_rows);

// Here a row has a short description and a longer help text, and the two need not carry the same
// languages. Row 2 has no French description but a French help, and row 5 has a German description
// with an English help only. The values 231 to 233 are the square root forms of 1 to 3, each with
// the special curve added: 1 is "Sq root" and 231 is "Sq root+ spcl curve".
constexpr enum_entry transfer_function_rows[] = {
    {0, "Linear|fr|Linéaire|de|Linear|kt|rinia"_t, "Linear|fr|Linéaire|kt|rinia"_t},
    {1, "Sq root|fr|Racine carrée|de|Radiziert|kt|sukuwhea ru-to"_t,
        "Square root|fr|Racine carrée|de|Radiziert|kt|sukuwhea ru-to"_t},
    {2, "Sq root to 3rd powr|de|Rad:3. Potenz|kt|sukuwhearu-to 3zi kinnzi"_t,
        "Square Root to the Third Power|fr|Racine carrée à la puissance 3|de|Radiziert in dritter Potenz|kt|sukuwhea ru-to no 3zyou"_t},
    {3, "Sq root to 5th powr|de|Rad:5. Potenz|kt|sukuwhearu-to 5zi kinnzi"_t,
        "Square Root to the Fifth Power|fr|Racine carrée à la puissance 5|de|Radiziert in fünfter Potenz|kt|sukuwhea ru-to no 5zyou"_t},
    {4, "Spcl curve|fr|Courbe spéc|de|Sonderkurve|kt|supesyaru ka-bu"_t,
        "Special curve|fr|Courbe spéciale|de|Sonderkurve|kt|supesyaru ka-bu"_t},
    {5, "Square|fr|Carré|de|Quadrat"_t, "Square"_t},
    {231, "Sq root+ spcl curve|fr|Rac carrée + cs|de|Radiz.+ Sonderkurve|kt|sukuwhea ru-to + supesyaru ka-bu"_t,
        "Square Root Plus Special Curve|fr|Racine carrée plus courbe spéciale|de|Radiziert plus Sonderkurve|kt|sukuwhea ru-to + supesyaru ka-bu"_t},
    {232, "Sq R to 3rd P+SCurv|fr|R carrée p 3 + cs|de|Rad:3.Pot.+Sonderk.|kt|3zi kinnzi + supesyaru ka-bu"_t,
        "Square Root to the Third Power Plus Special Curve|fr|Racine carrée à la puissance 3 plus courbe spéciale|de|Radiziert in dritter Potenz plus Sonderkurve|kt|sukuwhea ru-to no 3zyou + supesyaru ka-bu"_t},
    {233, "Sq R to 5th P+SC|fr|R carrée p 5 + cs|de|Rad:5.Pot.+Sondk|kt|5zi kinnzi + supesyaru ka-bu"_t,
        "Square Root to the Fifth Power Plus Special Curve|fr|Racine carrée à la puissance 5 plus courbe spéciale|de|Radiziert in fünfter Potenz plus Sonderkurve|kt|sukuwhea ru-to no 5zyou + supesyaru ka-bu"_t},
};
// Nine own rows and four closing entries make 13. The largest own value is 233, so the joined
// values still rise from 0 to 253, with a gap between 5 and 231 and another between 233 and 250.
constexpr auto transfer_functions = with_specials(transfer_function_rows);

// The 42 rows cover 0 to 28, 30 to 37, 234 to 237 and 239; 29 and 238 have no row. From 30 on the
// index no longer equals the value, since the row for 30 stands at index 29. same_help is used
// where description and help are the same text in all languages, as for 5. Where they differ even
// by one language both are written out: the description of 24 has only English and kt, while its
// help adds French and German.
constexpr enum_entry material_rows[] = {
    {0, "Carbon Steel|fr|Acier carbone|de|Stahl|kt|ka-bonn suti-ru"_t, "Carbon Steel|de|Stahl|kt|ka-bonn suti-ru"_t},
    {1, "304 SST|fr|Inox 304|de|Edelstahl 304|kt|304 .b.SST.e."_t,
        "304 Stainless Steel|fr|Acier inoxydable 304|de|Edelstahl 304, 1.4301|kt|304 sutennresu suti-ru"_t},
    {2, "316 SST|fr|Inox 316|de|Edelstahl 316|kt|316 .b.SST.e."_t,
        "316 Stainless Steel|de|Edelst. 316, 1.4401|kt|316 sutennresu suti-ru"_t},
    {3, "Hastelloy C|kt|.b.Hastelloy C.e."_t, "Hastelloy C|fr|Hastelloy C|de|Hastelloy C|kt|hasuteroi .b.C.e."_t},
    {4, "Monel|kt|moneru"_t, "Monel|fr|Monel|de|Monel|kt|moneru"_t},
    same_help(5, "Tantalum|fr|Tantale|de|Tantal|kt|tanntaru"_t),
    same_help(6, "Titanium|fr|Titane|de|Titan|kt|titann"_t),
    {7, "Pt-Ir|kt|.b.Pt-Ir.e."_t, "Platinum-Iridium|fr|Platine-iridium|de|Platin-Iridium|kt|puratina iriziumu"_t},
    same_help(8, "Alloy 20|fr|Alliage 20|de|Legierung 20|kt|aroi 20"_t),
    {9, "Co-Cr-Ni|kt|.b.Co-Cr-Ni.e."_t,
        "Cobalt-Chromium-Nickel|fr|Cobalt-chrome-nickel|de|Kobalt-Chrom-Nickel|kt|kobaruto kuromu niltukeru"_t},
    {10, "PTFE|kt|.b.PTFE.e."_t,
        "Polytetrafluoroethylene|fr|Polytétrafluoroéthylène|de|Polytetrafluorethylen|kt|poritetorafuruoroetirenn"_t},
    {11, "Viton|kt|baitonn"_t, "Viton|fr|Viton|de|Viton|kt|baitonn"_t},
    {12, "Buna-N|kt|buna .b.N.e."_t, "Buna-N|fr|Buna-N|de|Buna-N|kt|buna .b.N.e."_t},
    {13, "Ethyl-Prop|fr|Éthyl-prop|kt|etirenn puropirenn"_t,
        "Ethylene Propylene|fr|Éthylène-propylène|de|Ethylen-Propylen|kt|etirenn puropirenn"_t},
    same_help(14, "Urethane|fr|Uréthane|de|Urethan|kt|uretann"_t),
    {15, "316L SST|fr|Inox 316L|de|Edelstahl 316L|kt|316.b.L SST.e."_t,
        "316L Stainless Steel|fr|Acier inoxydable 316L|de|Edelstahl 316L, 1.4404|kt|316.b.L .e.sutennresu suti-ru"_t},
    {16, "Hastelloy C-276|kt|hasuteroi .b.C-276.e."_t,
        "Hastelloy C-276|fr|Hastelloy C-276|de|Hastelloy C-276, 2.4819|kt|hasuteroi .b.C-276.e."_t},
    same_help(17, "Gold-plated Monel|fr|Monel doré|de|Monel vergoldet|kt|kinnmeltuki moneru"_t),
    {18, "Plated CS|fr|Acier carb revêtu|de|Stahl beschichtet|kt|meltuki .b.CS.e."_t,
        "Plated Carbon Steel|fr|Acier au carbone revêtu|de|Beschichteter Kohlenstoffstahl|kt|meltuki ka-bonn suti-ru"_t},
    {19, "Kynar|kt|kaina-"_t, "Kynar (PVDF)|fr|Kynar (PVDF)|de|Kynar (PVDF)|kt|kaina- .b.(PVDF).e."_t},
    {20, "Ryton|kt|raitonn"_t, "Ryton (PPS)|fr|Ryton (PPS)|de|Ryton (PPS)|kt|raitonn .b.(PPS).e."_t},
    {21, "Glass-filled PTFE|fr|PTFE chargé verre|de|PTFE glasgefüllt|kt|garasu zyuutenn .b.PTFE.e."_t,
        "Glass-filled PTFE|fr|PTFE chargé de verre|de|Glasgefülltes PTFE|kt|garasu zyuutenn .b.PTFE.e."_t},
    {22, "Graphite-filled PTFE|fr|PTFE chargé graphite|de|PTFE graphitgefüllt|kt|kokuenn zyuutenn .b.PTFE.e."_t,
        "Graphite-filled PTFE|fr|PTFE chargé de graphite|de|Graphitgefülltes PTFE|kt|kokuenn zyuutenn .b.PTFE.e."_t},
    {23, "Kalrez|kt|karureltutu"_t, "Kalrez|fr|Kalrez|de|Kalrez|kt|karureltutu"_t},
    {24, "Nickel|kt|niltukeru"_t, "Nickel|fr|Nickel|de|Nickel|kt|niltukeru"_t},
    {25, "Inconel|kt|innkoneru"_t, "Inconel|fr|Inconel|de|Inconel|kt|innkoneru"_t},
    same_help(26, "Ceramic|fr|Céramique|de|Keramik|kt|seramiltuku"_t),
    same_help(27, "Polypropylene|fr|Polypropylène|de|Polypropylen|kt|poripuropirenn"_t),
    {28, "PVC|kt|.b.PVC.e."_t, "Polyvinyl Chloride|fr|Polychlorure de vinyle|de|Polyvinylchlorid|kt|ennka biniru"_t},
    {30, "Gold-plated 316L|fr|316L doré|de|316L vergoldet|kt|kinnmeltuki 316.b.L.e."_t,
        "Gold-plated 316L Stainless Steel|fr|Acier inoxydable 316L doré|de|Edelstahl 316L vergoldet|kt|kinnmeltuki 316.b.L .e.sutennresu suti-ru"_t},
    {31, "Zirconium|de|Zirkonium|kt|zirukoniumu"_t, "Zirconium|fr|Zirconium|de|Zirkonium|kt|zirukoniumu"_t},
    same_help(32, "Neoprene|fr|Néoprène|de|Neopren|kt|neopurenn"_t),
    {33, "Chemraz|kt|kemurazu"_t, "Chemraz|fr|Chemraz|de|Chemraz|kt|kemurazu"_t},
    {34, "Duplex SST|fr|Inox duplex|de|Duplex-Edelstahl|kt|dhupureltukusu .b.SST.e."_t,
        "Duplex Stainless Steel|fr|Acier inoxydable duplex|de|Duplex-Edelstahl|kt|dhupureltukusu sutennresu suti-ru"_t},
    same_help(35, "Aluminum|fr|Aluminium|de|Aluminium|kt|aruminiumu"_t),
    same_help(36, "Glass|fr|Verre|de|Glas|kt|garasu"_t),
    same_help(37, "Cast Iron|fr|Fonte|de|Gusseisen|kt|tyuutetu"_t),
    {234, "PTFE/Hastelloy"_t, "Poly Tetra Fluoro Ethylene/Hastelloy- Type of O-Ring material, known as Turcon Variseal H."_t},
    {235, "PTFE/Elgiloy|kt|.b.PTFE/Elgiloy.e."_t, "PTFE/Elgiloy|fr|PTFE/Elgiloy|de|PTFE/Elgiloy|kt|.b.PTFE/.e.erugiroi"_t},
    {236, "PTFE/SST|fr|PTFE/Inox|de|PTFE/Edelstahl|kt|.b.PTFE/SST.e."_t,
        "PTFE/Stainless Steel|fr|PTFE/Acier inoxydable|de|PTFE/Edelstahl|kt|.b.PTFE/.e.sutennresu suti-ru"_t},
    {237, "Gold-plated SST|fr|Inox doré|de|Edelstahl vergoldet|kt|kinnmeltuki .b.SST.e."_t,
        "Gold-plated Stainless Steel|fr|Acier inoxydable doré|de|Edelstahl vergoldet|kt|kinnmeltuki sutennresu suti-ru"_t},
    {239, "Monel-400|de|Monel-400|kt|moneru-400"_t, "Monel-400|fr|Monel-400|de|Monel-400|kt|moneru-400"_t},
};
// Joining gives 42 + 4 = 46 entries. The own rows end at 239, below the first closing value 250,
// so no value appears twice. A further material has to stay out of 250 to 253 for this to hold,
// because the join does not check it.
constexpr auto materials = with_specials(material_rows);

// Two neighbouring values and a distant third: 0 is high, 1 is low and 239 holds the last output
// value. The descriptions of 0 and 1 have no kt wording, which their help texts do have. The
// number 239 also appears in the unit and material tables with quite different meanings.
constexpr enum_entry alarm_selection_rows[] = {
    {0, "Hi|fr|Haut|de|Hoch"_t, "High|fr|Haut|de|Hoch|kt|hai"_t},
    {1, "Lo|fr|Bas|de|Tief"_t, "Low|fr|Bas|de|Tief|kt|ro-"_t},
    {239, "Hold last out valu|fr|Figer der val sortie|de|L.Wert Ausg.geh.|kt|saisinn ho-rudoti"_t,
        "Hold Last Output Value|fr|Figer la dernière valeur de sortie|de|Letzten Ausgangswert halten|kt|saisinn syuturyokuti wo ho-rudo"_t},
};
// Three own rows and four closing entries make seven. The entry for "None" (251) is a value of its
// own here and is distinct from 0, which selects the high alarm, so a zero must not be read as no
// selection.
constexpr auto alarm_selections = with_specials(alarm_selection_rows);

// The description answers the question whether the device is protected with a plain no or yes, and
// the help text spells out the resulting state. 0 is not protected and 1 is protected; swapping
// the rows' values would turn the displayed state round.
constexpr enum_entry write_protect_rows[] = {
    {0, "No|fr|Non|de|Nein|kt|.b.No.e."_t,
        "Not Write Protected|fr|Non protégé en écriture|de|Nicht schreibgesch.|kt|kakikomikinnsini naltuteimasenn"_t},
    {1, "Yes|fr|Oui|de|Ja|kt|.b.Yes.e."_t,
        "Write Protected|fr|Protégé en écriture|de|Schreibgeschützt|kt|kakikomikinnsi desu"_t},
};
// The six joined entries stand at indices 0 to 5 with the values 0, 1, 250, 251, 252 and 253. Code
// that treats the variable as a plain flag has to allow for the last four, since a value such as
// 252 ("Unknown") is not zero but does not mean protected either.
constexpr auto write_protects = with_specials(write_protect_rows);

// The HART manufacturer identification codes as the universal description carries them.
constexpr enum_entry company_rows[] = {
    {1, "Acromag|kt|.b.Acromag.e."_t},
    {2, "Allen Bradley|kt|.b.Allen Bradley.e."_t},
    {3, "Ametek|kt|.b.Ametek.e."_t},
    {4, "Analog Devices|kt|.b.Analog Devices.e."_t},
    {5, "Elsag Bailey"_t},
    {6, "Beckman|kt|.b.Beckman.e."_t},
    {7, "Bell Microsensor|kt|.b.Bell Microsensor.e."_t},
    {8, "Bourns|kt|.b.Bourns.e."_t},
    {9, "Bristol Babcock|kt|.b.Bristol Babcock.e."_t},
    {10, "Brooks Instrument|kt|.b.Brooks Instrument.e."_t},
    {11, "Chessell|kt|.b.Chessell.e."_t},
    {12, "Combustion Engineering|kt|.b.Combustion Engineering.e."_t},
    {13, "Daniel Industries|kt|.b.Daniel Industries.e."_t},
    {14, "Delta|kt|.b.Delta.e."_t},
    {15, "Dieterich Standard|kt|.b.Dieterich Standard.e."_t},
    {16, "Dohrmann|kt|.b.Dohrmann.e."_t},
    {17, "Endress+Hauser|kt|.b.Endress+Hauser.e."_t},
    {18, "Elsag Bailey"_t},
    {19, "Fisher Controls|kt|.b.Fisher Controls.e."_t},
    {20, "Foxboro|kt|.b.Foxboro.e."_t},
    {21, "Fuji|kt|.b.Fuji.e."_t},
    {22, "Elsag Bailey"_t},
    {23, "Honeywell|kt|.b.Honeywell.e."_t},
    {24, "ITT Barton|kt|.b.ITT Barton.e."_t},
    {25, "Thermo MeasureTech|kt|.b.Thermo MeasureTech.e."_t},
    {26, "ABB|kt|.b.ABB.e."_t},
    {27, "Leeds & Northrup|kt|.b.Leeds & Northrup.e."_t},
    {28, "Leslie|kt|.b.Leslie.e."_t},
    {29, "M-System Co.|kt|.b.M-System Co..e."_t},
    {30, "Measurex|kt|.b.Measurex.e."_t},
    {31, "Micro Motion|kt|.b.Micro Motion.e."_t},
    {32, "Moore Industries|kt|.b.Moore Industries.e."_t},
    {33, "Moore Products|kt|.b.Moore Products.e."_t},
    {34, "Ohkura Electric|kt|.b.Ohkura Electric.e."_t},
    {35, "Paine|kt|.b.Paine.e."_t},
    {36, "Rochester Instrument Systems|kt|.b.Rochester Instrument Systems.e."_t},
    {37, "Ronan|kt|.b.Ronan.e."_t},
    {38, "Rosemount|kt|ro-zumaunnto"_t},
    {39, "Peek Measurement|kt|.b.Peek Measurement.e."_t},
    {40, "Schlumberger|kt|.b.Schlumberger.e."_t},
    {41, "Sensall|kt|.b.Sensall.e."_t},
    {42, "Siemens|kt|si-mennsu"_t},
    {43, "Weed|kt|.b.Weed.e."_t},
    {44, "Toshiba|kt|.b.Toshiba.e."_t},
    {45, "Transmation|kt|.b.Transmation.e."_t},
    {46, "Rosemount Analytical|kt|.b.Rosemount Analytical.e."_t},
    {47, "Valmet|kt|.b.Valmet.e."_t},
    {48, "Valtek|kt|.b.Valtek.e."_t},
    {49, "Varec|kt|.b.Varec.e."_t},
    {50, "Viatran|kt|.b.Viatran.e."_t},
    {51, "Delta Weed|kt|.b.Delta Weed.e."_t},
    {52, "Westinghouse|kt|.b.Westinghouse.e."_t},
    {53, "Xomox|kt|.b.Xomox.e."_t},
    {54, "Yamatake|kt|.b.Yamatake.e."_t},
    {55, "Yokogawa|kt|.b.Yokogawa.e."_t},
    {56, "Nuovo Pignone|kt|.b.Nuovo Pignone.e."_t},
    {57, "Promac|kt|.b.Promac.e."_t},
    {58, "Exac Corporation|kt|.b.Exac Corporation.e."_t},
    {59, "Mobrey|kt|.b.Mobrey.e."_t},
    {60, "Arcom Control Systems|kt|.b.Arcom Control Systems.e."_t},
    {61, "Princo|kt|.b.Princo.e."_t},
    {62, "Smar|kt|.b.Smar.e."_t},
    {63, "Foxboro Eckardt|kt|.b.Foxboro Eckardt.e."_t},
    {64, "Measurement Technology|kt|.b.Measurement Technology.e."_t},
    {65, "Applied System Technologies|kt|.b.Applied System Technologies.e."_t},
    {66, "Samson|kt|.b.Samson.e."_t},
    {67, "Sparling Instruments|kt|.b.Sparling Instruments.e."_t},
    {68, "Fireye|kt|.b.Fireye.e."_t},
    {69, "Krohne|kt|.b.Krohne.e."_t},
    {70, "Betz|kt|.b.Betz.e."_t},
    {71, "Druck|kt|.b.Druck.e."_t},
    {72, "SOR|kt|.b.SOR.e."_t},
    {73, "Elcon Instruments|kt|.b.Elcon Instruments.e."_t},
    {100, "Oval|kt|.b.Oval.e."_t},
    {101, "Masoneilan|kt|.b.Masoneilan.e."_t},
    {102, "BESTA|kt|.b.BESTA.e."_t},
    {103, "Ohmart|kt|.b.Ohmart.e."_t},
    {104, "Harold Beck and Sons Inc|kt|.b.Harold Beck and Sons Inc.e."_t},
    {105, "Rittmeyer Instrumentation|kt|.b.Rittmeyer Instrumentation.e."_t},
    {106, "Rossel Messtechnik|kt|.b.Rossel Messtechnik.e."_t},
    {107, "WIKA|kt|.b.WIKA.e."_t},
    {108, "Bopp & Reuther Messtechnik|kt|.b.Bopp & Reuther Messtechnik.e."_t},
    {109, "PR Electronics|kt|.b.PR Electronics.e."_t},
    {110, "Rotork Process Controls|kt|.b.Rotork Process Controls.e."_t},
    {111, "Valcom s.r.l.|kt|.b.Valcom s.r.l..e."_t},
    {112, "US Electric Motors|kt|.b.US Electric Motors.e."_t},
    {113, "Apparatebau Hundsbach|kt|.b.Apparatebau Hundsbach.e."_t},
    {114, "Dynisco|kt|.b.Dynisco.e."_t},
    {115, "Terranova|kt|.b.Terranova.e."_t},
    {116, "Direct Measurement|kt|.b.Direct Measurement.e."_t},
    {117, "Klay Instruments|kt|.b.Klay Instruments.e."_t},
    {118, "CiDRA Corp.|kt|.b.CiDRA Corp..e."_t},
    {119, "MMG Automatiky DTR|kt|.b.MMG Automatiky DTR.e."_t},
    {120, "Buerkert Fluid Control Systems|kt|.b.Buerkert Fluid Control Systems.e."_t},
    {121, "Venture Measurement|kt|.b.Venture Measurement.e."_t},
    {122, "Pondus Instruments|kt|.b.Pondus Instruments.e."_t},
    {123, "ZAP S.A. Ostrow Wielkopolski|kt|.b.ZAP S.A. Ostrow Wielkopolski.e."_t},
    {124, "GLI|kt|.b.GLI.e."_t},
    {125, "Fisher-Rosemount Performance Technologies|kt|.b.Fisher-Rosemount Performance Technologies.e."_t},
    {126, "Paper Machine Components|kt|.b.Paper Machine Components.e."_t},
    {127, "LABOM|kt|.b.LABOM.e."_t},
    {128, "Danfoss|kt|.b.Danfoss.e."_t},
    {129, "Turbo|kt|.b.Turbo.e."_t},
    {130, "Tokyo Keiso|kt|.b.Tokyo Keiso.e."_t},
    {131, "SMC|kt|.b.SMC.e."_t},
    {132, "Status Instruments|kt|.b.Status Instruments.e."_t},
    {133, "Huakong|kt|.b.Huakong.e."_t},
    {134, "Autrol by Duon System Co. Ltd|kt|.b.Autrol by Duon System Co. Ltd.e."_t},
    {135, "Vortek Instruments LLC|kt|.b.Vortek Instruments LLC.e."_t},
    {136, "AG Crosby|kt|.b.AG Crosby.e."_t},
    {137, "Action Instruments|kt|.b.Action Instruments.e."_t},
    {138, "Keystone Controls|kt|.b.Keystone Controls.e."_t},
    {158, "Korvanta|kt|.b.Korvanta.e."_t},
};
// The own rows cover 1 to 73, 100 to 138 and 158, which is 73 + 39 + 1 = 113, and the closing
// entries bring the total to 117. Codes 5, 18 and 22 have the same text, so a code leads to one
// text but a text does not lead back to one code. There is no row for 0. distributor_values below
// picks its codes from this table, so a row removed here must also be removed there if the two are
// to stay in step.
constexpr auto companies = with_specials(company_rows);

// No row here has a separate help text; each gives just a value and its description. 0 is off and
// 1 is on, in the order in which the entries are added.
constexpr enum_entry burst_mode_rows[] = {
    {0, "Off|fr|Arrêt|de|Aus|kt|.b.Off.e."_t},
    {1, "On|fr|Marche|de|Ein|kt|.b.On.e."_t},
};
// Six entries result: off, on and the four closing ones. As the closing values start at 250, the
// values 2 to 249 have no text in this table.
constexpr auto burst_modes = with_specials(burst_mode_rows);

// Ends with 6 for "Spcl": this table has no 250 to 252.
constexpr enum_entry physical_signaling_rows[] = {
    {0, "Bell 202 current|fr|Courant Bell 202|de|Bell 202 Strom|kt|.b.Bell 202 .e.dennryuu"_t},
    {1, "Bell 202 voltage|fr|Tension Bell 202|de|Bell 202 Spannung|kt|.b.Bell 202 .e.dennatu"_t},
    {2, "RS-485|fr|RS 485|kt|.b.RS-485.e."_t},
    {3, "RS-232|fr|RS 232|de|RS-232|kt|.b.RS-232.e."_t,
        "Standards designation.|fr|Désignation standard.|de|Standard Schnittstelle.|kt|hyouzyunn meisyou"_t},
    {6, special},
};

// The values are powers of two, so each row names one bit: 1 is binary 001, 2 is 010 and 4 is 100.
// The rows name single flags and not combinations, so 5 (1 + 4) has no row of its own, and neither
// has 0. A further flag would take the next free bit, 8, and the largest value in
// flag_assignment_table would have to follow. The closing entries are left out; 250 to 253 would
// each be a mix of several bits.
constexpr enum_entry flag_rows[] = {
    {1, "Multisnsr dev|fr|App multicapteur|de|Mehrsensorengerät|kt|marutisennsa- debaisu"_t,
        "Multi Sensor Field Device|fr|Instrument multicapteur|de|Mehrfachsensor Feldgerät|kt|marutisennsa- fwi-rudodebaisu"_t},
    {2, "Command #39, EEPROM cntrl, required|fr|Cde 39, EEPROM req|de|Befehl #39, EEPROM Steuerung benöt.|kt|komanndo #39, .b.EEPROM .e.konntoro-ru, rikuesuto"_t},
    {4, "Protocol bridge dev|fr|Conv protocole|de|Ger.z.Protokollums.|kt|purotokoru buriltuzi debaisu"_t},
};

// A single row is still written as an array, so that with_specials can deduce its length as 1 and
// treat it like the longer tables. A second mode can be added as another row without any other
// change, as long as its value stays below 250.
constexpr enum_entry operating_mode_rows[] = {
    {0, "Normal|fr|Normal|kt|no-maru"_t},
};
// One own row and four closing entries make five: 0 at index 0, then 250 to 253 at indices 1 to 4.
// Most of this table therefore comes from special_entries, and a change there shows here at once.
constexpr auto operating_modes = with_specials(operating_mode_rows);

// The values are the output numbers themselves and start at 1, so the row for output n stands at
// index n - 1 and 0 has no row. The closing entries are not added, which means that this table has
// no value for "None" or "Unknown". The description is the short form and the help the full name,
// except in German, where both use the full name.
constexpr enum_entry analog_output_rows[] = {
    {1, "AO1|fr|Sortie ana 1|de|Analogausgang 1|kt|.b.AO1.e."_t,
        "Analog Output 1|fr|Sortie analogique 1|de|Analogausgang 1|kt|anarogusyuturyoku 1"_t},
    {2, "AO2|fr|Sortie ana 2|de|Analogausgang 2|kt|.b.AO2.e."_t,
        "Analog Output 2|fr|Sortie analogique 2|de|Analogausgang 2|kt|anarogusyuturyoku 2"_t},
    {3, "AO3|fr|Sortie ana 3|de|Analogausgang 3|kt|.b.AO3.e."_t,
        "Analog Output 3|fr|Sortie analogique 3|de|Analogausgang 3|kt|anarogusyuturyoku 3"_t},
    {4, "AO4|fr|Sortie ana 4|de|Analogausgang 4|kt|.b.AO4.e."_t,
        "Analog Output 4|fr|Sortie analogique 4|de|Analogausgang 4|kt|anarogusyuturyoku 4"_t},
};

// The distributor codes of the universal description (the device maker's 158 among them), then
// the special entries.
constexpr LONG distributor_values[] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
    21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
    41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60,
    61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 100, 158,
    250, 251, 252, 253,
};

}  // namespace

// The table pairs the largest value with the rows. unique_device_type_code in the variables code
// hands the returned reference to code_table, which declares an enumerated variable of size 1 from
// it. The fifteen functions after this one work in the same way and differ in their number and
// rows.
const enumeration& unique_device_type_code_table() {
    // 254 is the value of the last row, one above the closing entries' 253. It is written by hand,
    // so a new row with a higher value needs a new number here. Being constexpr, the table is
    // built when compiled and needs no initialisation at run time, so the order in which other
    // static objects start up does not matter.
    static constexpr enumeration table{254, unique_device_types};
    // A reference may be returned because the local table is static: it outlives the call, and
    // every call gives the same object.
    return table;
}

// The rows go in without the closing entries, so the limit comes from the table's own last row.
const enumeration& rosemount_model_code_table() {
    // 39 is the largest code and not the number of rows, which is 35 because 7 to 10 are unused.
    // Putting the count here would leave the codes 36 to 39 above the stated maximum.
    static constexpr enumeration table{39, rosemount_models};
    return table;
}

// Another table without closing entries, so a code of 250 or more lies beyond its maximum.
const enumeration& rosemount_analytical_model_code_table() {
    // 81 belongs to the last of just eight rows. The wide gap between 21 and 80 shows why the
    // number has to be taken from the values and cannot be taken from the array's size.
    static constexpr enumeration table{81, rosemount_analytical_models};
    return table;
}

// Uses the three rows as they are; 8 is the smallest code with a text, so a variable still at 0
// has no matching row.
const enumeration& kayray_model_code_table() {
    // 15 is the value of the last row. Rows added in rising order would make their last value the
    // new number.
    static constexpr enumeration table{15, kayray_models};
    return table;
}

// Follows the same pattern for four rows whose codes start at 7.
const enumeration& micro_motion_model_code_table() {
    // 30 is the largest of 7, 20, 21 and 30.
    static constexpr enumeration table{30, micro_motion_models};
    return table;
}

// Passes the joined array units and not unit_rows; with unit_rows the table would compile just as
// well but would lack the four closing entries.
const enumeration& units_code_table() {
    // The maximum comes from the closing entries, since the largest unit of its own is 239. It
    // therefore stays at 253 when a unit is added below 250, wherever in the list the row is
    // placed.
    static constexpr enumeration table{253, units};
    return table;
}

// Takes the joined rows, so that "Not used", "None", "Unknown" and the special entry can be shown
// beside the nine functions.
const enumeration& transfer_function_code_table() {
    // 253 again comes from the last closing entry; the table's own rows stop at 233.
    static constexpr enumeration table{253, transfer_functions};
    return table;
}

// Gives the 46 joined entries. The table object is separate from the array it is built from, so
// materials has to stay at namespace scope or otherwise static for the constant to be formed.
const enumeration& material_code_table() {
    // The own rows end at 239, so 253 is the largest value only because the closing entries are
    // part of the array. Were material_rows passed here instead, the number would have to become
    // 239.
    static constexpr enumeration table{253, materials};
    return table;
}

// Callers get the same constant each time and can only read it, as the reference is const. A
// variable that needs fewer alarm choices has to select from it and cannot trim it.
const enumeration& alarm_selection_code_table() {
    // 253 covers the own values 0, 1 and 239 as well as the closing entries.
    static constexpr enumeration table{253, alarm_selections};
    return table;
}

// The variable that takes this table is enumerated and not a Boolean, which is what lets it carry
// the closing values beside no and yes.
const enumeration& write_protect_code_table() {
    // The own rows reach only 1; the jump to 253 is due to the closing entries. A maximum of 1
    // would shut out 250 to 253 although they have rows.
    static constexpr enumeration table{253, write_protects};
    return table;
}

// Returns the full list of codes. private_label_distributor_values offers 79 of these 117 codes:
// it has 100 and 158 but leaves out 101 to 138.
const enumeration& company_identification_code_table() {
    // The highest company code of its own is 158, so 253 comes from the closing entries here too.
    // New company codes between 159 and 249 fit without a change to this number.
    static constexpr enumeration table{253, companies};
    return table;
}

// Pairs the six joined entries with their limit, so off and on are found first and the closing
// entries after them.
const enumeration& burst_mode_control_code_table() {
    // 253 is the last closing value and not the last mode, which is 1.
    static constexpr enumeration table{253, burst_modes};
    return table;
}

// Uses its rows directly. Their last row takes the shared special text under the value 6, so the
// same wording has the number 6 here and 253 in the joined tables; code must compare the value
// within its own table.
const enumeration& physical_signaling_codes_table() {
    // 6 is the largest value although there are only five rows, because 4 and 5 have none.
    static constexpr enumeration table{6, physical_signaling_rows};
    return table;
}

// The rows go in unjoined, since the values here are single bits and the closing values are not.
const enumeration& flag_assignment_table() {
    // 4 is the highest single flag in the rows. It is not the sum of all flags, which would be 1 +
    // 2 + 4 = 7, so a combination such as 5 is above this maximum.
    static constexpr enumeration table{4, flag_rows};
    return table;
}

// Gives the smallest of the joined tables: one mode and the four closing entries.
const enumeration& operating_mode_code_table() {
    // The only own value is 0, so without the closing entries the maximum would be 0 as well. A
    // further mode below 250 leaves 253 correct.
    static constexpr enumeration table{253, operating_modes};
    return table;
}

// The last of the enumeration functions, with the four output numbers and no closing entries.
const enumeration& analog_output_numbers_code_table() {
    // Here the largest value and the number of rows are both 4, because the numbers run from 1
    // without a gap. This does not hold for the tables with gaps, so it should not be taken as the
    // rule for the first argument.
    static constexpr enumeration table{4, analog_output_rows};
    return table;
}

// Returns plain codes without texts: 1 to 73, 100, 158 and the four closing values, 79 in all.
// Every one of them has a row in companies, which is where its text can be found. The array
// converts to a span that holds only a pointer and a length; the array is a constant at namespace
// scope, so the span stays valid after the return. The order is that of the array, and a caller
// that goes through it meets the closing values last.
std::span<const LONG> private_label_distributor_values() { return distributor_values; }

}  // namespace qrv
