// Expression evaluator and definition lists: values, precedence, number and character
// syntax, the error messages with their contexts, and where evaluation stops.
#include <gtest/gtest.h>

#include <string>

#include "linker/text/eval.h"
#include "linker/text/link.h"
#include "linker/text/settings.h"
#include "linker/text/records.h"
#include "linker/common/diagnostics.h"
#include "linker/text/symbols.h"

namespace {

// Calls the expression evaluator and the base definition list directly, without running a link.
// eval() points the shared reader at a text, evaluates it, and collects the value, the unread
// rest, the stderr output and the error count. It then clears the count and the message context,
// so the cases of one table do not affect each other. Symbols made with define() and reader
// settings last until the link state is reset around each test.
class EvalTest : public testing::Test {
protected:
    void SetUp() override {
        resetLinkState();
    }
    void TearDown() override { resetLinkState(); }

    struct Outcome {
        uint32_t value;
        std::string rest;  // text the evaluator left unread
        std::string messages;
        int errors;
    };
    Outcome eval(const std::string& text) {
        testing::internal::CaptureStderr();
        setReadPosition(text.c_str());
        uint32_t value = evalExpression(0);
        // Copied while text is still alive, so the outcome does not depend on the reader's
        // position later on.
        std::string rest = reader.pos;
        std::string messages = testing::internal::GetCapturedStderr();
        int errors = diag.error_count;
        // Saved above and cleared here, so each outcome counts its own errors alone.
        diag.error_count = 0;
        setMessageContext(nullptr);
        return {value, rest, messages, errors};
    }
    static void define(const char* name, uint32_t value) {
        Symbol* s = lookupSymbol(name, true);
        s->type = SYM_DEF | SYM_ABS;
        s->value = value;
    }
};

struct ValueCase {
    const char* text;
    uint32_t value;
    const char* rest;
};

TEST_F(EvalTest, ValuesWithoutErrors) {
    define("foo", 0x100);
    // Dots, digits and underscores belong to names. This is why the table writes (foo).0x200 to
    // stop before the dot; without parentheses, foo.0x200 is one undefined name.
    define("_b.2", 7);
    // Several rows tell two readings apart. 1+1<<2 is (1+1)<<2 = 8, not 1+(1<<2) = 5, and 1^3&2 is
    // (1^3)&2 = 2, not 1^(3&2) = 3. A prefix takes the nearest operand, so <0x1234+1 is 0x34+1 =
    // 0x35. An octal escape stops after three digits: '\1234 gives 83 and leaves the 4 unread.
    const ValueCase cases[] = {
        // precedence and grouping
        {"1+2*3", 7, ""},
        {"(1+2)*3", 9, ""},
        {"8-2-1", 5, ""},
        {"16/4/2", 2, ""},
        {"2*3+4*5", 26, ""},
        {"1+1<<2", 8, ""},
        {"1<<4", 16, ""},
        {"0x80>>3", 16, ""},
        {"4|2&1", 4, ""},
        {"1^3&2", 2, ""},  // "^" binds tighter than "&"
        {"1|1^1", 1, ""},
        {"6^3", 5, ""},
        {"6|3&5", 7, ""},
        {"17%5", 2, ""},
        {"1<<33", 2, ""},  // shift count modulo 32
        {"0xFFFFFFFF+2", 1, ""},
        {"0x10000*0x10001", 0x10000, ""},
        {" ( 1 + 2 ) * 3 ", 9, ""},
        // numbers
        {"16", 16, ""},
        {"0x10", 16, ""},
        {"0X10", 16, ""},
        {"0h10", 16, ""},
        {"0H1f", 31, ""},
        {"010", 10, ""},
        {"0b101", 5, ""},
        {"0B101", 5, ""},
        {"0q17", 15, ""},
        {"0o17", 15, ""},
        {"0@17", 15, ""},
        {"0d19", 19, ""},
        {"0x", 0, ""},
        {"0b102", 2, "2"},
        {"4294967297", 1, ""},
        // prefixes
        {"-1", 0xFFFFFFFF, ""},
        {"-1+2", 1, ""},
        {"--5", 5, ""},
        {"3*-2", 0xFFFFFFFA, ""},
        {"-(1+2)", 0xFFFFFFFD, ""},
        {"~0", 0xFFFFFFFF, ""},
        {">0x1234", 0x12, ""},
        {"<0x1234", 0x34, ""},
        {"<0x1234+1", 0x35, ""},
        {"#5", 5, ""},
        {"# 5", 5, ""},
        // character constants
        {"'A", 65, ""},
        {"'\\101", 65, ""},
        {"'\\1234", 83, "4"},
        {"'\\777", 0xFF, ""},
        {"'\\n", 10, ""},
        {"'\\t", 9, ""},
        {"'\\r", 13, ""},
        {"'\\b", 8, ""},
        {"'\\f", 12, ""},
        {"'\\q", 'q', ""},
        {"'", 255, ""},
        {"'\\", 0, ""},
        {"\"AB", 'A' + 'B' * 256, ""},
        // symbols
        {"foo", 0x100, ""},
        {"foo+1", 0x101, ""},
        {"(foo).0x200", 0x100, ".0x200"},
        {"_b.2*2", 14, ""},
        // where an expression ends
        {"0x0.0x1FFF", 0, ".0x1FFF"},
        {"0x100 .0x200", 0x100, ".0x200"},
        {"1 2", 1, "2"},
        {"5:0x800", 5, ":0x800"},
        {"@", 0, ""},
        {"", 0, ""},
    };
    for (const ValueCase& c : cases) {
        Outcome out = eval(c.text);
        EXPECT_EQ(out.value, c.value) << c.text;
        // Text left over is not an error to the evaluator; it is left for the caller, as with the
        // second address in 0x100 .0x200.
        EXPECT_EQ(out.rest, c.rest) << c.text;
        EXPECT_EQ(out.errors, 0) << c.text;
        EXPECT_EQ(out.messages, "") << c.text;
    }
}

TEST_F(EvalTest, TwoCharacterConstantFollowsByteOrder) {
    // With this flag the first character is the high byte: "AB gives 0x4142, where the default
    // order gives 0x4241.
    reader.high_byte_first = true;
    EXPECT_EQ(eval("\"AB").value, uint32_t('A' * 256 + 'B'));
}

struct ErrorCase {
    const char* text;
    // Evaluation goes on after an error, so a value is still expected. An undefined symbol counts
    // as 0, making nosuch+1 equal 1, and a division by zero yields 0, making 5%0+1 equal 1 as
    // well.
    uint32_t value;
    const char* messages;
    int errors;
};

TEST_F(EvalTest, MalformedExpressions) {
    // Shows up as the 3 in each expected message; eval() leaves it unchanged between cases.
    diag.line_count = 3;
    const ErrorCase cases[] = {
        {"1<4", 1, "!E (command input(3): invalid expression\n", 1},
        {"1>4", 1, "!E (command input(3): invalid expression\n", 1},
        {"2*(1<3)", 2, "!E (command input(3): invalid expression\n", 1},
        {"(1+2", 3, "!E (command input)(3): missing delimiter\n", 1},
        {"((5", 5,
         "!E (command input)(3): missing delimiter\n!E (command input)(3): missing delimiter\n", 2},
        {"nosuch+1", 1, "!E (command input(3): undefined symbol 'nosuch'\n", 1},
        {"foo.0x200", 0, "!E (command input(3): undefined symbol 'foo.0x200'\n", 1},
        {"5/0", 0, "!E (command input(3): invalid expression\n", 1},
        {"5%0+1", 1, "!E (command input(3): invalid expression\n", 1},
    };
    for (const ErrorCase& c : cases) {
        Outcome out = eval(c.text);
        EXPECT_EQ(out.value, c.value) << c.text;
        EXPECT_EQ(out.messages, c.messages) << c.text;
        EXPECT_EQ(out.errors, c.errors) << c.text;
    }
}

TEST_F(EvalTest, DeepNestingDoesNotExhaustTheStack) {
    // The depth is even, so the minus signs cancel out and the value is 1 again. One level of
    // recursion per sign or parenthesis would take 200000 nested calls.
    const size_t depth = 200000;
    Outcome negations = eval(std::string(depth, '-') + "1");
    EXPECT_EQ(negations.value, 1u);
    EXPECT_EQ(negations.errors, 0);
    Outcome parens = eval(std::string(depth, '(') + "7" + std::string(depth, ')') + "+1");
    EXPECT_EQ(parens.value, 8u);
    EXPECT_EQ(parens.errors, 0);
}

TEST_F(EvalTest, BaseDefinitionsKeepOneEntryPerArea) {
    testing::internal::CaptureStderr();
    addBaseDefinition("text=0x100", false);
    addBaseDefinition("data=0x60", false);
    addBaseDefinition("text=0x200", false);  // command line: silently replaces
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(diag.error_count, 0);

    testing::internal::CaptureStderr();
    addBaseDefinition("data=0x60", true);   // same text: no conflict
    // The comparison uses the raw text, so the blank alone makes a conflict, although the area
    // name is still read as text. The message shows the new definition first, then the old.
    addBaseDefinition(" text=0x200", true);  // differs by a leading blank
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "!ERROR conflicting segment addresses 'text': < text=0x200> <text=0x200>\n");
    EXPECT_EQ(diag.error_count, 1);

    // Replacing keeps an entry in its place, so text, added first, still leads the list.
    const BaseDefinition* first = baseDefinitions();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "text");
    // The conflicting definition is reported but replaces the old one all the same.
    EXPECT_EQ(first->text, " text=0x200");
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->name, "data");
    EXPECT_EQ(first->next->next, nullptr);
}

}  // namespace
