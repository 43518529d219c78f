#include "eeprom/ImageTransfer.h"

#include "eeprom/ImageError.h"
#include "platform/AtomicFile.h"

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

std::int32_t LoadImage(const std::filesystem::path& file, std::int32_t limit,
                       const ByteWriter& write, const StepFn& step) {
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
