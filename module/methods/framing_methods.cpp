// The upload and download framing methods and the post-edit action of the data set's lock code:
// they check the device type and carry the configuration lock across a transfer.
#include <optional>

#include "device/codes.h"
#include "host/contract_codes.h"
#include "module/methods/method_procedures.h"

namespace qrv::methods {
namespace {

// Values of __XDL__abort_process that the framing writes.
constexpr SHORT abort_device_locked = static_cast<SHORT>(host::abort_reason::device_locked);
constexpr SHORT abort_not_online = static_cast<SHORT>(host::abort_reason::not_online);
constexpr SHORT abort_wrong_device = static_cast<SHORT>(host::abort_reason::wrong_device);

// The device parameter number of security_locking.
constexpr SHORT security_locking_parameter = 153;

// The lock state when a download began: (device was locked, data set was locked), as the two
// flags of the data set hold it.
struct lock_pair {
    SHORT device;
    SHORT data_set;
    friend bool operator==(lock_pair, lock_pair) = default;
};
constexpr lock_pair both_unlocked{0, 0};
constexpr lock_pair data_set_locked{0, 1};
constexpr lock_pair device_locked{1, 0};
constexpr lock_pair both_locked{1, 1};

// Reads both flags anew, the device's first, and compares them with the pair.
bool lock_state_is(method_context& m, lock_pair pair) {
    const SHORT device = m.get_integer(var::__XDLsingleStorage_DeviceWasLockedBeforeDownload);
    const SHORT data_set = m.get_integer(var::__XDLsingleStorage_DTMWasLockedBeforeDownload);
    return device == pair.device && data_set == pair.data_set;
}

// The first of the four pairs, tested in this order, that the flags hold; none for any other.
std::optional<lock_pair> lock_state_before_download(method_context& m) {
    for (lock_pair pair : {both_unlocked, data_set_locked, device_locked, both_locked})
        if (lock_state_is(m, pair)) return pair;
    return std::nullopt;
}

}  // namespace

void post_edit_security_locking_OFFLINE(const method_call& call) {
    method_context m(call);
    m.reaction_settings();
    if (m.get_integer(var::XDLsingleStorage__security_locking_OFFLINE) == device::release_code)
        m.put_integer(var::__XDLsingleStorage_write_protect_offline, 0);
    else
        m.put_integer(var::__XDLsingleStorage_write_protect_offline, 1);
    m.save();
}

void __XDL__init_upload(const method_call& call) {
    method_context m(call);
    m.reaction_settings();
    if (!m.send(command::read_unique_identifier)) return;
    m.save();
    if (m.get_integer(var::device_type) != device::device_type) {
        m.put_integer(var::__XDL__abort_process, abort_wrong_device);
    } else {
        if (!m.send(command::read_pv_output_info)) return;
        if (m.get_integer(var::write_protect) == 0) {
            m.put_integer(var::__XDLsingleStorage_write_protect_offline, m.get_integer(var::write_protect));
            m.put_integer(var::variable_array_index, security_locking_parameter);
            if (!m.send(command::read_unit_parameter)) return;
            m.put_integer(var::XDLsingleStorage__security_locking_OFFLINE, m.get_integer(var::security_locking));
        } else {
            // A locked device does not give its lock code away.
            m.put_integer(var::__XDLsingleStorage_write_protect_offline, m.get_integer(var::write_protect));
        }
    }
    m.save();
}

void __XDL__post_upload(const method_call& call) {
    method_context m(call);
    m.reaction_settings();
    if (m.get_integer(var::write_protect) == 0)
        m.put_integer(var::__XDLsingleStorage_write_protect_offline, 0);
    else
        m.put_integer(var::__XDLsingleStorage_write_protect_offline, 1);
    m.put_integer(var::XDLsingleStorage__security_locking_OFFLINE, 0);
    m.save();
}

void __XDL__init_download(const method_call& call) {
    method_context m(call);
    m.reaction_settings();
    if (m.get_integer(var::__XDL__OnlineMode) == online_mode::offline) {
        m.put_integer(var::__XDL__abort_process, abort_not_online);
        m.save();
        m.save();
        return;
    }
    if (!m.send(command::read_unique_identifier)) return;
    if (m.get_integer(var::device_type) != device::device_type) {
        // Another device type: nothing more is sent, since a device-specific command (145 writes
        // the lock code) means something else there, and the reason stays 5.
        m.put_integer(var::__XDL__abort_process, abort_wrong_device);
        m.save();
        return;
    }
    if (!m.send(command::read_pv_output_info)) return;
    m.put_integer(var::__XDLsingleStorage_DeviceWasLockedBeforeDownload, m.get_integer(var::write_protect));
    m.put_integer(var::__XDLsingleStorage_DTMWasLockedBeforeDownload, 0);
    if (m.get_integer(var::XDLsingleStorage__security_locking_OFFLINE) != device::release_code)
        m.put_integer(var::__XDLsingleStorage_DTMWasLockedBeforeDownload, 1);
    if (lock_state_before_download(m) == device_locked) {
        // The device is locked and the data set is not: unlock the device for the download with
        // the data set's code, keeping the device's own for post_download.
        m.put_integer(var::variable_array_index, security_locking_parameter);
        if (!m.send(command::read_unit_parameter)) return;
        m.put_integer(var::backup_security_locking, m.get_integer(var::security_locking));
        m.put_integer(var::security_locking, m.get_integer(var::XDLsingleStorage__security_locking_OFFLINE));
        m.put_integer(var::variable_array_index, security_locking_parameter);
        if (!m.send(command::write_unit_parameter)) return;
    }
    if (!m.send(command::read_pv_output_info)) return;
    if (m.get_integer(var::write_protect) != 0) {
        m.put_integer(var::__XDL__abort_process, abort_device_locked);
        m.save();
    }
    m.save();
}

void __XDL__post_download(const method_call& call) {
    method_context m(call);
    m.reaction_settings();
    if (lock_state_is(m, data_set_locked)) {
        // The device was unlocked, the data set locked: lock the device with the data set's code.
        m.put_integer(var::security_locking, m.get_integer(var::XDLsingleStorage__security_locking_OFFLINE));
        m.put_integer(var::variable_array_index, security_locking_parameter);
        if (!m.send(command::write_unit_parameter)) return;
        m.put_integer(var::XDLsingleStorage__security_locking_OFFLINE, m.get_integer(var::backup_security_locking));
    } else if (lock_state_is(m, device_locked)) {
        // The download unlocked the device: lock it again with its own code.
        m.put_integer(var::security_locking, m.get_integer(var::backup_security_locking));
        m.put_integer(var::variable_array_index, security_locking_parameter);
        if (!m.send(command::write_unit_parameter)) return;
        m.put_integer(var::XDLsingleStorage__security_locking_OFFLINE, m.get_integer(var::backup_security_locking));
    }
    if (!m.send(command::read_pv_output_info)) return;
    m.put_integer(var::__XDLsingleStorage_write_protect_offline, m.get_integer(var::write_protect));
    m.put_integer(var::__XDLsingleStorage_DownloadActive, 0);
    m.save();
}

}  // namespace qrv::methods
