// Fader projects and modules of the edit-scale benchmarks: each Fader has a
// user expression naming the Fader before it.
#pragma once

#include <cstdio>
#include <string>

namespace fader_module {

// Faders first..first+count-1 as a module body.
inline std::string Faders(int first, int count, const char* prefix)
{
    std::string text;
    char line[768];
    for (int i = first; i < first + count; i++) {
        std::snprintf(line, sizeof line,
                      "<WINDOW class=\"Fader\" text=\"%s%d\" x=\"%d\" y=\"%d\" width=\"40\" height=\"200\" "
                      "zoom=\"1\">\n"
                      "<VARIABLE name=\"near=%s%d.x*2+x\" send=\"1\" osc_target=\"0\" osc_trigger=\"1\" "
                      "osc_message=\"/%s%d/near\" midi_target=\"-1\" midi_trigger=\"1\" "
                      "midi_message=\"0xB0,0xB0,1,1\" midi_scale=\"0,127\"/>\n"
                      "</WINDOW>\n",
                      prefix, i, (i % 25) * 40, (i / 25 % 4) * 200, prefix, i > first ? i - 1 : i, prefix, i);
        text += line;
    }
    return text;
}

// A project of 1000 Faders on the shown interface "Page".
inline std::string ThousandFaderProject()
{
    return "<VDML>\n<PROJECT version=\"5800\" width=\"1000\" height=\"800\"/>\n"
           "<WINDOW class=\"VONDINTERFACE\" text=\"Page\" x=\"0\" y=\"0\" width=\"1000\" "
           "height=\"800\" state=\"1\">\n" +
           Faders(0, 1000, "Fader") + "</WINDOW>\n</VDML>\n";
}

// 400 Faders as a module, as the clipboard holds them.
inline std::string Module400()
{
    return "<VDML>\n<MODULE version=\"5800\"/>\n" + Faders(0, 400, "Pasted") + "</VDML>\n";
}

// What the runtime reads of the same 400 Faders into "Page".
inline std::string FloorText400()
{
    return "<WINDOW class=\"VONDINTERFACE\" text=\"Page\">\n<COPY delta_x=\"0\" delta_y=\"0\">\n" + Module400() +
           "</COPY>\n</WINDOW>\n";
}

} // namespace fader_module
