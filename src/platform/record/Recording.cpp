#include "platform/GpuRecording.h"

#include <cstring>

std::string GpuRecordedCall::Name() const
{
    return text.substr(0, text.find('('));
}

void CGpuRecording::Add(std::string text, std::vector<uint8_t> data)
{
    m_calls.push_back(GpuRecordedCall{std::move(text), std::move(data)});
}

std::vector<std::string> CGpuRecording::Texts(std::initializer_list<const char*> names) const
{
    std::vector<std::string> texts;
    for (const GpuRecordedCall& call : m_calls) {
        bool wanted = names.size() == 0;
        for (const char* name : names) wanted = wanted || call.Name() == name;
        if (wanted) texts.push_back(call.text);
    }
    return texts;
}

std::vector<const GpuRecordedCall*> CGpuRecording::Find(const char* name) const
{
    std::vector<const GpuRecordedCall*> found;
    for (const GpuRecordedCall& call : m_calls)
        if (call.Name() == name) found.push_back(&call);
    return found;
}

CGpuRecording& Gpu_Recording()
{
    // Never destroyed: the recording device's objects log their release into it, and one held in
    // static storage elsewhere may be destroyed at exit after this would have been.
    static CGpuRecording* const recording = new CGpuRecording();
    return *recording;
}
