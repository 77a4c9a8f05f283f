// The response codes of the device's commands, each text once; commands name them in their rows.
#pragma once

#include "module/commands/command_definition.h"

namespace qrv::response {

using namespace text_literals;
using enum host::response_type;

// The text before the first bar has no language tag; after it, tag and text alternate, so "fr" is
// followed by "Pas d'erreur spécifique". The bar is the separator, so no text holds one itself.
// Code 0 is the only entry here with type success.
inline constexpr response_code no_specific_error{
    0, success, "No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino era-ha arimasenn"_t};
inline constexpr response_code invalid_selection{
    2, data_entry_error, "Invalid selection|fr|Mauvaise sélection|de|Ungültige Wahl|kt|mukouna senntakudesu"_t};
inline constexpr response_code value_too_high{
    3, data_entry_error, "Value was too high|fr|Val trop haute|de|Wert war zu hoch|kt|suutiga takasugimasu"_t};
inline constexpr response_code value_too_low{
    4, data_entry_error, "Value was too low|fr|Val trop basse|de|Wert w.z.niedrig|kt|suutiga hikusugimasu"_t};
inline constexpr response_code too_few_data_bytes{
    5, misc_error,
    "Too few data bytes received|fr|Trop peu d'octets reçus|de|Zu wenig Datenbytes empfang|kt|tadasiku tuusinnsaremasenndesita"_t};
inline constexpr response_code device_specific_error{
    6, misc_error, "Field device specific error|fr|Erreur spécifique instrument|de|Feldgeräte-spez.Fehler|kt|fwi-rudodebaisu era-"_t};
inline constexpr response_code in_write_protect_mode{
    7, mode_error, "In write protect mode|fr|En mode protection d'écriture|de|Schreibschutz aktiv|kt|kakikomikinnsi mo-do"_t};
// Code 8 does not identify a text by itself: four entries here carry it, so the entry that a
// command names decides what 8 means for that command. This one is typed as a warning, not an
// error, although its text reports a failure.
inline constexpr response_code update_fail{
    8, data_entry_warning, "Update fail|fr|La mise à jour a échoué|de|Fehlerbehebung|kt|altupude-toni siltupaisimasita"_t};
inline constexpr response_code update_in_progress{
    8, data_entry_warning, "Update In progress|fr|Mise à jour en cours|de|Aktualis.in Arbeit|kt|altupude-to ziltukoutyuudesu"_t};
// Typed misc_warning, where the other three entries with code 8 are data_entry_warning. Using
// parameter_set_to_nearest_value in its place would change the type and lose the fr, de and kt
// texts, although the English wording is the same.
inline constexpr response_code set_to_nearest_value{
    8, misc_warning,
    "Set to nearest possible value|fr|Prend la plus proche val possible|de|Auf nächstmögl.Wert gesetzt|kt|tikai ataini seltutosimasu"_t};
// Command 145's own texts: a warning, and no language sections.
inline constexpr response_code parameter_set_to_nearest_value{8, data_entry_warning, "Set to nearest possible value"_t};
// No language sections here either, so the English text is all there is.
inline constexpr response_code invalid_value_selection{9, data_entry_error, "Invalid value selection"_t};
inline constexpr response_code in_multidrop_mode{
    11, mode_error, "In multidrop mode|fr|En mode multipoint|de|Multikommunikat.|kt|marutidoroltupu mo-doni naltuteimasu"_t};
inline constexpr response_code access_restricted{
    16, mode_error, "Access restricted|fr|Accès limité|de|Zugriff eingeschr|kt|siyouseigennsareteimasu"_t};

}  // namespace qrv::response
