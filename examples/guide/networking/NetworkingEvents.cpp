// The guide's HTTP and sockets (docs/guide/networking.md), all on this machine's loopback. The host
// makes a raw TCP server on the first free port from 47100, connects a raw TCP client socket to
// it and sends "hello"; the server echoes it in capitals. Then the host asks its own server for
// /greeting over HTTP: the server answers the request with a plain HTTP response and closes the
// connection, and the HTTP event brings the status and the body. Every step of it is an Async
// Networking event (68) or an HTTP event (62) with its map in async_load; the game ends when the
// HTTP answer is in, or after ten seconds.

#include "script/Kit.h"

using namespace twl;
using namespace twl::literals;

namespace guide_networking {

TWL_NAME(frames);
TWL_NAME(port);
TWL_NAME(server);
TWL_NAME(client);
TWL_NAME(request);
TWL_NAME(async_load);

TWL_FUNCTION(network_create_server_raw);
TWL_FUNCTION(network_create_socket);
TWL_FUNCTION(network_connect_raw);
TWL_FUNCTION(network_send_raw);
TWL_FUNCTION(network_destroy);
TWL_FUNCTION(buffer_create);
TWL_FUNCTION(buffer_write);
TWL_FUNCTION(buffer_read);
TWL_FUNCTION(buffer_tell);
TWL_FUNCTION(buffer_delete);
TWL_FUNCTION(http_get);
TWL_FUNCTION(ds_map_find_value);
TWL_FUNCTION(string_upper);
TWL_FUNCTION(string_pos);
TWL_FUNCTION(string_copy);
TWL_FUNCTION(show_debug_message);
TWL_FUNCTION(string);
TWL_FUNCTION(game_end);

constexpr double kTcp = 0;                          // network_socket_tcp
constexpr double kConnected = 1, kData = 3;         // async_load[? "type"]
constexpr double kBufferGrow = 1, kBufferText = 13; // buffer_grow, buffer_text
constexpr double kFirstPort = 47100, kPortsTried = 50;

void Say(PTObjectBase* self, PTObjectBase* other, const Value& text)
{
    Call(f_show_debug_message, self, other, "networking: "_s + text);
}

Value Text(PTObjectBase* self, PTObjectBase* other, const Value& value)
{
    return Call(f_string, self, other, value);
}

// Sends the text as raw bytes: no framing, as a raw server and an HTTP client expect.
void SendText(PTObjectBase* self, PTObjectBase* other, const Value& socket, const Value& text)
{
    const Value buffer = Call(f_buffer_create, self, other, Real(64), Real(kBufferGrow), Real(1));
    Call(f_buffer_write, self, other, buffer, Real(kBufferText), text);
    Call(f_network_send_raw, self, other, socket, buffer, Call(f_buffer_tell, self, other, buffer));
    Call(f_buffer_delete, self, other, buffer);
}

} // namespace guide_networking

using namespace guide_networking;

// 1 frames = 0; request = -1; server = -1;
// 2 for (port = 47100; port < 47150 && server < 0; port++) server = network_create_server_raw(network_socket_tcp, port, 4);
// 3 port -= 1; show_debug_message("networking: the server listens: " + string(server >= 0));
// 4 client = network_create_socket(network_socket_tcp);
// 5 show_debug_message("networking: the client connects: " + string(network_connect_raw(client, "127.0.0.1", port) >= 0));
// 6 <send "hello" from the client>;
TWL_OBJECT_EVENT(obj_networking_host, Create, 0)
{
    frame.Line(1);
    Set(self, n_frames, Real(0));
    Set(self, n_request, Real(-1));
    frame.Line(2);
    Value server = Real(-1);
    double port = kFirstPort;
    for (; port < kFirstPort + kPortsTried && server < Real(0); ++port)
        server = Call(f_network_create_server_raw, self, other, Real(kTcp), Real(port), Real(4));
    Set(self, n_server, server);
    frame.Line(3);
    Set(self, n_port, Real(port - 1));
    Say(self, other, "the server listens: "_s + Text(self, other, Bool(server >= Real(0))));
    frame.Line(4);
    const Value client = Call(f_network_create_socket, self, other, Real(kTcp));
    Set(self, n_client, client);
    frame.Line(5);
    const Value connected = Call(f_network_connect_raw, self, other, client, "127.0.0.1"_s, Get(self, n_port));
    Say(self, other, "the client connects: "_s + Text(self, other, Bool(connected >= Real(0))));
    frame.Line(6);
    SendText(self, other, client, "hello"_s);
}

