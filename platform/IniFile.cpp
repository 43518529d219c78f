/*
 * Reads and edits INI settings line by line, so that lines an edit does not touch keep their text.
 * A read goes through LoadLines and ParseLines to the first match; no object caches the file
 * between calls. An edit parses the raw lines into a list of the same length, changes the raw list
 * by index and hands it to StoreLines. Loading and storing both look first for a shared memory
 * copy of the path, which StoreLines creates when a write fails after KeepInMemoryWhenUnwritable;
 * without that call the failure is thrown.
 */
#include "platform/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/Conversion.h"
#include "platform/SmallFile.h"

#include <cerrno>
#include <cstring>
#include <map>

namespace kestrin::platform {

namespace {

// Counted in bytes and applied only when reading; WriteString stores a longer value whole.
constexpr std::size_t kMaxValueLength = 255;

/// The settings of a file that could not be written, held for the rest of the run. One per
/// path, shared by every settings file object on it that keeps settings in memory: it stands
/// in for the file they all read.
struct MemoryCopy {
    std::vector<std::string> lines;
    std::string reason;
};

// StoreLines adds entries and nothing here removes them, so a pointer from FindCopy stays valid
// while other paths are added: std::map does not move its elements.
std::map<std::filesystem::path, MemoryCopy>& MemoryCopies() {
    static std::map<std::filesystem::path, MemoryCopy> copies;
    return copies;
}

// "a/../x.ini" and "x.ini" get one key. Links are not followed, so a symbolic link and its target
// stay two keys.
std::filesystem::path CopyKey(const std::filesystem::path& path) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return (absolute.empty() ? path : absolute).lexically_normal();
}

MemoryCopy* FindCopy(const std::filesystem::path& path) {
    auto& copies = MemoryCopies();
    const auto it = copies.find(CopyKey(path));
    return it == copies.end() ? nullptr : &it->second;
}

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// CR LF counts as one end, and a last line without an end still counts: "a\r\n\nb" gives "a", ""
// and "b". Text that ends in a line end gets no extra empty line, so loading and storing does not
// grow the file.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string current;
    bool pending = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(current));
            current.clear();
            pending = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            current.push_back(c);
            pending = true;
        }
    }
    if (pending) lines.push_back(std::move(current));
    return lines;
}

// The order of the tests decides: ";a=b" is a comment, not a value. Comments are whole lines only,
// so "k=1;x" has the value "1;x".
IniLine Classify(const std::string& raw, int number, const std::string& section) {
    IniLine line;
    line.number = number;
    line.text = raw;
    line.section = section;
    const std::string_view t = Trim(raw);
    if (t.empty()) {
        line.kind = IniLine::Kind::Blank;
    } else if (t.front() == ';' || t.front() == '#') {
        line.kind = IniLine::Kind::Comment;
    } else if (t.front() == '[') {
        const auto close = t.find(']');
        if (close == std::string_view::npos) {
            line.kind = IniLine::Kind::Invalid;
        } else {
            line.kind = IniLine::Kind::Section;
            line.section = std::string(Trim(t.substr(1, close - 1)));
        }
    } else if (const auto eq = t.find('='); eq != std::string_view::npos) {
        // The first "=" splits, so "a=b=c" is key "a" with value "b=c".
        line.kind = IniLine::Kind::Value;
        line.key = std::string(Trim(t.substr(0, eq)));
        line.value = std::string(Trim(t.substr(eq + 1)));
    } else {
        line.kind = IniLine::Kind::Invalid;
    }
    return line;
}

std::vector<IniLine> ParseLines(const std::vector<std::string>& raw) {
    std::vector<IniLine> out;
    out.reserve(raw.size());
    std::string section;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        IniLine line = Classify(raw[i], static_cast<int>(i + 1), section);
        // A header that lacks its "]" is Invalid and does not end the section above it.
        if (line.kind == IniLine::Kind::Section) section = line.section;
        out.push_back(std::move(line));
    }
    return out;
}

} // namespace

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for most negative values, which a plain char above 127 can become.
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y)) return false;
    }
    return true;
}

std::vector<IniLine> ParseIni(std::string_view text) {
    return ParseLines(SplitLines(text));
}

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {}

void IniFile::KeepInMemoryWhenUnwritable(UnsavedNotice notice) {
    keepInMemory_ = true;
    notice_ = std::move(notice);
    // Another object on this path may have met the failure already; this one hears it too.
    if (const MemoryCopy* copy = FindCopy(path_)) Tell(copy->reason);
}

bool IniFile::InMemory() const {
    return keepInMemory_ && FindCopy(path_) != nullptr;
}

void IniFile::Tell(const std::string& reason) {
    if (told_ || !notice_) return;
    // Set before the call, so a notice that leads back here is not called twice.
    told_ = true;
    notice_(reason);
}

