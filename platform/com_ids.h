// Interface identifiers by type, so that smart pointers can query without naming the IID.
#pragma once

namespace platform {

template <class Interface>
struct interface_id;  // specialised for every interface the project queries

}  // namespace platform

// Binds an interface type to its identifier; used next to each interface declaration.
#define PLATFORM_INTERFACE_ID(Interface, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)      \
    template <>                                                                          \
    struct platform::interface_id<Interface> {                                           \
        static constexpr GUID value{l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}};        \
    }

PLATFORM_INTERFACE_ID(IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
PLATFORM_INTERFACE_ID(IClassFactory, 0x00000001, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
PLATFORM_INTERFACE_ID(IDispatch, 0x00020400, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
PLATFORM_INTERFACE_ID(IErrorInfo, 0x1CF2B120, 0x547D, 0x101B, 0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19);
PLATFORM_INTERFACE_ID(ICreateErrorInfo, 0x22F03340, 0x547D, 0x101B, 0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19);
PLATFORM_INTERFACE_ID(ISupportErrorInfo, 0xDF0B3D60, 0x548F, 0x101B, 0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19);
PLATFORM_INTERFACE_ID(IPicture, 0x7BF80980, 0xBF32, 0x101A, 0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB);

namespace platform {
template <class Interface>
constexpr const GUID& iid_of() {
    return interface_id<Interface>::value;
}
}  // namespace platform
