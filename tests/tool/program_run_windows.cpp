// Running qrv410 as a Windows process: the command line quoted as the C runtime splits it, the
// environment given as a block, standard output and error to files.
#include <map>

#include "platform/com.h"
#include "platform/utf.h"
#include "tests/tool/program_run.h"

namespace tool_test {
namespace {

std::wstring wide(const std::string& text) { return platform::from_utf8(text); }

// One argument as CommandLineToArgvW and the C runtime read it back.
std::wstring command_line_argument(const std::wstring& argument) {
    // Backslashes count as escapes only before a quote, so C:\dir\x can go unquoted. An empty
    // argument needs its quotes, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring text = L"\"";
    for (auto c = argument.begin();; ++c) {
        std::size_t backslashes = 0;
        while (c != argument.end() && *c == L'\\') ++c, ++backslashes;
        if (c == argument.end()) {
            text.append(backslashes * 2, L'\\');
            break;
        }
        // Before a quote, n backslashes become 2n+1: n pairs that read back as n, and one that
        // escapes the quote. For a\"b that is three.
        if (*c == L'"') text.append(backslashes * 2 + 1, L'\\');
        else text.append(backslashes, L'\\');
        text += *c;
    }
    return text + L"\"";
}

// This process's environment with the settings laid over it, sorted as Windows expects.
std::wstring environment_block(const std::vector<std::string>& settings) {
    // Windows compares variable names without regard to case, so the upper-case form is the key
    // and a setting for Path replaces an inherited PATH.
    auto upper = [](std::wstring name) {
        CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
        return name;
    };
    std::map<std::wstring, std::wstring> entries;  // by upper-case name
    wchar_t* current = GetEnvironmentStringsW();
    // The block is a run of null-terminated strings; an empty one ends it.
    for (const wchar_t* entry = current; *entry; entry += wcslen(entry) + 1) {
        std::wstring text(entry);
        // The search starts at 1 because Windows keeps entries whose names begin with '=', such as
        // =C:=C:\dir.
        auto equals = text.find(L'=', 1);
        if (equals != std::wstring::npos) entries[upper(text.substr(0, equals))] = text;
    }
    FreeEnvironmentStringsW(current);
    for (const std::string& setting : settings) {
        std::wstring text = wide(setting);
        entries[upper(text.substr(0, text.find(L'=')))] = text;
    }
    std::wstring block;
    for (const auto& [name, text] : entries) block += text + L'\0';
    // Each entry brought its own null; this further one ends the block.
    return block + L'\0';
}

HANDLE inheritable_file(const std::string& path, DWORD access, DWORD disposition) {
    // A child can use a handle only if it is marked inheritable and CreateProcessW is told to
    // inherit, so both flags are TRUE.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The C runtime writes line ends as CR LF: the tests compare lines.
std::string with_plain_line_ends(std::string text) {
    // Only a CR directly before an LF is dropped; a lone CR stays, so a stray one in the output
    // still shows in a comparison.
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
    return plain;
}

}  // namespace

program_result run_qrv410(const std::vector<std::string>& arguments, const run_options& options) {
    scratch_dir dir;
    const std::string out = options.output.empty() ? (dir / "out").string() : options.output;
    program_result result;
    HANDLE out_file = inheritable_file(out, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err_file = inheritable_file((dir / "err").string(), GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE in_file = inheritable_file("NUL", GENERIC_READ, OPEN_EXISTING);
    std::wstring command_line = command_line_argument(wide(QRV410_PROGRAM));
    for (const std::string& argument : arguments) command_line += L" " + command_line_argument(wide(argument));
    std::wstring environment = environment_block(options.environment);
    std::wstring directory = wide(options.directory);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_file;
    startup.hStdOutput = out_file;
    startup.hStdError = err_file;
    PROCESS_INFORMATION process{};
    const auto start = [&] {
        return CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, environment.data(),
                              directory.empty() ? nullptr : directory.c_str(), &startup, &process) != FALSE;
    };
    bool started = out_file != INVALID_HANDLE_VALUE && err_file != INVALID_HANDLE_VALUE && start();
    // Wine on a loaded two-core machine once failed to start the program with ERROR_INTERNAL_ERROR
    // before it ran anything; such a start is tried again, twice at most (nothing was run yet).
    for (int again = 0; !started && again < 2 && GetLastError() == ERROR_INTERNAL_ERROR; ++again) started = start();
    const DWORD start_error = started ? 0 : GetLastError();  // of the output files or of CreateProcessW
    for (HANDLE file : {out_file, err_file, in_file})
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!started) {
        result.err = "could not start " + std::string(QRV410_PROGRAM) + " (Windows error " + std::to_string(start_error) + ")";
        return result;
    }
    if (WaitForSingleObject(process.hProcess, 120000) == WAIT_TIMEOUT) TerminateProcess(process.hProcess, 124);
    DWORD status = 0;
    if (GetExitCodeProcess(process.hProcess, &status)) result.status = static_cast<int>(status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (options.output.empty()) result.out = with_plain_line_ends(read_file(out));
    result.err = with_plain_line_ends(read_file(dir / "err"));
    return result;
}

}  // namespace tool_test