std::vector<std::string> IniFile::LoadLines() const {
    if (keepInMemory_) {
        if (const MemoryCopy* copy = FindCopy(path_)) return copy->lines;
        // A folder in the file's place holds no settings; the window starts from its defaults
        // and keeps them in memory once the first write fails.
        std::error_code ec;
        if (std::filesystem::is_directory(path_, ec)) return {};
    }
    std::string content;
    if (const auto failure = ReadSmallFile(path_, kMaxSettingsFileBytes, content)) {
        if (failure->missing) return {};
        // Thrown even when settings may be kept in memory: if this returned no lines, the next
        // write could replace an existing file with almost nothing.
        throw SettingsFileError("Cannot read the settings file " + path_.string() + ": " +
                                failure->reason);
    }
    std::string_view text = content;
    // Editors on other systems may put a byte order mark first; it belongs to no section.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return SplitLines(text);
}

// Each line gets CR LF whatever end it had, and a byte order mark dropped on loading is not put
// back.
void IniFile::StoreLines(const std::vector<std::string>& lines) {
    if (keepInMemory_) {
        if (MemoryCopy* copy = FindCopy(path_)) {
            copy->lines = lines;
            return;
        }
    }
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    if (const auto failure = WriteFileAtomically(path_, text)) {
        const std::string reason =
            "Cannot write the settings file " + path_.string() + ": " + *failure;
        if (!keepInMemory_) throw SettingsFileError(reason);
        // Stored before Tell, so a notice that reads settings already finds the new values.
        MemoryCopies()[CopyKey(path_)] = {lines, reason};
        Tell(reason);
    }
}

// Lines above the first header are never found, even for an empty section name. Sections of one
// name are searched in file order, so a key missing from the first can come from a later one.
std::optional<std::string> IniFile::Lookup(std::string_view section, std::string_view key) const {
    bool inSection = false;
    for (const IniLine& line : ParseLines(LoadLines())) {
        if (line.kind == IniLine::Kind::Section) {
            inSection = SameName(line.section, section);
        } else if (inSection && line.kind == IniLine::Kind::Value && SameName(line.key, key)) {
            return line.value;
        }
    }
    return std::nullopt;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    // A key with nothing after "=" is present, so it gives an empty string and not the default.
    std::string value = Lookup(section, key).value_or(std::string(defaultValue));
    if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
    return value;
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const {
    const auto text = Lookup(section, key);
    if (!text) return defaultValue;
    return TryStrToInt(*text).value_or(defaultValue);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::SectionExists(std::string_view section) const {
    for (const IniLine& line : ParseLines(LoadLines())) {
        if (line.kind == IniLine::Kind::Section && SameName(line.section, section)) return true;
    }
    return false;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
    return Lookup(section, key).has_value();
}

// Changes the first line with this key in the first section of that name, else adds one. With
// "[A]", "x=1", "", "[B]", adding y to A puts it at index 2, ahead of the blank line that parts
// the sections.
void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::vector<std::string> raw = LoadLines();
    const std::vector<IniLine> lines = ParseLines(raw);
    const std::string entry = std::string(key) + "=" + std::string(value);

    std::optional<std::size_t> lastInSection; // where a new key goes: after the last non-blank
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const IniLine& line = lines[i];
        if (line.kind == IniLine::Kind::Section) {
            if (inSection) break; // only the first section of that name counts
            inSection = SameName(line.section, section);
            if (inSection) lastInSection = i;
            continue;
        }
        if (!inSection) continue;
        if (line.kind == IniLine::Kind::Value && SameName(line.key, key)) {
            // The whole line is replaced, so the key takes the caller's spelling and blanks around
            // "=" go.
            raw[i] = entry;
            StoreLines(raw);
            return;
        }
        if (line.kind != IniLine::Kind::Blank) lastInSection = i;
    }
    if (lastInSection) {
        raw.insert(raw.begin() + static_cast<std::ptrdiff_t>(*lastInSection + 1), entry);
    } else {
        // A new section goes at the end, with a blank line before it unless the file is empty or
        // already ends in one.
        if (!raw.empty() && !Trim(raw.back()).empty()) raw.emplace_back();
        raw.push_back("[" + std::string(section) + "]");
        raw.push_back(entry);
    }
    StoreLines(raw);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

// Drops every section of that name, each from its header up to the next header of another name,
// comments and blank lines included.
void IniFile::EraseSection(std::string_view section) {
    std::vector<std::string> raw = LoadLines();
    const std::vector<IniLine> lines = ParseLines(raw);
    std::vector<std::string> kept;
    kept.reserve(raw.size());
    bool erasing = false;
    bool changed = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == IniLine::Kind::Section) erasing = SameName(lines[i].section, section);
        if (erasing) {
            changed = true;
            continue;
        }
        kept.push_back(raw[i]);
    }
    if (changed) StoreLines(kept);
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    std::vector<std::string> raw = LoadLines();
    const std::vector<IniLine> lines = ParseLines(raw);
    std::vector<std::string> kept;
    kept.reserve(raw.size());
    bool changed = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Repeats must go too: if only the first went, Lookup would find the next and the key
        // would seem to come back with an older value.
        if (lines[i].kind == IniLine::Kind::Value && SameName(lines[i].section, section) &&
            SameName(lines[i].key, key)) {
            changed = true;
            continue;
        }
        kept.push_back(raw[i]);
    }
    if (changed) StoreLines(kept);
}

} // namespace kestrin::platform
