// Tokens of the script language: kinds, values, texts, positions and every
// lexical error with its message and position.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "script/lexer.h"
#include "script/symbol.h"

namespace {

// One tokenizer run flattened into strings so whole token streams and errors can be compared with
// single string checks.
struct Lexed {
    bool ok;
    std::string tokens; // "kind:value:text@position" joined by blanks
    std::string error;
    // Stays 999 unless the tokenizer writes a position, because Lex presets that value.
    u32 errorPosition;
};

// Lexes text with a fresh PARSER each call, so no state carries over between cases, and renders
// every token as "kind:value:text@position" in list order.
Lexed Lex(const char* text)
{
    auto ctx = std::make_unique<PARSER>();
    // Sentinel: a result of 999 shows that the tokenizer never set a position.
    ctx->errorPosition = 999;
    // Starts null, so a failed run that does not set it yields an empty token string.
    PARSER_TOKEN* t = nullptr;
    Lexed r;
    r.ok = Parser_Tokenize(ctx.get(), text, &t) != 0;
    // Walks the next links, so it also shows that the list ends with a null link.
    for (; t; t = t->next) {
        if (!r.tokens.empty()) r.tokens += ' ';
        r.tokens += std::to_string(t->kind) + ":" + std::to_string(t->value) + ":" + t->text.text + "@" +
                    std::to_string(t->position);
    }
    // Read on success too; the success tables do not check it.
    r.error = ctx->error.text;
    r.errorPosition = ctx->errorPosition;
    return r;
}

struct TokenCase {
    const char* text;
    const char* tokens;
};

// Every case must succeed and leave errorPosition at 999. The rows show that numbers wrap at 32
// bits (0x100000001 reads as 1, 4294967296 as 0) and that their text is signed (4294967295 prints
// as -1). Comments become kind-1 tokens with empty text. "1e5" splits into 1 and the name e5.
// Bytes above 127 and control bytes are skipped, so in the last row x sits at position 2.
TEST(Lexer, TokenTable)
{
    const TokenCase cases[] = {
        {"", ""},
        {"  \n\t\r ", ""},
        {"x^2", "3:0:x@0 18:3:^@1 5:2:2@2"},
        {"x^=2", "3:0:x@0 8:9:^=@1 5:2:2@3"},
        {"a<<=1", "3:0:a@0 8:6:<<=@1 5:1:1@4"},
        {"a<=b", "3:0:a@0 15:0:<=@1 3:0:b@3"},
        {"a=-1", "3:0:a@0 8:0:=@1 17:1:-@2 5:1:1@3"},
        {"a==b!=c", "3:0:a@0 14:0:==@1 3:0:b@3 14:1:!=@4 3:0:c@6"},
        {"a||b&&c|d&e!f", "3:0:a@0 9:0:||@1 3:0:b@3 10:0:&&@4 3:0:c@6 11:0:|@7 3:0:d@8 13:0:&@9 3:0:e@10 "
                          "20:0:!@11 3:0:f@12"},
        {"<< >> < > >=", "16:0:<<@0 16:1:>>@3 15:2:<@6 15:3:>@8 15:1:>=@10"},
        {"++ -- + - * / %", "19:0:++@0 19:1:--@3 17:0:+@6 17:1:-@8 18:0:*@10 18:1:/@12 18:2:%@14"},
        {"*= /= %= += -= >>= &= |=", "8:1:*=@0 8:2:/=@3 8:3:%=@6 8:4:+=@9 8:5:-=@12 8:7:>>=@15 8:8:&=@19 "
                                     "8:10:|=@22"},
        {";,(){}[]?:", "7:0:;@0 7:1:,@1 7:2:(@2 7:3:)@3 7:4:{@4 7:5:}@5 7:6:[@6 7:7:]@7 7:8:?@8 7:9::@9"},
        {"if else while for do decl break continue return iff",
         "2:0:if@0 2:1:else@3 2:2:while@8 2:3:for@14 2:4:do@18 2:5:decl@21 2:6:break@26 2:7:continue@32 "
         "2:8:return@41 3:0:iff@48"},
        {"a.b.c _x9", "3:0:a.b.c@0 3:0:_x9@6"},
        {"a. b", "3:0:a.@0 3:0:b@3"},
        {"0x1F 0XfF 0x100000001", "5:31:31@0 5:255:255@5 5:1:1@10"},
        {"4294967295 4294967296", "5:4294967295:-1@0 5:0:0@11"},
        {"1.5f", "4:1069547520:1.500000@0"},
        {"2f 5. .5 1.f", "4:1073741824:2.000000@0 4:1084227584:5.000000@3 4:1056964608:0.500000@6 "
                         "4:1065353216:1.000000@9"},
        {"1e5", "5:1:1@0 3:0:e5@1"},
        {"'it\\'s' 'a\\\\b' ''", "6:0:it's@0 6:0:a\\b@8 6:0:@15"},
        {"x//c\ny", "3:0:x@0 1:0:@1 3:0:y@5"},
        {"x/*c*/y//end", "3:0:x@0 1:0:@1 3:0:y@6 1:0:@7"},
        {"a/b/=c", "3:0:a@0 18:1:/@1 3:0:b@2 8:2:/=@3 3:0:c@5"},
        {"\xC3\xA9x\x01y", "3:0:x@2 3:0:y@4"},
    };
    for (const TokenCase& c : cases) {
        Lexed r = Lex(c.text);
        EXPECT_TRUE(r.ok) << c.text << ": " << r.error;
        EXPECT_EQ(r.tokens, c.tokens) << c.text;
        // A successful run never writes an error position, even when comments or skipped bytes
        // were seen.
        EXPECT_EQ(r.errorPosition, 999u) << c.text;
    }
}

struct ErrorCase {
    std::string text;
    std::string error;
    u32 position; // 999: left unchanged
};

// Failures return no tokens. Some errors keep 999: an open comment, '#' and a vertical tab. Others
// give an offset, which for names and strings falls one past the bad character. For example, a
// 68th name character at index 71 reports 72, and the x after 255 string characters at index 256
// reports 257.
TEST(Lexer, ErrorTable)
{
    // 67 characters is the longest name that is accepted; with the m appended it becomes 68 and
    // fails.
    const std::string n67(67, 'n');
    const ErrorCase cases[] = {
        {"x /* open", "Expected '*/'", 999},
        {"'abc", "Error: Unexpected character ", 5},
        {"'ab\\", "Error: Unexpected character ", 5},
        {"'" + std::string(255, 's') + "x'", "Error: Unexpected character x", 257},
        {"a + " + n67 + "m", "Error: Name '" + n67 + "' is too long, 68 characters maximum", 72},
        {"1 + a.", "Error: Name cannot be ended by '.'", 6},
        {"0xG", "Error: Expected hexadecimal number", 0},
        {"1 + 0x", "Error: Expected hexadecimal number", 4},
        {"1 + .", "Error: Unexpected character '.'", 4},
        {"a # b", "Error: Unexpected character '#'", 999},
        {"a \x0b b", "Error: Unexpected character '\x0b'", 999},
    };
    for (const ErrorCase& c : cases) {
        Lexed r = Lex(c.text.c_str());
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
        EXPECT_EQ(r.errorPosition, c.position) << c.text;
        // A failed run hands back no token list at all, not the tokens read before the error.
        EXPECT_EQ(r.tokens, "") << c.text;
    }
}

// A name of exactly 67 characters lexes. With ".5" appended, the dot sits at index 67 and does not
// join the name, so 0.5 starts at 67.
TEST(Lexer, NameLengthLimit)
{
    std::string n67(67, 'n');
    Lexed r = Lex(n67.c_str());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.tokens, "3:0:" + n67 + "@0");
    // A dot as the 68th character ends the name; ".5" then reads as a number.
    r = Lex((n67 + ".5").c_str());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.tokens, "3:0:" + n67 + "@0 4:1056964608:0.500000@67");
}

