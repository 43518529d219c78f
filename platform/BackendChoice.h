#pragma once
// Which backend a program runs on: the machine's parallel ports or the simulated bench.

#include "platform/ParallelPortList.h"

#include <cstdint>
#include <span>
#include <string>

namespace kestrin::platform {

/// What the user asked for: nothing (choose), --sim [BENCH.ini] or --hw.
enum class BackendMode : std::uint8_t { Automatic, Simulated, Hardware };

struct BackendRequest {
    BackendMode Mode = BackendMode::Automatic;
    std::string BenchFile; ///< with --sim: the bench file, empty for the default bench
};

/// A listed port and whether it could be claimed.
struct PortState {
    ListedPort Port;
    bool Usable = false;
    std::string Problem; ///< why not, when not usable
};

enum class BackendKind : std::uint8_t { Bench, Hardware, Refused };

struct BackendDecision {
    BackendKind Kind = BackendKind::Bench;
    std::string BenchFile; ///< for Bench: the file to load, empty for the default bench
    /// For Bench and Hardware: which backend runs, for stderr or the status bar. For Refused:
    /// the error, to be shown and the program ended.
    std::string Message;
};

inline constexpr const char* kNoPortFoundText = "simulated bench: no parallel port found";

/// Real ports when the system lists at least one and one of them could be claimed, else the
/// bench; --sim always gives the bench (the ports are not even looked at), --hw real ports or
/// a refusal that says why, never a silent bench.
BackendDecision ChooseBackend(const BackendRequest& request, std::span<const PortState> ports);

} // namespace kestrin::platform
