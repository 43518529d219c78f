#include "sim/Eeprom.h"

#include "platform/Conversion.h"

#include <algorithm>
#include <string>

namespace kestrin::sim {

Eeprom::Eeprom(const EepromModel& model, std::uint8_t adr, std::int64_t writeTimeNs)
    : model_(model), adr_(adr), writeTimeNs_(writeTimeNs), memory_(model.size, 0xFF),
      page_(model.pageSize), pageWritten_(model.pageSize), written_(model.size) {}

void Eeprom::Load(std::span<const std::uint8_t> image) {
    const std::size_t n = std::min(image.size(), memory_.size());
    std::copy_n(image.begin(), n, memory_.begin());
    MarkClean();
}

void Eeprom::MarkClean() {
    dirty_ = false;
    if (anyWritten_) std::fill(written_.begin(), written_.end(), false);
    anyWritten_ = false;
}

std::string Eeprom::Describe() const {
    std::string text = std::string(model_.name) + " at " + platform::IntToHex(adr_, 2);
    if (writeProtected_) text += " (WP)";
    if (nakFrom_) text += " (refuses data from " + platform::IntToHex(*nakFrom_, 4) + ")";
    return text;
}

bool Eeprom::Occupies(std::uint8_t adr) const {
    return (adr & 0xFE & ~model_.BlockBits()) == adr_;
}

void Eeprom::OnStart(std::int64_t) {
    // Written data only counts when a stop follows it; a repeated start drops it.
    pagePending_ = false;
    addressBytesSeen_ = 0;
}

void Eeprom::OnStop(std::int64_t nowNs) {
    addressBytesSeen_ = 0;
    if (!pagePending_) return;
    pagePending_ = false;
    if (writeProtected_) return; // the data was taken and acknowledged, and is dropped
    // Only the bytes sent are stored: the rest of the page is another user's to keep.
    for (std::uint32_t i = 0; i < model_.pageSize; ++i) {
        if (!pageWritten_[i]) continue;
        std::uint8_t& cell = memory_[pageStart_ + i];
        if (cell != page_[i]) dirty_ = true;
        cell = page_[i];
        written_[pageStart_ + i] = true;
        anyWritten_ = true;
    }
    // The chip programs its page now, even when the data equals what was stored.
    busyUntilNs_ = nowNs + writeTimeNs_;
}

bool Eeprom::OnAddress(std::uint8_t adr, std::int64_t nowNs) {
    if (!Occupies(adr)) return false;
    if (beforeAddressed_) beforeAddressed_();
    if (Busy(nowNs)) return false;
    block_ = static_cast<std::uint32_t>((adr & model_.BlockBits()) >> 1);
    return true;
}

bool Eeprom::OnWrite(std::uint8_t value, std::int64_t) {
    const std::uint32_t mask = model_.size - 1;
    if (addressBytesSeen_ < model_.wordAddressBytes) {
        ++addressBytesSeen_;
        // The block bits of the device address sit above the word address.
        const std::uint32_t blockBase = block_ * model_.BlockSize();
        if (model_.wordAddressBytes == 1) {
            counter_ = (blockBase | value) & mask;
        } else if (addressBytesSeen_ == 1) {
            wordHigh_ = value;
        } else {
            counter_ = (blockBase | (static_cast<std::uint32_t>(wordHigh_) << 8) | value) & mask;
        }
        return true;
    }
    const std::uint32_t pageMask = model_.pageSize - 1u;
    if (nakFrom_ && counter_ >= *nakFrom_) {
        // A protected byte: refused and dropped. The counter moves on as for any byte, so a
        // master that writes on past the refusal meets the next address.
        counter_ = (counter_ & ~pageMask) | ((counter_ + 1) & pageMask);
        return false;
    }
    if (!pagePending_) {
        pageStart_ = counter_ & ~pageMask;
        std::copy_n(memory_.begin() + pageStart_, model_.pageSize, page_.begin());
        std::fill(pageWritten_.begin(), pageWritten_.end(), false);
        pagePending_ = true;
    }
    page_[counter_ & pageMask] = value;
    pageWritten_[counter_ & pageMask] = true;
    // Roll over inside the page: the counter's page bits stay where they are.
    counter_ = pageStart_ | ((counter_ + 1) & pageMask);
    return true;
}

std::uint8_t Eeprom::OnRead(std::int64_t) {
    const std::uint8_t value = memory_[counter_];
    counter_ = (counter_ + 1) & (model_.size - 1); // sequential reads wrap at the end of memory
    return value;
}

} // namespace kestrin::sim
