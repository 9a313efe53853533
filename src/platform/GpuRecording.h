#pragma once
// GpuRecording: the log the recording back end writes, so tests can compare the exact calls,
// vertex streams and state descriptions that reach the device without a GL context.
//
// Each call is one entry in the order made, as text with its arguments in the layer's own
// numbering (Direct3D's), handles as "<kind>#<slot>" ("buffer#2", "blend#0" for none) so a log
// reads the same on every run, and "-> <result>" for what a call gives back. Calls that carry
// bytes keep them beside the text: the initial contents of a buffer or texture, the whole
// buffer at each Unmap, each buffer upload, shader code, and the vertices each Draw reads from
// every bound stream (in slot order).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct GpuRecordedCall {
    std::string text;
    std::vector<uint8_t> data;

    // The text up to the opening parenthesis: "Draw", "SwapChain.Present".
    std::string Name() const;
};

class CGpuRecording {
public:
    void Add(std::string text, std::vector<uint8_t> data = {});
    void Clear() { m_calls.clear(); }

    const std::vector<GpuRecordedCall>& Calls() const { return m_calls; }
    // The texts of the calls with one of the given names (every call when none are given), in order.
    std::vector<std::string> Texts(std::initializer_list<const char*> names = {}) const;
    // The calls with the given name, in order.
    std::vector<const GpuRecordedCall*> Find(const char* name) const;

private:
    std::vector<GpuRecordedCall> m_calls;
};

// The one log every recording device of the process writes; it lives across device resets
// and shutdowns, so it shows those too. Main thread only, as the devices are.
CGpuRecording& Gpu_Recording();
