// A recording saved as a trace: the bench's own trace form, written whole or not at all.
#include "WireRun.h"

#include "backend/BenchWireSource.h"
#include "wire/WireVcd.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

namespace kestrin::wire {
namespace {

using testing::BenchRig;
using testing::SteppingBenchClock;

// Binary mode keeps the line ends as they were written, so the comparisons below are byte for
// byte. A file that does not open reads as empty text.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Everything before the last timestamp, which says when the writer stopped.
std::string WithoutEnd(const std::string& vcd) {
    // The charge pump's identifier is '#' too, but a trace ends with a timestamp, so the last '#'
    // in the text is that one.
    const auto last = vcd.rfind('#');
    return vcd.substr(0, last);
}

TEST(WireVcd, ARecordingReadsAsTheBenchsOwnTraceOfTheSameRun) {
    QTemporaryDir dir;
    const auto benchFile = std::filesystem::path(dir.path().toStdString()) / "bench.vcd";
    const auto savedFile = std::filesystem::path(dir.path().toStdString()) / "saved.vcd";
    BenchRig<SteppingBenchClock> rig(sim::DefaultBenchConfig(), 5000);
    backend::BenchWireSource source(*rig.bench);
    rig.bench->StartTrace(benchFile, sim::Bench::TraceStart::AtFirstEdge);
    const WireRecording recording = testing::RecordLine(rig, source, "s A0 00 s A1 x x p");
    rig.bench->StopTrace();

    // An assertion, because the comparisons below need the saved file.
    ASSERT_EQ(SaveVcd(savedFile, recording), std::nullopt);
    const std::string saved = ReadFile(savedFile);
    EXPECT_EQ(WithoutEnd(saved), WithoutEnd(ReadFile(benchFile)));
    // The lines stand idle for the lead after the last change, as before the first.
    const std::int64_t lastRel = recording.LastNs() - recording.FirstNs() + 10000;
    // Time zero is 10 us before the first change, so the last one falls at lastRel; the closing
    // timestamp comes another 10 us later.
    EXPECT_EQ(saved.substr(saved.rfind('#')), "#" + std::to_string(lastRel + 10000) + "\n");
}

TEST(WireVcd, APortsRecordingSaysWhatItIsAndCarriesTheChargePump) {
    WireRecording r;
    r.origin = WireOrigin::Port;
    // The fields are the time, SDA, SCL, then whether SDA and whether SCL moved: here SDA falls
    // while SCL is high.
    r.changes = {{50000, false, true, true, false}};
    r.chargePumpChanges = {{45000, true}, {52000, false}};
    // Zero is 10 us before the line change at 50000 ns, so that change lands at 10000 and the
    // pump's at 5000 and 12000. The end, 20000, is 10 us after the line change, not after the
    // pump's last one.
    EXPECT_EQ(VcdOf(r), "$comment Kestrin: SDA and SCL as the driver drove and read them, "
                        "charge-pump bit $end\n"
                        "$timescale 1 ns $end\n"
                        "$var wire 1 \" scl $end\n"
                        "$var wire 1 ! sda $end\n"
                        "$var wire 1 # cp $end\n"
                        "$enddefinitions $end\n"
                        "#0\n1\"\n1!\n0#\n"
                        "#5000\n1#\n"
                        "#10000\n0!\n"
                        "#12000\n0#\n"
                        "#20000\n");
}

TEST(WireVcd, AFileThatCannotBeWrittenNamesItAndLeavesNothing) {
    QTemporaryDir dir;
    // The directory "missing" is not created, so the file cannot be opened.
    const auto bad = std::filesystem::path(dir.path().toStdString()) / "missing" / "t.vcd";
    const auto failure = SaveVcd(bad, WireRecording{});
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(failure->find(bad.string()), std::string::npos) << *failure;
    EXPECT_FALSE(std::filesystem::exists(bad));
}

} // namespace
} // namespace kestrin::wire
