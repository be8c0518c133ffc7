#include "platform/db/SharedEngine.h"

#include <QByteArray>
#include <QStandardPaths>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

namespace corvelane::fb::detail {

namespace fs = std::filesystem;

namespace {

// Written to a temporary name and renamed: another process starting at the same moment sees
// the old file or the new one, never half of it.
void writeAtomically(const fs::path& target, const std::string& content) {
    std::error_code ec;
    const fs::path temporary = target.string() + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out)
            return;
    }
    fs::rename(temporary, target, ec);
    if (ec)
        fs::remove(temporary, ec);
}

void copyAtomically(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    if (fs::exists(target, ec) && fs::file_size(target, ec) == fs::file_size(source, ec) &&
        fs::last_write_time(target, ec) >= fs::last_write_time(source, ec))
        return;
    const fs::path temporary = target.string() + ".tmp" + std::to_string(::getpid());
    if (!fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, ec))
        return;
    fs::rename(temporary, target, ec);
    if (ec)
        fs::remove(temporary, ec);
}

void linkTo(const fs::path& source, const fs::path& link) {
    std::error_code ec;
    if (fs::is_symlink(link, ec) && fs::read_symlink(link, ec) == source)
        return;
    fs::remove_all(link, ec);
    fs::create_symlink(source, link, ec);
}

// The same folder under `root` built again under `copy`: links to every entry but the
// configuration, and the character-set module copied (the engine does not load it through a
// link that leaves its root).
bool mirror(const fs::path& root, const fs::path& copy) {
    std::error_code ec;
    fs::create_directories(copy / "intl", ec);
    if (ec)
        return false;
    for (const fs::directory_entry& entry : fs::directory_iterator(root, ec)) {
        const fs::path name = entry.path().filename();
        if (name == "firebird.conf" || name == "intl")
            continue;
        linkTo(entry.path(), copy / name);
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "intl", ec)) {
        const fs::path name = entry.path().filename();
        if (name.extension() == ".so" || name.extension() == ".dll")
            copyAtomically(entry.path(), copy / "intl" / name);
        else
            linkTo(entry.path(), copy / "intl" / name);
    }
    writeAtomically(copy / "firebird.conf", "# Written by Corvelane: the system's configuration, shared by several "
                                            "processes.\ninclude " +
                                                (root / "firebird.conf").string() +
                                                "\nServerMode = SuperClassic\n"
                                                // Each connection keeps a cache of its own in
                                                // this mode, and an acquisition fills those of
                                                // the main and the dispenser archive: 1,024
                                                // pages of 16 KB each. Measured on 50,000
                                                // lines against 2,048: peak memory 106 MB
                                                // instead of 142, processor time no higher.
                                                "DefaultDbCachePages = 1024\n");
    return fs::exists(copy / "firebird.conf", ec);
}

} // namespace

std::string prepareSharedEngine() {
    if (const char* own = std::getenv("FIREBIRD"); own && *own)
        return own;
    std::error_code ec;
    const fs::path root = CORVELANE_FIREBIRD_ROOT;
    if (root.empty() || !fs::exists(root / "firebird.conf", ec))
        return {};
    // The user's own folder: a shared temporary folder would let another user put a module
    // of theirs in the engine's path.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return {};
    const fs::path copy = fs::path(cache.toStdString()) / "corvelane" / "firebird";
    if (!mirror(root, copy))
        return {};
    ::setenv("FIREBIRD", copy.c_str(), 1);
    return copy.string();
}

} // namespace corvelane::fb::detail
