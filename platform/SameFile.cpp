#include "platform/SameFile.h"

#include <sys/stat.h>

#include <deque>
#include <system_error>

namespace kestrin::platform {

namespace {

namespace fs = std::filesystem;

// Where a path leads, element by element: each symbolic link on the way is followed, also one
// whose target does not exist yet (a write through it creates that target), and ".." steps
// back from the place reached, as the kernel walks a path. weakly_canonical would stop at the
// first element that is missing and leave a dangling link as it stands.
fs::path Resolve(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    const fs::path relative = absolute.relative_path();
    std::deque<fs::path> rest(relative.begin(), relative.end());
    fs::path reached = absolute.root_path();
    int links = 0;
    while (!rest.empty()) {
        const fs::path element = rest.front();
        rest.pop_front();
        if (element.empty() || element == ".") continue;
        if (element == "..") {
            reached = reached.parent_path();
            continue;
        }
        const fs::path next = reached / element;
        // A loop of links ends where the kernel would give up on it.
        if (links < 40 && fs::is_symlink(fs::symlink_status(next, ec))) {
            const fs::path target = fs::read_symlink(next, ec);
            if (!ec) {
                ++links;
                const fs::path within = target.relative_path();
                rest.insert(rest.begin(), within.begin(), within.end());
                if (target.is_absolute()) reached = target.root_path();
                continue;
            }
        }
        reached = next;
    }
    return reached;
}

} // namespace

bool SameFile(const fs::path& a, const fs::path& b) {
    if (a.empty() || b.empty()) return false;
    struct stat sa {};
    struct stat sb {};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return Resolve(a) == Resolve(b);
}

const FileInUse* FindFileInUse(const fs::path& target, std::span<const FileInUse> inUse) {
    for (const FileInUse& used : inUse) {
        if (SameFile(target, used.file)) return &used;
    }
    return nullptr;
}

std::string FileInUseRefusal(const std::string& target, const FileInUse& used,
                             const std::string& option) {
    // The file's own name is shown where the target spells it otherwise, whole, so that the
    // user sees which file it is wherever the program was started.
    std::error_code ec;
    const fs::path own = fs::absolute(used.file, ec).lexically_normal();
    const bool spelt = fs::absolute(target, ec).lexically_normal() == own;
    const std::string where = spelt ? "" : " (" + own.string() + ")";
    return (option.empty() ? "" : option + " ") + target + " is " + used.what + where +
           "; choose another file";
}

} // namespace kestrin::platform
