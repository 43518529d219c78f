#pragma once
// The backend a program runs on, as one value that both front ends read: which kind runs, the
// port object, the bench when it is the bench, and why. The lines the programs show are built
// from these fields (BackendTexts.h), never parsed back out of a text.

#include "platform/PortIo.h"
#include "ports/RawPortConsent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrin::sim {
class Bench;
}

namespace kestrin::backend {

/// What the user asked for: nothing (choose), --sim [BENCH.ini] or --hw.
enum class BackendMode : std::uint8_t { Automatic, Simulated, Hardware };

struct BackendRequest {
    BackendMode Mode = BackendMode::Automatic;
    std::string BenchFile; ///< with --sim: the bench file, empty for the default bench
};

enum class BackendKind : std::uint8_t { Bench, Hardware, Refused };

struct ChosenBackend {
    BackendKind Kind = BackendKind::Bench;
    /// The port I/O the driver runs on; empty before the backend is opened, and when refused.
    std::unique_ptr<platform::PortIo> Port;
    /// The same object as Port when the bench runs, else nullptr.
    sim::Bench* Bench = nullptr;
    /// For Bench: the bench file to load, empty for the default bench.
    std::string BenchFile;
    /// For Hardware: the addresses raw I/O may touch, which the front ends extend with the
    /// user's yes; nullptr for the bench, where no address reaches hardware.
    std::shared_ptr<platform::RawPortConsent> RawPorts;
    /// For Hardware: the ports that can be used, "LPT1 0x0378 (parport0)".
    std::vector<std::string> RealPorts;
    /// For Bench: why the bench runs ("no parallel port found", "chosen with --sim"). For
    /// Hardware: why other listed ports cannot be used, empty when all can. For Refused: why
    /// nothing runs; the program shows it and ends.
    std::string Reason;
    /// For the default bench: why its chips are not kept between runs (no state folder can
    /// be made); empty when they are kept.
    std::string KeepProblem;
};

} // namespace kestrin::backend
