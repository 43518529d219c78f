/*
 * Checks the texts that tell the user why a port could not be opened or claimed, built from its
 * name and an errno value or the holder's name.
 */
#include "ports/ParportProblems.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace kestrin::platform;

namespace {

TEST(ParportProblems, OpenFailuresSayWhatToDo) {
    struct Case {
        int Err;
        std::string Text;
    };
    // Errors with the same remedy share a text; others fall back on strerror. The expected text
    // calls strerror too, since its wording depends on the system.
    const Case cases[] = {
        {EACCES, "no access to /dev/parport0: add the user to the lp group and log in again"},
        {EPERM, "no access to /dev/parport0: add the user to the lp group and log in again"},
        {ENOENT, "/dev/parport0 is missing: load the ppdev module (modprobe ppdev)"},
        {ENXIO, "/dev/parport0 is missing: load the ppdev module (modprobe ppdev)"},
        {EBUSY, "parport0 is in use by another program"},
        {EIO, "parport0 cannot be opened: " + std::string(std::strerror(EIO))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeOpenFailure("parport0", "/dev/parport0", c.Err), c.Text) << c.Err;
}

TEST(ParportProblems, ClaimFailures) {
    EXPECT_EQ(DescribeClaimFailure("parport1", EBUSY), "parport1 is in use by another program");
    EXPECT_EQ(DescribeClaimFailure("parport1", EINTR),
              "parport1 cannot be claimed: " + std::string(std::strerror(EINTR)));
    // Where the holder is known, its name follows in brackets.
    EXPECT_EQ(InUseProblem("parport2", "lp0"), "parport2 is in use by another program (lp0)");
}

} // namespace
