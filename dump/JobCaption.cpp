/*
 * Turns job reports into one of a few fixed captions: a step that did not complete is judged by
 * its outcome, a completed one by its difference count.
 */
#include "dump/JobCaption.h"

#include "dump/DumpTexts.h"

#include <string_view>

namespace kestrin::dump {

namespace {

/// The window's title without the blank its caption ends with.
std::string DoneCaption() {
    std::string_view title(kDumpCaption);
    while (!title.empty() && title.back() == ' ')
        title.remove_suffix(1);
    return std::string(title);
}

std::string OutcomeCaption(eeprom::JobOutcome outcome) {
    switch (outcome) {
    case eeprom::JobOutcome::Done:
        return DoneCaption();
    case eeprom::JobOutcome::Cancelled:
        return kJobCancelledCaption;
    // Listed one by one without a default, so a compiler can warn when a new outcome is not
    // handled.
    case eeprom::JobOutcome::NoAnswer:
    case eeprom::JobOutcome::BusFault:
    case eeprom::JobOutcome::WriteTimeout:
    case eeprom::JobOutcome::DataRefused:
    case eeprom::JobOutcome::ClockHeld:
        break;
    }
    return kJobFailedCaption;
}

} // namespace

std::string JobCaption(const eeprom::JobReport& first, const eeprom::JobReport* verify) {
    if (!first.Completed()) return OutcomeCaption(first.outcome);
    // A verify's count replaces the first step's: a completed write whose verify finds 3
    // differences gets kJobDiffersCaption.
    const eeprom::JobReport& last = verify ? *verify : first;
    if (!last.Completed()) return OutcomeCaption(last.outcome);
    return last.differences == 0 ? DoneCaption() : kJobDiffersCaption;
}

} // namespace kestrin::dump
