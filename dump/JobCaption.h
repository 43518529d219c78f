#pragma once
// The caption of the box that ends a programming job in the dump window: it says what kind
// of news the box brings before the user reads its text. No widget types.

#include "eeprom/Programmer.h"

#include <string>

namespace kestrin::dump {

/// A job the user stopped with Cancel ended as asked: no error.
inline constexpr const char* kJobCancelledCaption = "Kestrin";
/// A verify that ran to its end and found bytes that differ.
inline constexpr const char* kJobDiffersCaption = "Verify";
inline constexpr const char* kJobFailedCaption = "Error";

/// A job that did all it set out to do is captioned with the dump window's title.
/// `first` is the job's first step (a read, a write or a verify); `verify` the verify that
/// followed a write, if one ran. The first step that did not complete decides; after that,
/// differences found by the last verify.
std::string JobCaption(const eeprom::JobReport& first, const eeprom::JobReport* verify = nullptr);

} // namespace kestrin::dump
