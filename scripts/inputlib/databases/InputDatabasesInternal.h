#pragma once
// What the gamepad database files share: their member names and built-in links beyond the
// library's (InputNames.h), their messages, the buffer constants they name, and the one walk
// that splits delimited text in a buffer into rows of cells (the SDL2 loader's first pass and the
// CSV reader both run it).
//
// Invariants of the databases (globals made by __input_initialize, filled only while it runs):
// - __input_sdl2_database holds by_guid, by_vendor_product and by_description; a stored row is
//   one array of strings, the same object in by_guid and in at most one of the two arrays.
// - A vendor-product key is the vendor's four digits and the product's, as the GUID stores them
//   (low byte first); "0000" with "0000" is no key, since it names every device SDL cannot
//   identify.
// - No member is ever written under a name that begins with "@@" (the runtime refuses those).

#include "inputlib/InputInternal.h"

namespace inputlib {

TWL_NAME(vendor);
TWL_NAME(product);
TWL_NAME(__input_load_sdl2_from_file);
TWL_NAME(__input_load_sdl2_from_string);
TWL_NAME(__input_load_sdl2_from_buffer);

TWL_FUNCTION(string_copy);
TWL_FUNCTION(string_length);
TWL_FUNCTION(string_byte_at);
TWL_FUNCTION(string_byte_length);
TWL_FUNCTION(buffer_create);
TWL_FUNCTION(buffer_write);
TWL_FUNCTION(buffer_seek);
TWL_FUNCTION(buffer_read);
TWL_FUNCTION(buffer_delete);
TWL_FUNCTION(buffer_load);
TWL_FUNCTION(buffer_resize);
TWL_FUNCTION(buffer_get_size);
TWL_FUNCTION(get_timer);
TWL_FUNCTION(variable_struct_set);

// The runner's buffer constants, as the library's source names them.
constexpr double buffer_fixed = 0;
constexpr double buffer_u8 = 1;
constexpr double buffer_string = 11;
constexpr double buffer_text = 13;
constexpr double buffer_seek_start = 0;

// GUID parsing.
inline const twl::Value& kEmptyGuid = "00000000000000000000000000000000"_s;
inline const twl::Value& kNoId = "0000"_s;
inline const twl::Value& kDriverUsb = "0300"_s;
inline const twl::Value& kDriverBluetooth = "0500"_s;
inline const twl::Value& kGuidWasEmpty = "Warning! GUID was empty"_s;
inline const twl::Value& kWarningGuidQuote = "Warning! GUID \""_s;
inline const twl::Value& kDoesNotFitPattern = "\" does not fit expected pattern. VID+PID cannot be extracted"_s;
inline const twl::Value& kDriverIdMismatch = "\" driver ID does not match expected (Found "_s;
inline const twl::Value& kExpectEither = ", expect either 0300 or 0500)"_s;

// The SDL2 database's loaders.
inline const twl::Value& kCouldNotLoadSdl2 = "Could not load external SDL2 database \""_s;
inline const twl::Value& kUnpackingSdl2Buffer = "Unpacking SDL2 buffer..."_s;
inline const twl::Value& kHash = "#"_s;
inline const twl::Value& kPlatformNotFound = "Warning! Platform not found for "_s;
inline const twl::Value& kOverwritingGuid = "Warning! Overwriting GUID \""_s;
inline const twl::Value& kQuoteWith = "\" with "_s;
inline const twl::Value& kOld = " (old="_s;
inline const twl::Value& kDefinitionsFound = " controller definitions found, of which "_s;
inline const twl::Value& kActiveForPlatform = " are active for this platform"_s;
inline const twl::Value& kLoadedIn = "Loaded in "_s;
inline const twl::Value& kMs = "ms"_s;
// A name the runtime refuses to write would raise inside the start-up and drop the rest of the
// text; the line is left out instead.
inline const twl::Value& kRefusedPrefix = "@@"_s;
inline const twl::Value& kSkippingSdl2Definition = "Warning! Skipping SDL2 definition "_s;

// The CSV tables' loaders.
inline const twl::Value& kTypeDefinitionsFound = " controller type definitions found"_s;
inline const twl::Value& kBlacklistDefinitionsFound = " controller blacklist definitions found"_s;
inline const twl::Value& kSkippingTypeKey = "Warning! Skipping controller type key "_s;
inline const twl::Value& kSkippingBlacklistRow = "Warning! Skipping controller blacklist row "_s;
// A row without its kind would stop the start-up at the read of cell 1.
inline const twl::Value& kBlacklistRow = "Warning! Blacklist row "_s;
inline const twl::Value& kFewerThanTwoCells = " has fewer than two cells"_s;
inline const twl::Value& kDescriptionContains = "description contains"_s;

// The delimiter codes of the texts the databases read.
constexpr int32_t kCommaCode = 44;
constexpr int32_t kQuoteCode = 34;
constexpr int32_t kLineFeedCode = 10;
constexpr int32_t kCarriageReturnCode = 13;

// Splits the delimited text in the buffer, size bytes from offset 0 (the last a zero byte), into
// rows of cells, the cells cut out of the buffer in place (each delimiter overwritten by a zero
// for one string read and put back). A quoted stretch keeps delimiters and line breaks; a cell
// that began and ends with the quote loses both; each doubled quote becomes one; line breaks
// and empty lines make no empty rows or cells. The buffer's read position ends at size.
// Whether the runtime refuses to write a member of that name (it begins with "@@").
bool RefusedName(PTObjectBase* self, PTObjectBase* other, const twl::Value& name);

// The text of an included file up to its first zero byte, read through a buffer that is deleted
// again (the loaders' lines that load, read and delete).
twl::Value IncludedFileText(PTObjectBase* self, PTObjectBase* other, const twl::Value& filename);

twl::Value DelimitedRows(PTObjectBase* self, PTObjectBase* other, const twl::Value& buffer, int32_t size,
                         int32_t cellCode, int32_t quoteCode, const twl::Value& quote);

} // namespace inputlib

namespace inputlib {

// The platform whose mapping lines and blacklist rows apply: the runner's gamepad slots report
// SDL's Linux joystick numbering and ids although os_type reads 0, so Linux, unless a test chose
// a platform (then that one).
inline twl::Value MappingPlatform()
{
    return InputConfig_OsTypeOverridden() ? OsType() : twl::Real(kOsLinux);
}

} // namespace inputlib
