/*
 * Tests the XML form of an object's records: variables, functions, parameters, MIDI outputs,
 * scripts and common attributes are compared with fixed text, written and read back to identical
 * bytes, and read through edge cases. A quote or backslash in a text gets a backslash before it,
 * numbers are written with six decimals, and a mask of 0 writes only the record's name. Reading
 * updates records of the same name and refuses texts longer than their fields. COPY and DELETE
 * wrappers paste under free names or remove records and produce undo text.
 */
#include <clocale>
#include <cstdlib>
#include <unistd.h>

#include "foundation/error.h"
#include "tests/runtime/runtime_fixture.h"

class ObjectXmlTest : public RuntimeTest {
protected:
    static std::string Write(VARIABLE* v, u32 mask)
    {
        dstring out;
        Variable_WriteXml(v, &out, mask);
        return Str(&out);
    }
    // The interface's subtree as a project stores it.
    std::string Project()
    {
        dstring out;
        Window_WriteXml(engine->currentInterface, &out, WINDOW_XML_ALL, 0, 0);
        return Str(&out);
    }
    // Looks the name up among the root scope's direct children and turns the scope found back into
    // its object.
    OBJECT* Find(const char* name) { return Object_FromScope(Scope_FindChild(&rootObject->scope, name)); }
};

// The attributes that follow the value of a variable v on object P made with VARIABLE_SEND:
// default OSC address /P/v, MIDI and keyboard targets of -1, and default scales.
static const char* const kTail =
    "\" send=\"1\" osc_target=\"0\" osc_trigger=\"1\" osc_message=\"/P/v\" midi_target=\"-1\" "
    "midi_trigger=\"1\" midi_message=\"0x90,0x90,0,0\" midi_scale=\"0,16383\" "
    "kbmouse_target=\"-1\" kbmouse_trigger=\"1\" kbmouse_message=\"0,0,0\" "
    "kbmouse_scale=\"0,1,0,1\"/>\n";

TEST_F(ObjectXmlTest, GoldenVariableForms)
{
    TESTOBJECT* o = CreateTest("P");
    ASSERT_NE(o, nullptr);
    VARIABLE* v = Object_CreateVariable(o, "v", 4, VARIABLE_RUNTIME | VARIABLE_SEND, 1);
    ASSERT_NE(v, nullptr);
    // values holds the variable's four slots; Variable_SetCount limits the output to the first
    // three.
    SCRIPT_VALUE* values = static_cast<SCRIPT_VALUE*>(v->values);
    Parser_SetInt(&values[0], 1);
    Parser_SetFloat(&values[1], 2.5f);
    Parser_SetCString(&values[2], "a\"b\\c");
    Variable_SetCount(v, 3);
    // Floats print with six decimals, and strings go in single quotes with each quote and
    // backslash escaped by a backslash.
    EXPECT_EQ(Write(v, XMLMASK_ALL), std::string("<VARIABLE name=\"v=\" value=\"1,2.500000,'a\\\"b\\\\c'") + kTail);
    // A zero mask writes only the name, without the = that marks a full record.
    EXPECT_EQ(Write(v, 0), "<VARIABLE name=\"v\"/>\n");
    // With a compiled expression the values stay out; osc_scale never goes in.
    ASSERT_TRUE(Variable_SetExpression(v, "2*3"));
    // Once an expression is compiled, it follows = in the name and the value attribute is dropped.
    EXPECT_EQ(Write(v, XMLMASK_ALL), std::string("<VARIABLE name=\"v=2*3") + kTail);
    VARIABLE* f = Object_CreateVariable(o, "f(a)", 1, VARIABLE_RUNTIME | VARIABLE_SEND, 1);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(Variable_SetExpression(f, "a+1"));
    // A variable whose name has a parameter list is written as FUNCTION, with only the name, body
    // and send.
    EXPECT_EQ(Write(f, XMLMASK_ALL), "<FUNCTION name=\"f(a)=a+1\" send=\"1\"/>\n");
    // The object's built-in parameter x is written as PARAM; unlike the plain variable it carries
    // osc_scale and a send of 17.
    EXPECT_EQ(Write(&o->x, XMLMASK_ALL),
              "<PARAM name=\"x=\" value=\"0.000000\" send=\"17\" osc_target=\"0\" osc_trigger=\"1\" "
              "osc_message=\"/P/x\" midi_target=\"-1\" midi_trigger=\"1\" midi_message=\"0x90,0x90,0,0\" "
              "midi_scale=\"0,16383\" osc_scale=\"0.000000,1.000000\" kbmouse_target=\"-1\" kbmouse_trigger=\"1\" "
              "kbmouse_message=\"0,0,0\" kbmouse_scale=\"0,1,0,1\"/>\n");
    EXPECT_EQ(Write(&o->x, 0), "<PARAM name=\"x\"/>\n");
}

