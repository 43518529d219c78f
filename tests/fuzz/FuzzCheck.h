#pragma once
// The invariants a fuzz target holds its code to: a broken one stops the run with a message,
// so libFuzzer keeps the input and the corpus replay fails in ctest.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kestrin::fuzz {

inline void Require(bool holds, std::string_view what) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

/// Takes the input apart: a few bytes for choices, the rest as text.
class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size)
        : text_(reinterpret_cast<const char*>(data), size) {}

    std::uint8_t Byte() {
        if (text_.empty()) return 0;
        const auto b = static_cast<std::uint8_t>(text_.front());
        text_.remove_prefix(1);
        return b;
    }
    std::uint32_t Word() {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = (w << 8) | Byte();
        return w;
    }
    /// Up to the next `separator` (which is dropped), or everything left.
    std::string_view Until(char separator) {
        const auto at = text_.find(separator);
        const std::string_view part = text_.substr(0, at);
        text_.remove_prefix(at == std::string_view::npos ? text_.size() : at + 1);
        return part;
    }
    std::string_view Rest() const { return text_; }

  private:
    std::string_view text_;
};

} // namespace kestrin::fuzz
