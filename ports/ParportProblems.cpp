/*
 * Turns the errno of a failed open or claim into one line for the user, with the busy cases of
 * both steps routed through InUseProblem so that they read alike.
 */
#include "ports/ParportProblems.h"

#include <cerrno>
#include <cstring>

namespace kestrin::platform {

std::string InUseProblem(const std::string& portName, const std::string& holder) {
    std::string text = portName + " is in use by another program";
    if (!holder.empty()) text += " (" + holder + ")";
    return text;
}

std::string DescribeOpenFailure(const std::string& portName, const std::string& device, int err) {
    switch (err) {
    case EACCES:
    case EPERM:
        return "no access to " + device + ": add the user to the lp group and log in again";
    // ENXIO counts as a missing device here but as a busy port in DescribeClaimFailure, so the two
    // switches cannot share one table.
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return device + " is missing: load the ppdev module (modprobe ppdev)";
    case EBUSY:
        return InUseProblem(portName);
    default:
        // strerror(0) would describe success, so an err of 0 gets its own text.
        return portName + " cannot be opened: " +
               (err ? std::string(std::strerror(err)) : std::string("unknown error"));
    }
}

std::string DescribeClaimFailure(const std::string& portName, int err) {
    switch (err) {
    case EBUSY:
    case ENXIO: // ppdev cannot register beside a device that holds the port exclusively
        return InUseProblem(portName);
    default:
        return portName + " cannot be claimed: " +
               (err ? std::string(std::strerror(err)) : std::string("unknown error"));
    }
}

} // namespace kestrin::platform
