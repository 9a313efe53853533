/*
 * Turns the text of a JSON game description into the records of a PackGame and loads the files it
 * names. GameDescription_Load reads the file, has GameDescription_Parse build the records, then
 * runs the bytecode, sound, image, font and shader stages on the same PackGame, stopping at the
 * first that fails. The readers throw DescriptionError, which GameDescription_Parse turns into a
 * false result and an error text. References by name are queued while the lists are read: those to
 * sprites, tile sets and objects are settled inside ReadDescription, while code names wait for
 * GameDescription_ResolveCode, which must therefore run afterwards with a code manifest.
 */
#include "GameDescription.h"

#include "Assembler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "runner/data/format/SequenceFormat.h"

namespace {

using nlohmann::json;

// Every fault is reported by throwing this, with the path of the key.
struct DescriptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Marked noreturn, so a reader can use a value on the line after its check without an else branch.
// Fail("rooms[2].width", "must be a whole number") carries the message "rooms[2].width: must be a
// whole number", which GameDescription_Parse hands to the caller as it stands.
[[noreturn]] void Fail(const std::string& where, const std::string& what)
{
    throw DescriptionError(where + ": " + what);
}

// Quotation marks inside the text are not escaped, so the result suits a message and not JSON
// output.
std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The value given and the range it must lie in, so that a reference by number (a parent, an
// object index) reads as what was asked for and what exists.
template <class Number, class Low, class High>
[[noreturn]] void OutOfRange(const std::string& where, Number number, Low low, High high)
{
    // The number and both limits keep their own types, so a uint64_t limit prints in full next to
    // a negative int64_t one. A parent of 7 among five objects gives "objects[2].parent: 7 is out
    // of range (-1 to 4)".
    Fail(where,
         std::to_string(number) + " is out of range (" + std::to_string(low) + " to " + std::to_string(high) + ")");
}

// Refuses a key outside the list, so a misspelt key is reported instead of quietly leaving its
// field at the default. The readers call it before they look at the value, which also settles that
// later lookups by key work on an object.
void CheckKeys(const json& object, const std::string& where, std::initializer_list<const char*> allowed)
{
    if (!object.is_object()) Fail(where, "must be an object");
    for (const auto& item : object.items()) {
        bool known = false;
        // Compares a std::string with a C string, so the match is by content and exact in case:
        // "Depth" is not "depth".
        for (const char* key : allowed) known = known || item.key() == key;
        if (!known) Fail(where + "." + item.key(), "is not a key of the description");
    }
}

// A key that is absent leaves the field as the record was constructed, which is how defaults work
// throughout. A key given as null counts as present and goes to the reader, whose type check then
// refuses it unless null is one of its cases.
template <class F>
void IfPresent(const json& object, const char* key, F&& read)
{
    const auto found = object.find(key);
    if (found != object.end()) read(*found);
}

// The JSON library stores a parsed whole number of 0 or more as unsigned and a negative one as
// signed, hence the two branches. The unsigned one reaches the full 64 bits that "buildValue" and
// "frameTime" allow. A value written as 3.0 is stored as a real and refused.
uint64_t Whole(const json& value, const std::string& where, int64_t low, uint64_t high)
{
    if (value.is_number_unsigned()) {
        const uint64_t number = value.get<uint64_t>();
        // The lower limit is cast to unsigned after it is known to be positive. A low of -1 cast
        // straight away would become 18446744073709551615 and refuse nearly every number.
        if (number > high || (low > 0 && number < uint64_t(low))) OutOfRange(where, number, low, high);
        return number;
    }
    if (!value.is_number_integer()) Fail(where, "must be a whole number");
    const int64_t number = value.get<int64_t>();
    // The sign is tested before the cast for the upper limit, because a small negative number
    // turned unsigned would look larger than high even where low permits it.
    if (number < low || (number >= 0 && uint64_t(number) > high)) OutOfRange(where, number, low, high);
    return uint64_t(number);
}

// Takes JSON true and false alone. The numbers 0 and 1 and the text "true" are refused instead of
// being converted.
bool Flag(const json& value, const std::string& where)
{
    if (!value.is_boolean()) Fail(where, "must be true or false");
    return value.get<bool>();
}

std::string Text(const json& value, const std::string& where)
{
    if (!value.is_string()) Fail(where, "must be a text");
    const std::string text = value.get<std::string>();
    // JSON can write a zero character as an escape, and std::string keeps it. Code that later
    // takes the text as a C string would stop there and see a shorter name, so such a text is
    // refused at the door.
    if (text.find('\0') != std::string::npos) Fail(where, "must not hold a zero character");
    return text;
}

// An empty list is accepted and gives an empty vector. A fault names the element, as in
// "functions[3]: must be a text".
std::vector<std::string> Texts(const json& value, const std::string& where)
{
    if (!value.is_array()) Fail(where, "must be a list of texts");
    std::vector<std::string> texts;
    for (size_t i = 0; i < value.size(); ++i) texts.push_back(Text(value[i], where + "[" + std::to_string(i) + "]"));
    return texts;
}

// A whole number in [low, high], both within the 32-bit range.
int32_t Int(const json& value, const std::string& where, int64_t low, int64_t high)
{
    // True for signed and unsigned whole numbers alike, so the large unsigned case has to be
    // caught on its own below.
    if (!value.is_number_integer()) Fail(where, "must be a whole number");
    // Must come before the conversion to int64_t. The number 18446744073709551615 would otherwise
    // wrap to -1 and pass as the index that stands for none.
    if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX))
        OutOfRange(where, value.get<uint64_t>(), low, high);
    const int64_t number = value.get<int64_t>();
    if (number < low || number > high) OutOfRange(where, number, low, high);
    // Loses nothing, because the number has just been held to limits that lie within int32_t.
    return int32_t(number);
}

// A finite number that a record's 32-bit real holds: beyond that it would turn into an infinity.
float Real(const json& value, const std::string& where)
{
    // Accepts whole numbers as well as reals, since is_number covers both, so "gain": 1 needs no
    // decimal point.
    if (!value.is_number() || !std::isfinite(value.get<double>())) Fail(where, "must be a number");
    // Tested on the double, before the narrowing: 1e39 is finite as a double but lies above the
    // largest float, about 3.4e38. Precision may still be lost, as 16777217 becomes 16777216.
    if (std::fabs(value.get<double>()) > double(std::numeric_limits<float>::max())) Fail(where, "is out of range");
    return float(value.get<double>());
}

// Builds the paths used in messages and can be nested: At(At("rooms", 0) + ".layers", 3) gives
// "rooms[0].layers[3]".
std::string At(const std::string& where, size_t index)
{
    return where + "[" + std::to_string(index) + "]";
}

// The items of a list key, each read by read(item, where).
template <class F>
void ForEachItem(const json& list, const std::string& where, size_t limit, F&& read)
{
    // Callers often size their target vector before this call, using 0 for a value that is not a
    // list, because the JSON library's size() is 1 for a text or a number. The fault itself is
    // then reported here, before an item is read.
    if (!list.is_array()) Fail(where, "must be a list");
    // The length is tested before the first item, so an over-long list is refused without reading
    // part of it. Callers with no limit of their own pass SIZE_MAX.
    if (list.size() > limit) Fail(where, "has more than " + std::to_string(limit) + " entries");
    for (size_t i = 0; i < list.size(); ++i) read(list[i], At(where, i), i);
}

// Reads the listed keys of one record, each into its field with the reader that suits it.
template <class Record>
struct FieldReader {
    // The reader owns nothing: it holds references to the JSON object, its path and the record.
    // The record must stay where it is while the reader is in use, so a reader over a vector's
    // element must not outlive a change of that vector's size.
    const json& object;
    const std::string& where;
    Record& record;

    // The leading :: selects the free function. Inside the struct the bare name would find this
    // member instead. The same holds for Int, Real and Text below.
    void Flag(const char* key, bool Record::*field) const
    {
        IfPresent(object, key, [&](const json& v) { record.*field = ::Flag(v, where + "." + key); });
    }
    // Without limits of its own a key may take the whole int32_t range. The limits apply to a
    // value that is given; a default already in the record is not tested.
    void Int(const char* key, int32_t Record::*field, int64_t low = INT32_MIN, int64_t high = INT32_MAX) const
    {
        IfPresent(object, key, [&](const json& v) { record.*field = ::Int(v, where + "." + key, low, high); });
    }
    // Read through Whole and not Int, because a colour with its top byte set, such as 0xFFFFFFFF
    // (4294967295), does not fit a signed 32-bit number.
    void Colour(const char* key, uint32_t Record::*field) const
    {
        IfPresent(object, key,
                  [&](const json& v) { record.*field = uint32_t(Whole(v, where + "." + key, 0, UINT32_MAX)); });
    }
    // A layer's colour is 0xAABBGGRR: one without its alpha byte (a 0xBBGGRR colour as the room's
    // and the window's are written) draws fully transparent, which the pack allows with a warning.
    void LayerColour(const char* key, uint32_t Record::*field) const
    {
        // The value goes into the record first and is then read back from there, so the warning
        // judges the number exactly as it was stored.
        Colour(key, field);
        const uint32_t colour = record.*field;
        // The test for the key keeps the record's own default from raising a warning. Numbers
        // print in decimal, as JSON writes them: a colour of 255 is reported together with
        // 4278190335, which is 0xFF0000FF, the same colour with its alpha byte full. Reading then
        // goes on.
        if (object.contains(key) && colour <= 0xFFFFFF)
            std::cerr << "warning: " << where << "." << key << ": " << colour
                      << " has no alpha byte (a layer's colour is 0xAABBGGRR), so it draws fully transparent; "
                      << (colour | 0xFF000000u) << " is the same colour opaque\n";
    }
    void Real(const char* key, float Record::*field) const
    {
        IfPresent(object, key, [&](const json& v) { record.*field = ::Real(v, where + "." + key); });
    }
    void Text(const char* key, std::string Record::*field) const
    {
        IfPresent(object, key, [&](const json& v) { record.*field = ::Text(v, where + "." + key); });
    }
    // A code entry by its manifest name, resolved later.
    void Code(const char* key, PackGame& game, PackCodeName::Place place, size_t owner, size_t item) const
    {
        // Nothing is written to the record here, because the index of a code entry is unknown
        // until the manifest exists. The queue keeps the place as two indices, owner and item,
        // which GameDescription_ResolveCode uses to find the field; unlike an address they stay
        // right when the PackGame is moved.
        IfPresent(object, key, [&](const json& v) {
            const std::string at = where + "." + key;
            game.codeNames.push_back({place, owner, item, ::Text(v, at), at});
        });
    }
};

// A sprite or tile set by its index, or by its name in its list (resolved once the lists are read).
template <class Record>
void IndexOrName(const json& object, const char* key, const std::string& where, Record& record, int32_t Record::*field,
                 std::vector<PackGame::SpriteName>& names)
{
    // The queue entry holds the address of the record's field, and ReadDescription writes through
    // it once every list is read. The record must not move until then, which is why the vectors
    // that hold such records are sized in full before their first item is read.
    const auto found = object.find(key);
    const std::string at = where + "." + key;
    // Only a text is queued. Whatever else is given goes to Int, which takes a number of -1 or
    // more and reports a value of the wrong type.
    if (found != object.end() && found->is_string())
        names.push_back({&(record.*field), Text(*found, at), at});
    else
        FieldReader<Record>{object, where, record}.Int(key, field, -1);
}

// An object that uses physics gets its instances' bodies from its shape's points: without them the
// runner makes no body, and the game's first phy_ variable then reports that physics were never
// enabled for the object, far from the cause.
void CheckPhysicsShape(const PackObject& object, const std::string& where)
{
    // An empty slot or an object without physics needs no points, so it passes whatever its shape
    // is.
    if (!object.present || !object.usesPhysics) return;
    const std::string named = object.name.empty() ? "the object" : "the object " + Quoted(object.name);
    if (object.points.empty())
        Fail(where + ".points",
             "is required: " + named +
                 " uses physics (\"usesPhysics\": true), and without its shape's points its "
                 "instances get no body; give a circle's (\"shape\": 0) centre and a point whose x "
                 "is its radius, or a box's or polygon's (\"shape\": 1 or 2) three to eight corners");
    // A circle of radius 16 around its origin is written [[0, 0], [16, 0]]. The empty list was
    // refused just above, so a circle that fails here has exactly one point, as the message says.
    if (object.shape == 0 && object.points.size() < 2)
        Fail(where + ".points", named + " is a circle (\"shape\": 0), whose points are its centre and a point whose x "
                                        "is its radius: it gives 1 point");
}

// Fills the entry at index in game.objects, which ReadDescription has already sized. objectCount
// is the length of the whole list and not the number read so far, so a parent may be an object
// listed further down.
void ReadObject(const json& object, const std::string& where, size_t index, size_t objectCount, PackGame& game)
{
    CheckKeys(object, where, {"present",  "name",       "sprite",      "visible", "managed",       "solid",
                              "depth",    "persistent", "parent",      "mask",    "usesPhysics",   "sensor",
                              "shape",    "density",    "restitution", "group",   "linearDamping", "angularDamping",
                              "friction", "awake",      "kinematic",   "points",  "events"});
    // The reference, and the addresses of its sprite and mask fields that go into the queue, hold
    // because game.objects keeps its size while objects are read.
    PackObject& record = game.objects[index];
    const FieldReader<PackObject> read{object, where, record};
    // The first entry spells out std::pair and so fixes the element type; the bare braces after it
    // convert to that type. Fields listed in one such loop must therefore share a type, and a
    // field of another type needs a loop or a call of its own.
    for (const auto& [key, field] : {std::pair{"present", &PackObject::present},
                                     {"visible", &PackObject::visible},
                                     {"managed", &PackObject::managed},
                                     {"solid", &PackObject::solid},
                                     {"persistent", &PackObject::persistent},
                                     {"usesPhysics", &PackObject::usesPhysics},
                                     {"sensor", &PackObject::sensor},
                                     {"awake", &PackObject::awake},
                                     {"kinematic", &PackObject::kinematic}})
        read.Flag(key, field);
    read.Text("name", &PackObject::name);
    // Sprite and mask go into the same queue, so a name in either is looked up among the game's
    // sprites.
    IndexOrName(object, "sprite", where, record, &PackObject::sprite, game.spriteNames);
    IndexOrName(object, "mask", where, record, &PackObject::mask, game.spriteNames);
    read.Int("depth", &PackObject::depth);
    // With three objects the accepted numbers are -1 to 2. Unlike the sprite, the parent is given
    // by number and not by name.
    read.Int("parent", &PackObject::parent, -1, int64_t(objectCount) - 1);
    // The object's own index lies within the range just tested, so it needs this separate check.
    if (record.parent == int32_t(index)) Fail(where + ".parent", "must not be the object itself");
    read.Int("shape", &PackObject::shape, 0);
    read.Int("group", &PackObject::group);
    for (const auto& [key, field] : {std::pair{"density", &PackObject::density},
                                     {"restitution", &PackObject::restitution},
                                     {"linearDamping", &PackObject::linearDamping},
                                     {"angularDamping", &PackObject::angularDamping},
                                     {"friction", &PackObject::friction}})
        read.Real(key, field);
    // Points are appended in the order given, as pairs of reals. CheckPhysicsShape depends on that
    // order, taking the first point of a circle as its centre.
    IfPresent(object, "points", [&](const json& points) {
        ForEachItem(points, where + ".points", SIZE_MAX, [&](const json& point, const std::string& at, size_t) {
            if (!point.is_array() || point.size() != 2) Fail(at, "must be a pair [x, y]");
            record.points.emplace_back(Real(point[0], at + "[0]"), Real(point[1], at + "[1]"));
        });
    });
    // Has to follow the reading of "present", "usesPhysics", "name", "shape" and "points", since
    // the check judges the finished record and not the JSON.
    CheckPhysicsShape(record, where);
    IfPresent(object, "events", [&](const json& events) {
        ForEachItem(events, where + ".events", SIZE_MAX, [&](const json& event, const std::string& at, size_t i) {
            CheckKeys(event, at, {"type", "subtype", "object", "code"});
            // Asked for explicitly, because the event type has no useful default. The other keys
            // of an event may be left out.
            if (!event.contains("type")) Fail(at + ".type", "is required");
            PackObjectEvent entry;
            entry.type = Int(event["type"], at + ".type", 0, OBJECT_EVENT_TYPE_COUNT - 1);
            IfPresent(event, "subtype", [&](const json& v) { entry.subtype = Int(v, at + ".subtype", 0, INT32_MAX); });
            // The entry is stored as a copy, so its fields must be set before this line. The two
            // steps that follow touch queues and not the entry: they refer to the stored copy by
            // its indices.
            record.events.push_back(entry);
            // An object's name can stand in for the subtype number. ReadDescription looks it up
            // after the whole object list is read and writes the index into the subtype, so the
            // name wins when an event gives both.
            IfPresent(event, "object", [&](const json& v) {
                game.eventObjectNames.push_back({index, record.events.size() - 1, Text(v, at + ".object"), at + ".object"});
            });
            // The item's position i serves as the event's index in record.events. That holds
            // because one entry is pushed for each item of the list; skipping an item would make
            // later code names land on the wrong event.
            FieldReader<PackObjectEvent>{event, at, entry}.Code("code", game, PackCodeName::OBJECT_EVENT, index, i);
        });
    });
}

