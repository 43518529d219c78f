#include "eeprom/ImageTransfer.h"

#include "eeprom/ImageError.h"
#include "eeprom/ImageFile.h"
#include "eeprom/ImageFormat.h"
#include "platform/AtomicFile.h"
#include "platform/Conversion.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace kestrin::eeprom {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void Fail(const char* what, const std::filesystem::path& file,
                       const std::string& reason) {
    std::string text = std::string(what) + " \"" + file.string() + "\"";
    if (!reason.empty()) text += ": " + reason;
    throw ImageError(text);
}

[[noreturn]] void Fail(const char* what, const std::filesystem::path& file, int error) {
    Fail(what, file, error != 0 ? std::string(std::strerror(error)) : std::string());
}

} // namespace

bool IsRecordImage(const std::filesystem::path& file) {
    const auto format = FormatFromExtension(file);
    return format && *format != ImageFormat::Binary;
}

namespace {

// Far past any byte-wise load, so that the load's own limit names the fault.
constexpr std::uint32_t kRecordCapacity = 1u << 24;

ImageBytes ReadRecordImage(const std::filesystem::path& file, std::int32_t limit) {
    ImageBytes image = ReadImageFile(file, *FormatFromExtension(file), kRecordCapacity);
    if (image.bytes.size() > static_cast<std::size_t>(limit > 0 ? limit : 0)) {
        std::size_t last = image.bytes.size() - 1;
        throw ImageError("\"" + file.string() + "\" holds data up to address " +
                         platform::UpperHex(static_cast<std::uint32_t>(last), 4) + ", past the " +
                         std::to_string(limit) + " bytes of this load");
    }
    return image;
}

} // namespace

std::int64_t LoadCount(const std::filesystem::path& file, std::int32_t limit) {
    if (IsRecordImage(file)) {
        const ImageBytes image = ReadRecordImage(file, limit);
        return std::count(image.given.begin(), image.given.end(), true);
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : std::min<std::int64_t>(limit, static_cast<std::int64_t>(size));
}

std::int32_t LoadImage(const std::filesystem::path& file, std::int32_t limit,
                       const ByteWriter& write, const StepFn& step) {
    if (IsRecordImage(file)) {
        const ImageBytes image = ReadRecordImage(file, limit);
        std::int32_t done = 0;
        for (std::size_t a = 0; a < image.bytes.size(); ++a) {
            if (!image.given[a]) continue;
            write(static_cast<std::int32_t>(a), image.bytes[a]);
            ++done;
            if (step && !step(done)) break;
        }
        return done;
    }
    FilePtr in(std::fopen(file.c_str(), "rb"));
    if (!in) Fail("Cannot open file", file, errno);
    std::int32_t done = 0;
    while (done < limit) {
        const int c = std::fgetc(in.get());
        if (c == EOF) {
            if (std::ferror(in.get())) Fail("Cannot read file", file, errno);
            break;
        }
        write(done, static_cast<std::uint8_t>(c));
        ++done;
        if (step && !step(done)) break;
    }
    return done;
}

std::int32_t SaveImage(const std::filesystem::path& file, std::int32_t count,
                       const ByteReader& read, const StepFn& step, StoppedSave stopped) {
    // The old file stays whole until every byte is read and on the disk: a full disk, a
    // read-only file or an error from the device never leaves a cut image where it was.
    std::optional<platform::AtomicFile> out;
    try {
        out.emplace(file);
    } catch (const platform::AtomicFileError& e) {
        Fail("Cannot create file", file, e.what());
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    std::int32_t done = 0;
    while (done < count) {
        bytes.push_back(static_cast<char>(read(done)));
        ++done;
        if (step && !step(done)) break;
    }
    if (done < count && stopped == StoppedSave::KeepsTheOldFile) {
        out->Discard();
        return done;
    }
    try {
        out->Write(bytes);
        out->Commit();
    } catch (const platform::AtomicFileError& e) {
        Fail("Cannot write file", file, e.what());
    }
    return done;
}

} // namespace kestrin::eeprom
