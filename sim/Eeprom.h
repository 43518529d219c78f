#pragma once
// A 24Cxx serial EEPROM on the bench.

#include "sim/EepromModels.h"
#include "sim/I2cSlave.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace kestrin::sim {

/// Behaves as the datasheets describe: a word address (8-bit or 16-bit, with address bits above
/// it in the block bits of the device address and unused upper bits ignored), page writes
/// that roll over inside their page, a write cycle started by the stop that follows written data
/// during which the chip acknowledges nothing, sequential reads that wrap at the end of memory,
/// and an address counter that a read without a word address continues from.
class Eeprom final : public I2cSlave {
  public:
    /// `adr` is the write address with the block bits clear; `writeTimeNs` the write cycle.
    Eeprom(const EepromModel& model, std::uint8_t adr, std::int64_t writeTimeNs);

    const EepromModel& Model() const { return model_; }
    std::uint32_t Size() const { return model_.size; }

    /// The memory as it stands, for tests and the image file.
    std::span<const std::uint8_t> Memory() const { return memory_; }
    std::span<std::uint8_t> MutableMemory() { return memory_; }
    /// Copies `image` to the start of memory; the rest keeps its contents. Clears Dirty().
    void Load(std::span<const std::uint8_t> image);
    /// The WP pin: while it is high the chip acknowledges as usual but stores nothing and starts
    /// no write cycle, as most 24Cxx parts do.
    void SetWriteProtected(bool on) { writeProtected_ = on; }
    bool WriteProtected() const { return writeProtected_; }
    /// A protected area from chip address `first` to the end: data bytes for it are not
    /// acknowledged and not stored (the bytes before them in the same write still are).
    void SetNakFrom(std::optional<std::uint32_t> first) { nakFrom_ = first; }
    std::optional<std::uint32_t> NakFrom() const { return nakFrom_; }
    /// True once a write cycle changed the memory since the last Load() or MarkClean().
    bool Dirty() const { return dirty_; }
    /// Also forgets which bytes were written.
    void MarkClean();
    /// The bytes a write cycle stored since the last Load() or MarkClean(), changed or not:
    /// what this chip's user wrote, which a shared image takes over whatever others wrote.
    bool Written(std::uint32_t address) const { return written_[address]; }
    bool AnyWritten() const { return anyWritten_; }
    /// Called when a transaction addresses the chip, before it answers: where the memory is
    /// shared with other processes, the owner brings it up to date there.
    void SetBeforeAddressed(std::function<void()> hook) { beforeAddressed_ = std::move(hook); }

    /// The internal address counter (the next address a current-address read returns).
    std::uint32_t AddressCounter() const { return counter_; }
    /// True while a write cycle runs at `nowNs`.
    bool Busy(std::int64_t nowNs) const { return nowNs < busyUntilNs_; }

    std::string Describe() const override;
    std::uint8_t Address() const override { return adr_; }
    bool Occupies(std::uint8_t adr) const override;

  protected:
    void OnStart(std::int64_t nowNs) override;
    void OnStop(std::int64_t nowNs) override;
    bool OnAddress(std::uint8_t adr, std::int64_t nowNs) override;
    bool OnWrite(std::uint8_t value, std::int64_t nowNs) override;
    std::uint8_t OnRead(std::int64_t nowNs) override;

  private:
    const EepromModel& model_;
    std::uint8_t adr_;
    std::int64_t writeTimeNs_;
    std::vector<std::uint8_t> memory_;
    std::vector<std::uint8_t> page_; // the page being written, committed at stop
    std::vector<bool> pageWritten_;  // which bytes of page_ the master sent
    std::vector<bool> written_;
    bool anyWritten_ = false;
    std::function<void()> beforeAddressed_;
    std::uint32_t counter_ = 0;
    std::uint32_t block_ = 0;   // block bits of the current address byte
    int addressBytesSeen_ = 0;  // word-address bytes received in this write
    std::uint8_t wordHigh_ = 0; // first byte of a 16-bit word address
    std::uint32_t pageStart_ = 0;
    bool pagePending_ = false;
    bool dirty_ = false;
    bool writeProtected_ = false;
    std::optional<std::uint32_t> nakFrom_;
    std::int64_t busyUntilNs_ = 0;
};

} // namespace kestrin::sim