// Fills one background slot that ReadRoom has already made. Keys left out keep the slot's
// defaults.
void ReadBackground(const json& object, const std::string& where, RoomBackgroundRecord& record, PackGame& game)
{
    CheckKeys(object, where,
              {"visible", "foreground", "index", "x", "y", "tileHorizontally", "tileVertically", "hspeed", "vspeed",
               "stretch"});
    const FieldReader<RoomBackgroundRecord> read{object, where, record};
    for (const auto& [key, field] : {std::pair{"visible", &RoomBackgroundRecord::visible},
                                     {"foreground", &RoomBackgroundRecord::foreground},
                                     {"tileHorizontally", &RoomBackgroundRecord::tileHorizontally},
                                     {"tileVertically", &RoomBackgroundRecord::tileVertically},
                                     {"stretch", &RoomBackgroundRecord::stretch}})
        read.Flag(key, field);
    // A background takes its picture from a tile set, so a name given here is looked up in
    // "tilesets" and not in "sprites".
    IndexOrName(object, "index", where, record, &RoomBackgroundRecord::index, game.tilesetNames);
    for (const auto& [key, field] : {std::pair{"x", &RoomBackgroundRecord::x},
                                     {"y", &RoomBackgroundRecord::y},
                                     {"hspeed", &RoomBackgroundRecord::hspeed},
                                     {"vspeed", &RoomBackgroundRecord::vspeed}})
        read.Int(key, field);
}

// Positions, borders and speeds may be negative, while the four sizes may not, which is why the
// numbers are read in two groups.
void ReadView(const json& object, const std::string& where, RoomViewRecord& record)
{
    CheckKeys(object, where,
              {"visible", "viewX", "viewY", "viewWidth", "viewHeight", "portX", "portY", "portWidth", "portHeight",
               "hborder", "vborder", "hspeed", "vspeed", "objectToFollow"});
    const FieldReader<RoomViewRecord> read{object, where, record};
    read.Flag("visible", &RoomViewRecord::visible);
    for (const auto& [key, field] : {std::pair{"viewX", &RoomViewRecord::viewX},
                                     {"viewY", &RoomViewRecord::viewY},
                                     {"portX", &RoomViewRecord::portX},
                                     {"portY", &RoomViewRecord::portY},
                                     {"hborder", &RoomViewRecord::hborder},
                                     {"vborder", &RoomViewRecord::vborder},
                                     {"hspeed", &RoomViewRecord::hspeed},
                                     {"vspeed", &RoomViewRecord::vspeed}})
        read.Int(key, field);
    for (const auto& [key, field] : {std::pair{"viewWidth", &RoomViewRecord::viewWidth},
                                     {"viewHeight", &RoomViewRecord::viewHeight},
                                     {"portWidth", &RoomViewRecord::portWidth},
                                     {"portHeight", &RoomViewRecord::portHeight}})
        read.Int(key, field, 0);
    // Given by number, from -1 up. A text is refused, because this key has no queue of names
    // behind it.
    read.Int("objectToFollow", &RoomViewRecord::objectToFollow, -1);
}

// Takes the room and the instance as indices instead of a reference, because the code names queued
// at the end need both to find the record again.
void ReadInstance(const json& object, const std::string& where, size_t room, size_t index, size_t objectCount,
                  PackGame& game)
{
    // "layer" is accepted as a key but not read here. The room's layers do not exist yet at this
    // point; PlaceInstances handles the key after they are read.
    CheckKeys(object, where,
              {"x", "y", "objectIndex", "id", "creationCode", "xscale", "yscale", "imageSpeed", "imageIndex", "colour",
               "rotation", "preCreateCode", "layer"});
    RoomInstanceRecord& record = game.rooms[room].instances[index];
    const FieldReader<RoomInstanceRecord> read{object, where, record};
    read.Int("x", &RoomInstanceRecord::x);
    read.Int("y", &RoomInstanceRecord::y);
    // Tested apart from the read, since a missing key would otherwise leave the default index in
    // place without a message.
    if (!object.contains("objectIndex")) Fail(where + ".objectIndex", "is required");
    // -1 passes the range test too. Objects are read before rooms so that their count is known
    // here.
    read.Int("objectIndex", &RoomInstanceRecord::objectIndex, -1, int64_t(objectCount) - 1);
    if (!object.contains("id")) Fail(where + ".id", "is required");
    // The lowest id taken is 100001, one above the lowest "lastInstanceId" that ReadDescription
    // accepts.
    read.Int("id", &RoomInstanceRecord::id, 100001);
    read.Int("imageIndex", &RoomInstanceRecord::imageIndex);
    read.Colour("colour", &RoomInstanceRecord::colour);
    for (const auto& [key, field] : {std::pair{"xscale", &RoomInstanceRecord::xscale},
                                     {"yscale", &RoomInstanceRecord::yscale},
                                     {"imageSpeed", &RoomInstanceRecord::imageSpeed},
                                     {"rotation", &RoomInstanceRecord::rotation}})
        read.Real(key, field);
    // Room and index become the owner and item of the queue entry, from which
    // GameDescription_ResolveCode finds rooms[room].instances[index].
    read.Code("creationCode", game, PackCodeName::INSTANCE_CREATION, room, index);
    read.Code("preCreateCode", game, PackCodeName::INSTANCE_PRE_CREATE, room, index);
}

// Reads one tile of the room's own list. The tiles of a layer are a different record, read in
// ReadLayer, and name a sprite instead of a background.
void ReadTile(const json& object, const std::string& where, RoomTileRecord& record, PackGame& game)
{
    CheckKeys(object, where,
              {"x", "y", "background", "sourceLeft", "sourceTop", "width", "height", "depth", "id", "xscale", "yscale",
               "colour"});
    const FieldReader<RoomTileRecord> read{object, where, record};
    for (const auto& [key, field] : {std::pair{"x", &RoomTileRecord::x},
                                     {"y", &RoomTileRecord::y},
                                     {"sourceLeft", &RoomTileRecord::sourceLeft},
                                     {"sourceTop", &RoomTileRecord::sourceTop},
                                     {"depth", &RoomTileRecord::depth}})
        read.Int(key, field);
    // Given as a number or as the name of a tile set. The queued address points into record.tiles,
    // which ReadRoom has sized beforehand.
    IndexOrName(object, "background", where, record, &RoomTileRecord::background, game.tilesetNames);
    read.Int("width", &RoomTileRecord::width, 0);
    read.Int("height", &RoomTileRecord::height, 0);
    read.Int("id", &RoomTileRecord::id, 0);
    read.Real("xscale", &RoomTileRecord::xscale);
    read.Real("yscale", &RoomTileRecord::yscale);
    // Read with the plain colour reader, so a tile's colour without a top byte raises no warning
    // here, unlike the colour of a layer's element.
    read.Colour("colour", &RoomTileRecord::colour);
}

// A sprite or tile set named in a layer, resolved once every list is read.
void NameOf(const json& object, const char* key, const std::string& where, int32_t* field,
            std::vector<PackGame::SpriteName>& names)
{
    // Text refuses a number, so within a layer these references go by name alone, unlike the keys
    // that IndexOrName reads. The address of the field is queued, and the same rule applies: what
    // holds it must not move before the names are resolved.
    IfPresent(object, key, [&](const json& v) {
        const std::string at = where + "." + key;
        names.push_back({field, Text(v, at), at});
    });
}

// Reads the effect of one layer into the layer itself. Parameters that share a name must stand
// next to each other: the names a, a, b pass, while a, b, a fail, because the third equals the
// first and the one just before it does not.
void ReadEffect(const json& object, const std::string& where, PackLayer& layer)
{
    CheckKeys(object, where, {"type", "enabled", "params"});
    // The presence of the "effect" key is what counts, so an empty object also gives the layer an
    // effect, with the record's default type and state.
    layer.hasEffect = true;
    IfPresent(object, "type", [&](const json& v) { layer.effectType = Text(v, where + ".type"); });
    IfPresent(object, "enabled", [&](const json& v) { layer.effectEnabled = Flag(v, where + ".enabled"); });
    IfPresent(object, "params", [&](const json& list) {
        ForEachItem(list, where + ".params", INT32_MAX, [&](const json& item, const std::string& at, size_t) {
            CheckKeys(item, at, {"type", "name", "value"});
            // The reference is used for this item alone. Adding the next parameter may move the
            // vector's storage, so it must not be kept longer.
            PackEffectParam& param = layer.params.emplace_back();
            IfPresent(item, "type", [&](const json& v) {
                // The kind is stored as a number: 0 for "real", 1 for "colour", 2 for "text".
                // Without the key the record's default stays.
                const std::string type = Text(v, at + ".type");
                if (type == "real") param.type = 0;
                else if (type == "colour") param.type = 1;
                else if (type == "text") param.type = 2;
                else Fail(at + ".type", Quoted(type) + " is none of \"real\", \"colour\" and \"text\"");
            });
            IfPresent(item, "name", [&](const json& v) { param.name = Text(v, at + ".name"); });
            IfPresent(item, "value", [&](const json& v) { param.value = Text(v, at + ".value"); });
        });
    });
    // The runner starts a parameter entry at each change of name.
    for (size_t i = 0; i < layer.params.size(); ++i)
        for (size_t j = i + 2; j < layer.params.size(); ++j)
            if (layer.params[j].name == layer.params[i].name && layer.params[j - 1].name != layer.params[i].name)
                Fail(where + ".params", "parameters of the name \"" + layer.params[i].name + "\" are not adjacent");
}

// game.json's layer types, by the type the packer keeps.
struct LayerTypeName {
    const char* name;
    int32_t type;
};
// Searched in both directions: ReadLayer goes from name to type and LayerTypeText from type to
// name. Names and types must each stay unique for the two to agree, and a new type needs a row
// here before a description can use it.
constexpr LayerTypeName kLayerTypes[] = {
    {"background", PACK_LAYER_BACKGROUND}, {"instances", PACK_LAYER_INSTANCES}, {"assets", PACK_LAYER_ASSETS},
    {"tilemap", PACK_LAYER_TILEMAP},       {"none", PACK_LAYER_NONE},           {"effect", PACK_LAYER_EFFECT}};

// Lists the accepted names, quoted and separated by commas, in the order of the table, so the
// message in ReadLayer follows when a row is added.
std::string LayerTypeList()
{
    std::string list;
    for (const LayerTypeName& entry : kLayerTypes) list += (list.empty() ? "" : ", ") + Quoted(entry.name);
    return list;
}

// The first row with the type gives the name. A type the table lacks comes back as its number, so
// that the message still shows something.
std::string LayerTypeText(int32_t type)
{
    for (const LayerTypeName& entry : kLayerTypes)
        if (entry.type == type) return entry.name;
    return std::to_string(type);
}

