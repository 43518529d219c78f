#pragma once
// The bench's own bus levels as the wire view's source: what every device drives, not only
// what the driver asked for. Here because only the backend knows that the port is a bench.

#include "sim/Bench.h"
#include "sim/LineListener.h"
#include "wire/WireSource.h"

#include <cstddef>
#include <deque>

namespace kestrin::backend {

class BenchWireSource final : public wire::WireSource, private sim::LineListener {
  public:
    /// `bench` must outlive the source. At most `capacity` changes are kept, the latest.
    explicit BenchWireSource(sim::Bench& bench, std::size_t capacity = kDefaultCapacity);
    ~BenchWireSource() override;

    BenchWireSource(const BenchWireSource&) = delete;
    BenchWireSource& operator=(const BenchWireSource&) = delete;

    static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 18;

    void BeginRun() override;
    wire::WireRecording EndRun() override;

  private:
    void OnLineChange(const sim::LineChange& change) override;

    sim::Bench& bench_;
    std::size_t capacity_;
    bool attached_ = false;
    wire::WireRecording recording_;
    std::deque<platform::LineChange> changes_;
};

} // namespace kestrin::backend