TEST_F(ObjectXmlTest, GoldenMidiOutScriptAndCommonAttributes)
{
    TESTOBJECT* o = CreateTest("P");
    ASSERT_NE(o, nullptr);
    CUSTOMMIDI* m = Object_AddCustomMidi(o, "out");
    // The arguments are the status, the data1 and data2 expressions and the channel; data2 holds
    // quotes that must come out escaped.
    CustomMidi_Set(m, 0xB3, "x*127", "\"q\"", "4");
    dstring out;
    CustomMidi_WriteXml(m, &out, XMLMASK_ALL);
    EXPECT_EQ(Str(&out), "<MIDIOUT name=\"out\" message=\"0xB3\" data1=\"x*127\" data2=\"\\\"q\\\"\" channel=\"4\" "
                         "trigger_script=\"\" target=\"-1\" trigger=\"1,1,1,1\" scale=\"0,16383\" flag=\"1\"/>\n");
    out.Clear();
    CustomMidi_WriteXml(m, &out, 0);
    EXPECT_EQ(Str(&out), "<MIDIOUT name=\"out\"/>\n");
    SCRIPT* s = Object_AddScript(o, "s()");
    // Each quote and backslash of the source gains a backslash, so a\\b is written as a\\\\b.
    s->source.Assign("t = \"a\\\\b\";");
    out.Clear();
    Script_WriteXml(s, &out, XMLMASK_ALL);
    EXPECT_EQ(Str(&out), "<SCRIPT name=\"s()\" script=\"t = \\\"a\\\\\\\\b\\\";\" trigger_script=\"\" "
                         "trigger_type=\"4\" trigger=\"1\" clock=\"0\" clock_div=\"4\" osc_message=\"/P/s\" "
                         "midi_message=\"0x90,0x90,0,0\" midi_target=\"-1\" flag=\"1\"/>\n");
    o->label.Assign("say \"hi\"");
    // out starts as old to show that Object_WriteCommonXml replaces the buffer instead of
    // appending to it.
    out.Assign("old");
    Object_WriteCommonXml(o, &out);
    EXPECT_EQ(Str(&out), "send=\"1\" osc_target=\"-2\" midi_target=\"-2\" kbmouse_target=\"-2\" "
                         "label=\"say \\\"hi\\\"\" steps=\"1,2\" weights=\"0.500000,0.250000\"");
}