// Fills a layer that already sits in room.layers, so the field addresses it queues for sprites and
// tile sets stay good. Contents of every kind are read if their key is present, without comparing
// them with the layer's type. The instances are absent here, as PlaceInstances adds their ids
// later.
void ReadLayer(const json& object, const std::string& where, PackLayer& layer, PackGame& game)
{
    CheckKeys(object, where,
              {"name", "id", "type", "depth", "x", "y", "hspeed", "vspeed", "visible", "effect", "background",
               "tilemap", "tiles", "sprites", "sequences"});
    const FieldReader<PackLayer> read{object, where, layer};
    IfPresent(object, "name", [&](const json& v) {
        // Keeps a layer without a name apart from one whose name is an empty text. PlaceInstances
        // matches named layers alone.
        layer.hasName = true;
        layer.name = Text(v, where + ".name");
    });
    // A given id must be 0 or more. A layer without one keeps the record's default, and
    // ReadDescription later numbers the layers whose id is below 0.
    read.Int("id", &PackLayer::id, 0);
    IfPresent(object, "type", [&](const json& v) {
        const std::string type = Text(v, where + ".type");
        // The loop sets both the flag and the type on a match. The flag is needed because the
        // layer's default type alone would not show whether the text was recognised.
        bool known = false;
        for (const LayerTypeName& entry : kLayerTypes)
            if (type == entry.name) known = true, layer.type = entry.type;
        if (!known) Fail(where + ".type", Quoted(type) + " is not a layer type (" + LayerTypeList() + ")");
    });
    read.Int("depth", &PackLayer::depth);
    for (const auto& [key, field] : {std::pair{"x", &PackLayer::x}, {"y", &PackLayer::y},
                                     {"hspeed", &PackLayer::hspeed}, {"vspeed", &PackLayer::vspeed}})
        read.Real(key, field);
    read.Flag("visible", &PackLayer::visible);
    IfPresent(object, "effect", [&](const json& v) { ReadEffect(v, where + ".effect", layer); });
    IfPresent(object, "background", [&](const json& v) {
        const std::string at = where + ".background";
        CheckKeys(v, at, {"visible", "foreground", "sprite", "htiled", "vtiled", "stretch", "colour", "imageIndex",
                          "imageSpeed", "speedType"});
        // A second reader over the same layer but another JSON object. Both objects have a
        // "visible" key: the outer one sets the layer's visibility and this one that of its
        // background, in separate fields.
        const FieldReader<PackLayer> bg{v, at, layer};
        bg.Flag("visible", &PackLayer::backgroundVisible);
        for (const auto& [key, field] : {std::pair{"foreground", &PackLayer::foreground},
                                         {"htiled", &PackLayer::htiled},
                                         {"vtiled", &PackLayer::vtiled},
                                         {"stretch", &PackLayer::stretch}})
            bg.Flag(key, field);
        NameOf(v, "sprite", at, &layer.sprite, game.spriteNames);
        // Goes through the reader that warns about a missing alpha byte, as the colours of a
        // layer's tiles, sprites and sequences do too.
        bg.LayerColour("colour", &PackLayer::colour);
        bg.Real("imageIndex", &PackLayer::imageIndex);
        bg.Real("imageSpeed", &PackLayer::imageSpeed);
        bg.Int("speedType", &PackLayer::speedType);
    });
    IfPresent(object, "tilemap", [&](const json& v) {
        const std::string at = where + ".tilemap";
        CheckKeys(v, at, {"tileset", "width", "height", "cells"});
        const FieldReader<PackLayer> map{v, at, layer};
        NameOf(v, "tileset", at, &layer.tileset, game.tilesetNames);
        // Each side is limited to 65536, which keeps the product of the two within 64 bits for the
        // comparison with the number of cells.
        map.Int("width", &PackLayer::width, 0, 65536);
        map.Int("height", &PackLayer::height, 0, 65536);
        IfPresent(v, "cells", [&](const json& list) {
            ForEachItem(list, at + ".cells", SIZE_MAX, [&](const json& item, const std::string& cell, size_t) {
                // A cell uses the full 32 bits, so it is read as an unsigned number; Int would
                // refuse values from 2147483648 up.
                layer.cells.push_back(uint32_t(Whole(item, cell, 0, UINT32_MAX)));
            });
        });
        // A map 4 wide and 3 high needs exactly 12 cells. Both sides are widened before
        // multiplying, since 65536 times 65536 overflows int32_t. The test stands outside the read
        // of "cells", so a map with a size but no cells is refused as well.
        if (layer.cells.size() != size_t(layer.width) * size_t(layer.height))
            Fail(at + ".cells", "must hold width x height cells");
    });
    IfPresent(object, "tiles", [&](const json& list) {
        // Sized in full before the first item, because NameOf queues the address of a tile's
        // sprite field and growing the vector later would move it. A value that is not a list
        // gives size 0 and is refused on the next line.
        layer.tiles.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, where + ".tiles", SIZE_MAX, [&](const json& item, const std::string& at, size_t i) {
            CheckKeys(item, at,
                      {"x", "y", "sprite", "left", "top", "width", "height", "xscale", "yscale", "colour"});
            PackLayerTile& tile = layer.tiles[i];
            const FieldReader<PackLayerTile> t{item, at, tile};
            for (const auto& [key, field] :
                 {std::pair{"x", &PackLayerTile::x}, {"y", &PackLayerTile::y}, {"left", &PackLayerTile::left},
                  {"top", &PackLayerTile::top}, {"width", &PackLayerTile::width}, {"height", &PackLayerTile::height}})
                t.Int(key, field);
            // The sprite of a layer's tile is given by name, and ReadDescription writes the index
            // once "sprites" is read.
            NameOf(item, "sprite", at, &tile.sprite, game.spriteNames);
            t.Real("xscale", &PackLayerTile::xscale);
            t.Real("yscale", &PackLayerTile::yscale);
            t.LayerColour("colour", &PackLayerTile::colour);
        });
    });
    IfPresent(object, "sprites", [&](const json& list) {
        // Sized up front for the same reason as the tiles: the address of each named sprite field
        // is queued.
        layer.sprites.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, where + ".sprites", SIZE_MAX, [&](const json& item, const std::string& at, size_t i) {
            CheckKeys(item, at,
                      {"name", "sprite", "x", "y", "xscale", "yscale", "colour", "imageSpeed", "speedType",
                       "imageIndex", "angle"});
            PackLayerSprite& sprite = layer.sprites[i];
            const FieldReader<PackLayerSprite> s{item, at, sprite};
            // This name belongs to the element on the layer. The sprite it shows has its own key.
            s.Text("name", &PackLayerSprite::name);
            NameOf(item, "sprite", at, &sprite.sprite, game.spriteNames);
            s.Int("x", &PackLayerSprite::x);
            s.Int("y", &PackLayerSprite::y);
            for (const auto& [key, field] : {std::pair{"xscale", &PackLayerSprite::xscale},
                                             {"yscale", &PackLayerSprite::yscale},
                                             {"imageSpeed", &PackLayerSprite::imageSpeed},
                                             {"imageIndex", &PackLayerSprite::imageIndex},
                                             {"angle", &PackLayerSprite::angle}})
                s.Real(key, field);
            // Alpha counts here as it does for the background: a value of 16777215 or less brings
            // the warning.
            s.LayerColour("colour", &PackLayerSprite::colour);
            s.Int("speedType", &PackLayerSprite::speedType);
        });
    });
    // Sequences by their index in the game's list, as a room's own list names them.
    IfPresent(object, "sequences", [&](const json& list) {
        layer.sequences.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, where + ".sequences", SIZE_MAX, [&](const json& item, const std::string& at, size_t i) {
            CheckKeys(item, at,
                      {"name", "sequence", "x", "y", "xscale", "yscale", "colour", "speedScale", "speedType",
                       "headPosition", "angle"});
            PackLayerSequence& sequence = layer.sequences[i];
            const FieldReader<PackLayerSequence> q{item, at, sequence};
            q.Text("name", &PackLayerSequence::name);
            // Only the lower end is fixed here, because rooms are read before "sequences".
            // CheckSequenceReferences compares the index with the finished list.
            q.Int("sequence", &PackLayerSequence::sequence, 0, INT32_MAX);
            q.Int("x", &PackLayerSequence::x);
            q.Int("y", &PackLayerSequence::y);
            for (const auto& [key, field] : {std::pair{"xscale", &PackLayerSequence::xscale},
                                             {"yscale", &PackLayerSequence::yscale},
                                             {"speedScale", &PackLayerSequence::speedScale},
                                             {"headPosition", &PackLayerSequence::headPosition},
                                             {"angle", &PackLayerSequence::angle}})
                q.Real(key, field);
            q.LayerColour("colour", &PackLayerSequence::colour);
            q.Int("speedType", &PackLayerSequence::speedType);
        });
    });
}

// Instances name their layer; the layer's list of ids is built from them.
void PlaceInstances(const json& list, const std::string& where, PackRoom& room)
{
    // Walks the JSON list a second time, in step with room.instances: item i of the one describes
    // item i of the other. It must run after both the instances and the layers of the room are
    // read, and the ids enter a layer in the order the instances are listed.
    for (size_t i = 0; i < list.size(); ++i) {
        const auto found = list[i].find("layer");
        // An instance that names no layer is left in the room's own list and joins no layer.
        if (found == list[i].end()) continue;
        const std::string at = At(where, i) + ".layer";
        const std::string name = Text(*found, at);
        PackLayer* layer = nullptr;
        // Stops taking candidates after the first match, so when two layers share a name the
        // instances go to the one listed first.
        for (PackLayer& candidate : room.layers)
            if (candidate.hasName && candidate.name == name && layer == nullptr) layer = &candidate;
        // Names the room in both messages below, or says "the room" if it has no name.
        const std::string ofRoom = room.name.empty() ? "the room" : "the room " + Quoted(room.name);
        if (layer == nullptr) Fail(at, Quoted(name) + " names no layer of " + ofRoom);
        // Only a layer of the instances type takes instances. The message gives the type the layer
        // really has, in the words of the description.
        if (layer->type != PACK_LAYER_INSTANCES)
            Fail(at, "the layer " + Quoted(name) + " of " + ofRoom + " is of type " +
                         Quoted(LayerTypeText(layer->type)) + ", not \"instances\"");
        // Takes the id from the record, which ReadInstance has already checked and stored, and not
        // from the JSON again.
        layer->instances.push_back(room.instances[i].id);
    }
}

// Fills the entry at index in game.rooms. The order of the steps matters near the end: instances,
// then layers, then PlaceInstances, which joins the two. objectCount is passed on so that
// instances can test their object's index.
void ReadRoom(const json& object, const std::string& where, size_t index, size_t objectCount, PackGame& game)
{
    CheckKeys(object, where,
              {"present",
               "name",
               "caption",
               "width",
               "height",
               "speed",
               "persistent",
               "backgroundColour",
               "showBackgroundColour",
               "creationCode",
               "viewsEnabled",
               "clearWindowBeforeViews",
               "clearDisplayBuffer",
               "physicsWorld",
               "gravityX",
               "gravityY",
               "pixelsToMetres",
               "backgrounds",
               "views",
               "instances",
               "tiles",
               "layers",
               "sequences"});
    PackRoom& record = game.rooms[index];
    const FieldReader<PackRoom> read{object, where, record};
    // The indices are taken as they come, and CheckSequenceReferences tests them once the game's
    // sequences are known. There -1 passes as none.
    IfPresent(object, "sequences", [&](const json& list) {
        ForEachItem(list, where + ".sequences", INT32_MAX, [&](const json& item, const std::string& at, size_t) {
            record.sequences.push_back(Int(item, at, INT32_MIN, INT32_MAX));
        });
    });
    for (const auto& [key, field] : {std::pair{"present", &PackRoom::present},
                                     {"persistent", &PackRoom::persistent},
                                     {"showBackgroundColour", &PackRoom::showBackgroundColour},
                                     {"viewsEnabled", &PackRoom::viewsEnabled},
                                     {"clearWindowBeforeViews", &PackRoom::clearWindowBeforeViews},
                                     {"clearDisplayBuffer", &PackRoom::clearDisplayBuffer},
                                     {"physicsWorld", &PackRoom::physicsWorld}})
        read.Flag(key, field);
    read.Text("name", &PackRoom::name);
    read.Text("caption", &PackRoom::caption);
    // Width, height and speed must be at least 1, so a room of no size or one that stands still is
    // refused.
    read.Int("width", &PackRoom::width, 1);
    read.Int("height", &PackRoom::height, 1);
    read.Int("speed", &PackRoom::speed, 1);
    // At most 0xFFFFFF (16777215): a room's colour has no alpha byte, unlike the colours in a
    // layer.
    IfPresent(object, "backgroundColour", [&](const json& v) {
        record.backgroundColour = uint32_t(Whole(v, where + ".backgroundColour", 0, 0xFFFFFF));
    });
    for (const auto& [key, field] : {std::pair{"gravityX", &PackRoom::gravityX},
                                     {"gravityY", &PackRoom::gravityY},
                                     {"pixelsToMetres", &PackRoom::pixelsToMetres}})
        read.Real(key, field);
    // A room has one creation code, so the item index is a plain 0 that
    // GameDescription_ResolveCode does not look at for this place.
    read.Code("creationCode", game, PackCodeName::ROOM_CREATION, index, 0);
    // A room has eight background and eight view slots.
    IfPresent(object, "backgrounds", [&](const json& list) {
        // The size is capped at the number of slots, so that an over-long list reserves no more
        // than that before ForEachItem refuses it. Fewer entries than slots are accepted and leave
        // a shorter vector.
        record.backgrounds.resize(list.is_array() ? std::min<size_t>(list.size(), ROOM_SLOT_COUNT) : 0);
        ForEachItem(list, where + ".backgrounds", ROOM_SLOT_COUNT,
                    [&](const json& item, const std::string& at, size_t i) {
                        ReadBackground(item, at, record.backgrounds[i], game);
                    });
    });
    IfPresent(object, "views", [&](const json& list) {
        // Sized and capped in the same way as the backgrounds, so that record.views[i] exists for
        // each item read.
        record.views.resize(list.is_array() ? std::min<size_t>(list.size(), ROOM_SLOT_COUNT) : 0);
        ForEachItem(list, where + ".views", ROOM_SLOT_COUNT,
                    [&](const json& item, const std::string& at, size_t i) { ReadView(item, at, record.views[i]); });
    });
    IfPresent(object, "instances", [&](const json& list) {
        // ReadInstance looks up its record by index in the room, so the entries must exist before
        // the first is read.
        record.instances.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, where + ".instances", SIZE_MAX, [&](const json& item, const std::string& at, size_t i) {
            ReadInstance(item, at, index, i, objectCount, game);
        });
    });
    IfPresent(object, "tiles", [&](const json& list) {
        // The tiles queue the address of their background field, so the vector has to reach its
        // final size first.
        record.tiles.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, where + ".tiles", SIZE_MAX, [&](const json& item, const std::string& at, size_t i) {
            ReadTile(item, at, record.tiles[i], game);
        });
    });
    IfPresent(object, "layers", [&](const json& list) {
        // Sizing the list first keeps the layers in place while their sprite and tile set fields
        // wait in the queues.
        record.layers.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, where + ".layers", INT32_MAX, [&](const json& item, const std::string& at, size_t i) {
            ReadLayer(item, at, record.layers[i], game);
        });
    });
    // "instances" is visited a second time because an instance refers to a layer by name and the
    // layers have just been read. By now the first visit has proved the value to be a list of
    // objects.
    IfPresent(object, "instances", [&](const json& list) { PlaceInstances(list, where + ".instances", record); });
}

// Sets the window's size and its flag bits in the general record. Flags not mentioned keep the
// bits they had before.
void ReadWindow(const json& window, PackGeneral& general)
{
    CheckKeys(window, "window",
              {"width", "height", "fullscreen", "keepAspectRatio", "showCursor", "resizable", "borderless", "splash",
               "noDllCalls", "roamingSaveArea", "flags"});
    IfPresent(window, "width",
              [&](const json& v) { general.windowWidth = uint32_t(Whole(v, "window.width", 1, 16384)); });
    IfPresent(window, "height",
              [&](const json& v) { general.windowHeight = uint32_t(Whole(v, "window.height", 1, 16384)); });
    // The raw number is added to the bits already there, so it can switch flags on but not off; a
    // value of 0 changes nothing. Clearing a bit takes the named key with false.
    IfPresent(window, "flags",
              [&](const json& v) { general.flags |= uint32_t(Whole(v, "window.flags", 0, UINT32_MAX)); });
    // Ties each named key to its bit. A new key needs a row here and an entry in the key list
    // above.
    const struct {
        const char* key;
        uint32_t bit;
    } kFlags[] = {{"fullscreen", GENERAL_FLAG_FULLSCREEN},   {"keepAspectRatio", GENERAL_FLAG_KEEP_ASPECT},
                  {"showCursor", GENERAL_FLAG_SHOW_CURSOR},  {"resizable", GENERAL_FLAG_RESIZABLE},
                  {"noDllCalls", GENERAL_FLAG_NO_DLL_CALLS}, {"roamingSaveArea", GENERAL_FLAG_ROAMING_SAVE_AREA},
                  {"borderless", GENERAL_FLAG_BORDERLESS},   {"splash", GENERAL_FLAG_SPLASH}};
    // Runs after the raw "flags", so a named key has the last word: with the fullscreen bit set in
    // "flags" and "fullscreen": false, the bit ends up cleared.
    for (const auto& flag : kFlags)
        IfPresent(window, flag.key, [&](const json& v) {
            if (Flag(v, std::string("window.") + flag.key)) {
                general.flags |= flag.bit;
            } else {
                // Clears this one bit and leaves the others alone, which matters because some may
                // be on by default or come from "flags".
                general.flags &= ~flag.bit;
            }
        });
}

