// The DOWNLOAD text of a loaded project read by xmllint: well-formed, with
// every object, record and picture in place.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "bench/project_world.h"

namespace {

using namespace project_world;

// xmllint's answer to an XPath expression over the text (empty when it
// rejects the text).
std::string Xmllint(const std::string& text, const char* xpath)
{
    char path[] = "/tmp/tavik_download_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return "";
    bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    std::string answer;
    std::string command = std::string("xmllint --xpath '") + xpath + "' " + path + " 2>/dev/null";
    if (FILE* p = written ? popen(command.c_str(), "r") : nullptr) {
        char b[256];
        for (size_t n; (n = fread(b, 1, sizeof b, p)) > 0;) answer.append(b, n);
        if (pclose(p) != 0) answer.clear();
    }
    while (!answer.empty() && answer.back() == '\n') answer.pop_back();
    unlink(path);
    return answer;
}

TEST(DownloadText, XmllintReadsEveryElement)
{
    WORLD world;
    ASSERT_EQ(Window_ReadXml(world.host, MakeProjectText(500).c_str(), nullptr, nullptr, nullptr, 0, 0, 0), 1);
    // Written into a string that starts at 4 bytes, so that it grows all the way.
    dstring out(4);
    Engine_WriteDownload(world.engine, &out);
    // The text is a sequence of elements: one root around it makes a document.
    std::string document = "<DOWNLOAD>" + std::string(out.text, out.length) + "</DOWNLOAD>";
    struct {
        const char* xpath;
        const char* answer;
    } cases[] = {
        {"count(/DOWNLOAD/RESET)", "1"},
        {"count(/DOWNLOAD/PROJECT)", "1"},
        {"count(/DOWNLOAD/WINDOW[@class=\"VONDINTERFACE\"])", "10"},
        {"count(//WINDOW[@class=\"LoadObject\"])", "500"},
        {"count(//WINDOW[@class=\"LoadObject\"]/VARIABLE)", "2000"},
        {"count(//WINDOW/SCRIPT)", "500"},
        {"count(//WINDOW/MIDIOUT)", "500"},
        {"count(/DOWNLOAD/RESOURCE[@type=\"png\"])", "2"},
        {"string(//WINDOW[@text=\"o3_7\"]/VARIABLE[2]/@osc_message)", "/o3_7/v1"},
        {"string(//WINDOW[@text=\"o9_49\"]/@x)", "960"},
    };
    for (auto& c : cases) EXPECT_EQ(Xmllint(document, c.xpath), c.answer) << c.xpath;
}

} // namespace
