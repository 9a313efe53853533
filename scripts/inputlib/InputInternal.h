#pragma once
// What the input library's files share besides the names (InputNames.h): the runner's constants
// as named numbers, the binding type strings, the message table (every fixed text of the library
// once), the reporters, the call of a struct's own method and the platform accessor.
//
// Invariants of the library's state (globals of the game, built by __input_initialize):
// - Nothing but __input_initialize creates the library's globals: every public function calls it
//   first, and a function that does not reads globals that exist only after it has run.
// - The key tables (__input_key_name_dict, __input_ignore_key_dict) are structs whose member
//   names are key codes in text form ("65"); a key given as a string stands for the code of its
//   upper-cased first character wherever a function converts it.
// - A struct's members keep the order and the names of its constructor; its methods are shared
//   through the constructor's statics struct, so every binding, source, verb state and player
//   finds them by name.
// - The players (__input_default_player and the four of __input_players) and the sources live for
//   the run; a player's arrays and dictionaries are its own and change in place.
// - Messages are joined from pieces passed as values: a value between two pieces is data, never
//   part of a format.
// - The start-up runs once per run of the game. One that an error left is "Failed" for the rest of
//   the run (every later call raises its message), with no time source and the strict binding
//   check off; the library's time source, while it has one, is started and ticks every frame.

#include "script/Kit.h"
#include "inputlib/InputConfig.h"
#include "inputlib/InputNames.h"

