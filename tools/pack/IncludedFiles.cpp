/*
 * Copies one folder of the game into the output folder, keeping relative paths. The folder's name
 * is checked as text first, then each part of it on disk, and only then is the tree walked and
 * copied entry by entry. The first failure ends the walk, and files copied before it stay where
 * they are.
 */
#include "IncludedFiles.h"

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

bool Fail(std::string* error, const std::string& text)
{
    *error = "includedFiles: " + text;
    return false;
}

} // namespace

bool Pack_CopyIncludedFiles(const std::string& folder, const std::string& included, const std::string& outputFolder,
                            std::string* error)
{
    if (included.empty()) return true;
    // Normalising first means one look at the leading part is enough: "a/../../b" becomes "../b"
    // and is refused, while "a/../b" becomes plain "b" and passes.
    const fs::path name = fs::path(included).lexically_normal();
    if (name.is_absolute() || name.empty() || *name.begin() == ".." || name == ".")
        return Fail(error, "\"" + included + "\" must name a folder inside the game folder");
    const fs::path source = fs::path(folder) / name;
    std::error_code failure;
    // Each part of the name itself, too: a link on the way would lead out of the game folder.
    fs::path walked = folder;
    for (const fs::path& part : name) {
        walked /= part;
        if (fs::is_symlink(fs::symlink_status(walked, failure)))
            return Fail(error, walked.string() + " is a symbolic link; links are not packed");
    }
    // symlink_status describes the entry itself instead of what a link points to. A missing folder
    // fails here too, as it is no directory.
    if (!fs::is_directory(fs::symlink_status(source, failure)))
        return Fail(error, source.string() + " is not a folder");
    fs::recursive_directory_iterator entries(source, fs::directory_options::none, failure);
    if (failure) return Fail(error, "cannot read " + source.string() + ": " + failure.message());
    for (const fs::directory_entry& entry : entries) {
        const fs::path relative = entry.path().lexically_relative(source);
        const fs::file_status status = entry.symlink_status(failure);
        const fs::path target = fs::path(outputFolder) / relative;
        if (fs::is_symlink(status)) return Fail(error, relative.string() + " is a symbolic link; links are not packed");
        // Folders are created in their own right, so empty ones reach the output as well.
        if (fs::is_directory(status)) {
            fs::create_directories(target, failure);
        } else if (fs::is_regular_file(status)) {
            fs::create_directories(target.parent_path(), failure);
            if (!failure) fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, failure);
        } else {
            return Fail(error, relative.string() + " is neither a file nor a folder");
        }
        // Checks whichever branch ran, since both report through the same error code.
        if (failure)
            return Fail(error,
                        "cannot copy " + relative.string() + " to " + target.string() + ": " + failure.message());
    }
    return true;
}
