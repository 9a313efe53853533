#include "core/Console.h"

#include <gtest/gtest.h>

#include <string>

TEST(Console, RedirectCollectsAndRestores)
{
    tagIConsole* before = g_ErrorConsole;
    TErrStreamConsole capture;
    {
        ConsoleRedirect redirect(g_ErrorConsole, &capture);
        g_ErrorConsole->Output("%s=%d\n", "x", 5);
    }
    EXPECT_EQ(capture.GetText(), "x=5\n");
    EXPECT_EQ(g_ErrorConsole, before);
}

TEST(Console, CutsLongOutput)
{
    TErrStreamConsole capture;
    std::string longText(10000, 'a');
    capture.Output("%s", longText.c_str());
    EXPECT_EQ(capture.GetText().size(), 4095u);
}
