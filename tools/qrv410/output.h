// The tool's standard output and error: control characters shown as escapes, so that values
// cannot drive the terminal, and the first failed write kept with the system's reason, so that
// the tool reports it instead of exiting as if everything was written.
#pragma once

#include <cstdio>
#include <streambuf>
#include <string>
#include <string_view>

#include "host_operations/printable.h"

namespace qrv410 {

using host_operations::c1_lead;
using host_operations::escape_controls;


// A stream buffer over a stdio FILE that escapes control characters (line breaks kept) and
// remembers the first write failure.
class checked_output : public std::streambuf {
public:
    explicit checked_output(std::FILE* file) : file_(file) { setp(buffer_, buffer_ + sizeof buffer_); }
    checked_output(const checked_output&) = delete;
    checked_output& operator=(const checked_output&) = delete;
    ~checked_output() override { drain(true); }

    // Writes out everything and flushes the FILE; false when any write failed.
    bool finish();
    // errno of the first failure, 0 when none.
    int error() const noexcept { return error_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool drain(bool final);

    std::FILE* file_;
    char buffer_[4096];
    int error_ = 0;
};

}  // namespace qrv410
