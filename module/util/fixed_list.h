// A list of at most N entries held in place, so that rows of item definitions stay constant data.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>

namespace qrv {

template <class T, std::size_t N>
class fixed_list {
public:
    constexpr fixed_list() = default;
    constexpr fixed_list(std::initializer_list<T> entries) {
        if (entries.size() > N) throw "fixed_list: more entries than it holds";  // a compile error in a constant row
        for (const T& entry : entries) entries_[count_++] = entry;
    }
    constexpr std::span<const T> entries() const noexcept { return {entries_.data(), count_}; }

private:
    std::array<T, N> entries_{};
    std::size_t count_ = 0;
};

}  // namespace qrv
