#pragma once
// Stand-ins for the hardware: a parallel port as libieee1284 shows it, a library that hands
// such ports out, the privileged port calls, and a fake /proc/sys/dev/parport.

#include "ports/ParallelPortList.h"
#include "ports/ParportLibrary.h"
#include "ports/RawPortIo.h"

#include <QTemporaryDir>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrin::test {

/// The pins of one port in IEEE 1284 polarity, shared so a test still sees them after the
/// lines were handed to the code under test.
struct FakePins {
    std::uint8_t Data = 0x00;
    std::uint8_t Status = 0x00;  ///< as ieee1284_read_status gives it
    std::uint8_t Control = 0x00; ///< the four lines as ieee1284_read_control gives them
    bool ReadsFail = false;
    int DataWrites = 0;
    int ControlWrites = 0;
    int Reads = 0;
    bool Released = false;
};

class FakeLines final : public platform::ParportLines {
  public:
    explicit FakeLines(std::shared_ptr<FakePins> pins) : pins_(std::move(pins)) {}
    ~FakeLines() override { pins_->Released = true; }

    std::optional<std::uint8_t> ReadData() override { return Read(pins_->Data); }
    void WriteData(std::uint8_t value) override {
        ++pins_->DataWrites;
        pins_->Data = value;
    }
    std::optional<std::uint8_t> ReadStatus() override { return Read(pins_->Status); }
    std::optional<std::uint8_t> ReadControl() override { return Read(pins_->Control); }
    void WriteControl(std::uint8_t lines) override {
        ++pins_->ControlWrites;
        pins_->Control = lines;
    }

  private:
    std::optional<std::uint8_t> Read(std::uint8_t value) {
        ++pins_->Reads;
        if (pins_->ReadsFail) return std::nullopt;
        return value;
    }
    std::shared_ptr<FakePins> pins_;
};

/// Hands out fake lines for the port names it knows; any other name is refused.
class FakeLibrary final : public platform::ParportLibrary {
  public:
    std::map<std::string, std::shared_ptr<FakePins>> Ports;
    std::vector<std::string>* ClaimLog = nullptr; ///< where each asked name goes, if set

    platform::ClaimResult Claim(const platform::ListedPort& port) override {
        if (ClaimLog) ClaimLog->push_back(port.Name);
        const auto it = Ports.find(port.Name);
        if (it == Ports.end()) return {nullptr, port.Name + " cannot be opened: not offered"};
        return {std::make_unique<FakeLines>(it->second), {}};
    }
};

/// The privileged calls: grants or refuses with a fixed errno, and records what was done.
struct FakeIoState {
    int RefuseWith = 0; ///< 0 grants every port
    std::vector<std::uint16_t> Requests;
    std::vector<std::uint16_t> Ins;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> Outs;
    std::uint8_t InValue = 0x5A;
};

class FakeIoAccess final : public platform::IoPortAccess {
  public:
    explicit FakeIoAccess(std::shared_ptr<FakeIoState> state) : state_(std::move(state)) {}
    int RequestAccess(std::uint16_t port) override {
        state_->Requests.push_back(port);
        return state_->RefuseWith;
    }
    std::uint8_t In(std::uint16_t port) override {
        state_->Ins.push_back(port);
        return state_->InValue;
    }
    void Out(std::uint16_t port, std::uint8_t value) override {
        state_->Outs.emplace_back(port, value);
    }

  private:
    std::shared_ptr<FakeIoState> state_;
};

/// A fake /proc/sys/dev/parport in a temporary directory.
class FakeParportDir {
  public:
    std::filesystem::path Path() const { return std::filesystem::path(dir_.path().toStdString()); }

    /// A port directory as the kernel makes it: base-addr holds the base and the ECR base in
    /// decimal, devices/active the holder or "none".
    void AddPort(const std::string& name, const std::string& baseAddrText,
                 const std::string& active = "none") {
        const auto port = Path() / name;
        std::filesystem::create_directories(port / "devices");
        std::ofstream(port / "base-addr") << baseAddrText << "\n";
        std::ofstream(port / "devices" / "active") << active << "\n";
    }
    void AddPort(const std::string& name, std::uint16_t base, const std::string& active = "none") {
        AddPort(name, std::to_string(base) + "\t" + std::to_string(base + 0x400), active);
    }
    void AddEntry(const std::string& name) { std::filesystem::create_directories(Path() / name); }

  private:
    QTemporaryDir dir_;
};

} // namespace kestrin::test
