#pragma once
// The network built-ins: sockets, servers, connects, the send family, name resolution,
// destruction, time-outs and the settings, on the handles of the socket table (net/NetworkTable).

// The rows of the networking group, between the buffer and the shader groups.
void RegisterNetworkFunctions();
