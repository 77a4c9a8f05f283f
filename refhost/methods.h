// The host classes of methods: the method with its class flags (made with it) and the byte
// strings that method bodies build for builtin calls.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "refhost/item_object.h"

namespace refhost {

// Method class flags (11, indices 0 to 10), all false at creation; "present" once any was set.
class DDMethodClassFlags final : public host_class<IDDMethodClassFlags> {
public:
    static constexpr LONG count = host::method_class_flag_count;
    explicit DDMethodClassFlags(std::shared_ptr<call_environment> context);
    STDMETHOD(Set)(LONG* Index, VARIANT_BOOL Value) override;

    std::array<bool, count> flags{};
    bool touched = false;
};

struct method_attributes {
    com_ptr<DDMethodClassFlags> class_flags;  // made with the method
    attribute<std::string> label;
    attribute<bool> validity{true};
};

class DDMethod final : public item_class<IDDMethod>, public method_attributes {
public:
    explicit DDMethod(std::shared_ptr<call_environment> context);
    STDMETHOD(ClassFlags)(IDDMethodClassFlags** result) override;
    STDMETHOD(SetLabel)(BSTR Text) override;
    STDMETHOD(Validity)(VARIANT_BOOL* result) override;
    STDMETHOD(SetRef)(IDDItemRef** Ref) override;
    STDMETHOD(Item)(IDDItem** result) override;

private:
    void reset_attributes() override;
};

// A byte string the module builds for a builtin call.
class DDByteString final : public host_class<IDDByteString> {
public:
    // Longest string SetLength accepts (HART byte strings are far shorter).
    static constexpr LONG max_length = 65535;
    explicit DDByteString(std::shared_ptr<call_environment> context);
    // Count bytes: kept bytes stay, new ones are 0.
    STDMETHOD(SetLength)(LONG Count) override;
    STDMETHOD(SetByte)(LONG Index, BYTE Value) override;  // 0-based
    STDMETHOD(Length)(LONG* result) override;
    STDMETHOD(Byte)(LONG Index, BYTE* result) override;
    // Described by the bytes it holds.
    trace_value description(trace_identity identity) const override { return trace_bytes{bytes, identity}; }

    std::vector<std::uint8_t> bytes;
};

}  // namespace refhost
