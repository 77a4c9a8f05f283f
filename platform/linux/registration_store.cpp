// The class registration database of a Linux host: a text file, one value per line
// ("key<TAB>name<TAB>value"), rewritten atomically so that it is never left half-written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "../hresult_error.h"
#include "../registration_store.h"

namespace platform {
namespace {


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

std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char next = text[++i];
            out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

struct entry {
    std::string key, name, value;
};

std::map<std::pair<std::string, std::string>, entry> load(const std::string& path) {
    std::map<std::pair<std::string, std::string>, entry> result;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        auto first = line.find('\t');
        auto second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos) continue;
        entry e{unescape(line.substr(0, first)), unescape(line.substr(first + 1, second - first - 1)),
                unescape(line.substr(second + 1))};
        result[{fold(e.key), fold(e.name)}] = e;
    }
    return result;
}

void make_directories(const std::string& directory) {
    for (size_t slash = directory.find('/', 1); ; slash = directory.find('/', slash + 1)) {
        std::string part = directory.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throw hresult_error(REGDB_E_WRITEREGDB, "cannot create " + part + ": " + std::strerror(errno));
        if (slash == std::string::npos) break;
    }
}

void save(const std::string& path, const std::map<std::pair<std::string, std::string>, entry>& entries) {
    auto slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) make_directories(path.substr(0, slash));
    std::string temporary = path + ".tmp." + std::to_string(getpid());
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) throw hresult_error(REGDB_E_WRITEREGDB, "cannot write " + temporary + ": " + std::strerror(errno));
    std::ostringstream text;
    for (const auto& [folded, e] : entries) text << escape(e.key) << '\t' << escape(e.name) << '\t' << escape(e.value) << '\n';
    std::string data = text.str();
    bool ok = true;
    for (size_t done = 0; ok && done < data.size();) {
        ssize_t written = write(fd, data.data() + done, data.size() - done);
        if (written < 0 && errno == EINTR) continue;
        ok = written > 0;
        if (ok) done += static_cast<size_t>(written);
    }
    ok = ok && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        std::string why = std::strerror(errno);
        unlink(temporary.c_str());
        throw hresult_error(REGDB_E_WRITEREGDB, "cannot write " + path + ": " + why);
    }
}

bool is_below(const std::string& folded_key, const std::string& folded_root) {
    return folded_key == folded_root ||
           (folded_key.size() > folded_root.size() && folded_key.compare(0, folded_root.size(), folded_root) == 0 &&
            folded_key[folded_root.size()] == '\\');
}

}  // namespace

std::string registration_store_path() {
    if (const char* file = std::getenv("COMRT_REGISTRY_FILE"); file && *file) return file;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::string(data) + "/comrt/registry.txt";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/comrt/registry.txt";
}

void apply_registration(const std::vector<registration_edit>& edits) {
    std::string path = registration_store_path();
    auto entries = load(path);
    for (const auto& edit : edits) {
        if (edit.what == registration_edit::action::set_value) {
            entries[{fold(edit.key), fold(edit.name)}] = entry{edit.key, edit.name, edit.value};
        } else {
            std::string root = fold(edit.key);
            for (auto it = entries.begin(); it != entries.end();)
                it = is_below(it->first.first, root) ? entries.erase(it) : std::next(it);
        }
    }
    save(path, entries);
}

std::optional<std::string> read_registration(const std::string& key, const std::string& name) {
    auto entries = load(registration_store_path());
    auto found = entries.find({fold(key), fold(name)});
    if (found == entries.end()) return std::nullopt;
    return found->second.value;
}

}  // namespace platform
