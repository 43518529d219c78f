// --trace on a real port: the driver's line log, written in the bench's trace form after each
// transfer. The driver runs on the bench here, but the trace sees only what the driver did.
#include "cli/PortTrace.h"
#include "console/LineRunner.h"
#include "platform/I2cTiming.h"
#include "support/BenchRig.h"
#include "support/FakeMessageService.h"
#include "wire/WireDecoder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <map>
#include <sstream>

namespace kestrin::cli {
namespace {

using testing::BenchRig;
using testing::SteppingBenchClock;

/// The sda and scl changes of a trace in this program's own form, with their times.
struct ReadBack {
    std::vector<platform::LineChange> changes;
    std::string comment;
    std::int64_t firstNs = -1;
};

ReadBack Read(const std::string& path) {
    std::ifstream in(path);
    ReadBack r;
    std::string line;
    std::getline(in, r.comment);
    while (std::getline(in, line) && line != "#0") {
    }
    bool sda = true;
    bool scl = true;
    std::int64_t t = 0;
    bool atZero = true;
    while (std::getline(in, line)) {
        if (line[0] == '#') {
            t = std::stoll(line.substr(1));
            atZero = false;
            continue;
        }
        const bool level = line[0] == '1';
        const char id = line[1];
        if (atZero) {
            if (id == '!') sda = level;
            if (id == '"') scl = level;
            continue;
        }
        if (id == '#') continue;
        (id == '!' ? sda : scl) = level;
        r.changes.push_back({t, sda, scl, id == '!', id == '"'});
        if (r.firstNs < 0) r.firstNs = t;
    }
    return r;
}

class PortTraceTest : public ::testing::Test {
  protected:
    std::string Path() const { return dir.filePath("port.vcd").toStdString(); }
    QTemporaryDir dir;
    BenchRig<SteppingBenchClock> rig{sim::DefaultBenchConfig(), 5000};
    testing::FakeMessageService messages;
    std::ostringstream err;
};

TEST_F(PortTraceTest, TheWorkedExampleFromTheDriversLogStartingAtItsFirstEdge) {
    rig.Eeprom(0xA0).MutableMemory()[0] = 0x12;
    rig.Eeprom(0xA0).MutableMemory()[1] = 0x34;
    {
        PortTrace trace(*rig.driver, Path());
        console::LineRunner runner(*rig.driver, rig.pump, messages);
        EXPECT_EQ(runner.RunLine("s A0 00 s A1 x x p").result, "sA0+ 00+ sA1+ r12+ r34-p ");
        trace.Close(err);
    }
    EXPECT_FALSE(rig.driver->Log().Enabled());
    const ReadBack r = Read(Path());
    EXPECT_EQ(r.comment, "$comment Kestrin: SDA and SCL as the driver drove and read them, "
                         "charge-pump bit $end");
    EXPECT_EQ(r.firstNs, 10000); // the lead before the first edge, not the time before it
    std::string labels;
    for (const wire::WireEvent& e : wire::DecodeWire(r.changes).events)
        labels += (labels.empty() ? "" : " ") + e.Label();
    EXPECT_EQ(labels, "S A0 W ACK 00 ACK Sr A1 R ACK 12 ACK 34 NACK P");
    EXPECT_TRUE(err.str().empty()) << err.str();
}

TEST_F(PortTraceTest, ARunLongerThanTheLogsRingLosesNothing) {
    // Each probe is some 80 line events: 5000 of them fill the ring more than once over, but
    // the trace takes the log after every transfer.
    constexpr int kProbes = 5000;
    {
        PortTrace trace(*rig.driver, Path());
        for (int i = 0; i < kProbes; ++i)
            rig.driver->ProbeAddress(0xA0);
        EXPECT_GT(static_cast<std::size_t>(kProbes) * 60, rig.driver->Log().Capacity());
        trace.Close(err);
    }
    EXPECT_EQ(wire::DecodeWire(Read(Path()).changes).transactions, kProbes);
    EXPECT_TRUE(err.str().empty()) << err.str();
}

} // namespace
} // namespace kestrin::cli
