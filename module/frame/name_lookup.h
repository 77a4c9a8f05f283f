// Finding a table row by its item name: exact comparison of UTF-16 code units, built once.
#pragma once

#include <span>
#include <unordered_map>

#include "module/util/static_text.h"
#include "platform/com.h"

namespace qrv {

// A row's name as the lookup compares it: rows name their items with constant texts.
inline olestring_view name_view(text name) noexcept { return name.view(); }
inline olestring_view name_view(olestring_view name) noexcept { return name; }

template <class Entry>
class name_lookup {
public:
    explicit name_lookup(std::span<const Entry> table) {
        index_.reserve(table.size());
        // emplace keeps the first row of a name, as an ordered comparison would find it.
        for (const Entry& entry : table) index_.emplace(name_view(entry.name), &entry);
    }
    // The row of that name, or null.
    const Entry* find(olestring_view name) const {
        auto found = index_.find(name);
        return found == index_.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<olestring_view, const Entry*> index_;
};

}  // namespace qrv
