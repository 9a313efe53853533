// The guide's files, saves and JSON (docs/guide/files.md). The keeper's Create event saves a
// struct as JSON text in a file of the save area and reads it back, keeps a setting in an INI
// file, reads a file the game ships among its included files (copied beside the data file), and
// is refused a file outside the two folders a game may use; then the game ends.

#include "script/Kit.h"

using namespace twl;
using namespace twl::literals;

namespace guide_files {

TWL_NAME(name);
TWL_NAME(level);
TWL_NAME(items);

TWL_FUNCTION(json_stringify);
TWL_FUNCTION(json_parse);
TWL_FUNCTION(file_text_open_write);
TWL_FUNCTION(file_text_open_read);
TWL_FUNCTION(file_text_write_string);
TWL_FUNCTION(file_text_read_string);
TWL_FUNCTION(file_text_close);
TWL_FUNCTION(file_exists);
TWL_FUNCTION(ini_open);
TWL_FUNCTION(ini_write_real);
TWL_FUNCTION(ini_read_real);
TWL_FUNCTION(ini_close);
TWL_FUNCTION(array_length);
TWL_FUNCTION(show_debug_message);
TWL_FUNCTION(string);
TWL_FUNCTION(game_end);

void Say(PTObjectBase* self, PTObjectBase* other, const Value& text)
{
    Call(f_show_debug_message, self, other, "files: "_s + text);
}

Value Text(PTObjectBase* self, PTObjectBase* other, const Value& value)
{
    return Call(f_string, self, other, value);
}

} // namespace guide_files

using namespace guide_files;

//  1 var save = { name: "Ada", level: 3, items: ["lamp", "rope"] };
//  2 var f = file_text_open_write("save.json"); file_text_write_string(f, json_stringify(save)); file_text_close(f);
//  3 f = file_text_open_read("save.json"); var loaded = json_parse(file_text_read_string(f)); file_text_close(f);
//  4 show_debug_message("files: " + loaded.name + " is on level " + string(loaded.level) + " with " + string(array_length(loaded.items)) + " items");
//  5 ini_open("settings.ini"); ini_write_real("audio", "volume", 0.8); ini_close();
//  6 ini_open("settings.ini"); show_debug_message("files: the volume setting is " + string(ini_read_real("audio", "volume", 1))); ini_close();
//  7 f = file_text_open_read("welcome.txt"); show_debug_message("files: the included file says \"" + file_text_read_string(f) + "\""); file_text_close(f);
//  8 show_debug_message("files: a file outside the game's folders opens as " + string(file_text_open_write("../outside.txt")));
//  9 game_end();
TWL_OBJECT_EVENT(obj_files_keeper, Create, 0)
{
    frame.Line(1);
    const Value save = Struct({{n_name, "Ada"_s}, {n_level, Real(3)}, {n_items, Array("lamp"_s, "rope"_s)}});
    frame.Line(2);
    Value file = Call(f_file_text_open_write, self, other, "save.json"_s);
    const Value json = Call(f_json_stringify, self, other, save);
    Say(self, other, "the save as JSON: "_s + json);
    Call(f_file_text_write_string, self, other, file, json);
    Call(f_file_text_close, self, other, file);
    frame.Line(3);
    file = Call(f_file_text_open_read, self, other, "save.json"_s);
    const Value loaded = Call(f_json_parse, self, other, Call(f_file_text_read_string, self, other, file));
    Call(f_file_text_close, self, other, file);
    frame.Line(4);
    Say(self, other,
        Get(loaded, n_name) + " is on level "_s + Text(self, other, Get(loaded, n_level)) + " with "_s +
            Text(self, other, Call(f_array_length, self, other, Get(loaded, n_items))) + " items"_s);
    frame.Line(5);
    Call(f_ini_open, self, other, "settings.ini"_s);
    Call(f_ini_write_real, self, other, "audio"_s, "volume"_s, Real(0.8));
    Call(f_ini_close, self, other);
    frame.Line(6);
    Call(f_ini_open, self, other, "settings.ini"_s);
    Say(self, other,
        "the volume setting is "_s +
            Text(self, other, Call(f_ini_read_real, self, other, "audio"_s, "volume"_s, Real(1))));
    Call(f_ini_close, self, other);
    frame.Line(7);
    file = Call(f_file_text_open_read, self, other, "welcome.txt"_s);
    Say(self, other, "the included file says \""_s + Call(f_file_text_read_string, self, other, file) + "\""_s);
    Call(f_file_text_close, self, other, file);
    frame.Line(8);
    Say(self, other,
        "a file outside the game's folders opens as "_s +
            Text(self, other, Call(f_file_text_open_write, self, other, "../outside.txt"_s)));
    frame.Line(9);
    Call(f_game_end, self, other);
}