namespace inputlib {

using namespace twl::literals;

// The runner's constants, as the library's source names them.
constexpr double vk_anykey = 1;
constexpr double mb_none = 0;
constexpr double mb_left = 1;
constexpr double gp_shoulderlb = 32775;
constexpr double gp_shoulderrb = 32776;
constexpr double gp_select = 32777;
constexpr double gp_padu = 32781;
constexpr double gp_padd = 32782;
constexpr double gp_padl = 32783;
constexpr double gp_padr = 32784;
constexpr double gp_axislh = 32785;
constexpr double gp_axislv = 32786;
constexpr double gp_axisrh = 32787;
constexpr double gp_axisrv = 32788;
constexpr double gp_touchpad = 32891;
// The last key code of the keyboard's 256 and the last gamepad control code (codes are 16 bits).
constexpr double kLastKeyCode = 255;
constexpr double kLastGamepadControl = 65535;
// all: every source, player or verb where a function takes it.
constexpr double kAll = -3;
// infinity, the runtime's constant.
constexpr double kInfinity = __builtin_huge_val();
// The raw axes of an XInput pad's two triggers, whatever axis count the device reports.
constexpr double kRawXInputTriggerLeft = 4106;
constexpr double kRawXInputTriggerRight = 4107;

// The platforms the library tells apart by name; the others it tests by number only.
constexpr double kOsWindows = 0;
constexpr double kOsMacOs = 1;
constexpr double kOsAndroid = 4;
constexpr double kOsLinux = 6;
constexpr double kOsSwitch = 21;

// Source kinds, as a source holds them and a binding's __get_source_type gives them.
constexpr int64_t kSourceKeyboard = 0;
constexpr int64_t kSourceMouse = 1;
constexpr int64_t kSourceGamepad = 2;

// The source modes (INPUT_SOURCE_MODE), as the library stores them.
constexpr int64_t kSourceModeManual = 0;
constexpr int64_t kSourceModeJoin = 1;
constexpr int64_t kSourceModeHotswap = 2;
constexpr int64_t kSourceModeMixed = 3;
constexpr int64_t kSourceModeMultidevice = 4;

// The six binding types.
inline const twl::Value& kTypeKey = "key"_s;
inline const twl::Value& kTypeMouseButton = "mouse button"_s;
inline const twl::Value& kTypeMouseWheelUp = "mouse wheel up"_s;
inline const twl::Value& kTypeMouseWheelDown = "mouse wheel down"_s;
inline const twl::Value& kTypeGamepadButton = "gamepad button"_s;
inline const twl::Value& kTypeGamepadAxis = "gamepad axis"_s;

// The message table. Errors are "Input 5.3.1:\n", the pieces joined, "\n "; traces "Input: " and
// the pieces joined; loud traces "Input: LOUD " and the pieces joined, the box the pieces alone.
inline const twl::Value& kTracePrefix = "Input: "_s;
inline const twl::Value& kLoudTracePrefix = "Input: LOUD "_s;
inline const twl::Value& kErrorHead = "Input 5.3.1:\n"_s;
inline const twl::Value& kErrorTail = "\n "_s;
inline const twl::Value& kBasicVerbNamed = "A basic verb named \""_s;
inline const twl::Value& kChordNamed = "A chord named \""_s;
inline const twl::Value& kComboNamed = "A combo named \""_s;
inline const twl::Value& kAlreadyExists = "\" already exists"_s;
inline const twl::Value& kCopyQuestion = "Would you like to copy this error to your clipboard?"_s;
inline const twl::Value& kCannotIgnoreAnyKey = "Cannot ignore vk_anykey (="_s;
inline const twl::Value& kCloseBracket = ")"_s;
inline const twl::Value& kCouldNotIgnore = "Could not ignore keycode "_s;
inline const twl::Value& kAlreadyIgnored = ", it is already ignored"_s;
inline const twl::Value& kCouldNotUnignore = "Could not un-ignore keycode "_s;
inline const twl::Value& kAlreadyPermitted = ", it is already permitted"_s;
inline const twl::Value& kTypeNotDefined = "Warning! Binding type has not been defined"_s;
inline const twl::Value& kUnhandledBindingType = "Unhandled binding type \""_s;
inline const twl::Value& kQuote = "\""_s;
inline const twl::Value& kBindingTypeQuote = "Binding type \""_s;
inline const twl::Value& kNotRecognised = "\" not recognised"_s;
inline const twl::Value& kMouseButtonNone =
    "Cannot use mb_none as a mouse button binding\nInstead please use mb_any and then invert the result"_s;
inline const twl::Value& kCouldNotImport = "Warning! Could not import binding, clearing this binding (typeof="_s;
inline const twl::Value& kBindingQuote = "Binding \""_s;
inline const twl::Value& kNotFoundCorrupted = "\" not found; binding is corrupted"_s;
// An export record whose member is present but unusable is refused as a whole.
inline const twl::Value& kInvalidCorrupted = "\" is invalid; binding is corrupted"_s;
inline const twl::Value& kLegacyConstant = "Warning! Legacy gamepad constant found, updating value (= "_s;
inline const twl::Value& kRemoved =
    "This function has been removed\nPlease use __input_config_profiles_and_default_bindings() to set up default bindings"_s;

// Texts of a binding: its empty label, the pieces of its text form, and the export record's member
// names, which the import's reports name.
inline const twl::Value& kEmptyBinding = "empty binding"_s;
inline const twl::Value& kGamepadPart = ", gamepad="_s;
inline const twl::Value& kSpace = " "_s;
inline const twl::Value& kThresholdPart = ", threshold="_s;
inline const twl::Value& kArrow = "->"_s;
inline const twl::Value& kRecordType = "type"_s;
inline const twl::Value& kRecordValue = "value"_s;
inline const twl::Value& kRecordAxisNegative = "axis_negative"_s;
inline const twl::Value& kRecordGamepadDescription = "gamepad_description"_s;
inline const twl::Value& kRecordThresholdMin = "threshold_min"_s;
inline const twl::Value& kRecordThresholdMax = "threshold_max"_s;

// Sources and the player-index check.
inline const twl::Value& kKeyboardAndMouse = "keyboard and mouse"_s;
inline const twl::Value& kGamepadSpace = "gamepad "_s;
inline const twl::Value& kSourceQuote = "Source \""_s;
inline const twl::Value& kInvalidPlayerIndex = "Invalid player index provided ("_s;
inline const twl::Value& kPlayerIndexTooLarge = "Player index too large ("_s;
inline const twl::Value& kMustBeLessThan = " must be less than "_s;
inline const twl::Value& kIncreaseMaxPlayers = ")\nIncrease INPUT_MAX_PLAYERS to support more players"_s;

// Profiles.
inline const twl::Value& kProfileQuote = "Profile \""_s;
inline const twl::Value& kAlreadyExistsForPlayer = "\" already exists for player "_s;
inline const twl::Value& kDoesntExistForPlayer = "\" doesn't exist for player "_s;
inline const twl::Value& kDoesNotExistForPlayer = "\" does not exist for player "_s;
inline const twl::Value& kDoesntExistAsDefault = "\" doesn't exist as a default profile"_s;
inline const twl::Value& kCannotRemoveProfile = "Cannot remove profile \""_s;
inline const twl::Value& kIsDefaultProfile = "\" as it is a default profile"_s;
inline const twl::Value& kFailedToSetProfile = "Warning! Failed to set profile for player "_s;
inline const twl::Value& kWas = " (was "_s;
inline const twl::Value& kSettingPlayer = "Setting player "_s;
inline const twl::Value& kProfileTo = " profile to \""_s;
inline const twl::Value& kInvalidSource = "Invalid source ("_s;
inline const twl::Value& kEmptyProfileName = "Profile name cannot be an empty string"_s;
// The automatic choice of a profile the player lacks keeps the active profile.
inline const twl::Value& kAutomaticProfileQuote = "Warning! Automatic profile \""_s;

// Bindings in profiles.
inline const twl::Value& kCannotSetBinding = "Warning! Cannot set binding, profile was <undefined>"_s;
inline const twl::Value& kCannotRemoveBinding = "Warning! Cannot remove binding, profile was <undefined>"_s;
inline const twl::Value& kCannotTestCollisions = "Warning! Cannot test binding collisions, profile was <undefined>"_s;
inline const twl::Value& kCannotResetBinding = "Warning! Cannot reset binding, profile was <undefined>"_s;
inline const twl::Value& kKeyboardBindingQuote = "Keyboard binding \""_s;
inline const twl::Value& kMouseBindingQuote = "Mouse binding \""_s;
inline const twl::Value& kGamepadBindingQuote = "Gamepad binding \""_s;
inline const twl::Value& kWarningKeyboardBindingQuote = "Warning! Keyboard binding \""_s;
inline const twl::Value& kWarningMouseBindingQuote = "Warning! Mouse binding \""_s;
inline const twl::Value& kWarningGamepadBindingQuote = "Warning! Gamepad binding \""_s;
inline const twl::Value& kNotSupportedForProfile = "\" not supported for profile \""_s;
inline const twl::Value& kBindingForProfile = "Binding for profile \""_s;
inline const twl::Value& kVerbPart = "\" verb \""_s;
inline const twl::Value& kAlternatePart = "\" alternate "_s;
inline const twl::Value& kSetTo = " set to \""_s;

// Verbs, chords and combos.
inline const twl::Value& kEmptyVerbName = "Verb name cannot be an empty string"_s;
inline const twl::Value& kChordQuote = "Chord \""_s;
inline const twl::Value& kChordAlreadyAdded = "\" has already been added to player "_s;
inline const twl::Value& kComboQuote = "Combo \""_s;
inline const twl::Value& kComboAlreadyAdded = "\" has already been added to this player"_s;

// Vibration, trigger effects and the binding scan's ends.
inline const twl::Value& kVibrationIgnored = "Warning! New vibration event ignored, player "_s;
inline const twl::Value& kVibrationPaused = " vibration is paused"_s;
// An event for a player without a gamepad would wait for one unbounded, then play all at once.
inline const twl::Value& kHasNoGamepad = " has no gamepad"_s;
inline const twl::Value& kTriggerEffectIgnored = "Warning! New trigger effect ignored, player "_s;
inline const twl::Value& kTriggerEffectPaused = " trigger effect is paused"_s;
inline const twl::Value& kValuePart = "Value "_s;
inline const twl::Value& kNotAGamepadTrigger = " not a gamepad trigger"_s;
inline const twl::Value& kScanSuccessIllegal = "Binding scan success callback set to an illegal value (typeof="_s;
inline const twl::Value& kScanFailureIllegal = "Binding scan failure callback set to an illegal value (typeof="_s;
inline const twl::Value& kOff = "off"_s;
// The binding scan's step, its ends and its start.
inline const twl::Value& kScanSourceArrayForPlayer = "Binding scan failed: Source array for player "_s;
inline const twl::Value& kScanIsEmpty = " is empty (the player has no source assigned)"_s;
inline const twl::Value& kScanFailedPlayer = "Binding scan failed: Player "_s;
inline const twl::Value& kScanIsAGhost = " is a ghost"_s;
inline const twl::Value& kScanTimedOut = "Binding scan failed: Timed out"_s;
inline const twl::Value& kNowScanning = "Now scanning for a new binding from player "_s;
inline const twl::Value& kBindingFoundForPlayer = "Binding found for player "_s;
inline const twl::Value& kColonQuote = ": \""_s;
inline const twl::Value& kScanForPlayer = "Binding scan for player "_s;
inline const twl::Value& kFailedError = " failed (error="_s;
inline const twl::Value& kFilterNotASource = "Value in filter array is not a source (index "_s;
inline const twl::Value& kScanStartedForPlayer = "Binding scan started for player "_s;

// Phases of the library's start-up; a start-up an error left is "Failed" for the rest of the run.
inline const twl::Value& kPhasePending = "Pending"_s;
inline const twl::Value& kPhaseFinalizeDefaultProfiles = "__input_finalize_default_profiles"_s;
inline const twl::Value& kPhaseFinalizeVerbGroups = "__input_finalize_verb_groups"_s;
inline const twl::Value& kPhaseComplete = "Complete"_s;
inline const twl::Value& kPhaseFailed = "Failed"_s;
inline const twl::Value& kPhaseName = "__input_initialization_phase"_s;

// The library's version and date, the credit the loud start-up errors carry after the version,
// and the address of the library's documentation the configuration errors give.
inline const twl::Value& kVersion = "5.3.1"_s;
inline const twl::Value& kVersionDate = "2022-12-26"_s;
inline const twl::Value& kCredit = ", the runner's input library, "_s;
inline const twl::Value& kDocumentationAddress = "docs/architecture.md#scriptsinputlib-the-input-library"_s;

// The start-up: its banner, the time source, the included files and the environment's mappings.
inline const twl::Value& kBanner = "Welcome to the input library, version "_s;
inline const twl::Value& kComma = ", "_s;
inline const twl::Value& kRuntimeTooOld = "Warning! Running on a TW runtime earlier than 2022.5"_s;
inline const twl::Value& kWarningQuote = "Warning! \""_s;
inline const twl::Value& kNotInIncludedFiles = "\" not found in Included Files"_s;
inline const twl::Value& kExternalSdl2Found = "External SDL2 string found"_s;
inline const twl::Value& kExternalSdl2Unparsed =
    "Error!\n\n%SDL_GAMECONTROLLERCONFIG% could not be parsed.\nYou may see unexpected behaviour when using "
    "gamepads.\n\nTo remove this error, clear %SDL_GAMECONTROLLERCONFIG%\n\nInput "_s;
inline const twl::Value& kSkippingSdlDatabase = "Skipping loading SDL database"_s;
inline const twl::Value& kSkippingTypeDatabase = "Skipping loading controller type database"_s;
inline const twl::Value& kSkippingBlacklistDatabase = "Skipping loading controller blacklist database"_s;
inline const twl::Value& kInitialisationFailed = "Input library initialisation failed:\n"_s;
// The platform: Steam Input absent, the Steam test application, the configurator's Xbox identity.
inline const twl::Value& kSteamworksUnavailable = "Steamworks extension unavailable"_s;
inline const twl::Value& kSteamTestApplication =
    "Error!\nSteamworks extension incorrectly configured (Application ID 480).\nYou may see unexpected behaviour "
    "when using gamepads.\n\nTo remove this error, set Application ID.\n\nInput "_s;
inline const twl::Value& kSteamXboxIdentity =
    "Steam Input configuration indicates Xbox-like identity for virtual controllers"_s;
// The manual tick taking over from the time source.
inline const twl::Value& kManualTickNotNeeded =
    "Warning! In TWS2022.5 and later you don't need to manually call input_tick() if you're not checking player "
    "input in the Begin Step event"_s;
// The gamepad database loaders' traces.
inline const twl::Value& kLoadingSdl2From = "Loading SDL2 database from \""_s;
inline const twl::Value& kLoadingSdl2FromString = "Loading SDL2 database from string \""_s;
inline const twl::Value& kLoadingTypeCsvFrom = "Loading controller type CSV from \""_s;
inline const twl::Value& kLoadingBlacklistCsvFrom = "Loading controller blacklist CSV from \""_s;

// The cursor and the mouse. A coordinate space indexes the three-entry pointer arrays, so only
// the spaces themselves are stored ("... (was ", the value, ")").
inline const twl::Value& kCoordSpaceMustBe = "Coordinate space must be INPUT_COORD_SPACE.ROOM, .GUI or .DEVICE"_s;
inline const twl::Value& kReleasingCapture = "Window outside primary monitor, releasing mouse capture"_s;
inline const twl::Value& kCaptureUnsupported = "Mouse capture unsupported for this platform"_s;
// A NaN or an infinity in a position, limit or speed would come back through the tick's arithmetic
// every frame, away from the call that stored it; a negative radius would throw the cursor across
// the centre at every tick.
inline const twl::Value& kCursorPositionMustBe = "Cursor position must be finite numbers (was "_s;
inline const twl::Value& kCursorSpeedMustBe = "Cursor speed must be a finite number (was "_s;
inline const twl::Value& kCursorLimitMustBe = "Cursor limit values must be finite numbers or undefined (was "_s;
inline const twl::Value& kCursorRadiusMustBe =
    "Cursor limit radius must be a finite number of at least 0, or undefined (was "_s;

// Bindings and thresholds whose numbers no device reports: a key code outside the keyboard's 256,
// a gamepad control code outside 16 bits, a threshold the polling cannot map a reading between.
inline const twl::Value& kKeyCodeMustBe = "Key code must be a whole number from 0 to 255 (was "_s;
inline const twl::Value& kGamepadControlMustBe = "Gamepad control must be a whole number from 0 to 65535 (was "_s;
inline const twl::Value& kAxisThresholdsMustBe = "Axis thresholds must not be NaN or infinite (was "_s;

// Writing a binding into a profile, and questions about a binding.
inline const twl::Value& kDefaultPlayerName = "default"_s;
inline const twl::Value& kInvalidAlternate = "Invalid \"alternate\" argument ("_s;
inline const twl::Value& kAlternateTooLarge = "\"alternate\" argument too large ("_s;
inline const twl::Value& kIncreaseMaxAlternateSlots =
    ")\nIncrease INPUT_MAX_ALTERNATE_BINDINGS for more alternate binding slots"_s;
inline const twl::Value& kIsAChordVerb = "\" is a chord verb. Verbs passed to this function must be basic verb"_s;
inline const twl::Value& kIsAComboVerb = "\" is a combo verb. Verbs passed to this function must be basic verb"_s;
inline const twl::Value& kProfileNameQuote = "Profile name \""_s;
inline const twl::Value& kDoesntExist = "\" doesn't exist"_s;
inline const twl::Value& kValueNotABinding = "Value provided is not a binding"_s;
inline const twl::Value& kParameterNotABinding = "Parameter is not a binding (typeof="_s;

// Single slots: the default player's, a player given by name, the safe set and its traces.
inline const twl::Value& kDefaultNeedsProfile =
    "Source must be specified when getting a binding from the default player"_s;
inline const twl::Value& kNotSupported = "\" not supported"_s;
inline const twl::Value& kNotABindingName = "not a binding"_s;
inline const twl::Value& kValueIsntABinding = "Warning! Value isn't a binding, ignoring"_s;
inline const twl::Value& kMoreThanOneCollision =
    "Warning! More than one binding collision found, resolution may not be desirable"_s;
inline const twl::Value& kNewBindingOpen = "New binding ("_s;
inline const twl::Value& kSameAsExisting = ") is the same as existing binding for profile="_s;
inline const twl::Value& kCollisionFoundInProfile = "Collision found in profile="_s;
inline const twl::Value& kCommaVerbIs = ", verb="_s;
inline const twl::Value& kCommaAlternateIs = ", alternate="_s;
inline const twl::Value& kPlayerQuote = "Player \""_s;

// The binding scan: the label of a key a scan bound where the typed letter names the key.
inline const twl::Value& kBindingLabelForKeycode = "Binding label for keycode "_s;
inline const twl::Value& kInitiallySetTo = ", initially set to \""_s;

// The constructors' names, as instanceof gives them.
inline const twl::Value& kBindingConstructor = "__input_class_binding"_s;
inline const twl::Value& kSourceConstructor = "__input_class_source"_s;

// Sources claimed by players, and the source modes.
inline const twl::Value& kInvalidSourceProvided = "Invalid source provided ("_s;
inline const twl::Value& kCannotClaim = "Cannot claim "_s;
inline const twl::Value& kNoKeyboardOrMouseBindings =
    ", no keyboard or mouse bindings have been created in a default profile"_s;
inline const twl::Value& kNoMouseBindings = ", no mouse bindings have been created in a default profile"_s;
inline const twl::Value& kNoGamepadBindings = ", no gamepad bindings have been created in a default profile"_s;
// A player list that is no array would leave the source taken from everybody and given to nobody.
inline const twl::Value& kInvalidPlayerList = "Invalid player list provided (typeof="_s;
inline const twl::Value& kStoringPreviousSourceMode = "Storing previous source mode ("_s;
// A mode that is none of the five would leave the tick with neither assignment nor hot-swap, and
// a later return to the previous mode would bring it back.
inline const twl::Value& kSourceModeMustBe =
    "Source mode must be INPUT_SOURCE_MODE.MANUAL, .JOIN, .HOTSWAP, .MIXED or .MULTIDEVICE (was "_s;

// Verb groups.
inline const twl::Value& kVerbQuote = "Verb \""_s;
inline const twl::Value& kVerbGroupsNotAStruct = "INPUT_VERB_GROUPS must contain a struct (was "_s;
inline const twl::Value& kVerbGroupsDocumentation =
    ")\nDocumentation on INPUT_VERB_GROUPS can be found offline in __input_config_verbs()\nOnline documentation can "
    "be found at "_s;
inline const twl::Value& kVerbNotInProfiles =
    "\" doesn't exist\nPlease check INPUT_VERB_GROUPS matches INPUT_DEFAULT_PROFILES"_s;
inline const twl::Value& kAlreadyHasAGroup = "\" already has a group ("_s;
inline const twl::Value& kVerbGroupQuote = "Verb group \""_s;
inline const twl::Value& kVerbGroupDoesntExist =
    "\" doesn't exist\nPlease make sure it has been defined in __input_config_verbs()"_s;

// The default profiles' finalisation: its errors, the A/B swap and its warnings.
inline const twl::Value& kDefaultProfilesNotAStruct = "INPUT_DEFAULT_PROFILES must contain a struct (was "_s;
inline const twl::Value& kDefaultProfilesDocumentation =
    ")\nDocumentation on INPUT_DEFAULT_PROFILES can be found offline in "
    "__input_config_profiles_and_default_bindings()\nOnline documentation can be found at "_s;
inline const twl::Value& kNoDefaultProfile = "INPUT_DEFAULT_PROFILES must contain at least one profile"_s;
inline const twl::Value& kDefinitionNotAStruct = "\" definition must be a struct (was "_s;
inline const twl::Value& kForDefaultProfile = "\" for default profile \""_s;
inline const twl::Value& kTooManyAlternates = "\" has too many alternate bindings ("_s;
inline const twl::Value& kVersusMax = " versus max "_s;
inline const twl::Value& kIncreaseMaxAlternates =
    ")\nPlease increase INPUT_MAX_ALTERNATE_BINDINGS if you'd like to use more alternate bindings"_s;
inline const twl::Value& kCommaVerbPart = "\", verb \""_s;
inline const twl::Value& kCommaAlternatePart = "\", alternate "_s;
inline const twl::Value& kNotABinding =
    " is not a binding\nPlease use one of the input_binding_*() functions to create bindings"_s;
inline const twl::Value& kSwappingAToB = "Swapping A/X -> B/O for profile \""_s;
inline const twl::Value& kSwappingBToA = "Swapping B/O -> A/X for profile \""_s;
inline const twl::Value& kDefaultProfileFor = "Warning! Default profile for "_s;
inline const twl::Value& kSpaceQuote = " \""_s;
inline const twl::Value& kNotDefinedInProfiles = "\" has not been defined in INPUT_DEFAULT_PROFILES"_s;
inline const twl::Value& kDefaultCursor = "Warning! Default cursor "_s;
inline const twl::Value& kVerbSpaceQuote = " verb \""_s;
inline const twl::Value& kNotDefinedForAnyProfile = "\" has not been defined for any profile"_s;
inline const twl::Value& kDefaultProfileQuote = "Warning! Default profile \""_s;
inline const twl::Value& kLacksBasicVerb = "\" does not include a definition for basic verb \""_s;

// The system tick's gamepad slots and players, polling, hot-swap and the verb checks.
inline const twl::Value& kGamepadCapital = "Gamepad "_s;
inline const twl::Value& kDisconnected = " disconnected"_s;
inline const twl::Value& kConnected = " connected"_s;
inline const twl::Value& kPlayerCapital = "Player "_s;
inline const twl::Value& kGamepadDisconnected = " gamepad disconnected"_s;
inline const twl::Value& kNewGamepad = "New gamepad = \""_s;
inline const twl::Value& kGuidPart = "\", GUID=\""_s;
inline const twl::Value& kButtonsPart = "\", buttons = "_s;
inline const twl::Value& kAxesPart = ", axes = "_s;
inline const twl::Value& kHatsPart = ", hats = "_s;
inline const twl::Value& kBindingUnsupportedFor = "Binding unsupported for "_s;
inline const twl::Value& kNewline = "\n"_s;
inline const twl::Value& kVerbNotRecognised = "Verb not recognised ("_s;
inline const twl::Value& kCannotHotswapGhost = "Warning! Cannot hotswap because player 0 is a ghost"_s;
inline const twl::Value& kHotswapCallbackIllegal = "INPUT_HOTSWAP_CALLBACK set to an illegal value (typeof="_s;
inline const twl::Value& kHotswapTickRemoved =
    "input_source_hotswap_tick() has been removed\nPlease use input_source_mode_set(INPUT_SOURCE_MODE.HOTSWAP) instead"_s;
inline const twl::Value& kPlayersConnectedDeprecated =
    "This function has been deprecated\nPlease use input_player_connected_count() instead\n(Set "
    "INPUT_WARNING_DEPRECATED to <false> to ignore this warning)"_s;
inline const twl::Value& kWindowOutsidePrimary = "Window outside primary monitor, releasing mouse capture"_s;

// The library's reports, as its scripts make them: __input_error(pieces...), which does not
// return while errors are raised, and __input_trace(pieces...).
template <class... A>
void ReportError(PTObjectBase* self, PTObjectBase* other, const A&... pieces)
{
    twl::Call(twl_Script___input_error, self, other, pieces...);
}
template <class... A>
void ReportTrace(PTObjectBase* self, PTObjectBase* other, const A&... pieces)
{
    twl::Call(twl_Script___input_trace, self, other, pieces...);
}

// Whether the value is a number that is neither NaN nor infinite.
inline bool IsFiniteNumber(PTObjectBase* self, PTObjectBase* other, const twl::Value& value)
{
    return bool(twl::Call(f_is_numeric, self, other, value)) && !bool(twl::Call(f_is_nan, self, other, value)) &&
           !bool(twl::Call(f_is_infinity, self, other, value));
}

// Whether the value is a finite number that is whole and from 0 to the last, inclusive.
inline bool IsWholeNumberUpTo(PTObjectBase* self, PTObjectBase* other, const twl::Value& value, double last)
{
    if (!IsFiniteNumber(self, other, value)) return false;
    const double number = value.ToReal();
    return number >= 0 && number <= last && number == double(int64_t(number));
}

// The library's one-time set-up, which every public function calls first.
inline void Initialize(PTObjectBase* self, PTObjectBase* other)
{
    twl::Call(twl_Script___input_initialize, self, other);
}

// Lines 2 and 3 of a public player function: a player index left out or undefined is 0, the
// library is set up, the index checked (its report ends the caller); the player at the index.
inline twl::Value CheckedPlayer(twl::Frame& frame, PTObjectBase* self, PTObjectBase* other, twl::Value playerIndex)
{
    if (playerIndex.IsUndefined()) playerIndex = twl::Real(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    twl::Call(twl_Script___input_verify_player_index, self, other, playerIndex);
    return twl::GetGlobal(n___input_players).At(playerIndex);
}

// self.method(args...): a player's, verb state's or source's method, found through its member so
// that a struct holding its own replaces the shared one.
template <class... A>
twl::Value CallOwn(PTObjectBase* self, const twl::Name& method, const A&... args)
{
    return twl::CallMember(twl::Object(self), method, self, args...);
}

// players[p].method(args...) for each player p from 0 to INPUT_MAX_PLAYERS - 1, in order.
template <class... A>
void CallEachPlayer(PTObjectBase* self, const twl::Name& method, const A&... args)
{
    const twl::Value players = twl::GetGlobal(n___input_players);
    const int32_t count = INPUT_MAX_PLAYERS().ToInt32();
    for (int32_t p = 0; p < count; ++p) twl::CallMember(players.At(p), method, self, args...);
}

// The gamepad struct in a slot of the library's gamepad array; undefined for an undefined,
// negative or too large slot and for a slot that holds none.
inline twl::Value GamepadInSlot(PTObjectBase* self, PTObjectBase* other, const twl::Value& slot)
{
    const twl::Value gamepads = twl::GetGlobal(n___input_gamepads);
    if (slot.IsUndefined() || slot < twl::Real(0) || slot >= twl::Call(f_array_length, self, other, gamepads))
        return twl::Undefined();
    const twl::Value gamepad = gamepads.At(slot);
    return twl::Call(f_is_struct, self, other, gamepad) ? gamepad : twl::Undefined();
}

// gamepad.method(control) of the slot's gamepad, what the input_gamepad_* reads answer; false for
// a slot without one.
inline twl::Value GamepadAnswer(PTObjectBase* self, PTObjectBase* other, const twl::Value& slot,
                                const twl::Name& method, const twl::Value& control)
{
    const twl::Value gamepad = GamepadInSlot(self, other, slot);
    if (gamepad.IsUndefined()) return twl::Bool(false);
    return twl::CallMember(gamepad, method, self, control);
}

// os_type, read through the one accessor a test may override.
inline twl::Value OsType()
{
    return InputConfig_OsType();
}
// Whether os_type is one of the numbers.
template <class... N>
bool OsTypeIs(N... numbers)
{
    const twl::Value os = OsType();
    return ((os == twl::Real(numbers)) || ...);
}
inline bool OsTypeIn(std::initializer_list<double> platforms)
{
    const twl::Value os = OsType();
    for (double platform : platforms)
        if (os == twl::Real(platform)) return true;
    return false;
}

// The body of input_keyboard_check_pressed and _released, lines 2 to 4: the library set up, then
// the runner's check of the key unless the keyboard is not allowed or momentary input is cleared.
inline twl::Value KeyboardEdge(twl::Frame& frame, const twl::Function& check, const twl::Value& key, PTObjectBase* self,
                               PTObjectBase* other)
{
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (!twl::GetGlobal(n___input_keyboard_allowed) || twl::GetGlobal(n___input_cleared)) return twl::Bool(false);
    frame.Line(4);
    return twl::Call(check, self, other, key);
}

// A key given as a string stands for the code of its upper-cased first character.
inline twl::Value KeyCodeOf(const twl::Value& key, PTObjectBase* self, PTObjectBase* other)
{
    if (!bool(twl::Call(f_is_string, self, other, key))) return key;
    return twl::Call(f_ord, self, other, twl::Call(f_string_upper, self, other, key));
}

} // namespace inputlib
