/*
 * Checks how the kernel's parport directory becomes a list of ports and then a table of four LPT
 * bases. Each test fills its own temporary directory and hands its path to ListKernelPorts, and
 * BuildLptTable takes the first four bases in list order. Unused slots are 0.
 */
#include "ports/ParallelPortList.h"

#include "HardwareFakes.h"

#include <gtest/gtest.h>

using namespace kestrin::platform;
using kestrin::test::FakeParportDir;

namespace {

// A path that does not exist gives an empty list rather than an error.
TEST(KernelPortList, MissingDirectoryMeansNoPort) {
    FakeParportDir dir;
    const auto ports = ListKernelPorts(dir.Path() / "absent");
    EXPECT_TRUE(ports.empty());
    EXPECT_EQ(BuildLptTable(ports), (LptTable{0, 0, 0, 0}));
}

TEST(KernelPortList, OnlyTheDefaultEntryMeansNoPort) {
    FakeParportDir dir;
    dir.AddEntry("default");
    EXPECT_TRUE(ListKernelPorts(dir.Path()).empty());
}

TEST(KernelPortList, OnePortIsLpt1) {
    FakeParportDir dir;
    dir.AddEntry("default");
    dir.AddPort("parport0", 0x378);
    const auto ports = ListKernelPorts(dir.Path());
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0], (ListedPort{"parport0", 0, 0x378}));
    EXPECT_EQ(BuildLptTable(ports), (LptTable{0x378, 0, 0, 0}));
}

TEST(KernelPortList, FivePortsInKernelOrderFirstFourInTheTable) {
    FakeParportDir dir;
    // Made out of order, and with a two-digit number that a name sort would misplace.
    dir.AddPort("parport10", 0xE000);
    dir.AddPort("parport2", 0xD010);
    dir.AddPort("parport0", 0x378);
    dir.AddPort("parport3", 0xD020);
    dir.AddPort("parport1", 0x278);
    const auto ports = ListKernelPorts(dir.Path());
    // Stops the test before the indexing below could run past a shorter list.
    ASSERT_EQ(ports.size(), 5u);
    EXPECT_EQ(ports[0].Name, "parport0");
    EXPECT_EQ(ports[1].Name, "parport1");
    EXPECT_EQ(ports[2].Name, "parport2");
    EXPECT_EQ(ports[3].Name, "parport3");
    EXPECT_EQ(ports[4], (ListedPort{"parport10", 10, 0xE000}));
    // The fifth port, parport10, stays in the list but finds no slot in the table.
    EXPECT_EQ(BuildLptTable(ports), (LptTable{0x378, 0x278, 0xD010, 0xD020}));
}

// The base is decimal text: 888 is 0x378 and 632 is 0x278, with leading blanks accepted. 70000
// must be refused and not cut to 16 bits, which would give 4464. The entries parportX and lp0 have
// a usable base, so only their names keep them out.
TEST(KernelPortList, EntriesWithoutAUsableBaseAreLeftOut) {
    FakeParportDir dir;
    dir.AddPort("parport0", "888");  // without the ECR base
    dir.AddPort("parport1", "0\t0"); // no I/O base (a USB adapter, say)
    dir.AddPort("parport2", "junk");
    dir.AddPort("parport3", "70000\t0"); // beyond the 16-bit I/O space
    dir.AddEntry("parport4");            // no base-addr file at all
    dir.AddPort("parportX", 0x3BC);
    dir.AddPort("lp0", 0x3BC);
    dir.AddPort("parport5", "  632\t1656");
    const auto ports = ListKernelPorts(dir.Path());
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0], (ListedPort{"parport0", 0, 0x378}));
    EXPECT_EQ(ports[1], (ListedPort{"parport5", 5, 0x278}));
    // The table is the list, not the port numbers: parport5 is LPT2.
    EXPECT_EQ(BuildLptTable(ports), (LptTable{0x378, 0x278, 0, 0}));
}

TEST(KernelPortList, ActiveDeviceNamesTheHolder) {
    FakeParportDir dir;
    dir.AddPort("parport0", 0x378, "none");
    dir.AddPort("parport1", 0x278, "lp0");
    EXPECT_EQ(ActiveDevice("parport0", dir.Path()), "");
    EXPECT_EQ(ActiveDevice("parport1", dir.Path()), "lp0");
    // A port without a directory also gives empty text, so the answer alone does not tell a free
    // port from an absent one.
    EXPECT_EQ(ActiveDevice("parport7", dir.Path()), "");
}

} // namespace
