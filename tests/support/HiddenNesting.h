#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

// Texts that hide nesting from any reader whose idea of where a tag ends is
// not the framework parser's: quotes, '>' and '/' where the parser takes them
// for no delimiters, comments and CDATA sections opened where it reads none,
// and character references that swallow markup. Each is a root "PARAMETERS"
// holding what hides, then a number of elements nested in each other, all
// closed again.
namespace hiddenNesting
{
struct Case
{
    const char* name;
    const char* before;
    const char* open;
    const char* close;
};

// clang-format off
inline const Case cases[] = {
    { "a quote inside an end tag",                      "<x></x '>",               "<x>",                "</x>" },
    { "a double quote inside an end tag",               "<x></x \">",              "<x>",                "</x>" },
    { "a quote where a start tag expects a name",       "<y '>",                   "<x>",                "</x>" },
    { "a quote where a start tag expects '='",          "<y a '>",                 "<x>",                "</x>" },
    { "a quote after an unquoted value",                "<y a=b'>",                "<x>",                "</x>" },
    { "a quote after '/' without '>'",                  "<y a='1'/ '>",            "<x>",                "</x>" },
    { "a quote in text",                                "it's",                    "<x>",                "</x>" },
    { "'/>' inside a quoted value",                     "",                        "<x a=\"/>\">",       "</x>" },
    { "'/>' inside a single-quoted value",              "",                        "<x a='/>'>",         "</x>" },
    { "an end tag inside a quoted value",               "",                        "<x a=\"</x>\">",     "</x>" },
    { "a '>' and '/' in an end tag",                    "",                        "<x>",                "</x/ >" },
    { "a quoted '>' in an end tag",                     "",                        "<x>",                "</x a='>'>" },
    { "a comment inside a start tag",                   "",                        "<x<!-- '\" -->>",    "</x>" },
    { "a name apart from its '<'",                      "",                        "< x>",               "</x>" },
    { "a comment opened inside a value",                "<y a=\"<!--\"/>",         "<x>",                "</x>" },
    { "a CDATA section opened inside a value",          "<y a=\"<![CDATA[\"/>",    "<x>",                "</x>" },
    { "a comment opened inside an end tag",             "<x></x <!-->",            "<x>",                "</x>" },
    { "a CDATA section opened inside an end tag",       "<x></x <![CDATA[>",       "<x>",                "</x>" },
    { "a comment opener swallowed by a reference",      "<y>&#1<!--;</y>",         "<x>",                "</x>" },
    { "an end tag swallowed by a reference",            "",                        "<x>&#1</x>;",        "</x>" },
    { "a quote swallowed by a reference in a value",    "",                        "<x a=\"&#1\";\">",   "</x>" },
    { "a quote stepped over by a hex reference",        "",                        "<x a='&#x41'/>'>",   "</x>" },
    { "several at once",                                "<x></x '><y a=\"<!--\"/><y>&#1<!--;</y>",
                                                        "<x<!-- \" --> a='/>'>&#1</x>;",                "</x>" },
};
// clang-format on

// The case's text as a preset file begins, with `levels` elements nested in
// the root: the tree then has that many levels and one more.
inline std::string textOf (const Case& c, int levels)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMETERS>";
    text += c.before;

    for (int i = 0; i < levels; ++i)
        text += c.open;

    for (int i = 0; i < levels; ++i)
        text += c.close;

    return text + "</PARAMETERS>";
}

// Runs the function on a thread with the stack that hosts on platforms other
// than Windows give their secondary threads, from which they may restore a
// state.
inline void runWithSecondaryThreadStack (std::function<void()> function)
{
    struct Runner final : juce::Thread
    {
        explicit Runner (std::function<void()> f)
            : juce::Thread ("secondary thread's stack", 512 * 1024)
            , toRun (std::move (f))
        {
        }

        void run() override { toRun(); }

        std::function<void()> toRun;
    };

    Runner runner (std::move (function));
    runner.startThread();
    runner.waitForThreadToExit (-1);
}
} // namespace hiddenNesting
