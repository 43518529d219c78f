#pragma once
// The settings file object: INI sections and keys, names compared without regard to case, the
// first of repeated keys counting.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin::platform {

/// A settings file that could not be read or replaced; the text names the file.
class SettingsFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// A settings file larger than this is refused: thousands of profiles stay far below it, and
/// every read reads the whole file.
inline constexpr std::size_t kMaxSettingsFileBytes = 4u << 20;

/// One line of an INI text as the parser sees it, for readers that report line numbers.
struct IniLine {
    enum class Kind { Blank, Comment, Section, Value, Invalid };
    Kind kind = Kind::Blank;
    int number = 0;      ///< 1-based line number
    std::string section; ///< for Section: the name; for Value: the section it stands in
    std::string key;
    std::string value;
    std::string text; ///< the line as it stands, without its line end
};

/// Splits an INI text into lines (CR, LF or CR LF). Names and values are trimmed of blanks.
std::vector<IniLine> ParseIni(std::string_view text);

/// ASCII case-insensitive equality, as section and key names compare.
bool SameName(std::string_view a, std::string_view b);

/// Every read reads the file; every write updates it at once, keeps every other line and
/// replaces the file atomically. A missing file reads as empty and is created by a write.
class IniFile {
  public:
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& FileName() const { return path_; }

    /// Hears why the settings cannot be saved: the write error's text, naming the file.
    using UnsavedNotice = std::function<void(const std::string& reason)>;

    /// For a program that must go on when its settings cannot be saved (a read-only file, a
    /// folder in its place, a full disk): from now on a write that cannot replace the file
    /// keeps the settings in memory instead of raising, and every later read and write of
    /// every object on this path that asked the same uses that copy until the program ends,
    /// so two windows on one file still see each other's settings. `notice`, when given,
    /// hears the reason once.
    void KeepInMemoryWhenUnwritable(UnsavedNotice notice = {});
    /// The settings are held in memory, not in the file (see KeepInMemoryWhenUnwritable).
    bool InMemory() const;

    /// At most 255 characters, enough for every value the program stores, so a hand-edited
    /// line cannot grow a field without bound; the default for an absent key.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    /// Decimal, or hex after "0x" or "$"; a value that is no number gives the default.
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void EraseSection(std::string_view section);
    /// Removes every line of `key` in `section` (names compared as everywhere, ignoring case);
    /// the file is not written when there is none.
    void DeleteKey(std::string_view section, std::string_view key);

  private:
    std::optional<std::string> Lookup(std::string_view section, std::string_view key) const;
    std::vector<std::string> LoadLines() const;
    void StoreLines(const std::vector<std::string>& lines);
    void Tell(const std::string& reason);

    std::filesystem::path path_;
    bool keepInMemory_ = false;
    UnsavedNotice notice_;
    bool told_ = false;
};

} // namespace kestrin::platform
