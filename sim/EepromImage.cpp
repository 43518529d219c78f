#include "sim/EepromImage.h"

#include "platform/AtomicFile.h"
#include "sim/BenchFileError.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kestrin::sim {

std::vector<std::uint8_t> ReadEepromImage(const std::filesystem::path& path, std::size_t capacity) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    if (std::filesystem::is_directory(path, ec)) {
        throw BenchFileError(path, 0, "is a folder, not an image file");
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) throw BenchFileError(path, 0, "cannot read the image file: " + ec.message());
    if (size > capacity) {
        throw BenchFileError(path, 0,
                             "the image holds " + std::to_string(size) +
                                 " bytes, more than the chip's " + std::to_string(capacity));
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw BenchFileError(path, 0,
                             std::string("cannot read the image file: ") + std::strerror(errno));
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        throw BenchFileError(path, 0, "cannot read the whole image file");
    }
    return bytes;
}

void WriteEepromImage(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (const auto failure = platform::WriteFileAtomically(path, content)) {
        throw BenchFileError(path, 0, "cannot write the image file: " + *failure);
    }
}

} // namespace kestrin::sim