// Most settings go to a field of their own, while the sleep margin, the draw colour and the
// version become named constants with text values, appended to the same list as the constants of
// the description.
void ReadOptions(const json& options, PackOptions& input)
{
    CheckKeys(options, "options",
              {"fullscreen", "audioGroups", "showCursor", "altEnterFullscreen", "freezeWhenInactive", "errorsFatal",
               "collisionCompatibility", "fileSandboxOff", "copyOnWriteArrays", "windowColour", "sleepMargin",
               "drawColour", "version", "constants"});
    const struct {
        const char* key;
        bool PackOptions::*field;
    } kFlags[] = {{"fullscreen", &PackOptions::fullscreen},
                  {"audioGroups", &PackOptions::audioGroups},
                  {"showCursor", &PackOptions::showCursor},
                  {"altEnterFullscreen", &PackOptions::altEnterFullscreen},
                  {"freezeWhenInactive", &PackOptions::freezeWhenInactive},
                  {"errorsFatal", &PackOptions::errorsFatal},
                  {"collisionCompatibility", &PackOptions::collisionCompatibility},
                  {"fileSandboxOff", &PackOptions::fileSandboxOff},
                  {"copyOnWriteArrays", &PackOptions::copyOnWriteArrays}};
    // Absent keys leave their fields alone. ReadDescription relies on this for "audioGroups",
    // which it switches on before calling here.
    for (const auto& flag : kFlags)
        IfPresent(options, flag.key,
                  [&](const json& v) { input.*flag.field = Flag(v, std::string("options.") + flag.key); });
    IfPresent(options, "windowColour",
              [&](const json& v) { input.windowColour = uint32_t(Whole(v, "options.windowColour", 0, 0xFFFFFF)); });
    // Kept as a constant and not as a field: a margin of 10 becomes the pair "@@SleepMargin" and
    // "10". Without the key no constant is added.
    IfPresent(options, "sleepMargin", [&](const json& v) {
        input.constants.emplace_back("@@SleepMargin", std::to_string(Whole(v, "options.sleepMargin", 0, INT32_MAX)));
    });
    IfPresent(options, "drawColour", [&](const json& v) {
        input.constants.emplace_back("@@DrawColour", std::to_string(Whole(v, "options.drawColour", 0, 0xFFFFFF)));
    });
    // Either part of the version may be left out, and then its constant is not added.
    IfPresent(options, "version", [&](const json& version) {
        CheckKeys(version, "options.version", {"major", "minor"});
        IfPresent(version, "major", [&](const json& v) {
            input.constants.emplace_back("VersionMajor",
                                         std::to_string(Whole(v, "options.version.major", 0, INT32_MAX)));
        });
        IfPresent(version, "minor", [&](const json& v) {
            input.constants.emplace_back("VersionMinor",
                                         std::to_string(Whole(v, "options.version.minor", 0, INT32_MAX)));
        });
    });
    IfPresent(options, "constants", [&](const json& constants) {
        if (!constants.is_object()) Fail("options.constants", "must be an object of texts");
        for (const auto& item : constants.items()) {
            const std::string where = "options.constants." + item.key();
            // rfind from position 0 matches only at the start, so this is a test for the prefix
            // "@@". Refusing such names and the two version names prevents a second constant of
            // the same name beside the one an option has added.
            if (item.key().rfind("@@", 0) == 0 || item.key() == "VersionMajor" || item.key() == "VersionMinor")
                Fail(where, "is set by its own option");
            input.constants.emplace_back(item.key(), Text(item.value(), where));
        }
    });
}

// Group 0's data go into AUDO, another group's into its own file. A file's extension decides how
// it is kept. null is an empty slot, so later sounds keep their indices.
void ReadSound(const json& object, const std::string& where, PackSound& sound)
{
    // The record stays in the list with its flag off, and its other fields keep their defaults.
    // Later steps have to test the flag before they use the sound.
    if (object.is_null()) {
        sound.present = false;
        return;
    }
    CheckKeys(object, where, {"name", "file", "gain", "group", "streamed", "decompressOnLoad"});
    for (const char* key : {"name", "file"})
        if (!object.contains(key)) Fail(where + "." + key, "is required");
    const FieldReader<PackSound> read{object, where, sound};
    read.Text("name", &PackSound::name);
    read.Text("file", &PackSound::file);
    read.Real("gain", &PackSound::gain);
    // The upper end is tested in ReadDescription, because the names of the audio groups are read
    // after the sounds.
    read.Int("group", &PackSound::group, 0, INT32_MAX);
    read.Flag("streamed", &PackSound::streamed);
    read.Flag("decompressOnLoad", &PackSound::decompressOnLoad);
    // Judged from the file name in the description. The file itself is opened later, by
    // GameDescription_Load.
    const bool wave = Pack_IsWaveFile(sound.file);
    if (!wave && !Pack_IsOggFile(sound.file)) Fail(where + ".file", "must be a .wav or an .ogg file");
    // Both flags are refused for a .wav, so the two lines that follow from them concern .ogg files
    // alone.
    if (wave && (sound.streamed || sound.decompressOnLoad))
        Fail(where, "a .wav file is neither streamed nor decompressed");
    // By here a sound with either flag set is an .ogg. Streaming and decompressing on load exclude
    // each other, and an .ogg with neither flag is accepted.
    if (sound.streamed && sound.decompressOnLoad) Fail(where, "a streamed sound is not decompressed on load");
}

// A group's pages are in the data file unless it is external; its page files are named after it.
void ReadTextureGroup(const json& object, const std::string& where, PackTextureGroup& group)
{
    // Reads one group into its record. That names are not used twice is checked by the caller,
    // which sees the other groups.
    CheckKeys(object, where,
              {"name", "external", "directory", "extension", "pageFormat", "pageSize", "mips", "scalable"});
    if (!object.contains("name")) Fail(where + ".name", "is required");
    const FieldReader<PackTextureGroup> read{object, where, group};
    read.Text("name", &PackTextureGroup::name);
    // The name becomes part of the names of page files, so a slash or backslash would point into
    // another folder. An empty name is refused as well, since images refer to their group by name.
    if (group.name.empty() || group.name.find_first_of("/\\") != std::string::npos)
        Fail(where + ".name", "must be a name without separators");
    read.Flag("external", &PackTextureGroup::external);
    read.Text("directory", &PackTextureGroup::directory);
    read.Text("extension", &PackTextureGroup::extension);
    read.Text("pageFormat", &PackTextureGroup::pageFormat);
    // Taken from the record and not from the JSON, so the default format goes through the same
    // test when the key is absent.
    const std::string& format = group.pageFormat;
    if (format != "fioq" && format != "2zoq" && format != "png" && format != "raw")
        Fail(where + ".pageFormat", Quoted(format) + " is none of \"fioq\", \"2zoq\", \"png\" and \"raw\"");
    // A page side may be 8 to 16384. Values between powers of two pass this test.
    read.Int("pageSize", &PackTextureGroup::pageSize, 8, 16384);
    IfPresent(object, "mips", [&](const json& v) { group.mips = uint32_t(Whole(v, where + ".mips", 0, 16)); });
    read.Flag("scalable", &PackTextureGroup::scalable);
}

// The group's name is stored without a look at "textureGroups"; CheckTextureGroups compares the
// two when everything is read.
void ReadEmbeddedImage(const json& object, const std::string& where, PackEmbeddedImage& image)
{
    CheckKeys(object, where, {"name", "file", "textureGroup"});
    for (const char* key : {"name", "file"})
        if (!object.contains(key)) Fail(where + "." + key, "is required");
    const FieldReader<PackEmbeddedImage> read{object, where, image};
    read.Text("name", &PackEmbeddedImage::name);
    read.Text("file", &PackEmbeddedImage::file);
    read.Text("textureGroup", &PackEmbeddedImage::group);
}

// A channel's points are rows of six numbers: position, value and the two handles.
void ReadAnimCurveChannel(const json& object, const std::string& where, PackAnimCurveChannel& channel)
{
    // Serves the game's animation curves and, through ReadSequenceCurve, the curves inside
    // sequences, so a new key or limit here applies to both.
    CheckKeys(object, where, {"name", "type", "iterations", "points"});
    const FieldReader<PackAnimCurveChannel> read{object, where, channel};
    read.Text("name", &PackAnimCurveChannel::name);
    IfPresent(object, "type", [&](const json& v) {
        const std::string type = Text(v, where + ".type");
        const char* const kTypes[] = {"linear", "smooth", "bezier"};
        bool known = false;
        // The type is stored as the position in the table: "linear" is 0, "smooth" 1 and "bezier"
        // 2. Reordering the names would change what is packed.
        for (uint32_t i = 0; i < 3; ++i)
            if (type == kTypes[i]) {
                channel.type = i;
                known = true;
            }
        if (!known) Fail(where + ".type", Quoted(type) + " is none of \"linear\", \"smooth\" and \"bezier\"");
    });
    IfPresent(object, "iterations",
              [&](const json& v) { channel.iterations = uint32_t(Whole(v, where + ".iterations", 1, 65536)); });
    IfPresent(object, "points", [&](const json& points) {
        ForEachItem(points, where + ".points", SIZE_MAX, [&](const json& point, const std::string& at, size_t) {
            // All six numbers must be given, even where the handles are not wanted: [0.5, 1, 0, 0,
            // 0, 0] is a point at position 0.5 with value 1 and both handles at zero.
            if (!point.is_array() || point.size() != 6) Fail(at, "must be [posx, value, inX, inY, outX, outY]");
            std::array<float, 6> numbers{};
            for (size_t i = 0; i < 6; ++i) numbers[i] = Real(point[i], At(at, i));
            channel.points.push_back(numbers);
        });
    });
}

// A curve must have a name, while its channels may be left out. The channels are sized first and
// then filled by index.
void ReadAnimCurve(const json& object, const std::string& where, PackAnimCurve& curve)
{
    CheckKeys(object, where, {"name", "channels"});
    if (!object.contains("name")) Fail(where + ".name", "is required");
    FieldReader<PackAnimCurve>{object, where, curve}.Text("name", &PackAnimCurve::name);
    IfPresent(object, "channels", [&](const json& list) {
        curve.channels.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, where + ".channels", SIZE_MAX, [&](const json& item, const std::string& at, size_t i) {
            ReadAnimCurveChannel(item, at, curve.channels[i]);
        });
    });
}

// Sequences: a curve of a track or a key is its channels, read as an animation curve's.
PackSequenceCurve ReadSequenceCurve(const json& object, const std::string& where)
{
    CheckKeys(object, where, {"channels"});
    PackSequenceCurve curve;
    IfPresent(object, "channels", [&](const json& list) {
        ForEachItem(list, where + ".channels", SIZE_MAX, [&](const json& item, const std::string& at, size_t) {
            // Read into a temporary of the animation curve's type so that the same checks apply,
            // then copied field by field into the sequence's own channel type.
            PackAnimCurveChannel read;
            ReadAnimCurveChannel(item, at, read);
            PackSequenceCurveChannel& channel = curve.channels.emplace_back();
            // Copied only if the item has the key, so that a channel without a name keeps its own
            // default instead of receiving an empty text as if one had been given.
            if (item.contains("name")) channel.name = read.name;
            channel.type = read.type;
            channel.iterations = read.iterations;
            channel.points = read.points;
        });
    });
    return curve;
}

// One channel of a keyframe: the fields its track's kind writes ("index" names the sprite,
// sound, sequence, image, object or font; a real or colour key's curve by "index" or inline).
void ReadSequenceKey(const json& object, const std::string& where, PackSequenceKey& key)
{
    // The reader does not know the kind of track it serves, so it accepts the fields of all kinds
    // together. Whether the index names something is settled by CheckSequenceKeyframes, which
    // knows the track's model.
    CheckKeys(object, where,
              {"channel", "index", "emitter", "mode", "value", "colour", "bool", "wrap", "alignment", "clip", "text",
               "messages", "curve", "count"});
    const FieldReader<PackSequenceKey> read{object, where, key};
    read.Int("channel", &PackSequenceKey::channel);
    read.Int("index", &PackSequenceKey::index);
    read.Int("emitter", &PackSequenceKey::emitter);
    read.Int("mode", &PackSequenceKey::mode);
    read.Real("value", &PackSequenceKey::value);
    // Stored under another name than the key. CheckSequenceFunctions looks at it: a moment with a
    // count above 0 and a text has that text checked as a function's name.
    read.Int("count", &PackSequenceKey::momentCount);
    read.Flag("clip", &PackSequenceKey::clip);
    // "colour", "bool" and "wrap" share the one field key.word. A key is expected to give one of
    // them; with several, the last one read stands, so "wrap" beats "bool" and "bool" beats
    // "colour".
    IfPresent(object, "colour",
              [&](const json& v) { key.word = uint32_t(Whole(v, where + ".colour", 0, UINT32_MAX)); });
    // Despite its name this takes a whole number and not true or false, because the value is
    // stored as a 32-bit word.
    IfPresent(object, "bool", [&](const json& v) { key.word = uint32_t(Whole(v, where + ".bool", 0, UINT32_MAX)); });
    IfPresent(object, "wrap", [&](const json& v) { key.word = uint32_t(Whole(v, where + ".wrap", 0, UINT32_MAX)); });
    IfPresent(object, "alignment",
              [&](const json& v) { key.alignment = uint32_t(Whole(v, where + ".alignment", 0, UINT32_MAX)); });
    IfPresent(object, "text", [&](const json& v) { key.text = Text(v, where + ".text"); });
    IfPresent(object, "messages", [&](const json& v) { key.messages = Texts(v, where + ".messages"); });
    // A curve given here makes the index irrelevant for real and colour tracks, and
    // CheckSequenceKeyframes then passes over it.
    IfPresent(object, "curve", [&](const json& v) { key.curve = ReadSequenceCurve(v, where + ".curve"); });
}

void ReadSequenceKeyframes(const json& list, const std::string& where, std::vector<PackSequenceKeyframe>& keyframes)
{
    // Used for the keyframes of a track and for the messages and moments of a sequence, which
    // share one layout.
    ForEachItem(list, where, INT32_MAX, [&](const json& object, const std::string& at, size_t) {
        CheckKeys(object, at, {"frame", "length", "stretch", "disabled", "channels"});
        // The reference holds for this item alone, as the next emplace_back may move the vector.
        // Nothing outside keeps an address into it.
        PackSequenceKeyframe& keyframe = keyframes.emplace_back();
        const FieldReader<PackSequenceKeyframe> read{object, at, keyframe};
        read.Real("frame", &PackSequenceKeyframe::frame);
        read.Real("length", &PackSequenceKeyframe::length);
        read.Flag("stretch", &PackSequenceKeyframe::stretch);
        read.Flag("disabled", &PackSequenceKeyframe::disabled);
        IfPresent(object, "channels", [&](const json& channels) {
            ForEachItem(channels, at + ".channels", INT32_MAX, [&](const json& item, const std::string& in, size_t) {
                // The new key is created in place and filled at once. ReadSequenceKey does not add
                // to the same list, so the reference stays good during the call.
                ReadSequenceKey(item, in, keyframe.keys.emplace_back());
            });
        });
    });
}

// Reads a track and, by calling itself, the tracks inside it. ReadSequence starts with a depth of
// 1, and each level adds 1.
void ReadSequenceTrack(const json& object, const std::string& where, PackSequenceTrack& track, int depth)
{
    CheckKeys(object, where,
              {"model", "name", "subType", "traits", "claimsParameter", "tags", "curves", "ownedModels", "tracks",
               "interpolation", "keyframes"});
    if (!object.contains("model")) Fail(where + ".model", "is required");
    // Stands before the nested tracks are read, so it also bounds the recursion: a description
    // nested too deeply ends in a message and not in an exhausted stack.
    if (depth > SEQUENCE_MAX_TRACK_DEPTH) Fail(where, "nests tracks deeper than the runner reads");
    const FieldReader<PackSequenceTrack> read{object, where, track};
    read.Text("model", &PackSequenceTrack::model);
    bool known = false;
    // The first two characters of the model are skipped and the rest must equal a row's name in
    // full, so a row named "abc" would accept "xyabc" but not "xyabcd". The length test comes
    // first because compare throws when its start lies beyond the end, and GameDescription_Parse
    // does not catch that exception.
    for (const SequenceTrackModel& row : kSequenceTrackModels)
        known = known || (track.model.size() >= 2 && track.model.compare(2, std::string::npos, row.name) == 0);
    if (!known) Fail(where + ".model", Quoted(track.model) + " is not a track model");
    // Left unset if the key is absent. CheckSequenceTracks then describes the track by its model
    // instead of by a name.
    IfPresent(object, "name", [&](const json& v) { track.name = Text(v, where + ".name"); });
    read.Int("subType", &PackSequenceTrack::subType);
    read.Int("traits", &PackSequenceTrack::traits);
    read.Flag("claimsParameter", &PackSequenceTrack::claimsParameter);
    IfPresent(object, "interpolation", [&](const json& v) {
        track.interpolation = uint32_t(Whole(v, where + ".interpolation", 0, UINT32_MAX));
    });
    // Tags: [kind] or, for a link, [0, the linked track's id].
    IfPresent(object, "tags", [&](const json& list) {
        ForEachItem(list, where + ".tags", INT32_MAX, [&](const json& tag, const std::string& at, size_t) {
            if (!tag.is_array() || tag.empty() || tag.size() > 2) Fail(at, "must be [kind] or [0, track id]");
            const int32_t kind = Int(tag[0], At(at, 0), INT32_MIN, INT32_MAX);
            // Two conditions must agree: being a link and having two entries. [0, 5] links to
            // track 5, while [0] alone and a second number on another kind are both refused.
            if ((kind == SEQUENCE_TAG_LINK) != (tag.size() == 2)) Fail(at, "a link, and only a link, names a track id");
            // The second number is 0 for a tag that is not a link.
            track.tags.emplace_back(kind, tag.size() == 2 ? Int(tag[1], At(at, 1), INT32_MIN, INT32_MAX) : 0);
        });
    });
    IfPresent(object, "curves", [&](const json& list) {
        ForEachItem(list, where + ".curves", INT32_MAX, [&](const json& item, const std::string& at, size_t) {
            // An inline curve is stored with the curve model's name and its contents, while the
            // entries of "ownedModels" carry a name and no contents.
            track.curves.push_back({SEQUENCE_CURVE_MODEL, ReadSequenceCurve(item, at)});
        });
    });
    // Owned-curve entries of other models: a name each and nothing after it.
    IfPresent(object, "ownedModels", [&](const json& v) {
        // Appended after the inline curves whatever order the keys have in the description,
        // because the two keys are read one after the other.
        for (const std::string& model : Texts(v, where + ".ownedModels")) track.curves.push_back({model, std::nullopt});
    });
    IfPresent(object, "tracks", [&](const json& list) {
        ForEachItem(list, where + ".tracks", INT32_MAX, [&](const json& item, const std::string& at, size_t) {
            // The new sub-track is filled while its parent's list stands still: the nested call
            // adds to the sub-track's own lists, so the reference it was given stays good.
            ReadSequenceTrack(item, at, track.subTracks.emplace_back(), depth + 1);
        });
    });
    IfPresent(object, "keyframes",
              [&](const json& list) { ReadSequenceKeyframes(list, where + ".keyframes", track.keyframes); });
}

