// Host objects filled by hand, as the module would fill them, for tests of what the tool makes of
// them. No module is loaded.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "refhost/objects.h"
#include "refhost/session.h"
#include "host_operations/device_host.h"

namespace tool_test {

using platform::com_ptr;

// A case title as a test name: letters and digits, everything else one underscore.
inline std::string identifier(const std::string& title) {
    std::string name;
    for (char c : title) {
        bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (word)
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

class host_objects : public testing::Test {
protected:
    // A new item object bound to a reference of that name and kind, all attributes unset.
    template <class Item>
    com_ptr<Item> item(const std::string& name, host::item_kind kind) {
        com_ptr<IUnknown> object = host_.create_item(name, kind);
        return com_ptr<Item>(refhost::object_of<Item>(object.get()));
    }
    template <class T>
    com_ptr<T> make() {
        return refhost::make_object<T>(host_.context());
    }
    com_ptr<refhost::DDItemRef> ref(const std::string& name, host::item_kind kind) {
        auto result = make<refhost::DDItemRef>();
        result->name.set(name);
        result->kind.set(host::code_of(kind));
        return result;
    }
    host_operations::computed_variable variable(const std::string& name, bool validity_request = true) {
        return {item<refhost::DDVariable>(name, host::item_kind::variable), validity_request};
    }

    refhost::session host_;
};

}  // namespace tool_test