//  1 var type = async_load[? "type"], socket = async_load[? "id"];
//  2 if (type == 1) { show_debug_message("networking: the server accepted a client"); exit; }
//  3 if (type != 3) exit;
//  4 var text = buffer_read(async_load[? "buffer"], buffer_text);
//  5 if (socket == client) { show_debug_message("networking: the client got \"" + text + "\" back"); request = http_get("http://127.0.0.1:" + string(port) + "/greeting"); exit; }
//  6 if (string_pos("GET ", text) == 1) { show_debug_message("networking: the server got an HTTP request: " + <its first line>);
//  7     <send "HTTP/1.1 200 OK", a Content-Length of 6, Connection: close, and the body "howdy!">; network_destroy(socket); exit; }
//  8 show_debug_message("networking: the server got \"" + text + "\""); <send string_upper(text) back>;
TWL_OBJECT_EVENT(obj_networking_host, AsyncNetworking, 0)
{
    frame.Line(1);
    const Value load = Get(self, n_async_load);
    const Value type = Call(f_ds_map_find_value, self, other, load, "type"_s);
    const Value socket = Call(f_ds_map_find_value, self, other, load, "id"_s);
    frame.Line(2);
    if (type == Real(kConnected)) {
        Say(self, other, "the server accepted a client"_s);
        return;
    }
    frame.Line(3);
    if (type != Real(kData)) return;
    frame.Line(4);
    const Value text = Call(f_buffer_read, self, other, Call(f_ds_map_find_value, self, other, load, "buffer"_s),
                            Real(kBufferText));
    frame.Line(5);
    if (socket == Get(self, n_client)) {
        Say(self, other, "the client got \""_s + text + "\" back"_s);
        Set(self, n_request,
            Call(f_http_get, self, other,
                 "http://127.0.0.1:"_s + Text(self, other, Get(self, n_port)) + "/greeting"_s));
        return;
    }
    frame.Line(6);
    if (Call(f_string_pos, self, other, "GET "_s, text) == Real(1)) {
        const Value lineEnd = Call(f_string_pos, self, other, "\r"_s, text);
        Say(self, other,
            "the server got an HTTP request: "_s + Call(f_string_copy, self, other, text, Real(1), lineEnd - Real(1)));
        frame.Line(7);
        SendText(
            self, other, socket,
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 6\r\nConnection: close\r\n\r\nhowdy!"_s);
        Call(f_network_destroy, self, other, socket);
        return;
    }
    frame.Line(8);
    Say(self, other, "the server got \""_s + text + "\""_s);
    SendText(self, other, socket, Call(f_string_upper, self, other, text));
}

// 1 if (async_load[? "id"] == request && async_load[? "status"] == 0) {
// 2     show_debug_message("networking: HTTP " + string(async_load[? "http_status"]) + ": \"" + async_load[? "result"] + "\"");
// 3     network_destroy(client); network_destroy(server); game_end();
// 4 }
TWL_OBJECT_EVENT(obj_networking_host, AsyncHttp, 0)
{
    frame.Line(1);
    const Value load = Get(self, n_async_load);
    if (Call(f_ds_map_find_value, self, other, load, "id"_s) != Get(self, n_request) ||
        Call(f_ds_map_find_value, self, other, load, "status"_s) != Real(0))
        return;
    frame.Line(2);
    Say(self, other,
        "HTTP "_s + Text(self, other, Call(f_ds_map_find_value, self, other, load, "http_status"_s)) + ": \""_s +
            Call(f_ds_map_find_value, self, other, load, "result"_s) + "\""_s);
    frame.Line(3);
    Call(f_network_destroy, self, other, Get(self, n_client));
    Call(f_network_destroy, self, other, Get(self, n_server));
    Call(f_game_end, self, other);
}

// 1 frames += 1; if (frames == 600) { show_debug_message("networking: no answer in ten seconds"); game_end(); }
TWL_OBJECT_EVENT(obj_networking_host, Step, 0)
{
    frame.Line(1);
    Set(self, n_frames, Get(self, n_frames) + Real(1));
    if (Get(self, n_frames) == Real(600)) {
        Say(self, other, "no answer in ten seconds"_s);
        Call(f_game_end, self, other);
    }
}