// Reads an entry of "sequences" or the sequence inside a sprite; the path passed in tells the two
// apart in messages.
void ReadSequence(const json& object, const std::string& where, PackSequence& sequence)
{
    CheckKeys(object, where,
              {"name", "loopmode", "playbackSpeed", "playbackSpeedType", "length", "xorigin", "yorigin", "volume",
               "messages", "tracks", "events", "moments"});
    const FieldReader<PackSequence> read{object, where, sequence};
    IfPresent(object, "name", [&](const json& v) { sequence.name = Text(v, where + ".name"); });
    read.Int("loopmode", &PackSequence::loopMode);
    read.Real("playbackSpeed", &PackSequence::playbackSpeed);
    read.Int("playbackSpeedType", &PackSequence::playbackSpeedType);
    read.Real("length", &PackSequence::length);
    read.Int("xorigin", &PackSequence::xorigin);
    read.Int("yorigin", &PackSequence::yorigin);
    read.Real("volume", &PackSequence::volume);
    // Messages and moments have the same layout as a track's keyframes and go through the same
    // reader. They differ in where the result is stored.
    IfPresent(object, "messages",
              [&](const json& v) { ReadSequenceKeyframes(v, where + ".messages", sequence.messages); });
    IfPresent(object, "moments",
              [&](const json& v) { ReadSequenceKeyframes(v, where + ".moments", sequence.moments); });
    IfPresent(object, "tracks", [&](const json& list) {
        ForEachItem(list, where + ".tracks", INT32_MAX, [&](const json& item, const std::string& at, size_t) {
            // Top-level tracks count as depth 1, the value from which the nesting limit is
            // measured.
            ReadSequenceTrack(item, at, sequence.tracks.emplace_back(), 1);
        });
    });
    // Event functions: {"event": id, "function": a script's or built-in's name}.
    IfPresent(object, "events", [&](const json& list) {
        ForEachItem(list, where + ".events", INT32_MAX, [&](const json& item, const std::string& at, size_t) {
            CheckKeys(item, at, {"event", "function"});
            // Both keys are needed because an event without a function does nothing. The number
            // must be a position in kSequenceEventIds; the function's name is stored unchecked,
            // since the code manifest needed by CheckSequenceFunctions comes later.
            if (!item.contains("event") || !item.contains("function")) Fail(at, "needs an event and a function");
            // The runner binds the ids of the members it has and passes over any other.
            sequence.eventFunctions.emplace_back(
                Int(item["event"], at + ".event", 0, int64_t(std::size(kSequenceEventIds)) - 1),
                Text(item["function"], at + ".function"));
        });
    });
}

// A kind by its name (names are numbered from first on) or by its number as the chunk stores it.
uint32_t Kind(const json& value, const std::string& where, uint32_t first, std::initializer_list<const char*> names)
{
    // A number passes with the full 32-bit range, so a caller that has to stay within the named
    // kinds tests the result itself, as the sprite reader does.
    if (!value.is_string()) return uint32_t(Whole(value, where, 0, UINT32_MAX));
    const std::string text = value.get<std::string>();
    // Counts up along the names: with first at 1 and the names "string" and "real", the text
    // "real" gives 2. The order of the names at each call therefore fixes the stored numbers.
    uint32_t number = first;
    for (const char* name : names) {
        if (text == name) return number;
        ++number;
    }
    std::string list;
    for (const char* name : names) list += std::string(list.empty() ? "" : ", ") + "\"" + name + "\"";
    // Reached for a text that matches no name. Fail does not return, so the function needs no
    // value here.
    Fail(where, "must be a number or one of " + list + ", not " + Quoted(text));
}

// Value kinds: 1 string, 2 real.
uint32_t ValueKind(const json& value, const std::string& where)
{
    return Kind(value, where, EXTENSION_VALUE_STRING, {"string", "real"});
}

// Name and id are required. The kinds may be left out, and then the record's defaults apply.
void ReadExtensionFunction(const json& object, const std::string& where, PackExtensionFunction& function)
{
    CheckKeys(object, where, {"name", "externalName", "id", "kind", "returnKind", "argKinds"});
    for (const char* key : {"name", "id"})
        if (!object.contains(key)) Fail(where + "." + key, "is required");
    const FieldReader<PackExtensionFunction> read{object, where, function};
    read.Text("name", &PackExtensionFunction::name);
    // Set before the optional key is read, so that the external name equals the function's own
    // name unless the description gives another.
    function.externalName = function.name;
    read.Text("externalName", &PackExtensionFunction::externalName);
    read.Int("id", &PackExtensionFunction::id);
    IfPresent(object, "kind",
              [&](const json& v) { function.kind = uint32_t(Whole(v, where + ".kind", 0, UINT32_MAX)); });
    IfPresent(object, "returnKind", [&](const json& v) { function.returnKind = ValueKind(v, where + ".returnKind"); });
    IfPresent(object, "argKinds", [&](const json& list) {
        // At most 65535 arguments. Their kinds are kept in the order listed, with 1 for a string
        // and 2 for a real.
        ForEachItem(list, where + ".argKinds", 0xFFFF, [&](const json& item, const std::string& at, size_t) {
            function.argKinds.push_back(ValueKind(item, at));
        });
    });
}

// The names in "init" and "final" are stored as they are and compared later, by
// CheckExtensionFunctions, with the extension's functions and the manifest's scripts. An empty
// name means there is nothing to run.
void ReadExtensionFile(const json& object, const std::string& where, PackExtensionFile& file)
{
    CheckKeys(object, where, {"name", "init", "final", "kind", "functions"});
    if (!object.contains("name")) Fail(where + ".name", "is required");
    const FieldReader<PackExtensionFile> read{object, where, file};
    read.Text("name", &PackExtensionFile::name);
    read.Text("init", &PackExtensionFile::init);
    read.Text("final", &PackExtensionFile::final);
    IfPresent(object, "kind", [&](const json& v) { file.kind = uint32_t(Whole(v, where + ".kind", 0, UINT32_MAX)); });
    IfPresent(object, "functions", [&](const json& list) {
        file.functions.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, where + ".functions", INT32_MAX, [&](const json& item, const std::string& at, size_t i) {
            ReadExtensionFunction(item, at, file.functions[i]);
        });
    });
}

void ReadExtension(const json& object, const std::string& where, PackExtension& extension)
{
    CheckKeys(object, where, {"name", "folder", "files", "options"});
    if (!object.contains("name")) Fail(where + ".name", "is required");
    const FieldReader<PackExtension> read{object, where, extension};
    read.Text("name", &PackExtension::name);
    // The folder defaults to the extension's name, so it must be assigned after the name is read
    // and before "folder" can replace it.
    extension.folder = extension.name;
    read.Text("folder", &PackExtension::folder);
    IfPresent(object, "files", [&](const json& list) {
        extension.files.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, where + ".files", INT32_MAX, [&](const json& item, const std::string& at, size_t i) {
            ReadExtensionFile(item, at, extension.files[i]);
        });
    });
    IfPresent(object, "options", [&](const json& list) {
        extension.options.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, where + ".options", INT32_MAX, [&](const json& item, const std::string& at, size_t i) {
            // An option is small enough to be read here: the name is required, while value and
            // kind fall back to the record's defaults.
            PackExtensionOption& option = extension.options[i];
            CheckKeys(item, at, {"name", "value", "kind"});
            if (!item.contains("name")) Fail(at + ".name", "is required");
            const FieldReader<PackExtensionOption> field{item, at, option};
            field.Text("name", &PackExtensionOption::name);
            field.Text("value", &PackExtensionOption::value);
            // Option kinds: 0 Boolean, 1 number, 2 string.
            IfPresent(item, "kind", [&](const json& v) {
                option.kind = Kind(v, at + ".kind", EXTENSION_OPTION_BOOL, {"bool", "number", "string"});
            });
        });
    });
}

// A sprite's frames are one PNG file a frame or a horizontal strip; its box, masks and frames'
// pages are computed when the description is loaded.
void ReadSprite(const json& object, const std::string& where, PackSprite& sprite)
{
    // The slot stays in the list so that later sprites keep their numbers. Its other fields are
    // left at their defaults, and the name lookup in ReadDescription passes over it.
    if (object.is_null()) {
        sprite.present = false;
        return;
    }
    CheckKeys(object, where,
              {"name", "frames", "strip", "origin", "bbox", "collision", "separateMasks", "tolerance", "playbackSpeed",
               "speedType", "nineSlice", "textureGroup", "skeleton", "vector", "sequence"});
    if (!object.contains("name")) Fail(where + ".name", "is required");
    // Adds up how many of the four sources are given and demands exactly one, so a sprite with
    // none and one with two both fail here.
    if (int(object.contains("frames")) + int(object.contains("strip")) + int(object.contains("skeleton")) +
            int(object.contains("vector")) !=
        1)
        Fail(where, "needs one of \"frames\", \"strip\", \"skeleton\" or \"vector\"");
    // The sequence is created in place first and then read into, which avoids copying it. Its
    // tracks are checked later together with those of the game's own list.
    IfPresent(object, "sequence",
              [&](const json& v) { ReadSequence(v, where + ".sequence", sprite.sequence.emplace()); });
    IfPresent(object, "vector", [&](const json& v) { sprite.vectorFile = Text(v, where + ".vector"); });
    IfPresent(object, "skeleton", [&](const json& v) {
        CheckKeys(v, where + ".skeleton", {"json", "atlas"});
        // Tested before the lookups below, because the const operator[] of the JSON library cannot
        // supply a missing key and must be given one that exists.
        if (!v.contains("json") || !v.contains("atlas")) Fail(where + ".skeleton", "needs \"json\" and \"atlas\"");
        PackSkeleton skeleton;
        skeleton.jsonFile = Text(v["json"], where + ".skeleton.json");
        skeleton.atlasFile = Text(v["atlas"], where + ".skeleton.atlas");
        sprite.skeleton = std::move(skeleton);
    });
    const FieldReader<PackSprite> read{object, where, sprite};
    read.Text("name", &PackSprite::name);
    // Refused because objects, layers and rooms find a sprite by its name, and an empty one would
    // match by accident.
    if (sprite.name.empty()) Fail(where + ".name", "must not be empty");
    IfPresent(object, "frames", [&](const json& v) { sprite.frameFiles = Texts(v, where + ".frames"); });
    IfPresent(object, "strip", [&](const json& v) {
        CheckKeys(v, where + ".strip", {"file", "frames"});
        if (!v.contains("file") || !v.contains("frames")) Fail(where + ".strip", "needs \"file\" and \"frames\"");
        sprite.stripFile = Text(v["file"], where + ".strip.file");
        // From 1 to 32767 frames. A strip must say how many it holds, as a single picture does not
        // show where a frame ends.
        sprite.stripFrames = uint32_t(Whole(v["frames"], where + ".strip.frames", 1, 0x7FFF));
    });
    IfPresent(object, "origin", [&](const json& v) {
        if (!v.is_array() || v.size() != 2) Fail(where + ".origin", "must be [x, y]");
        // Both coordinates must fit a signed 16-bit number, -32768 to 32767. Negative ones are
        // accepted, so the origin may lie outside the picture.
        sprite.originX = Int(v[0], where + ".origin[0]", INT16_MIN, INT16_MAX);
        sprite.originY = Int(v[1], where + ".origin[1]", INT16_MIN, INT16_MAX);
    });
    IfPresent(object, "bbox", [&](const json& v) {
        CheckKeys(v, where + ".bbox", {"mode", "rect"});
        IfPresent(v, "mode", [&](const json& m) {
            sprite.bboxMode = Kind(m, where + ".bbox.mode", SPRITE_BBOX_AUTOMATIC, {"automatic", "full", "manual"});
            // Needed for a mode given by number, since Kind lets every 32-bit value through. A
            // mode given by name cannot fail here.
            if (sprite.bboxMode > SPRITE_BBOX_MANUAL) Fail(where + ".bbox.mode", "is out of range");
        });
        IfPresent(v, "rect", [&](const json& r) {
            if (!r.is_array() || r.size() != 4) Fail(where + ".bbox.rect", "must be [left, top, right, bottom]");
            for (size_t i = 0; i < 4; ++i)
                sprite.manualBox[i] = Int(r[i], At(where + ".bbox.rect", i), INT16_MIN, INT16_MAX);
        });
        // Checked after both keys are read, so their order in the description does not matter. In
        // the other modes a "rect" is stored but not required.
        if (sprite.bboxMode == SPRITE_BBOX_MANUAL && !v.contains("rect"))
            Fail(where + ".bbox.rect", "is required in manual mode");
    });
    IfPresent(object, "collision", [&](const json& v) {
        // The description counts precise, rectangle and rotated as 0, 1 and 2, and the table below
        // translates that into the constants the record uses, so the two numberings may differ.
        const uint32_t kind = Kind(v, where + ".collision", 0, {"precise", "rectangle", "rotated"});
        // Guards the lookup two lines down: a larger number would read past the end of the
        // three-entry table.
        if (kind > 2) Fail(where + ".collision", "is out of range");
        const uint32_t record[] = {SPRITE_RECORD_PRECISE, SPRITE_RECORD_RECTANGLE, SPRITE_RECORD_ROTATED};
        sprite.collisionKind = record[kind];
    });
    read.Flag("separateMasks", &PackSprite::separateMasks);
    IfPresent(object, "tolerance",
              [&](const json& v) { sprite.tolerance = uint32_t(Whole(v, where + ".tolerance", 0, 255)); });
    read.Real("playbackSpeed", &PackSprite::playbackSpeed);
    IfPresent(object, "speedType", [&](const json& v) {
        sprite.playbackSpeedType = Kind(v, where + ".speedType", 0, {"perSecond", "perGameFrame"});
        // A number is held to the two named kinds, 0 for "perSecond" and 1 for "perGameFrame".
        if (sprite.playbackSpeedType > 1) Fail(where + ".speedType", "is out of range");
    });
    IfPresent(object, "nineSlice", [&](const json& v) {
        const std::string at = where + ".nineSlice";
        CheckKeys(v, at, {"left", "top", "right", "bottom", "enabled", "tileModes"});
        // Built as a local and stored in the sprite once it has passed the checks. A sprite
        // without the key gets no nine-slice record assigned.
        NineSliceRecord nine;
        const FieldReader<NineSliceRecord> field{v, at, nine};
        field.Int("left", &NineSliceRecord::left, 0, INT16_MAX);
        field.Int("top", &NineSliceRecord::top, 0, INT16_MAX);
        field.Int("right", &NineSliceRecord::right, 0, INT16_MAX);
        field.Int("bottom", &NineSliceRecord::bottom, 0, INT16_MAX);
        // Giving "nineSlice" switches it on. The line has to precede the read of "enabled" so that
        // an explicit false can still switch it off.
        nine.enabled = true;
        field.Flag("enabled", &NineSliceRecord::enabled);
        IfPresent(v, "tileModes", [&](const json& modes) {
            if (!modes.is_array() || modes.size() != NINE_SLICE_TILE_MODES)
                Fail(at + ".tileModes", "must list the left, top, right, bottom and centre modes");
            for (size_t i = 0; i < NINE_SLICE_TILE_MODES; ++i) {
                // The list follows the order left, top, right, bottom, centre. Names are numbered
                // from the stretch mode upwards, in the order given here.
                nine.tileModes[i] = Kind(modes[i], At(at + ".tileModes", i), NINE_SLICE_STRETCH,
                                         {"stretch", "repeat", "mirror", "blankRepeat", "hide"});
                // Limits a mode given by number. The same constant bounds the length of the list
                // and the value of a mode.
                if (nine.tileModes[i] >= NINE_SLICE_TILE_MODES) Fail(At(at + ".tileModes", i), "is out of range");
            }
        });
        sprite.nineSlice = nine;
    });
    read.Text("textureGroup", &PackSprite::textureGroup);
}

