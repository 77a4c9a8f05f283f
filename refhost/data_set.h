// Data sets: variable name -> current value, read from and written to JSON, the factory data set
// built into the library, and the atomic file write that saving uses.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_io.h"
#include "platform/variant.h"

namespace refhost {

// A data set that does not parse, holds a value of a kind no variable can take, or cannot be
// written. The message names the source and the place (line and column, or the key).
class data_set_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Values by variable name, in the order in which the names first came in.
class data_set {
public:
    using entry = std::pair<std::string, platform::variant>;

    // The value of a name, or null when the data set has none.
    const platform::variant* find(std::string_view name) const noexcept;
    // Sets (or replaces) the value of a name; a new name goes at the end.
    void set(std::string_view name, platform::variant value);
    bool erase(std::string_view name);
    const std::vector<entry>& entries() const noexcept { return entries_; }
    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }

private:
    std::vector<entry> entries_;
    std::map<std::string, std::size_t, std::less<>> index_;
};

// Reads a JSON object of name -> value. Value rules: an integer literal becomes VT_I2 when it fits
// in 16 bits, else VT_I4 (an error beyond 32 bits); a number with a decimal point or an exponent
// VT_R8; a string VT_BSTR; null VT_EMPTY. Arrays, objects and Booleans, text that is no JSON
// object, and a name given twice are errors (data_set_error naming `source_name` and the line and
// column, or the key). The whole text counts: a NUL byte anywhere is an error, not an end.
data_set parse_data_set(std::string_view text, std::string_view source_name);

// The largest data set file that is read: far above any device's values, far below what would
// strain memory.
inline constexpr std::size_t max_data_set_file_bytes = std::size_t(16) << 20;
// Reads a data set file: a regular file of at most max_data_set_file_bytes (a directory, FIFO or
// device is refused without blocking on it). Every failure is a data_set_error with the reason.
data_set read_data_set_file(const std::filesystem::path& file);

// JSON has no numbers for NaN and the infinities; data sets and every JSON output write them as the
// strings "NaN", "Infinity" and "-Infinity" (null keeps meaning "no value"). The text of a
// non-finite number (null for a finite one), and the number such a text stands for.
const char* non_finite_text(double value) noexcept;
std::optional<double> non_finite_number(std::string_view text) noexcept;

// JSON text of a data set (an object, keys in data-set order, four-space indentation, ending in a
// newline) that parse_data_set reads back to the same values. I2, I4, UI1 and BOOL (-1/0) become
// integers, finite R4 and R8 numbers with a decimal point or exponent, non-finite ones their
// strings (read back as strings: the reader of a FLOAT variable takes them as the number), BSTR
// strings, EMPTY and NULL null. A value of another type (an object) is a data_set_error, so that
// nothing is written that would read back as something else.
std::string write_data_set(const data_set& values);
// write_data_set into a file through write_file_atomically; a data_set_error on failure.
void save_data_set_file(const std::filesystem::path& file, const data_set& values);

// Writes a file so that it either holds the complete new content or stays as it was
// (platform::replace_file): written through a symbolic link, keeping the file's mode, flushed to
// disk. Hard links to the old file keep the old content. On any failure (including an exception
// from `writer`, which runs before the file is touched) the old file is left untouched and the
// failure is thrown (std::runtime_error naming the file and the system's reason).
void write_file_atomically(const std::filesystem::path& file, const std::function<void(std::ostream&)>& writer);
void write_file_atomically(const std::filesystem::path& file, std::string_view content);

// One read-edit-write of a data set file. Construction waits for the file's edit lock and reads
// the file (telling `waiting` when the wait lasts); the lock is held until destruction, so that
// concurrent edits of one file take turns and none loses another's update. Failures are
// data_set_errors.
class data_set_file_edit {
public:
    explicit data_set_file_edit(const std::filesystem::path& file, const platform::lock_wait_notice& waiting = {});
    // The same with the file's lock already held (platform::file_edit_lock::acquire_all took the
    // locks of a run's files together).
    data_set_file_edit(const std::filesystem::path& file, platform::file_edit_lock lock);
    // Refuses a file that a save could not replace (platform::check_replaceable), before the work
    // whose result it is to hold.
    void check_savable() const;
    // The values of the file, or nothing when it does not exist yet.
    const std::optional<data_set>& values() const noexcept { return values_; }
    void save(const data_set& values);

private:
    std::filesystem::path file_;
    platform::file_edit_lock lock_;
    std::optional<data_set> values_;
};

// The factory data set (refhost/factory_data_set.json, built into the library) as text, and
// parsed (source name "factory_data_set.json").
std::string_view factory_data_set_text() noexcept;
data_set factory_data_set();

// The names of `values` that are not in `known`, in data-set order (for checking a data set
// against the registered variables; see session::unregistered_value_names).
std::vector<std::string> names_not_in(const data_set& values, const std::vector<std::string>& known);

}  // namespace refhost
