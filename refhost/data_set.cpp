// Data sets: JSON reading with the value rules of the host, JSON writing that reads back to the
// same values, atomic file replacement, and the factory data set built into the library.
#include "refhost/data_set.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/bstr.h"
#include "platform/utf.h"

namespace refhost {

namespace detail {
extern const unsigned char factory_data_set_bytes[];
extern const std::size_t factory_data_set_size;
}  // namespace detail

// ---- data_set

const platform::variant* data_set::find(std::string_view name) const noexcept {
    // The index holds positions in entries_, not values, so a lookup takes two steps. The pointer
    // returned goes stale once a new name is set or a name is erased, since either can move the
    // entries.
    auto found = index_.find(name);
    return found == index_.end() ? nullptr : &entries_[found->second].second;
}

void data_set::set(std::string_view name, platform::variant value) {
    if (auto found = index_.find(name); found != index_.end()) {
        // Replacing a value keeps the entry where it is, so index_ needs no change and the name
        // keeps its place in written files.
        entries_[found->second].second = std::move(value);
        return;
    }
    entries_.emplace_back(std::string(name), std::move(value));
    // The append comes first, so the new entry's position is the size less one: the third name
    // gets position 2.
    index_.emplace(std::string(name), entries_.size() - 1);
}

bool data_set::erase(std::string_view name) {
    auto found = index_.find(name);
    if (found == index_.end()) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(found->second));
    // Entries behind the erased one move down by one, so their stored positions would name the
    // wrong entry. The rebuild restores the rule that index_ gives a name's place in entries_:
    // with a, b, c and b erased, c goes from 2 to 1.
    index_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
    return true;
}

std::vector<std::string> names_not_in(const data_set& values, const std::vector<std::string>& known) {
    // The set makes each membership test logarithmic and lets names repeat in `known`. The order
    // of the result comes from the data set alone.
    std::set<std::string, std::less<>> known_set(known.begin(), known.end());
    std::vector<std::string> unknown;
    for (const auto& [name, value] : values.entries())
        if (!known_set.contains(name)) unknown.push_back(name);
    return unknown;
}

// ---- reading