// A tile set's "tiles" is the tile count (each tile its own id in every frame) or the ids, each
// tile's framesPerTile frames together.
void ReadTileset(const json& object, const std::string& where, PackTileset& tileset)
{
    // As with sprites, null keeps the number of the later tile sets while marking this one as
    // absent.
    if (object.is_null()) {
        tileset.present = false;
        return;
    }
    CheckKeys(object, where,
              {"name", "image", "tileWidth", "tileHeight", "borderX", "borderY", "columns", "framesPerTile", "tiles",
               "frameTime", "textureGroup"});
    if (!object.contains("name")) Fail(where + ".name", "is required");
    const FieldReader<PackTileset> read{object, where, tileset};
    read.Text("name", &PackTileset::name);
    read.Text("image", &PackTileset::imageFile);
    read.Text("textureGroup", &PackTileset::textureGroup);
    // The layout of the tiles is a record inside the tile set, but its keys stand beside the
    // others in the description. Hence two readers work on the same JSON object, each with its own
    // record.
    BackgroundTilesRecord& tiles = tileset.tiles;
    // Starts at 1 so that a tile set without animation needs no key. The value is the divisor
    // further down, and the limit of the read keeps it from being 0.
    tiles.framesPerTile = 1;
    const FieldReader<BackgroundTilesRecord> field{object, where, tiles};
    field.Int("tileWidth", &BackgroundTilesRecord::tileWidth, 0, INT16_MAX);
    field.Int("tileHeight", &BackgroundTilesRecord::tileHeight, 0, INT16_MAX);
    field.Int("borderX", &BackgroundTilesRecord::borderX, 0, INT16_MAX);
    field.Int("borderY", &BackgroundTilesRecord::borderY, 0, INT16_MAX);
    field.Int("columns", &BackgroundTilesRecord::columns, 0, INT16_MAX);
    // Must be read before "tiles", because both forms of that key depend on it.
    field.Int("framesPerTile", &BackgroundTilesRecord::framesPerTile, 1, INT16_MAX);
    IfPresent(object, "frameTime",
              [&](const json& v) { tiles.frameTime = Whole(v, where + ".frameTime", 0, UINT64_MAX); });
    IfPresent(object, "tiles", [&](const json& v) {
        const std::string at = where + ".tiles";
        if (v.is_array()) {
            for (size_t i = 0; i < v.size(); ++i)
                tileset.tileIds.push_back(uint32_t(Whole(v[i], At(at, i), 0, UINT32_MAX)));
            // With two frames a tile, the ids [0, 1, 2, 3] make two tiles, the first showing 0 and
            // 1. Five ids would leave a tile with one frame and are refused.
            if (tileset.tileIds.size() % size_t(tiles.framesPerTile) != 0)
                Fail(at, "must hold framesPerTile ids for every tile");
            // Keeps the narrowing to int32_t on the next statement from changing the count.
            if (tileset.tileIds.size() / size_t(tiles.framesPerTile) > size_t(INT32_MAX))
                Fail(at, "has too many tiles");
            tiles.tileCount = int32_t(tileset.tileIds.size() / size_t(tiles.framesPerTile));
        } else {
            // The short form: a plain count of at most 1048576 tiles.
            tiles.tileCount = Int(v, at, 0, 0x100000);
            // Writes the ids the long form would have listed, repeating a tile's own number for
            // its frames: three tiles of two frames give 0, 0, 1, 1, 2, 2. Later steps then see
            // one layout whichever form was used.
            for (int32_t t = 0; t < tiles.tileCount; ++t)
                for (int32_t f = 0; f < tiles.framesPerTile; ++f) tileset.tileIds.push_back(uint32_t(t));
        }
    });
}

void ReadFont(const json& object, const std::string& where, PackFont& font)
{
    // An absent font keeps its place in the list. CheckTextureGroups skips it by the same flag.
    if (object.is_null()) {
        font.present = false;
        return;
    }
    CheckKeys(object, where,
              {"name", "file", "family", "size", "bold", "italic", "ranges", "antialias", "textureGroup"});
    if (!object.contains("name")) Fail(where + ".name", "is required");
    // Equal answers mean both keys or neither, so this one comparison demands exactly one source
    // for the typeface.
    if (object.contains("file") == object.contains("family")) Fail(where, "needs either \"file\" or \"family\"");
    const FieldReader<PackFont> read{object, where, font};
    read.Text("name", &PackFont::name);
    if (font.name.empty()) Fail(where + ".name", "must not be empty");
    read.Text("file", &PackFont::file);
    read.Text("family", &PackFont::family);
    read.Real("size", &PackFont::size);
    // Judges the record's value after the read, so a default is held to the same limits. Written
    // as a negated comparison, which would also turn away a value that is not a number.
    if (!(font.size > 0.0f) || font.size > 1000.0f) Fail(where + ".size", "must lie above 0 and at most 1000");
    read.Flag("bold", &PackFont::bold);
    read.Flag("italic", &PackFont::italic);
    read.Flag("antialias", &PackFont::antialias);
    read.Text("textureGroup", &PackFont::textureGroup);
    IfPresent(object, "ranges", [&](const json& v) {
        // The listed ranges replace the default ones instead of adding to them. An empty list
        // therefore leaves the font without ranges.
        font.ranges.clear();
        ForEachItem(v, where + ".ranges", 256, [&](const json& range, const std::string& at, size_t) {
            if (!range.is_array() || range.size() != 2) Fail(at, "must be [first, last]");
            const uint32_t first = uint32_t(Whole(range[0], at + "[0]", 0, 0xFFFF));
            const uint32_t last = uint32_t(Whole(range[1], at + "[1]", 0, 0xFFFF));
            // Equal ends are accepted and stand for a single character, so [65, 65] is the letter
            // A alone. Characters above 0xFFFF cannot be named.
            if (last < first) Fail(at, "ends before it starts");
            font.ranges.push_back({first, last});
        });
    });
}

// A distance-field font: its face (a file or a family), atlas size and range, ranges and tags;
// GameDescription_Load bakes it.
void ReadMsdfFont(const json& object, const std::string& where, PackMsdfFont& font)
{
    // Has no case for null, so a null entry is refused as not being an object. These fonts are
    // also counted directly behind the sprites when a sprite index is checked, which needs the
    // list to have no gaps.
    CheckKeys(object, where, {"name", "file", "family", "size", "distanceRange", "ranges", "tags"});
    if (!object.contains("name")) Fail(where + ".name", "is required");
    if (object.contains("file") == object.contains("family")) Fail(where, "needs either \"file\" or \"family\"");
    font.name = Text(object["name"], where + ".name");
    if (font.name.empty()) Fail(where + ".name", "must not be empty");
    if (object.contains("file")) font.file = Text(object["file"], where + ".file");
    if (object.contains("family")) font.family = Text(object["family"], where + ".family");
    if (object.contains("size")) font.size = int32_t(Whole(object["size"], where + ".size", 4, 256));
    if (object.contains("distanceRange")) {
        font.distanceRange = int32_t(Whole(object["distanceRange"], where + ".distanceRange", 4, 64));
        // The range is shared equally by the two sides of an outline: 8 leaves 4 on each, while 9
        // would not divide into whole numbers.
        if (font.distanceRange % 2 != 0) Fail(where + ".distanceRange", "must be even (the spread on both sides)");
    }
    IfPresent(object, "ranges", [&](const json& v) {
        // Replaces the default ranges, as in the reader of ordinary fonts. The limits are the same
        // too: up to 256 ranges, with characters up to 0xFFFF.
        font.ranges.clear();
        ForEachItem(v, where + ".ranges", 256, [&](const json& range, const std::string& at, size_t) {
            if (!range.is_array() || range.size() != 2) Fail(at, "must be [first, last]");
            const uint32_t first = uint32_t(Whole(range[0], at + "[0]", 0, 0xFFFF));
            const uint32_t last = uint32_t(Whole(range[1], at + "[1]", 0, 0xFFFF));
            if (last < first) Fail(at, "ends before it starts");
            font.ranges.push_back({first, last});
        });
    });
    if (object.contains("tags")) font.tags = Texts(object["tags"], where + ".tags");
}

// A shader names its two GLSL stage files; GameDescription_Load compiles them.
void ReadShader(const json& object, const std::string& where, PackShader& shader)
{
    CheckKeys(object, where, {"name", "vertex", "fragment", "kind"});
    // Both stages are needed along with the name, so a shader with only one of them is refused
    // before any file is opened.
    for (const char* key : {"name", "vertex", "fragment"})
        if (!object.contains(key)) Fail(where + "." + key, "is required");
    const FieldReader<PackShader> read{object, where, shader};
    read.Text("name", &PackShader::name);
    read.Text("vertex", &PackShader::vertexFile);
    read.Text("fragment", &PackShader::fragmentFile);
    read.Int("kind", &PackShader::kind, 0, INT32_MAX);
}

void ReadPath(const json& object, const std::string& where, PackPath& path)
{
    // An absent path keeps its number free, so the paths after it do not shift.
    if (object.is_null()) {
        path.present = false;
        return;
    }
    CheckKeys(object, where, {"name", "kind", "closed", "precision", "points"});
    if (!object.contains("name")) Fail(where + ".name", "is required");
    const FieldReader<PackPath> read{object, where, path};
    read.Text("name", &PackPath::name);
    // Stored as 0 for "straight" and 1 for "smooth"; the number may also be given directly.
    IfPresent(object, "kind", [&](const json& v) { path.kind = Kind(v, where + ".kind", 0, {"straight", "smooth"}); });
    read.Flag("closed", &PackPath::closed);
    IfPresent(object, "precision",
              [&](const json& v) { path.precision = uint32_t(Whole(v, where + ".precision", 0, 8)); });
    IfPresent(object, "points", [&](const json& points) {
        ForEachItem(points, where + ".points", INT32_MAX, [&](const json& point, const std::string& at, size_t) {
            // The three numbers are position and speed at the point, so [100, 50, 100] needs its
            // last entry even if the speed does not vary. Points keep the order in which they are
            // listed.
            if (!point.is_array() || point.size() != 3) Fail(at, "must be [x, y, speed]");
            path.points.push_back({Real(point[0], At(at, 0)), Real(point[1], At(at, 1)), Real(point[2], At(at, 2))});
        });
    });
}

void ReadLanguages(const json& object, PackLanguages& languages)
{
    CheckKeys(object, "languages", {"entries", "languages"});
    // Has to be read before the languages, since each one's texts are counted against these
    // entries.
    IfPresent(object, "entries", [&](const json& v) { languages.entries = Texts(v, "languages.entries"); });
    IfPresent(object, "languages", [&](const json& list) {
        languages.languages.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, "languages.languages", INT32_MAX, [&](const json& item, const std::string& at, size_t i) {
            CheckKeys(item, at, {"name", "region", "texts"});
            PackLanguage& language = languages.languages[i];
            const FieldReader<PackLanguage> read{item, at, language};
            read.Text("name", &PackLanguage::name);
            read.Text("region", &PackLanguage::region);
            IfPresent(item, "texts", [&](const json& v) { language.texts = Texts(v, at + ".texts"); });
            // Texts belong to entries by position, so the two lists must be equally long. A
            // language that leaves out "texts" passes only if there are no entries.
            if (language.texts.size() != languages.entries.size()) Fail(at + ".texts", "needs one text per entry");
        });
    });
}

void ReadTags(const json& object, PackTagNames& tags)
{
    // The keys are names of assets and not fixed words, so CheckKeys cannot be used and the type
    // is tested here on its own.
    if (!object.is_object()) Fail("tags", "must be an object of asset names");
    // Stores one pair for each asset: its name and the list of its tags. A fault in a tag is
    // reported under "tags" and the asset's name.
    for (const auto& item : object.items()) tags.emplace_back(item.key(), Texts(item.value(), "tags." + item.key()));
}

// An index into one of the game's lists, -1 standing for none: a slot that does not exist or is
// empty would pack and then draw, play or make nothing without a word.
template <class List>
void CheckIndex(const std::string& where, int32_t index, const List& list, size_t extra, const char* kind,
                const char* key, const std::string& context)
{
    // None is a valid reference, so it passes before the range is looked at.
    if (index == -1) return;
    // The extra slots follow the list in the numbering. With ten sprites and two distance-field
    // fonts the indices 0 to 11 are accepted, of which 10 and 11 belong to the fonts.
    const size_t count = list.size() + extra;
    const std::string said = context.empty() ? "" : " (" + context + ")";
    // The sign is tested first, since a negative index cast to size_t would become a huge number
    // and the comparison would then work by luck of wrapping.
    if (index < 0 || size_t(index) >= count)
        Fail(where, std::to_string(index) + " names no " + kind + " of " + Quoted(key) + ", which has " +
                        std::to_string(count) + said);
    // Compiled in only for lists whose entries have a present flag, so the same function serves
    // lists that cannot hold empty slots.
    if constexpr (requires { list[0].present; }) {
        // The first condition keeps an index of an extra slot from being used on the list, which
        // has no entry for it.
        if (size_t(index) < list.size() && !list[size_t(index)].present)
            Fail(where, std::to_string(index) + " names an empty slot of " + Quoted(key) + said);
    }
}

// Goes through a stream because std::to_string would write a frame of 12 as "12.000000", where the
// stream writes "12".
std::string FrameText(float frame)
{
    std::ostringstream text;
    text << frame;
    return text.str();
}

