/*
 * Writes the EXTN chunk and copies the native libraries that its files name. Writing works in two
 * passes over the same data: the size functions first compute how many bytes each package, file
 * and function takes, then the write functions emit records whose offsets were derived from those
 * sizes. The two sides must therefore change together, or offsets point into the wrong record.
 * Copying is independent of the chunk and works on the file system, trying each library's names
 * folder by folder and stopping at the first failure.
 */
#include "ExtensionWriter.h"

#include <filesystem>
#include <system_error>

#include "DataFileWriter.h"
#include "LayoutWriter.h"
#include "runner/data/format/ContainerFormat.h"

namespace {

namespace fs = std::filesystem;

// Each record is followed by what it owns, so every size is known before anything is written and
// each offset names a position ahead.
size_t FunctionSize(const PackExtensionFunction& function)
{
    // The 4 is the argument count, followed by one word per argument kind: three arguments add 4 +
    // 12 = 16 bytes to the record.
    return Layout_Size<ExtensionFunctionRecord>() + 4 + 4 * function.argKinds.size();
}

size_t FileSize(const PackExtensionFile& file)
{
    size_t size = Layout_Size<ExtensionFileRecord>() + 4 + 4 * file.functions.size();
    for (const PackExtensionFunction& function : file.functions) size += FunctionSize(function);
    return size;
}

size_t ListSize(size_t count)
{
    // A count word, then one 32-bit offset per item; an empty list still takes 4 bytes.
    return 4 + 4 * count;
}

size_t PackageSize(const PackExtension& extension)
{
    size_t size = Layout_Size<ExtensionPackageRecord>() + ListSize(extension.files.size()) +
                  ListSize(extension.options.size());
    for (const PackExtensionFile& file : extension.files) size += FileSize(file);
    return size + Layout_Size<ExtensionOptionRecord>() * extension.options.size();
}

const char* TextOrNone(const std::string& text)
{
    // The pointer is borrowed from the string, so the text must outlive the record that holds it.
    return text.empty() ? nullptr : text.c_str();
}

// A list of records that follow each other from position at on.
template <class T, class Size>
void WriteList(ChunkWriter& chunk, const std::vector<T>& items, size_t at, Size&& sizeOf)
{
    chunk.U32(uint32_t(items.size()));
    for (const T& item : items) {
        // The offset is written before its item exists, so the running position has to advance by
        // exactly what the item will take. With items of 40 and 28 bytes starting at 100, the
        // offsets name 100 and 128.
        chunk.OffsetOfHere(at);
        at += sizeOf(item);
    }
}

void WriteFile(ChunkWriter& chunk, const PackExtensionFile& file)
{
    Layout_Write(chunk,
                 ExtensionFileRecord{file.name.c_str(), TextOrNone(file.final), TextOrNone(file.init), file.kind});
    // Size() is read after the file record is written and before the list begins, so it is the
    // list's own position; adding the list's size gives the first function.
    WriteList(chunk, file.functions, chunk.Size() + ListSize(file.functions.size()), FunctionSize);
    for (const PackExtensionFunction& function : file.functions) {
        Layout_Write(chunk, ExtensionFunctionRecord{function.name.c_str(), function.id, function.kind,
                                                    function.returnKind, function.externalName.c_str()});
        chunk.I32(int32_t(function.argKinds.size()));
        for (uint32_t kind : function.argKinds) chunk.U32(kind);
    }
}

void WritePackage(ChunkWriter& chunk, const PackExtension& extension)
{
    // Size() is still the package's start here, so every position must be worked out before the
    // record is written. With one file and two options, the option list starts 8 bytes after the
    // file list, and the first file 12 bytes after that.
    const size_t lists = chunk.Size() + Layout_Size<ExtensionPackageRecord>();
    const size_t optionList = lists + ListSize(extension.files.size());
    const size_t firstFile = optionList + ListSize(extension.options.size());
    // Options come after all the files, including each file's functions and argument kinds.
    size_t firstOption = firstFile;
    for (const PackExtensionFile& file : extension.files) firstOption += FileSize(file);
    Layout_Write(chunk, ExtensionPackageRecord{extension.folder.c_str(), extension.name.c_str(), nullptr,
                                               FileOffset{uint32_t(lists)}, FileOffset{uint32_t(optionList)}});
    WriteList(chunk, extension.files, firstFile, FileSize);
    WriteList(chunk, extension.options, firstOption,
              [](const PackExtensionOption&) { return Layout_Size<ExtensionOptionRecord>(); });
    // Files before options, in list order, as the offsets above assume.
    for (const PackExtensionFile& file : extension.files) WriteFile(chunk, file);
    for (const PackExtensionOption& option : extension.options)
        Layout_Write(chunk, ExtensionOptionRecord{option.name.c_str(), option.value.c_str(), option.kind});
}

bool Fail(std::string* error, const std::string& text)
{
    *error = "extensions: " + text;
    return false;
}

// A fault of one file's library, under the key that names it.
bool FailAt(std::string* error, const std::string& where, const std::string& text)
{
    *error = where + ": " + text;
    return false;
}

bool CopyOne(const fs::path& from, const fs::path& to, std::string* error)
{
    std::error_code failure;
    fs::create_directories(to.parent_path(), failure);
    // An existing target is overwritten, so packing again into the same folder works. A folder
    // that could not be created skips the copy, and its error is the one reported.
    if (!failure) fs::copy_file(from, to, fs::copy_options::overwrite_existing, failure);
    return !failure || Fail(error, "cannot copy " + from.string() + " to " + to.string() + ": " + failure.message());
}

// Copies the name itself, or else every one of its Linux names, from one folder; false with no
// error when the folder holds none of them.
bool CopyFromFolder(const fs::path& folder, const std::vector<std::string>& names, const std::string& outputFolder,
                    bool* copied, std::string* error)
{
    *copied = false;
    for (size_t i = 0; i < names.size(); ++i) {
        const fs::path source = folder / names[i];
        std::error_code failure;
        // symlink_status looks at the entry itself; status would follow a link and the test below
        // would never see it. A missing file is no error here: its status is simply not a regular
        // file, so the next name is tried.
        const fs::file_status status = fs::symlink_status(source, failure);
        if (fs::is_symlink(status)) return Fail(error, source.string() + " is a symbolic link; links are not packed");
        if (!fs::is_regular_file(status)) continue;
        if (!CopyOne(source, fs::path(outputFolder) / names[i], error)) return false;
        *copied = true;
        // The name itself found: its variants are not needed.
        if (i == 0) break;
    }
    return true;
}

bool CopyLibrary(const std::string& folder, const std::string& librariesFolder, const std::string& library,
                 const std::string& outputFolder, const std::string& where, std::string* error)
{
    // Normalizing resolves inner steps first, so "a/../b.so" becomes "b.so" and is accepted, while
    // "a/../../b.so" becomes "../b.so" and is refused. A name ending in a slash has an empty
    // filename and is refused too.
    const fs::path name = fs::path(library).lexically_normal();
    if (library.empty() || name.is_absolute() || *name.begin() == ".." || name.filename().empty())
        return FailAt(error, where, "\"" + library + "\" must name a file inside the game folder");
    // The name itself must stay at index 0: CopyFromFolder stops after copying it, and the message
    // below lists variants from index 1.
    std::vector<std::string> names = {name.string()};
    for (const std::string& variant : Extension_LibraryNameVariants(name.string())) names.push_back(variant);
    // The libraries folder first, where a build leaves the libraries it made; the game folder after.
    std::vector<fs::path> folders;
    if (!librariesFolder.empty()) folders.push_back(librariesFolder);
    folders.push_back(folder);
    // All names are tried in one folder before the next, so a variant in the libraries folder wins
    // over the exact name in the game folder.
    for (const fs::path& from : folders) {
        bool copied = false;
        if (!CopyFromFolder(from, names, outputFolder, &copied, error)) return false;
        if (copied) return true;
    }
    std::string searched = librariesFolder.empty() ? folder : librariesFolder + " or " + folder;
    std::string variants;
    for (size_t i = 1; i < names.size(); ++i) variants += (variants.empty() ? "" : ", ") + ("\"" + names[i] + "\"");
    return FailAt(error, where,
                  "the library \"" + library + "\" is not in " + searched + " under any of its names" +
                      (variants.empty() ? "" : " (" + variants + ")"));
}

} // namespace

void Pack_WriteExtensions(DataFileWriter& file, const std::vector<PackExtension>& extensions)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_EXTN);
    std::vector<std::optional<size_t>> sizes;
    // The offset table comes before the packages, so it needs every size up front.
    for (const PackExtension& extension : extensions) sizes.push_back(PackageSize(extension));
    Layout_WriteOffsetTable(chunk, sizes);
    for (const PackExtension& extension : extensions) WritePackage(chunk, extension);
}

bool Pack_CopyExtensionLibraries(const std::string& folder, const std::vector<PackExtension>& extensions,
                                 const std::string& outputFolder, std::string* error,
                                 const std::string& librariesFolder)
{
    for (size_t e = 0; e < extensions.size(); ++e)
        for (size_t f = 0; f < extensions[e].files.size(); ++f) {
            const std::string& name = extensions[e].files[f].name;
            const std::string where = "extensions[" + std::to_string(e) + "].files[" + std::to_string(f) +
                                      "].name (the extension \"" + extensions[e].name + "\")";
            // Script files have no library to copy and are passed over.
            if (!Extension_IsScriptFileName(name) &&
                !CopyLibrary(folder, librariesFolder, name, outputFolder, where, error))
                return false;
        }
    return true;
}
