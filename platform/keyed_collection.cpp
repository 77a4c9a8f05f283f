// The keyed collection object: ordered items, optional unique keys without regard to case.
#include "keyed_collection.h"
#include "unknown_object.h"

#include <optional>
#include <vector>

#include "boundary.h"
#include "bstr.h"
#include "variant.h"

namespace platform {
namespace {

// Keeps the items in one vector, where an entry's index is its position less one and its key, if
// given, is stored folded so that lookups compare exactly. Add, Item and Remove turn a position or
// key into an index through locate, and keys are found by linear search. Only A to Z are folded,
// so accented letters still differ by case.
olestring fold(olestring_view key) {
    olestring folded(key);
    for (auto& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<OLECHAR>(c - 'A' + 'a');
    return folded;
}

bool is_missing(const VARIANT* argument) {
    if (!argument) return true;
    VARTYPE vt = argument->vt;
    // An optional argument left out arrives as VT_ERROR (DISP_E_PARAMNOTFOUND) or empty.
    return vt == VT_EMPTY || vt == VT_ERROR;
}

class keyed_collection final : public unknown_object<IKeyedCollection> {
public:
    STDMETHOD(Add)(VARIANT* item, VARIANT* key, VARIANT* before, VARIANT* after) override {
        return com_boundary(OLESTR("Collection"), [&] {
            require_pointer(item);
            std::optional<olestring> folded;
            if (!is_missing(key)) {
                // The key is copied with any reference followed, so a string passed by reference
                // also passes the type test below.
                variant plain;
                check(VariantCopyInd(plain.put(), key), "VariantCopyInd");
                if (plain.type() != VT_BSTR) fail(DISP_E_TYPEMISMATCH, "Collection.Add key");
                folded = fold(bstr_view(plain.get().bstrVal));
                if (find_key(*folded)) fail(E_INVALIDARG, "Collection.Add: key already used");
            }
            // Without Before or After the item goes to the end. Positions are resolved against the
            // collection as it stands before the insertion: After 2 gives index 1 + 1 = 2, so the
            // new item becomes the third.
            size_t position = entries_.size();
            if (!is_missing(before) && !is_missing(after)) fail(E_INVALIDARG, "Collection.Add: Before and After");
            if (!is_missing(before)) position = locate(before);
            else if (!is_missing(after)) position = locate(after) + 1;
            // The value is copied before the vector is touched, so a failed copy leaves the
            // collection as it was.
            variant value;
            check(VariantCopyInd(value.put(), item), "VariantCopyInd");
            entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(position), entry{std::move(folded), std::move(value)});
        });
    }
    STDMETHOD(Count)(LONG* count) override {
        if (!count) return E_POINTER;
        *count = static_cast<LONG>(entries_.size());
        return S_OK;
    }
    STDMETHOD(Item)(VARIANT* index, VARIANT* result) override {
        return com_boundary(OLESTR("Collection"), [&] {
            require_pointer(result);
            require_pointer(index);
            const variant& value = entries_[locate(index)].value;
            // VariantCopy clears the destination first, so the caller must pass an initialised
            // VARIANT.
            check(VariantCopy(result, const_cast<VARIANT*>(&value.get())), "VariantCopy");
        });
    }
    STDMETHOD(Remove)(VARIANT* index) override {
        return com_boundary(OLESTR("Collection"), [&] {
            require_pointer(index);
            // Later items move down one position, so a client that removes by position while
            // counting upwards skips items.
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(locate(index)));
        });
    }

private:
    struct entry {
        std::optional<olestring> key;
        variant value;
    };

    std::optional<size_t> find_key(const olestring& folded) const {
        // An entry without a key holds an empty optional, which equals no string, not even an
        // empty one.
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].key == folded) return i;
        return std::nullopt;
    }

    // Position (0-based) named by a 1-based index or a key.
    size_t locate(const VARIANT* index) const {
        variant plain;
        check(VariantCopyInd(plain.put(), const_cast<VARIANT*>(index)), "VariantCopyInd");
        if (plain.type() == VT_BSTR) {
            auto found = find_key(fold(bstr_view(plain.get().bstrVal)));
            if (!found) fail(E_INVALIDARG, "Collection: no item with that key");
            return *found;
        }
        auto number = numeric_value(plain.get());
        // Number 1 gives index 0. In an empty collection a number from 1 up exceeds the size, so
        // it fails here too.
        if (!number || *number < 1 || *number > static_cast<double>(entries_.size()))
            fail(DISP_E_BADINDEX, "Collection: index out of range");
        return static_cast<size_t>(*number) - 1;
    }

    std::vector<entry> entries_;
};

}  // namespace

com_ptr<IKeyedCollection> create_keyed_collection() { return make_object<keyed_collection>(); }

}  // namespace platform
