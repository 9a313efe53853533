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
// The gamepad's members the identification writes.
TWL_NAME(raw_type);
TWL_NAME(simple_type);
TWL_NAME(guessed_type);
TWL_NAME(blacklisted);
TWL_NAME(sdl2_definition);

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

// The platforms the identification tells apart beyond the library's named ones: the Xbox
// consoles, and platform 24, whose GUID is the description's text in hexadecimal.
constexpr double kOsIos = 3;
constexpr double kOsPs4 = 14;
constexpr double kOsXboxOne = 15;
constexpr double kOs20 = 20;
constexpr double kOsPs5 = 22;
constexpr double kOsXboxSeries = 23;
constexpr double kOsNoIdentifiers = 24;

// Vendor and product identification, and the description.
// The tail of a DirectInput product GUID ("PIDVID" in hexadecimal): its first eight digits hold
// vendor and product.
inline const twl::Value& kDirectInputGuidTail = "000000000000504944564944"_s;
// The runner's XInput slots are 0 to 3.
constexpr double kXInputSlots = 4;
inline const twl::Value& kXInputDescription = "XInput"_s;
inline const twl::Value& kRemappingUnsupported = "SDL2 remapping unsupported for this platform"_s;
constexpr int32_t kLowerACode = 97;

// The SDL2 database's lookup.
inline const twl::Value& kUnknownDescription = "Unknown"_s;
inline const twl::Value& kNoSdlDefinition = "Warning! No SDL definition found for "_s;
inline const twl::Value& kVendorIs = " (vendor="_s;
inline const twl::Value& kProductIs = ", product="_s;

// The blacklist decision: the table's platform keys and members, the devices its built-in rules
// name (vendor and product low byte first), its traces.
inline const twl::Value& kKeyWindows = "windows"_s;
inline const twl::Value& kKeyLinux = "linux"_s;
inline const twl::Value& kKeyMacOs = "macos"_s;
inline const twl::Value& kKeyAndroid = "android"_s;
inline const twl::Value& kKeyGuid = "guid"_s;
inline const twl::Value& kKeyVidPid = "vid+pid"_s;
inline const twl::Value& kVendorNintendo = "7e05"_s;
inline const twl::Value& kProductSwitchPro = "0920"_s;
inline const twl::Value& kVendorSony = "4c05"_s;
inline const twl::Value& kProductPs3 = "6802"_s;
inline const twl::Value& kVendorValve = "de28"_s;
inline const twl::Value& kWarningController = "Warning! Controller "_s;
inline const twl::Value& kVidPidQuote = " (VID+PID \""_s;
inline const twl::Value& kNoButtonOrAxis = "\") blacklisted: no button or axis"_s;
inline const twl::Value& kSwitchProOverUsb = "Warning! Controller is blacklisted (Switch Pro Controller over USB)"_s;
inline const twl::Value& kIncorrectPs3 = "Warning! Controller is blacklisted (Incorrectly configured PS3 controller)"_s;
inline const twl::Value& kSteamDeckKeyboard = " is blacklisted (Steam Deck virtual keyboard)"_s;
inline const twl::Value& kJoyConMotionUnit = " blacklisted (matches Joy-Con motion unit)"_s;
inline const twl::Value& kBlacklistedType = " is blacklisted, type (\""_s;
inline const twl::Value& kQuoteClose = "\")"_s;
inline const twl::Value& kSteamInputType = "Warning! Controller type is blacklisted by Steam Input (\""_s;
inline const twl::Value& kFoundByGuid = "Warning! Controller is blacklisted (found by GUID \""_s;
inline const twl::Value& kFoundByVidPid = "Warning! Controller is blacklisted (found by VID+PID \""_s;
inline const twl::Value& kBannedSubstring = "Warning! Controller is blacklisted (banned substring \""_s;
inline const twl::Value& kFoundInDescription = "\" found in description)"_s;

// Raw controller types the identification names.
inline const twl::Value& kRawSteamDeck = "CommunitySteamDeck"_s;
inline const twl::Value& kRawWiiRemote = "HIDWiiRemote"_s;
inline const twl::Value& kRawWiiMotionPlus = "HIDWiiMotionPlus"_s;
inline const twl::Value& kRawWiiNunchuk = "HIDWiiNunchuk"_s;
inline const twl::Value& kRawWiiRemoteNunchuk = "HIDWiiRemoteNunchuk"_s;
inline const twl::Value& kRawWiiClassic = "HIDWiiClassic"_s;
inline const twl::Value& kRawWiiRemoteImu = "HIDWiiRemoteIMU"_s;
inline const twl::Value& kRawWiiRemoteIrSensor = "HIDWiiRemoteIRSensor"_s;
inline const twl::Value& kRawCommunityLikeXBox = "CommunityLikeXBox"_s;
inline const twl::Value& kRawCommunityN64 = "CommunityN64"_s;
inline const twl::Value& kSimpleUnknown = "unknown"_s;

// The type identification.
inline const twl::Value& kJoyConLeftGuid = "050000007e0500000620000001800000"_s;
inline const twl::Value& kVidPidNotFound =
    "Warning! VID+PID not found. Guessing controller type based on description = \""_s;
inline const twl::Value& kVidPidQuoteOpen = "Warning! VID+PID \""_s;
inline const twl::Value& kNotInRawTypeDatabase =
    "\" not found in raw type database. Guessing controller type based on description = \""_s;
inline const twl::Value& kOverridingController = "Overriding controller "_s;
inline const twl::Value& kTypeToMfi = " type to MFi"_s;
inline const twl::Value& kTypeToNeoGeoMini = " type to NeoGeo Mini"_s;
inline const twl::Value& kTypeToN64 = " type to N64"_s;
inline const twl::Value& kTypeToQuote = " type to \""_s;
inline const twl::Value& kRawTypeQuote = "Warning! Raw type \""_s;
inline const twl::Value& kNotInLookupTable = "\" not found in lookup table, setting simple type to \"unknown\""_s;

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
