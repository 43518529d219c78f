#pragma once
// Whether two paths name one file, and the files a running program may not be told to write
// over: a bench file and the chip images it keeps, which an output given by mistake would
// destroy.

#include <filesystem>
#include <span>
#include <string>

namespace kestrin::platform {

/// True when `a` and `b` name the same file, however they are spelt: by device and inode when
/// both exist (so a symbolic link, a hard link or a path through "." and ".." is caught);
/// otherwise by their canonical forms, so that a file not made yet, reached through a linked
/// folder or a dangling link, still matches the path it would be created at.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

/// A file in use that an output must not replace, and what it is: "the bench file", "the
/// image of the 24C02 at A0 on the bench".
struct FileInUse {
    std::filesystem::path file;
    std::string what;
};

/// The first file of `inUse` that `target` names, or nullptr.
const FileInUse* FindFileInUse(const std::filesystem::path& target,
                               std::span<const FileInUse> inUse);

/// "out.bin is the image of the 24C02 at A0 on the bench; choose another file", with the file's
/// own absolute path in brackets when `target` spells it otherwise (a link, another folder).
/// `target` is shown as given, after `option` ("--trace") when there is one.
std::string FileInUseRefusal(const std::string& target, const FileInUse& used,
                             const std::string& option = {});

} // namespace kestrin::platform
