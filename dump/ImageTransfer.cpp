/*
 * Copies bytes one at a time between a file and the caller's callbacks, with addresses counted
 * from 0. The step callback runs after each byte with the count so far; when it returns false the
 * copy ends early and that count is returned. File errors leave as ImageFileError, and bytes
 * already handed on are not taken back.
 */
#include "dump/ImageTransfer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace kestrin::dump {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void Fail(const char* what, const std::filesystem::path& file, int error) {
    std::string text = std::string(what) + " \"" + file.string() + "\"";
    if (error != 0) text += ": " + std::string(std::strerror(error));
    throw ImageFileError(text);
}

} // namespace

std::int32_t LoadImage(const std::filesystem::path& file, std::int32_t limit,
                       const ByteWriter& write, const StepFn& step) {
    FilePtr in(std::fopen(file.c_str(), "rb"));
    if (!in) Fail("Cannot open file", file, errno);
    std::int32_t done = 0;
    while (done < limit) {
        // Kept as int so that a byte FF stays distinct from EOF.
        const int c = std::fgetc(in.get());
        if (c == EOF) {
            // EOF stands for an error as well as the end; a file shorter than the limit just gives
            // a smaller count.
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
                       const ByteReader& read, const StepFn& step) {
    FilePtr out(std::fopen(file.c_str(), "wb"));
    if (!out) Fail("Cannot create file", file, errno);
    std::int32_t done = 0;
    auto flush = [&] {
        if (std::fflush(out.get()) != 0) Fail("Cannot write file", file, errno);
    };
    while (done < count) {
        const std::uint8_t b = read(done);
        if (std::fputc(b, out.get()) == EOF) Fail("Cannot write file", file, errno);
        ++done;
        if (step && !step(done)) break;
    }
    flush();
    // fclose gives up the stream even when it fails, so ownership is released first; otherwise the
    // throw would close it a second time.
    std::FILE* raw = out.release();
    if (std::fclose(raw) != 0) Fail("Cannot write file", file, errno);
    return done;
}

} // namespace kestrin::dump
