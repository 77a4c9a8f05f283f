// libFuzzer target: the Linux registration store's file parsing and editing. The input's first
// part picks a few edits (set a value, remove a key, remove a key when empty); the rest is the
// store file's content, written to a private temporary file named by COMRT_REGISTRY_FILE. The
// store is read, edited and read back: a value just set must read back as set, and every failure
// must be the store's own (platform::hresult_error: REGDB_E_READREGDB for a store that is no text
// file, E_INVALIDARG for an edit without a key).
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/hresult_error.h"
#include "platform/registration_store.h"

namespace {

// A private folder for the store, made once per process.
const std::string& store_file() {
    static const std::string file = [] {
        char folder[] = "/tmp/registration_store_fuzzer.XXXXXX";
        if (!::mkdtemp(folder)) std::abort();
        return std::string(folder) + "/registry.txt";
    }();
    return file;
}

// Keys, names and values as registration writes them never hold a NUL byte.
std::string field(FuzzedDataProvider& input) {
    std::string text = input.ConsumeRandomLengthString(40);
    for (char& c : text)
        if (c == '\0') c = '0';
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<platform::registration_edit> edits(input.ConsumeIntegralInRange<int>(0, 3));
    for (auto& edit : edits) {
        edit.what = input.PickValueInArray({platform::registration_edit::action::set_value,
                                            platform::registration_edit::action::delete_tree,
                                            platform::registration_edit::action::delete_if_empty});
        edit.key = field(input);
        edit.name = field(input);
        edit.value = field(input);
    }
    const std::string content = input.ConsumeRemainingBytesAsString();
    {
        std::ofstream file(store_file(), std::ios::binary | std::ios::trunc);
        file << content;
    }
    platform::use_registration_store_file(store_file());
    try {
        for (const auto& edit : edits) (void)platform::read_registration(edit.key, edit.name);
        platform::apply_registration(edits);
    } catch (const platform::hresult_error& failure) {
        const bool keyless = std::any_of(edits.begin(), edits.end(), [](const auto& edit) { return edit.key.empty(); });
        if (failure.code() != REGDB_E_READREGDB && !(keyless && failure.code() == E_INVALIDARG)) {
            std::cerr << "unexpected failure: " << failure.what() << "\n";
            std::abort();
        }
        return 0;
    }
    if (!edits.empty() && edits.back().what == platform::registration_edit::action::set_value) {
        const auto& last = edits.back();
        const auto value = platform::read_registration(last.key, last.name);
        if (value != last.value) {
            std::cerr << "value set reads back as " << (value ? "'" + *value + "'" : "nothing") << ", not '" << last.value << "'\n";
            std::abort();
        }
    }
    return 0;
}
