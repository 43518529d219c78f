// The whole option parsing of kestrin-cli on any words: the global options, every subcommand's
// options and arguments, and each handler's checks, up to the point where the bus would be
// opened. There the session opener checks the session's own options and stops the run, so no
// backend is built and nothing is calibrated. Whatever the words, the run ends with an exit
// status of the table (never an escaping exception), a refusal is said on stderr, no message
// shows the "$0" of the window's conversion text, and no control but the line end reaches
// either stream (each line is as PrintableText leaves it), whatever controls the words hold.
//
// A word with '/' in it is left out, so the files the words name are ordinary names of the
// working folder: the target tests the parsing, not the machine's devices and endless files.

#include "FuzzCheck.h"

#include "cli/CliMain.h"
#include "cli/CliSession.h"
#include "platform/Conversion.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

using kestrin::fuzz::Require;

/// Thrown by the opener once the options passed: the run had reached the bus.
struct ReachedTheBus {};

/// The default bench's chips (bench reset) and the user's settings go to a scratch folder.
/// Nothing before the bus writes a file the words name; they are only read.
void UseScratchFolders() {
    const std::filesystem::path shm = "/dev/shm";
    std::error_code ec;
    const auto base =
        std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
    static std::filesystem::path made;
    made = base / ("kestrin-fuzz-cli-" + std::to_string(::getpid()));
    std::filesystem::create_directories(made / "state");
    ::setenv("XDG_STATE_HOME", (made / "state").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (made / "config").c_str(), 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool scratch = (UseScratchFolders(), true);
    (void)scratch;
    kestrin::fuzz::Input input(data, size);
    // One word per line, as a shell passes them; a NUL cannot stand in an argument.
    std::vector<std::string> words{"kestrin-cli"};
    while (!input.Rest().empty()) {
        const std::string_view word = input.Until('\n');
        if (word.find('\0') != std::string_view::npos || word.find('/') != std::string_view::npos)
            return 0;
        words.emplace_back(word);
    }
    std::vector<const char*> argv;
    bool typedDollarZero = false; // a message may quote what was typed
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
        typedDollarZero = typedDollarZero || word.find("$0") != std::string::npos;
    }

    std::istringstream in("s A0 00 p\n");
    std::ostringstream out;
    std::ostringstream err;
    const auto messagesHold = [&] {
        Require(typedDollarZero || err.str().find("$0") == std::string::npos,
                "no message shows a \"$0\" that was not typed");
        for (const std::string& text : {out.str(), err.str()}) {
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line);) {
                Require(kestrin::platform::PrintableText(line) == line,
                        "a value quoted in a message is shown with its controls escaped");
            }
        }
    };
    const kestrin::cli::SessionOpener stopAtTheBus =
        [](const kestrin::cli::GlobalOptions& global, std::ostream&,
           std::ostream&) -> std::unique_ptr<kestrin::cli::CliSession> {
        kestrin::cli::CheckSessionOptions(global);
        throw ReachedTheBus{};
    };
    int code = 0;
    try {
        code = kestrin::cli::RunCli(static_cast<int>(argv.size()), argv.data(), in, out, err, false,
                                    false, stopAtTheBus);
    } catch (const ReachedTheBus&) {
        messagesHold();
        return 0;
    } catch (const std::exception& e) {
        Require(false, std::string("an exception escaped: ") + e.what());
    } catch (...) {
        Require(false, "an exception escaped");
    }
    Require(code == kestrin::cli::kExitOk || code == kestrin::cli::kExitInputError,
            "without a bus a run ends well or as a usage error");
    if (code == kestrin::cli::kExitInputError) Require(!err.str().empty(), "a refusal says why");
    messagesHold();
    return 0;
}