// Write, read into fresh objects, write again: the same bytes, with texts
// holding '"' and '\' in every escaped place.
TEST_F(ObjectXmlTest, RoundTrip)
{
    ASSERT_NE(CreateTest("P"), nullptr);
    // The edit addresses the existing P by class and text and puts escaped quotes and backslashes
    // in the label, values, OSC messages, MIDI output data and script source.
    const char* edit =
        "<WINDOW class=\"TestObject\" text=\"P\" label=\"a\\\"b\" steps=\"3,4\" weights=\"-0.5,0.75\" "
        "midi_target=\"2\">"
        "<PARAM name=\"x\" value=\"0.25\"/>"
        "<VARIABLE name=\"v=\" value=\"1,'q\\\"\\\\',2.5\" send=\"9\" osc_message=\"/o\\\"sc\" "
        "midi_message=\"0x91,0x92,3,4,5\" osc_scale=\"1,3\"/>"
        "<VARIABLE name=\"e=x*2\" midi_target=\"-2\" kbmouse_message=\"1,-2,3\" kbmouse_scale=\"1,2,3,4\"/>"
        "<FUNCTION name=\"f(a, b)=a+b\"/>"
        "<MIDIOUT name=\"m\" message=\"0xB1\" data1=\"'\\\"'\" trigger=\"2,3,4,5\" flag=\"17\"/>"
        "<SCRIPT name=\"go\" script=\"s = \\\"\\\\\\\"\\\";\" trigger_type=\"2\" flag=\"9\" "
        "osc_message=\"/a\\\\b\" clock=\"3\" clock_div=\"16\"/>"
        "<SCRIPT name=\"hook\" trigger_name=\"onPressed\" trigger_script=\"x > 0.5\"/>"
        "</WINDOW>";
    ASSERT_EQ(Read(edit), 1) << Sys_GetLastError();
    std::string first = Project();
    EXPECT_NE(first.find("osc_message=\"/o\\\"sc\""), std::string::npos);
    // Every page is destroyed and the first output is read into the empty host, so each record
    // comes from XML alone before it is written again.
    Window_DestroyChildren(host);
    ASSERT_EQ(host->count, 0u);
    ASSERT_EQ(Window_ReadXml(host, first.c_str(), nullptr, nullptr, nullptr, 0, 0, 0), 1) << Sys_GetLastError();
    EXPECT_EQ(Project(), first);
}

// A MIDI output's name is free text: it is escaped like every other text.
TEST_F(ObjectXmlTest, MidiOutNamesAreEscaped)
{
    ASSERT_NE(CreateTest("P"), nullptr);
    // The name a"b\c is given in its escaped form.
    ASSERT_EQ(Read("<WINDOW class=\"TestObject\" text=\"P\"><MIDIOUT name=\"a\\\"b\\\\c\"/></WINDOW>"), 1);
    std::string first = Project();
    EXPECT_NE(first.find("<MIDIOUT name=\"a\\\"b\\\\c\""), std::string::npos) << first;
    Window_DestroyChildren(host);
    ASSERT_EQ(Window_ReadXml(host, first.c_str(), nullptr, nullptr, nullptr, 0, 0, 0), 1);
    EXPECT_EQ(Project(), first);
}

TEST_F(ObjectXmlTest, ElementEdgeCases)
{
    TESTOBJECT* o = CreateTest("P");
    ASSERT_NE(o, nullptr);
    auto read = [&](const std::string& body) {
        return Read("<WINDOW class=\"TestObject\" text=\"P\">" + body + "</WINDOW>");
    };
    auto value = [&](VARIABLE* v) { return Parser_ToFloat(&static_cast<SCRIPT_VALUE*>(v->values)[0]); };
    // An expression in the header wins over value: 3*2 is evaluated to 6, and the 9 is not used.
    ASSERT_EQ(read("<VARIABLE name=\"x2=3*2\" value=\"9\"/>"), 1);
    VARIABLE* v = o->variables.last;
    EXPECT_EQ(Str(&v->expression), "3*2");
    EXPECT_EQ(value(v), 6.0f);
    // An empty expression after = clears the old one, so the value is taken again.
    ASSERT_EQ(read("<VARIABLE name=\"x2=\" value=\"3\"/>"), 1);
    EXPECT_EQ(Str(&v->expression), "");
    EXPECT_EQ(value(v), 3.0f);
    // Without = the header only names the record, so the value is not applied and 3 remains.
    ASSERT_EQ(read("<VARIABLE name=\"x2\" value=\"5\"/>"), 1);
    EXPECT_EQ(value(v), 3.0f);
    // A PARAM inside a DELETE stays.
    ASSERT_EQ(read("<DELETE><PARAM name=\"x\"/></DELETE>"), 1);
    EXPECT_EQ(Scope_FindSymbol(&o->scope, "x"), &o->x.symbol);
    // The first four fields are the first and last status and the first and last number; the two
    // numbers left over are kept as extras.
    ASSERT_EQ(read("<VARIABLE name=\"mm=\" midi_message=\"0x90,0x91,60,62,1,2\"/>"), 1);
    VARIABLE* mm = o->variables.last;
    EXPECT_EQ(mm->midi.firstStatus, 0x90);
    EXPECT_EQ(mm->midi.lastStatus, 0x91);
    EXPECT_EQ(mm->midi.firstNumber, 60);
    EXPECT_EQ(mm->midi.lastNumber, 62);
    ASSERT_EQ(mm->midi.extraCount, 2);
    EXPECT_EQ(mm->midi.extra[1], 2);
    // A scale whose two ends are equal gives a factor of 0.
    ASSERT_EQ(read("<VARIABLE name=\"sc=\" osc_scale=\"2,2\"/>"), 1);
    EXPECT_EQ(o->variables.last->oscScaleFactor, 0.0f);
    // An unknown trigger name leaves trigger type 4, the value written for a new script.
    ASSERT_EQ(read("<SCRIPT name=\"t\" trigger_name=\"nothing\"/>"), 1);
    EXPECT_EQ(o->scripts.last->triggerType, 4u);
    // Without a channel attribute, the channel text is filled in as 4 and compiled.
    ASSERT_EQ(read("<MIDIOUT name=\"cc\" message=\"0xB3\"/>"), 1);
    CUSTOMMIDI* cc = Object_FindCustomMidi(o, "cc");
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(Str(&cc->channel), "4");
    EXPECT_EQ(cc->channelCode.state, CODE_COMPILED);
    // Missing names and bad headers do nothing.
    EXPECT_EQ(Window_SendMessage(o, MSG_XML_READ_TAG, 0, 0, 0), 0);
    u32 count = o->variables.count;
    // A variable without a name, a name that starts with a digit, and an unclosed parameter list
    // are each skipped; only the variable count is compared.
    read("<VARIABLE value=\"1\"/><VARIABLE name=\"1a=\"/><SCRIPT name=\"(x\"/>");
    EXPECT_EQ(o->variables.count, count);
}

