// Shared by the window-tree XML tests: the dialect's test classes on a fresh
// root, helpers to read and write texts, and a well-formedness check by
// xmllint.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "fuzz/window_xml_fuzz_harness.h"
#include "tests/support/window_test_util.h"
#include "windows/window_xml.h"

class WindowXmlTest : public WindowTest {
public:
    void SetUp() override
    {
        WindowTest::SetUp();
        window_xml_fuzz::RegisterClasses();
    }

    // Reads text below parent (the root when null); the result of Window_ReadXml.
    int Read(WINDOW* parent, const std::string& text, std::string* undo = nullptr, u32 flags = 0, int dx = 0,
             int dy = 0, WINDOW_XML_CALLBACK callback = nullptr, void* context = nullptr)
    {
        dstring u(256);
        int r = Window_ReadXml(parent, text.c_str(), callback, context, undo ? &u : nullptr, flags, dx, dy);
        if (undo) *undo = u.text;
        return r;
    }

    static std::string Write(WINDOW* window, u32 mask = WINDOW_XML_ALL, int dx = 0, int dy = 0)
    {
        dstring out(1024);
        EXPECT_EQ(Window_WriteXml(window, &out, mask, dx, dy), 1);
        return out.text;
    }

    // The tree below the root, as a project file would hold it.
    std::string WriteAll()
    {
        std::string s;
        for (WINDOW* w = root->first; w; w = w->next) s += Write(w);
        return s;
    }

    WINDOW* Child(WINDOW* parent, const char* text)
    {
        cstring<256> t;
        t.Assign(text);
        return Window_FindChildByClass(parent, "", &t, 0);
    }
};

// Passes when xmllint finds text well-formed (wrapped in one root element).
inline ::testing::AssertionResult WellFormed(const std::string& text)
{
    char path[] = "/tmp/window_xml_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return ::testing::AssertionFailure() << "no temporary file";
    std::string doc = "<VDML>\n" + text + "</VDML>\n";
    bool written = write(fd, doc.data(), doc.size()) == ssize_t(doc.size());
    close(fd);
    std::string command = std::string("xmllint --noout ") + path + " 2>&1";
    std::string output;
    int status = -1;
    if (written) {
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, p)) output += buffer;
            status = pclose(p);
        }
    }
    unlink(path);
    if (status == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "xmllint: " << output << "\n" << doc;
}
