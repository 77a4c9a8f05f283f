// Serial ports on Windows: the Win32 communications functions on a port opened for this program
// alone (share mode 0), the timeouts of each read and write set through SetCommTimeouts.
#include <windows.h>

#include <algorithm>
#include <array>
#include <system_error>

#include "../serial_port.h"

namespace platform {
namespace {

using std::chrono::milliseconds;

// Moves bytes through one port with blocking calls: open creates the handle, configure sets the
// line format, and the member functions then work on handle_. Failed system calls on an open port
// mostly end in fail, which tells a vanished port from other errors. Timeouts belong to the port,
// not to a call, so read and write_all each set both limits before they transfer; overlapping
// calls on two threads would replace each other's limits.
std::string reason(DWORD error) { return std::system_category().message(static_cast<int>(error)); }

// The errors with which a port that went away (a USB adapter unplugged) fails its calls.
bool is_gone(DWORD error) noexcept {
    // ERROR_FILE_NOT_FOUND counts here because the port had already been opened. A name that open
    // cannot find does not pass through fail and is reported as "cannot open".
    return error == ERROR_BAD_COMMAND || error == ERROR_DEVICE_REMOVED || error == ERROR_DEVICE_NOT_CONNECTED ||
           error == ERROR_GEN_FAILURE || error == ERROR_OPERATION_ABORTED || error == ERROR_FILE_NOT_FOUND;
}

// `what` must read well in both messages: "configure" gives "cannot configure COM3: ..." or "COM3
// is gone (configure: ...)".
[[noreturn]] void fail(const std::string& what, const std::string& path, DWORD error) {
    const int code = static_cast<int>(error);
    if (is_gone(error)) throw serial_error(path + " is gone (" + what + ": " + reason(error) + ")", code, true);
    throw serial_error("cannot " + what + " " + path + ": " + reason(error), code);
}

HANDLE handle_of(std::intptr_t handle) noexcept { return reinterpret_cast<HANDLE>(handle); }

// "COM10" and above open only in the device namespace; the prefix serves every port.
std::wstring device_name(const std::string& path) {
    // "COM10" becomes \\.\COM10; a path that already starts with the prefix stays as it is.
    const std::string full = path.rfind("\\\\.\\", 0) == 0 ? path : "\\\\.\\" + path;
    // The first call only measures. The size is passed explicitly, so no terminator is counted;
    // the wstring supplies its own. A failed conversion gives length 0 and an empty name.
    const int length = MultiByteToWideChar(CP_UTF8, 0, full.data(), static_cast<int>(full.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, full.data(), static_cast<int>(full.size()), wide.data(), length);
    return wide;
}

BYTE parity_code(serial_parity parity) noexcept {
    switch (parity) {
    case serial_parity::odd: return ODDPARITY;
    case serial_parity::even: return EVENPARITY;
    case serial_parity::none: break;
    }
    return NOPARITY;
}

void configure(HANDLE port, const std::string& path, const serial_settings& settings) {
    DCB control{};
    control.DCBlength = sizeof control;
    // Starting from the driver's current state keeps valid values in the fields not set below.
    if (!GetCommState(port, &control)) fail("configure", path, GetLastError());
    control.BaudRate = settings.baud;
    control.ByteSize = static_cast<BYTE>(settings.data_bits);
    control.Parity = parity_code(settings.parity);
    control.StopBits = settings.stop_bits == 2 ? TWOSTOPBITS : ONESTOPBIT;
    control.fBinary = TRUE;
    // Without parity checking the driver would not report CE_RXPARITY, which read needs to mark
    // damaged bytes.
    control.fParity = settings.parity != serial_parity::none;
    control.fOutxCtsFlow = FALSE;
    control.fOutxDsrFlow = FALSE;
    control.fDtrControl = DTR_CONTROL_ENABLE;  // many modems draw their power from DTR
    control.fDsrSensitivity = FALSE;
    // RTS stays low after opening and is left to set_rts; a handshake mode would take the line out
    // of its control.
    control.fRtsControl = RTS_CONTROL_DISABLE;
    // With XON/XOFF off, bytes 0x11 and 0x13 pass as ordinary data.
    control.fOutX = FALSE;
    control.fInX = FALSE;
    control.fErrorChar = FALSE;
    control.fNull = FALSE;
    // If set, one damaged character would stop all reads and writes until ClearCommError is
    // called.
    control.fAbortOnError = FALSE;
    if (!SetCommState(port, &control)) fail("configure", path, GetLastError());
}

void set_timeouts(HANDLE port, const std::string& path, DWORD read_ms, DWORD write_ms) {
    // MAXDWORD, MAXDWORD, n: a read returns as soon as a byte is there, or after n ms with none.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    // The MAXDWORD combination needs a constant above 0 and below MAXDWORD: this raises 0 to 1,
    // and milliseconds_of caps the top.
    timeouts.ReadTotalTimeoutConstant = std::max<DWORD>(read_ms, 1);
    timeouts.WriteTotalTimeoutMultiplier = 0;
    // With the multiplier at 0 this limits the whole write, whatever its length. A 0 here means no
    // limit, which read passes since it writes nothing.
    timeouts.WriteTotalTimeoutConstant = write_ms;
    if (!SetCommTimeouts(port, &timeouts)) fail("set the timeouts of", path, GetLastError());
}

DWORD milliseconds_of(milliseconds timeout) noexcept {
    // -5 ms becomes 0, and anything above 4294967294 ms becomes 4294967294, so the cast cannot
    // wrap and MAXDWORD keeps its special meaning.
    return static_cast<DWORD>(std::clamp<milliseconds::rep>(timeout.count(), 0, MAXDWORD - 1));
}

}  // namespace

serial_port serial_port::open(const std::string& path, const serial_settings& settings) {
    serial_port port;
    port.path_ = path;
    const HANDLE opened = CreateFileW(device_name(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        // Taken before any string is built, since later calls may overwrite the thread's last
        // error.
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)
            throw serial_error(path + " is in use by another program", static_cast<int>(error));
        throw serial_error("cannot open " + path + ": " + reason(error), static_cast<int>(error));
    }
    port.handle_ = reinterpret_cast<std::intptr_t>(opened);
    configure(opened, path, settings);
    // Drops bytes that arrived before the new settings were in force.
    PurgeComm(opened, PURGE_RXCLEAR | PURGE_TXCLEAR);
    return port;
}

// May be called repeatedly: after the first call handle_ is no_handle and nothing is closed twice.
void serial_port::close() noexcept {
    if (handle_ != no_handle) CloseHandle(handle_of(handle_));
    handle_ = no_handle;
    held_ = no_handle;
}

bool serial_port::has_modem_lines() const {
    DWORD lines = 0;
    // Only the success of the query counts; the line states it returns are ignored.
    return GetCommModemStatus(handle_of(handle_), &lines) != 0;
}

void serial_port::set_rts(bool on) {
    if (!EscapeCommFunction(handle_of(handle_), on ? SETRTS : CLRRTS)) fail(on ? "raise RTS on" : "drop RTS on", path_, GetLastError());
}

void serial_port::write_all(std::span<const std::uint8_t> data, milliseconds timeout) {
    const HANDLE port = handle_of(handle_);
    set_timeouts(port, path_, 1, milliseconds_of(timeout));
    DWORD written = 0;
    if (!WriteFile(port, data.data(), static_cast<DWORD>(data.size()), &written, nullptr)) fail("write to", path_, GetLastError());
    // A timed-out WriteFile still reports success, so the short count is the only sign of it.
    if (written != data.size()) throw serial_error("cannot write to " + path_ + ": timed out", ERROR_TIMEOUT);
}

void serial_port::drain() {
    // Waits until the pending output has been transmitted; write timeouts do not limit this wait.
    if (!FlushFileBuffers(handle_of(handle_))) fail("drain", path_, GetLastError());
}

void serial_port::discard_input() {
    if (!PurgeComm(handle_of(handle_), PURGE_RXCLEAR)) fail("discard the input of", path_, GetLastError());
    DWORD errors = 0;
    // Clears error flags left by the discarded bytes, which would otherwise mark the next read as
    // damaged.
    ClearCommError(handle_of(handle_), &errors, nullptr);
}

std::size_t serial_port::read(std::span<serial_byte> buffer, milliseconds timeout) {
    if (buffer.empty()) return 0;
    const HANDLE port = handle_of(handle_);
    set_timeouts(port, path_, milliseconds_of(timeout), 0);
    std::array<std::uint8_t, 256> raw;
    DWORD got = 0;
    // One call returns at most 256 bytes, even for a larger buffer, and 0 when the timeout passes
    // in silence.
    if (!ReadFile(port, raw.data(), static_cast<DWORD>(std::min(raw.size(), buffer.size())), &got, nullptr)) fail("read from", path_, GetLastError());
    // The driver reports parity and framing errors for the port, not per character: every
    // character of the read that saw one is taken as damaged.
    DWORD errors = 0;
    if (!ClearCommError(port, &errors, nullptr)) fail("read from", path_, GetLastError());
    const bool damaged = (errors & (CE_FRAME | CE_RXPARITY)) != 0;
    for (DWORD index = 0; index < got; ++index) buffer[index] = {raw[index], damaged};
    return got;
}

pty_pair open_pty() { throw serial_error("pseudo-terminals are not available on Windows", ERROR_NOT_SUPPORTED); }

}  // namespace platform
