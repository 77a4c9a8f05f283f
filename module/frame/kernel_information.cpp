// KernelInformation answers from the module's constants and from where its file was loaded.
#include "module/frame/kernel_information.h"

#include <array>

#include "host/host_model.h"
#include "module/frame/icons.h"
#include "module/frame/identity.h"
#include "module/frame/library_lifetime.h"
#include "platform/automation.h"
#include "platform/boundary.h"
#include "platform/bstr.h"
#include "platform/icon_picture.h"
#include "platform/library.h"
#include "platform/unknown_object.h"
#include "platform/utf.h"

namespace qrv {
namespace {

// The menus that fill the host's standard menu positions, by MenuId; positions 7, 8 and 10 stay
// empty. "__XDL__status_display" is a view of the host's, not a menu of the module.
constexpr std::array<olestring_view, 13> standard_menus{
    OLESTR(""),                        // 0: no position
    OLESTR("upload_variables"),        // 1
    OLESTR("root_menu_OFFLINE"),       // 2
    OLESTR("root_menu"),               // 3
    OLESTR("observe_menu"),            // 4
    OLESTR("trend_menu"),              // 5
    OLESTR("__XDL__status_display"),   // 6
    OLESTR(""),                        // 7
    OLESTR(""),                        // 8
    OLESTR("diagnosis_menu"),          // 9
    OLESTR(""),                        // 10
    OLESTR("simulation_menu"),         // 11
    OLESTR("__XDL__connection_menu"),  // 12
};

// Any function of the library: its address tells which file the library was loaded from.
void anchor_of_this_library() {}

std::string server_directory() {
    return platform::directory_of(platform::module_file_of(reinterpret_cast<const void*>(&anchor_of_this_library)));
}

void answer_text(BSTR* result, olestring_view text) {
    platform::require_pointer(result);
    *result = platform::bstr(text).detach();
}

// Loaded afresh from the library's icon resource on every call.
void answer_icon(IPicture** result, int resource_id, const platform::icon_image& drawn) {
    platform::require_pointer(result);
    *result = platform::create_icon_picture(reinterpret_cast<const void*>(&anchor_of_this_library), resource_id, drawn).detach();
}

class kernel_information final
    : public platform::dual_object<IKernelInformation, _KernelInformation, ISupportErrorInfo> {
public:
    kernel_information() noexcept : dual_object(identity::host_type_library) {}

    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID riid) override {
        return riid == platform::iid_of<IKernelInformation>() ? S_OK : S_FALSE;
    }

    STDMETHOD(ServerName)(BSTR* result) override {
        return call([&] { answer_text(result, identity::server_name); });
    }
    STDMETHOD(ServerPath)(BSTR* result) override {
        return call([&] {
            platform::require_pointer(result);
            platform::bstr path(platform::from_utf8(server_directory()));
            *result = path.detach();
        });
    }
    STDMETHOD(GetLocalVersion)(BSTR* result) override {
        return call([&] { answer_text(result, identity::local_version); });
    }
    STDMETHOD(DeviceName)(BSTR* result) override {
        return call([&] { answer_text(result, identity::device_name); });
    }
    STDMETHOD(DeviceDescription)(BSTR* result) override {
        return call([&] { answer_text(result, identity::device_description); });
    }
    STDMETHOD(ManufacturerName)(BSTR* result) override {
        return call([&] { answer_text(result, identity::manufacturer_name); });
    }
    // A new picture object on every call; the caller owns it.
    STDMETHOD(ManufacturerIcon)(IPicture** result) override {
        return call([&] { answer_icon(result, identity::manufacturer_icon_id, manufacturer_icon_image()); });
    }
    STDMETHOD(DeviceIcon)(IPicture** result) override {
        return call([&] { answer_icon(result, identity::device_icon_id, device_icon_image()); });
    }
    // The help file lies next to the library; without a help-file name there is none.
    STDMETHOD(ExternalHelpFile)(BSTR* result) override {
        return call([&] {
            platform::require_pointer(result);
            platform::bstr file;
            if (!identity::external_help_file.empty()) {
                olestring path = platform::from_utf8(server_directory());
                // The directory's own separator; a root directory ends in it already.
                OLECHAR separator = path.find(OLESTR('/')) != olestring::npos ? OLESTR('/') : OLESTR('\\');
                if (path.empty() || path.back() != separator) path += separator;
                path += identity::external_help_file;
                file = platform::bstr(path);
            } else {
                file = platform::bstr(OLESTR(""));
            }
            *result = file.detach();
        });
    }
    STDMETHOD(StdMenuEntry)(LONG MenuId, BSTR* result) override {
        return call([&] {
            bool known = MenuId >= 0 && static_cast<unsigned long>(MenuId) < standard_menus.size();
            answer_text(result, known ? standard_menus[static_cast<std::size_t>(MenuId)] : OLESTR(""));
        });
    }
    // The module offers no extended menu entries.
    STDMETHOD(ExtMenuEntry)(LONG, BSTR* result) override {
        return call([&] { answer_text(result, OLESTR("")); });
    }
    // Writes none of its outputs: they keep what the caller passed in.
    STDMETHOD(GetExtMenuDescription)(LONG, LONG*, BSTR*, BSTR*) override { return S_OK; }

private:
    template <class Body>
    static HRESULT call(Body&& body) noexcept {
        return platform::com_boundary(identity::kernel_information_source, body);
    }

    live_object alive_;
};

}  // namespace

platform::com_ptr<IUnknown> make_kernel_information() {
    return platform::make_object<kernel_information>().query<IUnknown>();
}

}  // namespace qrv
