// The class registration database of a Linux host: a text file, one value per line
// ("key<TAB>name<TAB>value"), edited under a lock and replaced atomically. Lines of other programs,
// including any this code cannot read, are kept byte for byte.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "../boundary.h"
#include "../file_io.h"
#include "../hresult_error.h"
#include "../registration_store.h"
#include "../utf.h"

namespace platform {
namespace {

// A store far beyond what registrations take is not read into memory.
constexpr std::size_t max_store_bytes = std::size_t(16) << 20;

// Keys compare without regard to case, as registry keys do; they are kept as first written.
std::string fold(const std::string& text) {
    std::string folded = text;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// Tabs and line breaks inside a field are escaped so that every value stays on its own line.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// The inverse of escape. A backslash that starts no escape is a backslash: hand-written lines
// such as "Software\Other" keep it.
std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '\\' && (next == '\\' || next == 't' || next == 'n' || next == 'r')) {
            out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

struct entry {
    std::string key, name, value;
};

// One line as read. `parsed` is empty for lines that are not "key<TAB>name<TAB>value".
struct store_line {
    std::string text;
    std::optional<entry> parsed;
    bool unterminated = false;  // the file's last line, without a line break after it
};

std::optional<entry> parse_line(const std::string& line) {
    auto first = line.find('\t');
    if (first == std::string::npos || first == 0) return std::nullopt;
    auto second = line.find('\t', first + 1);
    if (second == std::string::npos || line.find('\t', second + 1) != std::string::npos) return std::nullopt;
    return entry{unescape(line.substr(0, first)), unescape(line.substr(first + 1, second - first - 1)), unescape(line.substr(second + 1))};
}

std::vector<store_line> parse_store(const std::string& text, const std::string& path) {
    std::vector<store_line> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // A NUL byte means this is no text store; rewriting it would destroy whatever it is.
        if (line.find('\0') != std::string::npos)
            fail(REGDB_E_READREGDB, "the registration store " + path + " is not a text file (line " + std::to_string(lines.size() + 1) +
                                        " holds a NUL byte)");
        store_line parsed{line, parse_line(line), end == text.size()};
        lines.push_back(std::move(parsed));
        start = end + 1;
    }
    return lines;
}

std::string store_text(const std::vector<store_line>& lines) {
    std::string text;
    for (const store_line& line : lines) text += line.text + '\n';
    // A hand-edited store may lack its last line break: while that line stays last, so does that.
    if (!lines.empty() && lines.back().unterminated) text.pop_back();
    return text;
}

bool matches(const store_line& line, const std::string& folded_key, const std::string& folded_name) {
    return line.parsed && fold(line.parsed->key) == folded_key && fold(line.parsed->name) == folded_name;
}

bool is_below(const std::string& folded_key, const std::string& folded_root) {
    return folded_key == folded_root ||
           (folded_key.size() > folded_root.size() && folded_key.compare(0, folded_root.size(), folded_root) == 0 &&
            folded_key[folded_root.size()] == '\\');
}

void apply(std::vector<store_line>& lines, const registration_edit& edit) {
    const std::string key = fold(edit.key);
    // Keys exist here only through their values: an empty one is nothing to remove.
    if (edit.what == registration_edit::action::delete_if_empty) return;
    if (edit.what == registration_edit::action::delete_tree) {
        std::erase_if(lines, [&](const store_line& line) { return line.parsed && is_below(fold(line.parsed->key), key); });
        return;
    }
    const std::string name = fold(edit.name);
    store_line replacement{escape(edit.key) + '\t' + escape(edit.name) + '\t' + escape(edit.value), entry{edit.key, edit.name, edit.value}};
    auto first = std::find_if(lines.begin(), lines.end(), [&](const store_line& line) { return matches(line, key, name); });
    if (first == lines.end()) {
        lines.push_back(std::move(replacement));
        return;
    }
    *first = std::move(replacement);
    lines.erase(std::remove_if(std::next(first), lines.end(), [&](const store_line& line) { return matches(line, key, name); }), lines.end());
}

std::string folder_of(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

bool is_directory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Where the store lives, and the folder below which registration may create the store's folders:
// the home or data folder that the environment names is never created (a wrong $HOME must not
// grow a tree), nor anything above a store file named outright but its own folder.
struct store_location {
    std::string file;
    std::string creatable_below;  // empty: no folder is created
};

store_location location() {
    if (const char* file = std::getenv("COMRT_REGISTRY_FILE"); file && *file) {
        std::string folder = folder_of(file);
        return {file, folder.empty() ? std::string() : folder_of(folder)};
    }
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return {std::string(data) + "/comrt/registry.txt", data};
    const char* home = std::getenv("HOME");
    std::string base = home && *home ? home : ".";
    return {base + "/.local/share/comrt/registry.txt", base};
}

// The missing folders from `base` (which must exist) down to `directory`, private to the user.
void make_directories(const std::string& directory, const std::string& base) {
    if (is_directory(directory)) return;
    if (base.empty() || directory.size() <= base.size() || directory.compare(0, base.size(), base) != 0 || directory[base.size()] != '/')
        fail(REGDB_E_WRITEREGDB, "the folder " + directory + " of the registration store does not exist");
    if (!is_directory(base))
        fail(REGDB_E_WRITEREGDB, "the folder " + base + " of the registration store does not exist; it is not created");
    for (std::size_t slash = directory.find('/', base.size() + 1);; slash = directory.find('/', slash + 1)) {
        std::string part = directory.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            fail(REGDB_E_WRITEREGDB, "cannot create the folder " + part + " of the registration store: " + system_reason(errno));
        if (slash == std::string::npos) break;
    }
}

bool only_removals(const std::vector<registration_edit>& edits) {
    return std::all_of(edits.begin(), edits.end(), [](const registration_edit& edit) { return edit.what != registration_edit::action::set_value; });
}

}  // namespace

std::string registration_store_path() { return location().file; }

void use_registration_store_file(const std::string& file) {
    if (file.empty()) fail(E_INVALIDARG, "no registration store file given");
    if (::setenv("COMRT_REGISTRY_FILE", file.c_str(), 1) != 0) fail(E_OUTOFMEMORY, "setenv COMRT_REGISTRY_FILE");
}

void apply_registration(const std::vector<registration_edit>& edits) {
    // A line with an empty key is no value line (parse_line): it could never be read or removed.
    for (const registration_edit& edit : edits)
        if (edit.key.empty()) fail(E_INVALIDARG, "a registration edit names no key (the registration store is left unchanged)");
    const store_location where = location();
    const std::string& path = where.file;
    std::optional<file_edit_lock> lock;
    std::vector<store_line> lines;
    try {
        std::string target = resolve_file_links(path);
        std::string folder = folder_of(target);
        // Removing from a store that is not there leaves nothing to do, and nothing is created.
        if (only_removals(edits) && !folder.empty() && !is_directory(folder)) return;
        if (!folder.empty()) make_directories(folder, target == path ? where.creatable_below : folder_of(folder));
        lock.emplace(file_edit_lock::acquire(target));
        std::optional<std::string> text = lock->read(max_store_bytes);
        if (!text && only_removals(edits)) return;
        lines = parse_store(text.value_or(std::string()), path);
    } catch (const file_error& failure) {
        fail(REGDB_E_READREGDB, std::string(failure.what()) + " (the registration store is left unchanged)");
    }
    for (const registration_edit& edit : edits) apply(lines, edit);
    try {
        replace_file(lock->path(), store_text(lines), 0600, max_store_bytes);
    } catch (const file_error& failure) {
        fail(REGDB_E_WRITEREGDB, failure.what());
    }
}

std::optional<std::string> read_registration(const std::string& key, const std::string& name) {
    const std::string path = registration_store_path();
    std::string text;
    try {
        text = read_regular_file(path, max_store_bytes);
    } catch (const file_error& failure) {
        if (failure.code() == std::errc::no_such_file_or_directory) return std::nullopt;
        fail(REGDB_E_READREGDB, failure.what());
    }
    std::optional<std::string> value;
    // The last of repeated lines wins, as it did when the store was read into a map.
    for (const store_line& line : parse_store(text, path))
        if (matches(line, fold(key), fold(name))) value = line.parsed->value;
    return value;
}

}  // namespace platform