// A text longer than its field is refused whole, not cut and compiled.
TEST_F(ObjectXmlTest, OverlongTextsAreRefused)
{
    TESTOBJECT* o = CreateTest("P");
    ASSERT_NE(o, nullptr);
    // 300 characters exceed the expression field, so this read leaves the earlier expression 2 in
    // place.
    std::string longExpression(300, '1');
    ASSERT_EQ(Read("<WINDOW class=\"TestObject\" text=\"P\"><VARIABLE name=\"v=2\"/></WINDOW>"), 1);
    Read("<WINDOW class=\"TestObject\" text=\"P\"><VARIABLE name=\"v=" + longExpression + "\"/></WINDOW>");
    EXPECT_EQ(Str(&o->variables.last->expression), "2");
    // About 5000 blanks push the source past its field, so the earlier y = 2; stays.
    std::string longScript = "x = 1;" + std::string(5000, ' ');
    Read("<WINDOW class=\"TestObject\" text=\"P\"><SCRIPT name=\"s\" script=\"y = 2;\"/></WINDOW>");
    Read("<WINDOW class=\"TestObject\" text=\"P\"><SCRIPT name=\"s\" script=\"" + longScript + "\"/></WINDOW>");
    EXPECT_EQ(Str(&o->scripts.last->source), "y = 2;");
    // Headers longer than their fields are refused too.
    u32 variables = o->variables.count, scripts = o->scripts.count;
    // 70 characters exceed the 67 a name may hold, for the variable header and for the script
    // header.
    std::string longName(70, 'n');
    Read("<WINDOW class=\"TestObject\" text=\"P\"><VARIABLE name=\"" + longName + "=1\"/><SCRIPT name=\"" + longName +
         "\"/></WINDOW>");
    EXPECT_EQ(o->variables.count, variables);
    EXPECT_EQ(o->scripts.count, scripts);
    EXPECT_NE(std::string(Sys_GetLastError() ? Sys_GetLastError() : "").find("too long"), std::string::npos);
}

