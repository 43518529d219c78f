// The command-file reader on any bytes: lines hold no line end and at most 255 bytes, the end
// marks end the text, saving the lines and reading them back gives the same lines, and a file
// that is valid UTF-8 gives lines that are valid UTF-8.

#include "FuzzCheck.h"

#include "console/CommandFile.h"

namespace {

using kestrin::fuzz::Require;

bool ValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3, code = c & 0x07;
        } else {
            return false;
        }
        if (i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            code = (code << 6) | (t & 0x3F);
        }
        static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (code < kLeast[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += n + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto lines = kestrin::console::ParseCommandText(bytes);
    for (const auto& line : lines) {
        Require(line.size() <= kestrin::console::kMaxFileLineLength, "a line keeps 255 bytes");
        Require(line.find_first_of(std::string_view("\r\n\0\x1A", 4)) == std::string::npos,
                "a line holds no line end and no end mark");
    }
    const auto end = bytes.find_first_of(std::string_view("\0\x1A", 2));
    if (end != std::string_view::npos) {
        Require(kestrin::console::ParseCommandText(bytes.substr(0, end)) == lines,
                "nothing after an end mark counts");
    }
    Require(kestrin::console::ParseCommandText(kestrin::console::FormatCommandText(lines)) == lines,
            "saved lines read back the same");
    if (ValidUtf8(bytes.substr(0, end))) {
        for (const auto& line : lines)
            Require(ValidUtf8(line), "UTF-8 stays UTF-8");
    }
    return 0;
}