// What each keyframe channel's "index" names, by its track's model: the graphic track's sprite,
// the audio track's sound, the sequence track's sequence, the instance track's object, and a real
// or colour key's animation curve when it embeds none. A text key's font is left alone: one the
// game lacks draws in the runner's own font, which games rely on.
void CheckSequenceKeyframes(const PackGame& game, const PackSequenceTrack& track, const std::string& where,
                            const std::string& owner)
{
    // The row's type number drives the switch below. The model was already matched against this
    // table when the track was read, by the same comparison that skips two characters.
    int32_t type = 0;
    for (const SequenceTrackModel& row : kSequenceTrackModels)
        if (track.model.size() >= 2 && track.model.compare(2, std::string::npos, row.name) == 0) type = row.type;
    for (size_t k = 0; k < track.keyframes.size(); ++k) {
        const PackSequenceKeyframe& keyframe = track.keyframes[k];
        // Travels with each check as the text in brackets at the end of a message, so that the
        // reader of the message finds the keyframe by its frame as well as by its position.
        const std::string context = owner + ", the keyframe at frame " + FrameText(keyframe.frame);
        for (size_t c = 0; c < keyframe.keys.size(); ++c) {
            const PackSequenceKey& key = keyframe.keys[c];
            // Gives a path such as "sequences[0].tracks[1].keyframes[2].channels[0].index".
            const std::string at = At(At(where + ".keyframes", k) + ".channels", c) + ".index";
            switch (type) {
            case 1: // the distance-field fonts' sprites follow the listed ones
                CheckIndex(at, key.index, game.sprites, game.msdfFonts.size(), "sprite", "sprites", context);
                break;
            case 2:
                CheckIndex(at, key.index, game.sounds, 0, "sound", "sounds", context);
                break;
            case 3:
            case 4:
                // Real and colour tracks share this case. The index matters when the key has no
                // curve of its own, and then it must be -1 or name an entry of "animCurves".
                if (!key.curve) CheckIndex(at, key.index, game.animCurves, 0, "curve", "animCurves", context);
                break;
            case 7:
                CheckIndex(at, key.index, game.sequences, 0, "sequence", "sequences", context);
                break;
            case 14:
                CheckIndex(at, key.index, game.objects, 0, "object", "objects", context);
                break;
            // Tracks of other types have their index accepted unseen, the text track among them.
            default:
                break;
            }
        }
    }
}

// Works down through nested tracks by calling itself. The depth was limited when the tracks were
// read, so the recursion has an end.
void CheckSequenceTracks(const PackGame& game, const std::vector<PackSequenceTrack>& tracks, const std::string& where,
                         const std::string& sequence)
{
    for (size_t i = 0; i < tracks.size(); ++i) {
        const PackSequenceTrack& track = tracks[i];
        const std::string at = At(where + ".tracks", i);
        const std::string owner = sequence + ", " +
                                  (track.name ? "track " + Quoted(*track.name)
                                              : "a track of model " + Quoted(track.model));
        CheckSequenceKeyframes(game, track, at, owner);
        // The path grows with each level, as in "sequences[0].tracks[1].tracks[0]", while the
        // sequence's name is handed on unchanged. A message therefore names the sequence and the
        // track at fault, not the tracks in between.
        CheckSequenceTracks(game, track.subTracks, at, sequence);
    }
}

// The sequences of the table and those of the sprites, each with its key and how messages name it.
template <class Each>
void ForEachSequence(const PackGame& game, Each&& each)
{
    // Gives the callback the sequence, its path and a readable name. One without a name is called
    // by its number, such as "sequence 4".
    for (size_t i = 0; i < game.sequences.size(); ++i) {
        const PackSequence& sequence = game.sequences[i];
        each(sequence, At("sequences", i),
             sequence.name ? "sequence " + Quoted(*sequence.name) : "sequence " + std::to_string(i));
    }
    // Sequences inside sprites get the same treatment as listed ones, so a check built on this
    // function covers both. Empty sprite slots are skipped.
    for (size_t i = 0; i < game.sprites.size(); ++i)
        if (game.sprites[i].present && game.sprites[i].sequence)
            each(*game.sprites[i].sequence, At("sprites", i) + ".sequence",
                 "the sequence of the sprite " + Quoted(game.sprites[i].name));
}

// Must run after all lists of the description are read, since a keyframe can refer to sprites,
// sounds, curves, sequences and objects, whichever order they stand in.
void CheckSequenceReferences(const PackGame& game)
{
    ForEachSequence(game, [&](const PackSequence& sequence, const std::string& where, const std::string& named) {
        CheckSequenceTracks(game, sequence.tracks, where, named);
    });
    for (size_t r = 0; r < game.rooms.size(); ++r) {
        const PackRoom& room = game.rooms[r];
        // Left empty for a room without a name, in which case CheckIndex leaves out the brackets
        // at the end of its message.
        const std::string ofRoom = room.name.empty() ? "" : "the room " + Quoted(room.name);
        for (size_t i = 0; i < room.sequences.size(); ++i)
            CheckIndex(At(At("rooms", r) + ".sequences", i), room.sequences[i], game.sequences, 0, "sequence",
                       "sequences", ofRoom);
        // Layers hold sequences apart from the room's own list, so both are walked. ReadLayer has
        // already refused negative numbers here, while the room's list may contain -1.
        for (size_t l = 0; l < room.layers.size(); ++l)
            for (size_t e = 0; e < room.layers[l].sequences.size(); ++e)
                CheckIndex(At(At(At("rooms", r) + ".layers", l) + ".sequences", e) + ".sequence",
                           room.layers[l].sequences[e].sequence, game.sequences, 0, "sequence", "sequences", ofRoom);
    }
}

// Every image joins its texture group by name when the pages are laid out; one of a group
// "textureGroups" lacks would stop the pack there without saying which entry named it, and a
// skeleton sprite's would go into no group at all.
void CheckTextureGroups(const PackGame& game)
{
    const std::vector<PackTextureGroup>& groups = game.textures.groups;
    std::string listed;
    // Prepares the list of group names once for the messages, before the many calls of the check.
    for (const PackTextureGroup& group : groups) listed += (listed.empty() ? "" : ", ") + Quoted(group.name);
    const auto check = [&](const std::string& where, const std::string& group, const std::string& owner) {
        // Without "textureGroups" the single name accepted is "default". As soon as groups are
        // listed, "default" must be among them if an entry uses it: with "ui" as the one group, a
        // sprite that names no group is refused.
        bool known = groups.empty() && group == "default";
        for (const PackTextureGroup& candidate : groups) known = known || candidate.name == group;
        if (known) return;
        Fail(where, Quoted(group) + " names no texture group of \"textureGroups\" (" + owner + "; " +
                        (groups.empty() ? std::string("without \"textureGroups\" the one group is \"default\"")
                                        : "the groups are " + listed) +
                        (group == "default" ? "; \"default\" is the group of an entry that names none" : "") + ")");
    };
    // Embedded images have no empty slots, so no flag is tested here.
    for (size_t i = 0; i < game.textures.embedded.size(); ++i)
        check(At("embeddedImages", i) + ".textureGroup", game.textures.embedded[i].group,
              "the image " + Quoted(game.textures.embedded[i].name));
    for (size_t i = 0; i < game.sprites.size(); ++i) {
        const PackSprite& sprite = game.sprites[i];
        // A sprite made from a vector file is left out of this check, whatever its group says.
        if (sprite.present && sprite.vectorFile.empty())
            check(At("sprites", i) + ".textureGroup", sprite.textureGroup, "the sprite " + Quoted(sprite.name));
    }
    for (size_t i = 0; i < game.tilesets.size(); ++i) {
        const PackTileset& tileset = game.tilesets[i];
        // A tile set without an image has nothing to put on a page, so its group does not matter.
        if (tileset.present && !tileset.imageFile.empty())
            check(At("tilesets", i) + ".textureGroup", tileset.textureGroup, "the tile set " + Quoted(tileset.name));
    }
    // Ordinary fonts name a group as sprites do. The distance-field fonts below have no such key
    // and are checked against the fixed name.
    for (size_t i = 0; i < game.fonts.size(); ++i)
        if (game.fonts[i].present)
            check(At("fonts", i) + ".textureGroup", game.fonts[i].textureGroup,
                  "the font " + Quoted(game.fonts[i].name));
    // A distance-field font's atlas always goes to "default", which it does not name.
    for (size_t i = 0; i < game.msdfFonts.size(); ++i)
        check(At("msdfFonts", i), "default", "the atlas of the font " + Quoted(game.msdfFonts[i].name));
}

// Reads the lists one after another into input, then resolves the queued names, checks references
// between lists and hands out layer ids. Objects come before rooms because instances need their
// count; what refers to a later list goes through a queue or a check at the end. Present rooms are
// finally listed in order as the order of play. It reports a fault by throwing, which leaves input
// half filled.
void ReadDescription(const json& root, PackGame& input)
{
    CheckKeys(root, "game.json",
              {"name",       "displayName", "config",    "gameId",  "majorVersion",  "debugDisabled", "lastInstanceId",
               "lastTileId", "buildValue",  "gameSpeed", "window",  "options",       "features",      "functions",
               "variables",  "objects",     "rooms",     "sounds",  "includedFiles", "textureGroups", "embeddedImages",
               "animCurves", "extensions",  "sprites",   "tilesets", "shaders", "fonts", "paths", "effects", "tags",
               "languages", "sequences", "msdfFonts",
               "audioGroupNames", "bytecode"});
    PackGeneral& general = input.general;
    // Looked up by hand and not with IfPresent, because this is the one key that the root object
    // must have.
    const auto name = root.find("name");
    if (name == root.end()) Fail("name", "is required (the save area's folder name)");
    general.name = Text(*name, "name");
    if (general.name.empty()) Fail("name", "must not be empty");
    IfPresent(root, "displayName", [&](const json& v) { general.displayName = Text(v, "displayName"); });
    IfPresent(root, "config", [&](const json& v) { general.configName = Text(v, "config"); });
    IfPresent(root, "gameId", [&](const json& v) { general.gameId = uint32_t(Whole(v, "gameId", 0, UINT32_MAX)); });
    IfPresent(root, "majorVersion",
              [&](const json& v) { general.majorVersion = int32_t(Whole(v, "majorVersion", 0, INT32_MAX)); });
    IfPresent(root, "debugDisabled", [&](const json& v) { general.debugDisabled = Flag(v, "debugDisabled"); });
    IfPresent(root, "lastInstanceId",
              [&](const json& v) { general.lastInstanceId = uint32_t(Whole(v, "lastInstanceId", 100000, INT32_MAX)); });
    IfPresent(root, "lastTileId",
              [&](const json& v) { general.lastTileId = uint32_t(Whole(v, "lastTileId", 0, INT32_MAX)); });
    IfPresent(root, "buildValue", [&](const json& v) { general.buildValue = Whole(v, "buildValue", 0, UINT64_MAX); });
    IfPresent(root, "gameSpeed", [&](const json& v) {
        // Catches negative numbers alone. A value that is no number skips the test, and Real
        // reports it on the next line. A speed of 0 is accepted.
        if (v.is_number() && v.get<double>() < 0) Fail("gameSpeed", "must be a number of 0 or more");
        general.gameSpeed = Real(v, "gameSpeed");
    });
    IfPresent(root, "window", [&](const json& v) { ReadWindow(v, general); });
    // A described game has sound unless it says otherwise: without the audio flag the runner
    // leaves the audio system off and every sound silent.
    input.options.audioGroups = true;
    IfPresent(root, "options", [&](const json& v) { ReadOptions(v, input.options); });
    IfPresent(root, "features", [&](const json& v) { input.features = Texts(v, "features"); });
    IfPresent(root, "functions", [&](const json& v) { input.functions = Texts(v, "functions"); });
    IfPresent(root, "bytecode", [&](const json& v) { input.bytecodeFiles = Texts(v, "bytecode"); });
    IfPresent(root, "variables", [&](const json& v) { input.variables = Texts(v, "variables"); });
    IfPresent(root, "objects", [&](const json& list) {
        // Sized before the first object is read, for two reasons: the count bounds the parents,
        // and the queues hold addresses of the sprite and mask fields.
        input.objects.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, "objects", SIZE_MAX, [&](const json& item, const std::string& at, size_t i) {
            ReadObject(item, at, i, input.objects.size(), input);
        });
    });
    // Objects are complete at this point, so an event may name one that is listed after its own.
    // The result is the object's index, written into the event's subtype.
    for (const PackGame::EventObjectName& named : input.eventObjectNames) {
        // The list's size serves as the mark for not found, since no index reaches it. The search
        // runs to the end, so of two present objects with one name the later is taken.
        size_t found = input.objects.size();
        for (size_t i = 0; i < input.objects.size(); ++i)
            if (input.objects[i].present && input.objects[i].name == named.name) found = i;
        if (found == input.objects.size()) Fail(named.where, Quoted(named.name) + " names no object of \"objects\"");
        input.objects[named.object].events[named.event].subtype = int32_t(found);
    }
    input.eventObjectNames.clear();
    IfPresent(root, "rooms", [&](const json& list) {
        // Instances, tiles and layers refer to their room by index or by address, so the rooms too
        // get their final number first.
        input.rooms.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, "rooms", SIZE_MAX, [&](const json& item, const std::string& at, size_t i) {
            ReadRoom(item, at, i, input.objects.size(), input);
        });
    });
    IfPresent(root, "includedFiles", [&](const json& v) { input.includedFiles = Text(v, "includedFiles"); });
    IfPresent(root, "sounds", [&](const json& list) {
        input.sounds.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, "sounds", SIZE_MAX,
                    [&](const json& item, const std::string& at, size_t i) { ReadSound(item, at, input.sounds[i]); });
    });
    // Group 0, the default group, first; without names every sound is in group 0.
    IfPresent(root, "audioGroupNames", [&](const json& v) { input.audioGroupNames = Texts(v, "audioGroupNames"); });
    // Without group names there is one group, number 0, hence the maximum with 1. With three names
    // the groups are 0 to 2. Empty slots are not tested, as their group has no meaning.
    for (size_t i = 0; i < input.sounds.size(); ++i)
        if (input.sounds[i].present && size_t(input.sounds[i].group) >= std::max<size_t>(input.audioGroupNames.size(), 1))
            Fail("sounds[" + std::to_string(i) + "].group",
                 std::to_string(input.sounds[i].group) + " names no group of audioGroupNames (the groups are 0 to " +
                     std::to_string(std::max<size_t>(input.audioGroupNames.size(), 1) - 1) + ")");
    IfPresent(root, "textureGroups", [&](const json& list) {
        input.textures.groups.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, "textureGroups", 0x7FFF, [&](const json& item, const std::string& at, size_t i) {
            ReadTextureGroup(item, at, input.textures.groups[i]);
            // Compares the group just read with those before it, so the message can point to the
            // earlier one. Unique names matter because images find their group by name.
            for (size_t j = 0; j < i; ++j)
                if (input.textures.groups[j].name == input.textures.groups[i].name)
                    Fail(at + ".name", Quoted(input.textures.groups[i].name) + " is taken twice (textureGroups[" +
                                           std::to_string(j) + "] has it)");
        });
    });
    IfPresent(root, "embeddedImages", [&](const json& list) {
        input.textures.embedded.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, "embeddedImages", SIZE_MAX, [&](const json& item, const std::string& at, size_t i) {
            ReadEmbeddedImage(item, at, input.textures.embedded[i]);
        });
    });
    IfPresent(root, "animCurves", [&](const json& list) {
        input.animCurves.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, "animCurves", INT32_MAX, [&](const json& item, const std::string& at, size_t i) {
            ReadAnimCurve(item, at, input.animCurves[i]);
        });
    });
    IfPresent(root, "sequences", [&](const json& list) {
        // The sequences are read after the rooms that use them, so references to them are plain
        // numbers until CheckSequenceReferences runs.
        input.sequences.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, "sequences", INT32_MAX, [&](const json& item, const std::string& at, size_t i) {
            ReadSequence(item, at, input.sequences[i]);
        });
    });
    IfPresent(root, "extensions", [&](const json& list) {
        input.extensions.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, "extensions", INT32_MAX, [&](const json& item, const std::string& at, size_t i) {
            ReadExtension(item, at, input.extensions[i]);
        });
    });
    IfPresent(root, "shaders", [&](const json& list) {
        input.shaders.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, "shaders", INT32_MAX,
                    [&](const json& item, const std::string& at, size_t i) { ReadShader(item, at, input.shaders[i]); });
    });
    IfPresent(root, "sprites", [&](const json& list) {
        // Objects and layers that name a sprite were read earlier and wait in the queue. The
        // lookup has to follow this list.
        input.sprites.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, "sprites", INT32_MAX,
                    [&](const json& item, const std::string& at, size_t i) { ReadSprite(item, at, input.sprites[i]); });
    });
    IfPresent(root, "tilesets", [&](const json& list) {
        input.tilesets.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, "tilesets", INT32_MAX, [&](const json& item, const std::string& at, size_t i) {
            ReadTileset(item, at, input.tilesets[i]);
        });
    });
    IfPresent(root, "fonts", [&](const json& list) {
        input.fonts.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, "fonts", INT32_MAX,
                    [&](const json& item, const std::string& at, size_t i) { ReadFont(item, at, input.fonts[i]); });
    });
    IfPresent(root, "msdfFonts", [&](const json& list) {
        input.msdfFonts.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, "msdfFonts", INT32_MAX, [&](const json& item, const std::string& at, size_t i) {
            ReadMsdfFont(item, at, input.msdfFonts[i]);
        });
    });
    IfPresent(root, "effects", [&](const json& list) {
        input.effects.resize(list.is_array() ? list.size() : 0);
        // Both keys are required. An effect is stored as a name and a file, and
        // GameDescription_Load reads the file.
        ForEachItem(list, "effects", INT32_MAX, [&](const json& item, const std::string& at, size_t i) {
            CheckKeys(item, at, {"name", "file"});
            for (const char* key : {"name", "file"})
                if (item.find(key) == item.end()) Fail(at + "." + key, "is required");
            input.effects[i].name = Text(item["name"], at + ".name");
            input.effects[i].file = Text(item["file"], at + ".file");
        });
    });
    IfPresent(root, "paths", [&](const json& list) {
        input.paths.resize(list.is_array() ? list.size() : 0);
        ForEachItem(list, "paths", INT32_MAX,
                    [&](const json& item, const std::string& at, size_t i) { ReadPath(item, at, input.paths[i]); });
    });
    IfPresent(root, "tags", [&](const json& v) { ReadTags(v, input.tags); });
    IfPresent(root, "languages", [&](const json& v) { ReadLanguages(v, input.languages); });
    // Writes the index through the stored address, which is still good because the vectors holding
    // the fields have kept their size since. Absent sprites are passed over, and with a name used
    // twice the later sprite is taken.
    for (const PackGame::SpriteName& named : input.spriteNames) {
        size_t found = input.sprites.size();
        for (size_t i = 0; i < input.sprites.size(); ++i)
            if (input.sprites[i].present && input.sprites[i].name == named.name) found = i;
        if (found == input.sprites.size()) Fail(named.where, Quoted(named.name) + " names no sprite of \"sprites\"");
        *named.field = int32_t(found);
    }
    // The entries hold addresses into this PackGame, so the queue is emptied before the result is
    // moved to the caller.
    input.spriteNames.clear();
    // The same procedure for tile sets, with a queue of its own, so a sprite and a tile set may
    // share a name.
    for (const PackGame::SpriteName& named : input.tilesetNames) {
        size_t found = input.tilesets.size();
        for (size_t i = 0; i < input.tilesets.size(); ++i)
            if (input.tilesets[i].present && input.tilesets[i].name == named.name) found = i;
        if (found == input.tilesets.size())
            Fail(named.where, Quoted(named.name) + " names no tile set of \"tilesets\"");
        *named.field = int32_t(found);
    }
    input.tilesetNames.clear();
    // Placed after both name queues, when the lists these checks compare against are complete.
    CheckSequenceReferences(input);
    CheckTextureGroups(input);
    // Layers without an id get ids above every id given, unique over the game.
    int32_t nextLayerId = 0;
    // Finds the highest id given in the whole game, not just in one room.
    for (const PackRoom& room : input.rooms)
        for (const PackLayer& layer : room.layers) nextLayerId = std::max(nextLayerId, layer.id);
    // With 3 and 7 given, two layers without an id receive 8 and 9. If none is given, numbering
    // starts at 1. The first pass must be complete before this one, or a new id could meet one
    // given in a later room.
    for (PackRoom& room : input.rooms)
        for (PackLayer& layer : room.layers)
            if (layer.id < 0) layer.id = ++nextLayerId;
    // Checked here as well as by the build, so that a description the reader takes always builds.
    uint32_t instanceIds = 0;
    std::string instanceIdError;
    // The resulting counter is not used here; what matters is whether the call succeeds and which
    // message it leaves. It needs the rooms, and so comes after they are read.
    if (!Pack_InstanceIdCounter(general.lastInstanceId, PACK_BASE_INSTANCE_ID, input.rooms, &instanceIds,
                                &instanceIdError))
        Fail("lastInstanceId", instanceIdError);
    // The game plays its rooms in the order they are listed; without an order no room would
    // ever start.
    for (size_t i = 0; i < input.rooms.size(); ++i)
        if (input.rooms[i].present) general.roomOrder.push_back(uint32_t(i));
}

} // namespace