// Pastes create records under free names; applying the undo text restores
// the first bytes. Updates of existing records undo the same way.
TEST_F(ObjectXmlTest, CopyAndDeleteUndo)
{
    ASSERT_NE(CreateTest("P"), nullptr);
    ASSERT_EQ(Read("<WINDOW class=\"TestObject\" text=\"P\"><VARIABLE name=\"a=1\"/><MIDIOUT name=\"m\"/>"
                   "<SCRIPT name=\"s\" script=\"x=1;\"/></WINDOW>"),
              1);
    std::string first = Project();
    std::string undo;
    // Inside COPY each record is made anew under a free name; a, m and s are taken, so a2, m2 and
    // s2 are created, and the undo text holds a DELETE of them.
    ASSERT_EQ(Read("<WINDOW class=\"TestObject\" text=\"P\"><COPY><VARIABLE name=\"a=2\"/><MIDIOUT name=\"m\"/>"
                   "<SCRIPT name=\"s\" script=\"x=2;\"/></COPY></WINDOW>",
                   &undo),
              1)
        << Sys_GetLastError();
    OBJECT* p = Find("P");
    ASSERT_NE(p, nullptr);
    EXPECT_NE(Scope_FindSymbol(&p->scope, "a2"), nullptr);
    EXPECT_NE(Object_FindCustomMidi(p, "m2"), nullptr);
    EXPECT_NE(Scope_FindSymbol(&p->scope, "s2"), nullptr);
    EXPECT_NE(undo.find("<DELETE>"), std::string::npos);
    // Reading the undo text deletes the pasted records and brings back the first bytes.
    ASSERT_EQ(Read(undo), 1) << undo;
    EXPECT_EQ(Project(), first);

    // A deletion with the full records as its undo text.
    dstring full;
    // The variable a is saved in full before it is deleted, to serve as the undo text of that
    // deletion.
    Variable_WriteXml(p->variables.last, &full, XMLMASK_ALL);
    std::string restore = "<WINDOW class=\"TestObject\" text=\"P\"><COPY>" + Str(&full) + "</COPY></WINDOW>";
    ASSERT_EQ(Read("<WINDOW class=\"TestObject\" text=\"P\"><DELETE><VARIABLE name=\"a\"/></DELETE></WINDOW>"), 1);
    EXPECT_EQ(Scope_FindSymbol(&p->scope, "a"), nullptr);
    // With a free again, pasting the full record recreates it under its own name.
    ASSERT_EQ(Read(restore), 1);
    EXPECT_EQ(Project(), first);
}

TEST_F(ObjectXmlTest, NumbersIgnoreACommaDecimalLocale)
{
    std::string folder;
    // A comma-decimal locale is used if it is installed; otherwise one is built with localedef
    // into a temporary folder named by LOCPATH, and the test is skipped if neither works.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        char tmpl[] = "/tmp/tavik-locale-XXXXXX";
        if (!mkdtemp(tmpl)) GTEST_SKIP() << "no temporary folder";
        folder = tmpl;
        int rc = std::system(("localedef -i de_DE -f UTF-8 " + folder + "/de_DE.UTF-8 >/dev/null 2>&1").c_str());
        setenv("LOCPATH", folder.c_str(), 1);
        if (rc != 0 || !std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            std::system(("rm -rf " + folder).c_str());
            GTEST_SKIP() << "no comma-decimal locale";
        }
    }
    char probe[16];
    // The probe shows that the C library now formats 1.5 with a comma.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5");
    TESTOBJECT* o = CreateTest("P");
    ASSERT_EQ(Read("<WINDOW class=\"TestObject\" text=\"P\" weights=\"0.5,-0.25\"><PARAM name=\"wide\" "
                   "value=\"1.5,2.25\" osc_scale=\"0.5,1.5\"/><VARIABLE name=\"s=\" value=\"0.5\"/></WINDOW>"),
              1);
    std::string text = Project();
    // The project text was captured under the comma locale; the locale and any temporary folder
    // are then restored before the checks.
    std::setlocale(LC_ALL, "C");
    if (!folder.empty()) {
        unsetenv("LOCPATH");
        std::system(("rm -rf " + folder).c_str());
    }
    // Despite the locale, the reader parsed the dots, and the writer put dots back.
    EXPECT_NE(text.find("weights=\"0.500000,-0.250000\""), std::string::npos);
    EXPECT_NE(text.find("value=\"1.500000,2.250000\""), std::string::npos);
    EXPECT_NE(text.find("osc_scale=\"0.500000,1.500000\""), std::string::npos);
    EXPECT_EQ(o->weights[1], -0.25f);
}
