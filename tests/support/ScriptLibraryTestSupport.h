#pragma once
// Test support for the compiled script libraries: the program's code manifest, a game packed with
// it and loaded through both passes (so the libraries' global scripts ran and their scripts are
// bound), the message of the error a call raises, and the lines the debug console received.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "LoaderTestSupport.h"
#include "Pack.h"
#include "ScriptError.h"
#include "core/Error.h"
#include "script/CodeManifest.h"

using Lines = std::vector<std::string>;

class ScriptLibraryTest : public LoaderTest {
protected:
    // Reads the program's code manifest.
    void SetUp() override;

    // The game packed with the program's manifest and loaded through both passes; what the
    // debug console received on the way is read.
    void LoadLibraryGame(const PackGame& game);

    // The message of the script error body raises, or "(no error)".
    template <class F>
    static std::string ErrorOf(F&& body)
    {
        return ScriptErrorOf(std::forward<F>(body));
    }
    static std::string MessageOf(const PTTWLException& error) { return ScriptErrorMessage(error); }

    // The lines the debug console received since the last call.
    Lines NewLines();
    // The code index of a compiled entry of this program.
    uint32_t CodeOf(const std::string& name) const;

    std::vector<CodeManifestEntry> m_manifest;

private:
    size_t m_seen = 0;
};

// The entries of the code manifest at path whose names pass the test, each as "name kind
// constructor-mark": what a program's manifest must list of a library.
std::set<std::string> ManifestEntries(const char* path, const std::function<bool(const std::string&)>& keep);