namespace {

// Line and column (both from 1) of the character at a byte offset.
std::pair<std::size_t, std::size_t> line_and_column(std::string_view text, std::size_t offset) {
    // An error at the end of the input can lie past the last byte; the clamp then gives the place
    // just behind the text.
    offset = std::min(offset, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

// The longest piece of the offending token quoted in a message.
constexpr std::size_t quoted_token_length = 24;

// The parser's reason for people: without its exception prefix and position, and with at most a
// short piece of what it read last (which can run to the end of the file).
std::string parser_reason(std::string reason) {
    if (reason.starts_with("[json.exception")) {
        if (auto close = reason.find("] "); close != std::string::npos) reason.erase(0, close + 2);
    }
    if (reason.starts_with("parse error")) {
        if (auto colon = reason.find(": "); colon != std::string::npos) reason.erase(0, colon + 2);
    }
    static constexpr std::string_view marker = "; last read: '";
    auto start = reason.find(marker);
    if (start == std::string::npos) return reason;
    auto token_start = start + marker.size();
    // The token may itself hold quotes, so its end is sought by the text that follows it. Without
    // an "expected" part, the closing quote at the end of the message bounds it.
    auto token_end = reason.find("'; expected ", token_start);
    if (token_end == std::string::npos) token_end = reason.ends_with('\'') ? reason.size() - 1 : reason.size();
    std::string token = reason.substr(token_start, token_end - token_start);
    // Skips the closing quote. Without one, token_end is already the message's length, and the min
    // keeps substr from throwing.
    std::string rest = reason.substr(std::min(reason.size(), token_end + 1));
    if (token.size() > quoted_token_length) {
        // The offending character ends the token; keep it and what came just before.
        std::size_t cut = token.size() - quoted_token_length;
        while (cut < token.size() && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80) ++cut;
        // With a token of 30 bytes, cut starts at 6 and the last 24 are kept. The loop above moves
        // cut past UTF-8 continuation bytes, so the piece never starts inside a character.
        token = std::string("...").append(token, cut);
    }
    return reason.substr(0, start) + " at '" + token + "'" + rest;
}

// Reads the events of one flat JSON object; every problem is a data_set_error.
class data_set_reader : public nlohmann::json_sax<nlohmann::json> {
public:
    // Only views are kept, so the text and the source name must outlive the reader.
    data_set_reader(std::string_view text, std::string_view source) : text_(text), source_(source) {}

    data_set take() { return std::move(values_); }

    bool null() override { return value(platform::variant()); }
    bool boolean(bool) override { return wrong_kind("a Boolean"); }
    bool number_integer(number_integer_t v) override { return integer(static_cast<long double>(v), std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override { return integer(static_cast<long double>(v), std::to_string(v)); }
    // The literal decides between integer and floating point, not the value: 5.0 and 5e0 become
    // VT_R8 although they are whole, while 99999999999999999999 arrives here as a double and goes
    // to integer(), which refuses it for its size.
    bool number_float(number_float_t v, const string_t& literal) override {
        // Literals without a point or an exponent are integers too large for the integer events.
        if (literal.find_first_of(".eE") == string_t::npos) return integer(static_cast<long double>(v), literal);
        if (!std::isfinite(v)) fail("the value of \"" + key_ + "\" (" + literal + ") is out of range");
        return value(platform::variant::from_r8(v));
    }
    bool string(string_t& text) override { return value(platform::variant::from_string(platform::from_utf8(text))); }
    bool binary(binary_t&) override { return wrong_kind("binary data"); }
    bool start_object(std::size_t) override {
        // The outermost object is the data set itself; one that opens while depth_ is 1 is the
        // value of a key and is refused.
        if (depth_ == 0) {
            depth_ = 1;
            return true;
        }
        return wrong_kind("an object");
    }
    bool key(string_t& name) override {
        if (values_.find(name)) fail("\"" + name + "\" is given twice");
        key_ = name;
        return true;
    }
    bool end_object() override {
        depth_ = 0;
        return true;
    }
    bool start_array(std::size_t) override { return depth_ == 0 ? not_an_object() : wrong_kind("an array"); }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) override {
        // The position counts the characters read, the offending one included.
        auto [line, column] = line_and_column(text_, position == 0 ? 0 : position - 1);
        // Position less one is the byte offset of the offending character. In {"a":} the second
        // brace is the sixth character read, so offset 5 gives column 6.
        fail_at(line, column, parser_reason(error.what()));
    }
    // A NUL byte would end the parser's input early and hide whatever follows it.
    void refuse_nul_bytes() {
        // Runs as a pass of its own before parsing, since the parser could report success without
        // having seen the bytes behind the NUL.
        if (auto nul = text_.find('\0'); nul != std::string_view::npos) {
            auto [line, column] = line_and_column(text_, nul);
            fail_at(line, column, "a NUL byte, which no JSON text holds");
        }
    }

private:
    [[noreturn]] void fail(const std::string& what) { throw data_set_error(std::string(source_) + ": " + what); }
    [[noreturn]] void fail_at(std::size_t line, std::size_t column, const std::string& what) {
        fail("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what);
    }
    bool not_an_object() { fail("a data set is a JSON object of names and values"); }
    bool wrong_kind(const char* kind) {
        // At depth 0 there is no key to name, so a bare array or Boolean is reported as text that
        // is no data set.
        if (depth_ == 0) not_an_object();
        fail("the value of \"" + key_ + "\" is " + kind + "; values are numbers, strings or null");
    }
    bool integer(long double v, const std::string& literal) {
        // The narrowest type is tried first: 32767 becomes VT_I2, 32768 VT_I4, and 2147483648 is
        // refused. The limits are compared before the casts, so no cast loses bits.
        if (v >= std::numeric_limits<SHORT>::min() && v <= std::numeric_limits<SHORT>::max())
            return value(platform::variant::from_i2(static_cast<SHORT>(v)));
        if (v >= std::numeric_limits<LONG>::min() && v <= std::numeric_limits<LONG>::max())
            return value(platform::variant::from_i4(static_cast<LONG>(v)));
        fail("the value of \"" + key_ + "\" (" + literal + ") does not fit in 32 bits");
    }
    bool value(platform::variant v) {
        // A top-level number, string or null ends here, before an entry with an empty key could be
        // stored.
        if (depth_ == 0) not_an_object();
        values_.set(key_, std::move(v));
        return true;
    }

    std::string_view text_;
    std::string_view source_;
    data_set values_;
    std::string key_;
    int depth_ = 0;
};

}  // namespace

data_set parse_data_set(std::string_view text, std::string_view source_name) {
    data_set_reader reader(text, source_name);
    reader.refuse_nul_bytes();
    // The result needs no check: the reader's handlers either return true or throw, parse_error
    // included, so coming back means that the whole text was accepted.
    nlohmann::json::sax_parse(text.begin(), text.end(), &reader);
    return reader.take();
}

data_set read_data_set_file(const std::filesystem::path& file) {
    if (file.empty()) throw data_set_error("no data set file given");
    std::string text;
    try {
        text = platform::read_regular_file(file.string(), max_data_set_file_bytes);
    } catch (const platform::file_error& failure) {
        // Failures of the platform layer are turned into data_set_error here and in the functions
        // below, so callers have one type to catch for both file and content problems.
        throw data_set_error(failure.what());
    }
    // The temporary string from file.string() lives until the call returns, which is as long as
    // the reader needs its view of the name.
    return parse_data_set(text, file.string());
}

namespace {
platform::file_edit_lock lock_for_edit(const std::filesystem::path& file, const platform::lock_wait_notice& waiting) {
    if (file.empty()) throw data_set_error("no data set file given");
    try {
        return platform::file_edit_lock::acquire(file.string(), waiting);
    } catch (const platform::file_error& failure) {
        throw data_set_error(failure.what());
    }
}
}  // namespace

data_set_file_edit::data_set_file_edit(const std::filesystem::path& file, const platform::lock_wait_notice& waiting)
    : data_set_file_edit(file, lock_for_edit(file, waiting)) {}

data_set_file_edit::data_set_file_edit(const std::filesystem::path& file, platform::file_edit_lock lock) : file_(file), lock_(std::move(lock)) {
    std::optional<std::string> text;
    try {
        text = lock_.read(max_data_set_file_bytes);
    } catch (const platform::file_error& failure) {
        throw data_set_error(failure.what());
    }
    // Without a file, values_ stays empty, which callers can tell from a file holding {}. A file
    // of zero bytes does exist and fails to parse.
    if (text) values_ = parse_data_set(*text, file.string());
}

void data_set_file_edit::check_savable() const {
    try {
        platform::check_replaceable(lock_.path());
    } catch (const platform::file_error& failure) {
        throw data_set_error(failure.what());
    }
}

// The text is made first, so a value that cannot be written throws before the file is replaced.
// values() goes on returning what the constructor read, not what was saved.
void data_set_file_edit::save(const data_set& values) {
    // Through the resolved name: the lock is on that file.
    std::string text = write_data_set(values);
    try {
        platform::replace_file(lock_.path(), text, 0666, max_data_set_file_bytes);
    } catch (const platform::file_error& failure) {
        throw data_set_error(failure.what());
    }
}

// ---- writing

const char* non_finite_text(double value) noexcept {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return nullptr;
}

// Exact match, case included: "nan" or "+Infinity" yields no number, so such strings stay plain
// text.
std::optional<double> non_finite_number(std::string_view text) noexcept {
    if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity") return std::numeric_limits<double>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

namespace {
nlohmann::ordered_json json_of(const std::string& name, const platform::variant& value) {
    const VARIANT& v = value.get();
    // The text must be chosen here, because the JSON library would write a non-finite double as
    // null and the value would read back as missing.
    auto number = [](double d) {
        if (const char* text = non_finite_text(d)) return nlohmann::ordered_json(text);
        return nlohmann::ordered_json(d);
    };
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL: return nullptr;
    case VT_I2: return v.iVal;
    case VT_I4: return v.lVal;
    case VT_UI1: return v.bVal;
    // Any stored value other than VARIANT_FALSE is written as -1, so a variant holding 1 comes out
    // in the usual form.
    case VT_BOOL: return v.boolVal == VARIANT_FALSE ? 0 : -1;
    // The float is widened to double and written with the double's digits: 0.1f appears as
    // 0.10000000149011612. It reads back as VT_R8 with the same numeric value.
    case VT_R4: return number(v.fltVal);
    case VT_R8: return number(v.dblVal);
    case VT_BSTR: return platform::to_utf8(platform::bstr_view(v.bstrVal));
    default: throw data_set_error("the value of \"" + name + "\" has variant type " + std::to_string(v.vt) + ", which a data set cannot hold");
    }
}
}  // namespace

std::string write_data_set(const data_set& values) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // Names are unique in a data set, so each assignment adds a key, and ordered_json keeps them
    // in that order; the plain json type would sort them.
    for (const auto& [name, value] : values.entries()) out[name] = json_of(name, value);
    try {
        // dump() throws on a string that is not valid UTF-8; the handler strips the library's
        // prefix from the message.
        return out.dump(4) + "\n";
    } catch (const nlohmann::json::exception& failure) {
        throw data_set_error(std::string("the data set cannot be written as JSON: ").append(parser_reason(failure.what())));
    }
}

void save_data_set_file(const std::filesystem::path& file, const data_set& values) {
    // The text is complete before the file is touched.
    std::string text = write_data_set(values);
    try {
        platform::replace_file(file.string(), text, 0666, max_data_set_file_bytes);
    } catch (const platform::file_error& failure) {
        throw data_set_error(failure.what());
    }
}

void write_file_atomically(const std::filesystem::path& file, const std::function<void(std::ostream&)>& writer) {
    std::ostringstream content;
    // The writer fills memory, not the file, so an exception from it or a failed stream ends the
    // call before the replacement starts.
    writer(content);
    if (!content) throw std::runtime_error("cannot write " + file.string() + ": the content could not be made");
    write_file_atomically(file, std::string_view(content.view()));
}

// Here a platform::file_error passes through as it is, unlike in save_data_set_file, which turns
// it into a data_set_error.
void write_file_atomically(const std::filesystem::path& file, std::string_view content) { platform::replace_file(file.string(), content); }

// ---- factory data set

std::string_view factory_data_set_text() noexcept {
    // The length comes from the size constant, so the bytes need no terminating NUL.
    return {reinterpret_cast<const char*>(detail::factory_data_set_bytes), detail::factory_data_set_size};
}

// Parses anew on each call, so the caller gets a copy of its own to change. The built-in text goes
// through the same rules as a file.
data_set factory_data_set() { return parse_data_set(factory_data_set_text(), "factory_data_set.json"); }

}  // namespace refhost