// Returns true and fills *input, or returns false and sets *error. Faults in the description and
// errors of the JSON library both end here, the latter with "game.json: " in front because they
// carry no path of a key.
bool GameDescription_Parse(const std::string& text, PackGame* input, std::string* error)
{
    try {
        // The description is read into a local and moved out on success, so a failed call leaves
        // the caller's *input as it was.
        PackGame parsed;
        ReadDescription(json::parse(text), parsed);
        *input = std::move(parsed);
        return true;
    } catch (const DescriptionError& e) {
        *error = e.what();
    } catch (const json::exception& e) {
        *error = std::string("game.json: ") + e.what();
    }
    return false;
}

// The listings of "bytecode", assembled in order.
static bool ReadBytecode(const std::string& base, PackGame* input, std::string* error)
{
    // The listings are assembled into one common list, so their order in "bytecode" decides the
    // index an entry gets in the manifest. The first listing that cannot be read or assembled ends
    // the work.
    for (size_t i = 0; i < input->bytecodeFiles.size(); ++i) {
        const std::string& name = input->bytecodeFiles[i];
        // Opened in binary mode so that the text reaches the assembler without a translation of
        // line ends.
        std::ifstream file(base + "/" + name, std::ios::binary);
        if (!file) {
            *error = "bytecode[" + std::to_string(i) + "]: cannot read the listing \"" + name + "\"";
            return false;
        }
        std::ostringstream text;
        text << file.rdbuf();
        if (!Assembler_Assemble(text.str(), name, &input->bytecode, error)) return false;
    }
    return true;
}

// Builds the manifest from the assembled entries, for use with GameDescription_ResolveCode. Call
// it after the bytecode is loaded; without listings the result is empty.
std::vector<CodeManifestEntry> GameDescription_BytecodeManifest(const PackGame& input)
{
    // A search from the end that may start no later than position 0 finds the text only at its
    // very beginning.
    const auto startsWith = [](const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; };
    std::vector<CodeManifestEntry> manifest;
    for (size_t i = 0; i < input.bytecode.size(); ++i) {
        const std::string& name = input.bytecode[i].name;
        // The kind follows from the name: "twl_Script_jump" is a script, and a name with neither
        // prefix counts as an object event, which takes in room and instance code as well.
        const CodeKind kind = startsWith(name, "twl_GlobalScript_") ? CODE_KIND_GLOBAL_SCRIPT
                              : startsWith(name, "twl_Script_")     ? CODE_KIND_SCRIPT
                                                                    : CODE_KIND_OBJECT_EVENT;
        // The index is the entry's position in input.bytecode, so that list must not be reordered
        // once the manifest is made.
        manifest.push_back({int32_t(i), kind, name, false});
    }
    return manifest;
}

// Unlike GameDescription_Parse this can leave *input changed when it fails: the stages after the
// parse work on it directly, and one of them may stop halfway through the chain.
bool GameDescription_Load(const std::string& path, PackGame* input, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot read \"" + path + "\"";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // Files named in the description are looked up from the folder it lies in: "data/game.json"
    // gives "data", and a bare "game.json" has no parent and gives ".".
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const std::string base = folder.empty() ? "." : folder.string();
    // The order carries meaning. The images and fonts are gathered into textures before the pages
    // are laid out, the shaders are compiled before the effect files that take them, and the
    // sprites are prepared last, from the finished textures. The final comma expression supplies
    // true, so that this last step does not decide the result.
    return GameDescription_Parse(text.str(), input, error) && ReadBytecode(base, input, error) &&
           Pack_ReadSoundFiles(base, &input->sounds, error) &&
           Pack_ReadEmbeddedImages(base, &input->textures, error) &&
           Pack_ReadSpriteImages(base, &input->sprites, &input->textures, error) &&
           Pack_ReadTilesetImages(base, &input->tilesets, &input->textures, error) &&
           Pack_ReadFonts(base, &input->fonts, &input->textures, error) &&
           Pack_ReadMsdfFonts(base, input, error) &&
           Pack_LayOutTextures(&input->textures, error) &&
           Pack_CompileShaders(base, &input->shaders, error) &&
           Pack_ReadEffectFiles(base, &input->effects, input->shaders, error) &&
           (Pack_PrepareSprites(&input->sprites, input->textures), true);
}

namespace {

// Both the name and the kind must match, so a global script's entry or an object event of that
// name does not count.
bool IsScript(const std::vector<CodeManifestEntry>& manifest, const std::string& name)
{
    for (const CodeManifestEntry& entry : manifest)
        if (entry.kind == CODE_KIND_SCRIPT && entry.name == name) return true;
    return false;
}

// Looks through the files of one extension for the name that scripts use, not for the external
// name.
bool IsExtensionFunction(const PackExtension& extension, const std::string& name)
{
    for (const PackExtensionFile& file : extension.files)
        for (const PackExtensionFunction& function : file.functions)
            if (function.name == name) return true;
    return false;
}

// A function the data file names by text: the runner looks it up when it loads the sequence,
// and one it does not find leaves the event's member -1, so that calling it raises "attempting
// to call invalid function with script index -1" far from the name. A script of the manifest
// and an extension function are known here; a built-in is not, so it must stand in "functions"
// (or be called by the bytecode), which the load refuses when the runner lacks it.
bool CheckFunctionName(const PackGame& input, const std::vector<CodeManifestEntry>& manifest, const std::string& name,
                       const std::string& where, std::string* error)
{
    // The checks go from the manifest to the extensions, then to "functions" and last to the calls
    // found in the bytecode. Their order affects the cost and not the answer, since one match is
    // enough.
    if (IsScript(manifest, name)) return true;
    for (const PackExtension& extension : input.extensions)
        if (IsExtensionFunction(extension, name)) return true;
    if (std::find(input.functions.begin(), input.functions.end(), name) != input.functions.end()) return true;
    for (const PackCodeEntry& entry : input.bytecode)
        for (const AssembledName& call : entry.calls)
            if (call.name == name) return true;
    *error = where + ": " + Quoted(name) +
             " names no script of the code manifest and no extension function, and no built-in listed in "
             "\"functions\"";
    // Helps with a common slip: for the name "jump" and a manifest with "twl_Script_jump", the
    // message adds the full entry name that was needed.
    if (IsScript(manifest, "twl_Script_" + name))
        *error += " (the script's entry is " + Quoted("twl_Script_" + name) + ")";
    return false;
}

// An extension file's initialisation and finalisation run the script of that name or else the
// package's function of it.
bool CheckExtensionFunctions(const PackGame& input, const std::vector<CodeManifestEntry>& manifest, std::string* error)
{
    // Goes through both names of each extension file and stops at the first unknown one, with a
    // path such as "extensions[0].files[1].init".
    for (size_t e = 0; e < input.extensions.size(); ++e) {
        const PackExtension& extension = input.extensions[e];
        for (size_t f = 0; f < extension.files.size(); ++f) {
            const PackExtensionFile& file = extension.files[f];
            for (const auto& [key, name] : {std::pair{"init", &file.init}, std::pair{"final", &file.final}}) {
                // An empty name means nothing is to be run and passes. The script is looked up
                // with its prefix added, so the description gives the short name here, unlike the
                // functions of sequences, which need the full one.
                if (name->empty() || IsScript(manifest, "twl_Script_" + *name) || IsExtensionFunction(extension, *name))
                    continue;
                *error = At(At("extensions", e) + ".files", f) + "." + key + ": " + Quoted(*name) +
                         " names no function of the extension " + Quoted(extension.name) +
                         " and no script of the code manifest (" + Quoted("twl_Script_" + *name) + ")";
                return false;
            }
        }
    }
    return true;
}

bool CheckSequenceFunctions(const PackGame& input, const std::vector<CodeManifestEntry>& manifest, std::string* error)
{
    // ForEachSequence cannot be stopped from inside, so the flag does it: once a name is unknown,
    // the loop conditions keep the remaining calls from doing anything. That also keeps a later
    // success from covering the failure and a later fault from replacing the first message.
    bool known = true;
    ForEachSequence(input, [&](const PackSequence& sequence, const std::string& where, const std::string&) {
        for (size_t i = 0; i < sequence.eventFunctions.size() && known; ++i)
            known = CheckFunctionName(input, manifest, sequence.eventFunctions[i].second,
                                      At(where + ".events", i) + ".function", error);
        for (size_t k = 0; k < sequence.moments.size() && known; ++k)
            for (size_t c = 0; c < sequence.moments[k].keys.size() && known; ++c) {
                const PackSequenceKey& key = sequence.moments[k].keys[c];
                // A moment has a function to check if its count is above 0 and it has a text.
                // Others are passed over.
                if (key.momentCount > 0 && key.text)
                    known = CheckFunctionName(input, manifest, *key.text,
                                              At(At(where + ".moments", k) + ".channels", c) + ".text", error);
            }
    });
    return known;
}

} // namespace

// Turns the queued code names into the manifest's indices. Call it once the description is loaded
// and the manifest is known. The function names are checked first, so a fault there leaves the
// records untouched; an unknown code name found later may leave part of the indices written.
bool GameDescription_ResolveCode(PackGame* input, const std::vector<CodeManifestEntry>& manifest, std::string* error)
{
    if (!CheckSequenceFunctions(*input, manifest, error) || !CheckExtensionFunctions(*input, manifest, error))
        return false;
    // Each entry remembers its key's path, so a missing name is reported where the description
    // gives it.
    for (const PackCodeName& code : input->codeNames) {
        const CodeManifestEntry* found = nullptr;
        // The search does not stop at a match, so the last of several entries with one name is
        // used.
        for (const CodeManifestEntry& entry : manifest)
            if (entry.name == code.name) found = &entry;
        if (found == nullptr) {
            *error = code.where + ": the code manifest has no entry \"" + code.name + "\"";
            return false;
        }
        // The place tells which of the records owner and item refer to: an object and its event, a
        // room, or a room and its instance.
        switch (code.place) {
        case PackCodeName::OBJECT_EVENT:
            input->objects[code.owner].events[code.item].codeIndex = uint32_t(found->index);
            break;
        case PackCodeName::ROOM_CREATION:
            input->rooms[code.owner].creationCode = found->index;
            break;
        case PackCodeName::INSTANCE_CREATION: {
            PackRoom& room = input->rooms[code.owner];
            room.instances[code.item].creationCode = found->index;
            // The names are kept beside the instances under the same index. A name for instance 3
            // in a list of length 1 makes it 4 long, with empty texts in between for instances
            // that have no creation code; the list can stay shorter than that of the instances.
            if (room.creationCodeNames.size() <= code.item) room.creationCodeNames.resize(code.item + 1);
            room.creationCodeNames[code.item] = code.name;
            break;
        }
        case PackCodeName::INSTANCE_PRE_CREATE:
            input->rooms[code.owner].instances[code.item].preCreateCode = found->index;
            break;
        }
    }
    // Emptied after everything is resolved, so that a second call has no names left to write. On
    // failure the queue is kept.
    input->codeNames.clear();
    return true;
}
