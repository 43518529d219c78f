#pragma once
// The texts that say why a listed parallel port cannot be used, one place for code and tests.

#include <string>

namespace kestrin::platform {

/// "parport0 is in use by another program", with the holder's name where the kernel gives it.
std::string InUseProblem(const std::string& portName, const std::string& holder = {});

/// Why opening `device` for `portName` failed, from the errno of the failed open.
std::string DescribeOpenFailure(const std::string& portName, const std::string& device, int err);

/// Why claiming `portName` failed, from the errno of the failed claim.
std::string DescribeClaimFailure(const std::string& portName, int err);

} // namespace kestrin::platform