// 255 characters is the most a string holds; one more character gives the error shown in
// ErrorTable.
TEST(Lexer, StringOf255Characters)
{
    std::string s(255, 's');
    Lexed r = Lex(("'" + s + "'").c_str());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.tokens, "6:0:" + s + "@0");
}

// Each "//\n" yields one comment token, so 4096 lines reach the limit exactly. A trailing x makes
// 4097, which fails with no position set.
TEST(Lexer, TokenLimit)
{
    std::string comments;
    for (int i = 0; i < 4096; i++) comments += "//\n";
    Lexed r = Lex(comments.c_str());
    EXPECT_TRUE(r.ok) << r.error;

    r = Lex((comments + "x").c_str());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Script has more than 4096 tokens");
    EXPECT_EQ(r.errorPosition, 999u);
}

// Tokens live in the parser's token array, so the list head is its first slot. "a + b" gives three
// tokens linked both ways, and a null text succeeds with an empty list.
TEST(Lexer, TokensAreLinkedBothWays)
{
    auto ctx = std::make_unique<PARSER>();
    PARSER_TOKEN* t;
    ASSERT_TRUE(Parser_Tokenize(ctx.get(), "a + b", &t));
    ASSERT_EQ(t, Parser_TokenArray(ctx.get()));
    EXPECT_EQ(t->prev, nullptr);
    EXPECT_EQ(t->next->prev, t);
    EXPECT_EQ(t->next->next->next, nullptr);
    ASSERT_TRUE(Parser_Tokenize(ctx.get(), nullptr, &t));
    EXPECT_EQ(t, nullptr);
}

// MatchOperator returns the kind and writes the operator's value and matched length. For ">>=x" it
// gives T_ASSIGNMENT with value 7 and length 3, as in the token table. The length argument may be
// left out. MatchPunctuation returns the slot, and ':' is 9.
TEST(Lexer, MatchOperatorAndPunctuation)
{
    u32 index = 99, length = 0;
    EXPECT_EQ(Parser_MatchOperator(">>=x", &index, &length), i32(T_ASSIGNMENT));
    EXPECT_EQ(index, 7u);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(Parser_MatchOperator("^", &index), i32(T_MUL));
    EXPECT_EQ(index, 3u);
    index = 99;
    EXPECT_EQ(Parser_MatchOperator("&x", &index), i32(T_BAND));
    EXPECT_EQ(index, 99u); // single-operator kinds leave the index alone
    EXPECT_EQ(Parser_MatchOperator("a", &index), -1);
    EXPECT_EQ(Parser_MatchPunctuation(':'), 9);
    EXPECT_EQ(Parser_MatchPunctuation('a'), -1);
    EXPECT_STREQ(Parser_TokenKindNames[T_PONCTUATION], "T_PONCTUATION");
    EXPECT_STREQ(Parser_TokenKindNames[T_UNARY], "T_UNARY");
}

} // namespace
