// The bench file parser on any text: it either builds a configuration that a bench accepts
// or raises the bench file error, naming the file and a line of it, in printable text.

#include "FuzzCheck.h"

#include "sim/Bench.h"
#include "sim/BenchFile.h"
#include "sim/BenchFileError.h"

#include <algorithm>

namespace {

using kestrin::fuzz::Require;

int LineCount(std::string_view text) {
    int lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
            ++lines;
        }
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A folder that does not exist, so relative image names find no file.
    const std::filesystem::path file = "/nonexistent-kestrin-fuzz/bench.ini";
    kestrin::sim::BenchConfig config;
    try {
        config = kestrin::sim::ParseBenchText(text, file);
    } catch (const kestrin::sim::BenchFileError& e) {
        Require(e.File() == file, "the error names the bench file");
        Require(e.Line() >= 0 && e.Line() <= LineCount(text), "the error names a line of it");
        const std::string what = e.what();
        Require(what.rfind(file.string(), 0) == 0, "the message starts with the file's name");
        Require(std::none_of(what.begin(), what.end(),
                             [](char c) {
                                 const auto u = static_cast<unsigned char>(c);
                                 return u < 0x20 || u == 0x7F;
                             }),
                "the message holds no control character");
        return 0;
    } catch (const std::exception& e) {
        Require(false, std::string("only the bench file error escapes: ") + e.what());
    }

    for (std::size_t i = 0; i < config.devices.size(); ++i) {
        Require(kestrin::sim::CheckDevice(config.devices[i]).empty(), "every device is valid");
        Require(kestrin::sim::FindAddressClash(config.devices, i) < 0, "no two share an address");
        config.devices[i].image.clear(); // the bench itself is what is checked here
    }
    for (std::size_t n = 0; n < config.lptBase.size(); ++n) {
        Require(kestrin::sim::FindPortClash(config.lptBase, n) < 0, "no two ports overlap");
    }
    try {
        kestrin::sim::Bench bench(config);
    } catch (const std::exception& e) {
        Require(false, std::string("an accepted file builds its bench: ") + e.what());
    }
    return 0;
}
