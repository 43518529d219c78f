#include "platform/AtomicFile.h"

#include <QSaveFile>

namespace kestrin::platform {

std::optional<std::string> WriteFileAtomically(const std::filesystem::path& path,
                                               std::string_view bytes) {
    QSaveFile file(QString::fromStdString(path.string()));
    // Unbuffered, so that a short write (a full disk) shows in write()'s count; a buffered
    // one would only fail while closing, which commit() does not notice before renaming.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return file.errorString().toStdString();
    }
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size())) {
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) return file.errorString().toStdString();
    return std::nullopt;
}

} // namespace kestrin::platform
