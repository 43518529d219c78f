/*
 * Appends a value change dump to one string and keeps the last time written beside it. Header
 * comes first and sets that time to 0; each Stamp then precedes the Value lines that belong to it,
 * and End closes the text.
 */
#include "platform/VcdText.h"

namespace kestrin::platform {

void VcdText::Header(std::string_view comment, bool sda, bool scl, bool chargePump) {
    text_ += "$comment ";
    text_ += comment;
    text_ += " $end\n"
             "$timescale 1 ns $end\n"
             "$var wire 1 \" scl $end\n"
             "$var wire 1 ! sda $end\n"
             "$var wire 1 # cp $end\n"
             "$enddefinitions $end\n"
             "#0\n";
    lastNs_ = 0;
    Value(scl, kSclId);
    Value(sda, kSdaId);
    Value(chargePump, kChargePumpId);
}

void VcdText::Stamp(std::int64_t relNs) {
    if (relNs <= lastNs_) return; // never step back, whatever the clock did
    text_ += '#';
    text_ += std::to_string(relNs);
    text_ += '\n';
    lastNs_ = relNs;
}

void VcdText::Value(bool level, char id) {
    text_ += level ? '1' : '0';
    text_ += id;
    text_ += '\n';
}

void VcdText::End(std::int64_t relNs) {
    // Strictly after the last stamp: with lastNs_ at 500, End(500) writes #501 and End(800) writes
    // #800.
    const std::int64_t last = relNs > lastNs_ ? relNs : lastNs_ + 1;
    text_ += '#';
    text_ += std::to_string(last);
    text_ += '\n';
    lastNs_ = last;
}

} // namespace kestrin::platform
