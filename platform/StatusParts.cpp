#include "platform/StatusParts.h"

namespace kestrin::platform {

namespace {

constexpr const char* kSeparator = ", ";

/// The first `kept` parts, the cut mark, and the key parts after them.
std::string Shortened(const std::vector<StatusPart>& parts, std::size_t kept) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < kept; ++i)
        texts.push_back(parts[i].text);
    texts.push_back(kCutMark);
    for (std::size_t i = kept; i < parts.size(); ++i) {
        if (parts[i].key) texts.push_back(parts[i].text);
    }
    std::string line;
    for (const std::string& text : texts)
        line += (line.empty() ? "" : kSeparator) + text;
    return line;
}

} // namespace

std::string JoinParts(const std::vector<StatusPart>& parts) {
    std::string line;
    for (std::size_t i = 0; i < parts.size(); ++i)
        line += (i > 0 ? kSeparator : "") + parts[i].text;
    return line;
}

std::string FitParts(const std::vector<StatusPart>& parts, int width,
                     const std::function<int(const std::string&)>& measure,
                     const std::function<std::string(const std::string&, int)>& elide) {
    const std::string whole = JoinParts(parts);
    if (measure(whole) <= width) return whole;
    // From the most leading parts kept to none: the first that fits cuts the least. A cut
    // needs a part that is no key fact behind it.
    bool cuttable = false;
    for (std::size_t kept = parts.size(); kept-- > 0;) {
        cuttable = cuttable || !parts[kept].key;
        if (!cuttable) continue;
        if (kept == 0 && elide && !parts.front().key) {
            // Rather than lose the first part, which says what runs, cut it short (its own
            // mark shows the cut) before the key parts.
            std::string keys;
            for (const StatusPart& part : parts) {
                if (part.key) keys += kSeparator + part.text;
            }
            const int room = width - measure(keys);
            if (room > measure(kCutMark)) return elide(parts.front().text, room) + keys;
        }
        const std::string line = Shortened(parts, kept);
        if (kept == 0 || measure(line) <= width) return line;
    }
    return whole; // every part is a key fact
}

} // namespace kestrin::platform
