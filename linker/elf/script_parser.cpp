// The linker script parser (see script_parser.h): a lexer with ld's two ways of reading a word
// (a script word may hold wildcards, ':' and '-'; an expression word may not) and a recursive
// descent over the commands, the output section descriptions and the expressions.
#include "linker/elf/script_parser.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_set>

namespace elf {

namespace {

// ld gives up on an INCLUDE chain this deep (a script including itself ends here too).
constexpr size_t MAX_INCLUDE_DEPTH = 10;

// Far beyond any real script; deeper nesting is refused.
constexpr int MAX_EXPRESSION_DEPTH = 256;

// SCRIPT: file names, section patterns, output section names; EXPRESSION: symbols and operators.
enum class Mode { SCRIPT, EXPRESSION };

// A word with all that next() needs to move past it: lex leaves the reading position alone, and
// end and end_line say where it goes once the token is consumed. The text of a STRING lacks its
// quotes; value is set for a NUMBER only.
struct Token {
    enum Kind { NAME, STRING, NUMBER, PUNCT, END } kind = END;
    std::string text;
    uint64_t value = 0;
    ScriptPlace place;
    size_t end = 0;  // where the token ends in its source, and the line there
    int end_line = 0;
};

// Thrown by fail and caught in parseScript, so it does not leave this parser. The message already
// carries the file name and line.
struct ParseFailure {
    std::string message;
};

// file is an index into ParsedScript::files. The text stays here after the source is closed, so a
// saved cursor can go back into it.
struct Source {
    int file;
    std::string text;
};

// One open source of the INCLUDE stack and where reading stands in it.
struct Cursor {
    // An index and not a pointer, since the vector of sources may move when an INCLUDE adds one.
    int source;
    size_t pos;
    int line;
};

// With these characters "crt*.o", "lib-1.a" and "lib.a:x.o" are each one word, while '=', ',',
// ';', parentheses and braces end one. The cast to uint8_t matters because isalnum is undefined
// for a negative char.
bool scriptWordChar(char c) {
    return std::isalnum(uint8_t(c)) || std::strchr("_/.\\$~-+:[]*?^!", c);
}
// Without '-' and '+' in a word, "a-b" is three tokens here but a single name in SCRIPT mode, so
// each read has to ask for the mode of its place in the grammar.
bool exprWordStart(char c) { return std::isalpha(uint8_t(c)) || c == '_' || c == '.' || c == '$'; }
bool exprWordChar(char c) { return exprWordStart(c) || std::isdigit(uint8_t(c)); }

// Operators of both modes, longest first so that the first match is the longest.
const char* const OPERATORS[] = {"<<=", ">>=", "+=", "-=", "*=", "/=", "&=", "|=", "<<", ">>", "==", "!=", "<=",
                                 ">=", "&&", "||", "+", "-", "*", "/", "%", "<", ">", "&", "|", "^", "!", "~",
                                 "?", ":", "=", "(", ")", "{", "}", ",", ";"};

// A comparison does not pass for an assignment, since "==" is lexed as one token and is not in
// this list.
bool isAssignOp(const Token& t) {
    static const char* const ops[] = {"=", "+=", "-=", "*=", "/=", "<<=", ">>=", "&=", "|="};
    if (t.kind != Token::PUNCT) return false;
    for (const char* op : ops)
        if (t.text == op) return true;
    return false;
}

// Each method consumes its part of the grammar through peek and next and returns or stores the
// result; commands, regions and expression nodes go straight into out_. An error is thrown from
// wherever it is found, so no method returns a failure. An object serves for one script.
class Parser {
public:
    Parser(ParsedScript& out, const ScriptOpener& open) : out_(out), open_(open) {}

    void run(const std::string& name, const std::string& text) {
        pushSource(name, text);
        while (true) {
            // Included files are closed inside the lexer, so END here means the end of the
            // outermost script.
            const Token t = peek(Mode::SCRIPT);
            if (t.kind == Token::END) break;
            topCommand();
        }
    }

private:
    ParsedScript& out_;
    const ScriptOpener& open_;
    // Grows with each INCLUDE, while stack_ holds just those still open, the innermost last.
    std::vector<Source> sources_;
    std::vector<Cursor> stack_;
    // The token last lexed by peek, valid while the reading position and mode are unchanged.
    int depth_ = 0;  // expressions being parsed, one inside the other
    // Any code that changes stack_ other than through next must clear this, or peek would hand out
    // a token from the old position.
    bool cached_ = false;
    Mode cached_mode_ = Mode::SCRIPT;
    Token cached_token_;

    // ---- errors ----
    [[noreturn]] void fail(const ScriptPlace& place, const std::string& message) {
        // The place refers to its file by index, so the name has to be in out_.files before
        // anything is read from that source, as pushSource sees to.
        throw ParseFailure{out_.files[size_t(place.file)] + ":" + std::to_string(place.line) + ": " + message};
    }
    [[noreturn]] void syntaxError(const Token& t) {
        if (t.kind == Token::END) fail(t.place, "syntax error at end of file");
        fail(t.place, "syntax error at `" + t.text + "'");
    }

    // ---- the sources ----
    void pushSource(const std::string& name, const std::string& text) {
        out_.files.push_back(name);
        sources_.push_back(Source{int(out_.files.size() - 1), text});
        stack_.push_back(Cursor{int(sources_.size() - 1), 0, 1});
        // The next token comes from the new source, so one looked at in the old source no longer
        // holds.
        cached_ = false;
    }

    // The file name is consumed before the source is pushed, so reading goes on right after it
    // once the included file ends. What was included is parsed by whichever loop called, as if
    // written in place.
    void include(const Token& at) {
        const Token file = next(Mode::SCRIPT);
        if (file.kind != Token::NAME && file.kind != Token::STRING) syntaxError(file);
        // The outermost script counts too, so at most ten sources are open at once. This error
        // points at the INCLUDE word, those about opening the file at its name.
        if (stack_.size() >= MAX_INCLUDE_DEPTH) fail(at.place, "includes nested too deeply");
        std::string shown, text, message;
        if (!open_ || !open_(file.text, shown, text, message))
            fail(file.place, "cannot open linker script file " + file.text + (message.empty() ? "" : ": " + message));
        pushSource(shown, text);
    }

    // Past white space and comments; an included file that is read to its end is closed.
    void skipBlanks() {
        while (true) {
            // Taken anew on each round, because closing a source leaves the old reference
            // dangling.
            Cursor& c = stack_.back();
            const std::string& text = sources_[size_t(c.source)].text;
            while (c.pos < text.size()) {
                const char ch = text[c.pos];
                if (ch == '\n') {
                    ++c.line;
                    ++c.pos;
                } else if (std::isspace(uint8_t(ch))) {
                    ++c.pos;
                } else if (ch == '/' && c.pos + 1 < text.size() && text[c.pos + 1] == '*') {
                    const ScriptPlace start{sources_[size_t(c.source)].file, c.line};
                    const size_t close = text.find("*/", c.pos + 2);
                    if (close == std::string::npos) fail(start, "unterminated comment");
                    // Lines inside a comment count as well, or each later message would give too
                    // low a line.
                    for (size_t k = c.pos; k < close; ++k)
                        if (text[k] == '\n') ++c.line;
                    c.pos = close + 2;
                } else {
                    return;
                }
            }
            // The outermost source stays on the stack even at its end, so stack_.back() is valid
            // and END has a place to report.
            if (stack_.size() == 1) return;
            stack_.pop_back();
            cached_ = false;
        }
    }

    // ---- the lexer ----
    Token lex(Mode mode) {
        // This may close included files, so the cursor is taken only afterwards.
        skipBlanks();
        const Cursor& c = stack_.back();
        const std::string& text = sources_[size_t(c.source)].text;
        Token t;
        t.place = ScriptPlace{sources_[size_t(c.source)].file, c.line};
        t.end_line = c.line;
        size_t p = c.pos;
        // Only the outermost source can end here, as skipBlanks has closed the others. Consuming
        // END does not move the position, so reading again gives END again.
        if (p >= text.size()) {
            t.kind = Token::END;
            t.end = p;
            return t;
        }
        const char ch = text[p];
        if (ch == '"') {
            const size_t close = text.find('"', p + 1);
            const size_t newline = text.find('\n', p + 1);
            // A string has to close on its own line. There are no escapes: the next quote ends it.
            if (close == std::string::npos || newline < close) fail(t.place, "unterminated string");
            t.kind = Token::STRING;
            t.text = text.substr(p + 1, close - p - 1);
            t.end = close + 1;
            return t;
        }
        // The longest operator here, and the longest word of this mode: the longer wins, an
        // operator on a tie (but for a script word such as "*" or "-" standing alone).
        size_t op_len = 0;
        for (const char* op : OPERATORS) {
            const size_t n = std::strlen(op);
            if (text.compare(p, n, op) == 0) {
                op_len = n;
                break;
            }
        }
        // Numbers are tried before words, and a '$' starts a hex number here. In SCRIPT mode
        // digits are just part of a name, so "1.o" is one word.
        if (mode == Mode::EXPRESSION && (std::isdigit(uint8_t(ch)) || ch == '$')) return number(t, text, p);
        size_t word = 0;
        if (mode == Mode::SCRIPT) {
            while (p + word < text.size() && scriptWordChar(text[p + word])) {
                // A comment ends a word: "*/*x*/" is not read as one.
                if (text.compare(p + word, 2, "/*") == 0) break;
                ++word;
            }
            // ':' alone is the punctuation, not a word.
            if (word == 1 && ch == ':') word = 0;
        } else if (exprWordStart(ch)) {
            while (p + word < text.size() && exprWordChar(text[p + word])) ++word;
        }
        if (word == 0 && op_len == 0)
            fail(t.place, std::string("invalid character `") + ch + "'" + (mode == Mode::EXPRESSION ? " in expression" : ""));
        // In SCRIPT mode "*" is a tie of one character and becomes a NAME, a wildcard; in
        // EXPRESSION mode it is the operator. "+=" is an operator in both, as '=' cannot belong to
        // a word.
        if (op_len > word || (op_len == word && mode == Mode::EXPRESSION)) {
            t.kind = Token::PUNCT;
            t.text = text.substr(p, op_len);
            t.end = p + op_len;
        } else {
            t.kind = Token::NAME;
            t.text = text.substr(p, word);
            t.end = p + word;
        }
        return t;
    }

    // ld's numbers: $hex, hex with a base letter (h, x, o, b, d), 0x hex, octal after a
    // leading 0, decimal; the last two scaled by a K or M suffix.
    Token number(Token& t, const std::string& text, size_t p) {
        auto digitValue = [](char c) -> int {
            if (std::isdigit(uint8_t(c))) return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        // False when a digit does not fit the base, as the 9 in "09", which is octal by its
        // leading 0. A value beyond 64 bits wraps around.
        auto scan = [&](size_t from, size_t to, int base, uint64_t& v) {
            v = 0;
            for (size_t k = from; k < to; ++k) {
                const int d = digitValue(text[k]);
                if (d < 0 || d >= base) return false;
                v = v * uint64_t(base) + uint64_t(d);
            }
            return true;
        };
        auto hexRun = [&](size_t from) {
            size_t k = from;
            while (k < text.size() && std::isxdigit(uint8_t(text[k]))) ++k;
            return k;
        };
        t.kind = Token::NUMBER;
        size_t end;
        uint64_t v = 0;
        if (text[p] == '$') {
            end = hexRun(p + 1);
            // A '$' needs at least one hex digit after it.
            if (end == p + 1) fail(t.place, "invalid character `$' in expression");
            scan(p + 1, end, 16, v);
        } else {
            // Hex digits followed by a base letter (the letter may itself be a hex digit: "11b"),
            // when that is the longest reading.
            const size_t run = hexRun(p);
            size_t plain_end;
            uint64_t plain = 0;
            bool plain_ok;
            // "0x" counts as the prefix only with a hex digit behind it.
            if (text[p] == '0' && p + 1 < text.size() && (text[p + 1] == 'x' || text[p + 1] == 'X') &&
                hexRun(p + 2) > p + 2) {
                plain_end = hexRun(p + 2);
                plain_ok = scan(p + 2, plain_end, 16, plain);
            } else {
                plain_end = p;
                while (plain_end < text.size() && std::isdigit(uint8_t(text[plain_end]))) ++plain_end;
                plain_ok = scan(p, plain_end, text[p] == '0' ? 8 : 10, plain);
            }
            size_t letter = 0;
            int base = 0;
            // The rightmost base letter wins. The scan starts at the character after the hex
            // digits, since h, o and x are not hex digits themselves, and is clamped to the last
            // character of the text.
            for (size_t k = std::min(run, text.size() - 1); k > p && !base; --k) {
                const char suffix = char(std::tolower(uint8_t(text[k])));
                base = suffix == 'h' || suffix == 'x' ? 16 : suffix == 'o' ? 8 : suffix == 'b' ? 2 : suffix == 'd' ? 10 : 0;
                letter = k;
            }
            uint64_t based = 0;
            // The longer reading is taken. "11b" is 3: the plain reading ends after "11", the one
            // with the letter covers all three characters. "0x1d" stays 29, because its x, taken
            // as a base letter, would cover only "0x".
            if (base && letter + 1 > plain_end) {
                if (!scan(p, letter, base, based)) fail(t.place, "invalid number `" + text.substr(p, letter + 1 - p) + "'");
                v = based;
                end = letter + 1;
            } else {
                if (!plain_ok) fail(t.place, "invalid number `" + text.substr(p, plain_end - p) + "'");
                v = plain;
                end = plain_end;
                // Only a plain number takes a suffix: "64K" is 65536, and "0x10K" is 16384.
                if (end < text.size() && (text[end] == 'K' || text[end] == 'k')) {
                    v *= 1024;
                    ++end;
                } else if (end < text.size() && (text[end] == 'M' || text[end] == 'm')) {
                    v *= 1024 * 1024;
                    ++end;
                }
            }
        }
        t.value = v;
        // The spelling is kept with the value, since a fill takes its width from the digits as
        // written.
        t.text = text.substr(p, end - p);
        t.end = end;
        return t;
    }

    Token peek(Mode mode) {
        // A token holds only for the mode it was lexed in: at "a+b" SCRIPT mode sees one name, and
        // asking again in EXPRESSION mode lexes the same position anew and sees "a".
        if (!cached_ || cached_mode_ != mode) {
            cached_token_ = lex(mode);
            cached_mode_ = mode;
            cached_ = true;
        }
        return cached_token_;
    }
    Token next(Mode mode) {
        // Peeking comes first because it may close an included file; the cursor taken after it
        // belongs to the source the token is from.
        Token t = peek(mode);
        Cursor& c = stack_.back();
        c.pos = t.end;
        c.line = t.end_line;
        cached_ = false;
        return t;
    }
    bool nextIs(Mode mode, const char* punct) {
        const Token t = peek(mode);
        return t.kind == Token::PUNCT && t.text == punct;
    }
    bool nextIsWord(Mode mode, const char* word) {
        const Token t = peek(mode);
        return t.kind == Token::NAME && t.text == word;
    }
    Token expect(Mode mode, const char* punct) {
        const Token t = next(mode);
        if (t.kind != Token::PUNCT || t.text != punct) syntaxError(t);
        return t;
    }
    Token expectName(Mode mode) {
        // A quoted string does wherever a name is expected, which allows characters the mode would
        // not take in a word.
        const Token t = next(mode);
        if (t.kind != Token::NAME && t.kind != Token::STRING) syntaxError(t);
        return t;
    }
    bool accept(Mode mode, const char* punct) {
        // The token is consumed only on a match. Loops that run until accept finds a closing
        // bracket still end at the end of the script, because the name they expect next fails
        // there.
        if (!nextIs(mode, punct)) return false;
        next(mode);
        return true;
    }

    // ---- expressions ----
    int node(ScriptExpr e) {
        // Nodes refer to each other by index, as the vector moves when it grows. Operands are
        // added before the node that uses them, so an argument's index is smaller than its
        // parent's.
        out_.exprs.push_back(std::move(e));
        return int(out_.exprs.size() - 1);
    }

    static int precedence(const Token& t) {
        // A higher level binds tighter. The -1 for all other tokens is below any level binary is
        // called with, so it ends the operator loop there.
        if (t.kind != Token::PUNCT) return -1;
        static const std::pair<const char*, int> table[] = {
            {"*", 10}, {"/", 10}, {"%", 10}, {"+", 9},  {"-", 9},  {"<<", 8}, {">>", 8}, {"<", 7}, {">", 7}, {"<=", 7},
            {">=", 7}, {"==", 6}, {"!=", 6}, {"&", 5},  {"^", 4},  {"|", 3},  {"&&", 2}, {"||", 1}};
        for (const auto& [op, level] : table)
            if (t.text == op) return level;
        return -1;
    }

    // Each nesting is a few frames of this recursion: a bound keeps a hostile script from
    // running the stack out.
    struct Nesting {
        // The depth goes down when this leaves scope, also when a failure is thrown. nest returns
        // it without a copy, as C++17 guarantees; a copy would count down twice.
        int* depth;
        ~Nesting() { --*depth; }
    };
    Nesting nest() {
        // expression and unary each take a level, so a pair of parentheses costs two. No guard
        // exists yet when this fails, so the count is put back by hand.
        if (++depth_ > MAX_EXPRESSION_DEPTH) {
            --depth_;
            fail(peek(Mode::EXPRESSION).place, "expression nested too deeply");
        }
        return Nesting{&depth_};
    }

    int expression() {
        const Nesting nesting = nest();
        // Level 1 is the loosest operator, "||", so the condition takes in all binary operators
        // before the "?".
        const int condition = binary(1);
        if (!nextIs(Mode::EXPRESSION, "?")) return condition;
        const Token q = next(Mode::EXPRESSION);
        const int then = expression();
        expect(Mode::EXPRESSION, ":");
        // A full expression again, so conditionals group to the right: "a ? b : c ? d : e" is a ?
        // b : (c ? d : e).
        const int otherwise = expression();
        ScriptExpr e;
        e.kind = ScriptExpr::TERNARY;
        // Users of the tree rely on this order: condition, value if nonzero, value if zero.
        e.args = {condition, then, otherwise};
        e.place = q.place;
        return node(std::move(e));
    }

    int binary(int min_level) {
        // Precedence climbing: left grows for as long as the next operator binds at least as
        // tightly as min_level.
        int left = unary();
        while (true) {
            const Token op = peek(Mode::EXPRESSION);
            const int level = precedence(op);
            if (level < min_level) return left;
            next(Mode::EXPRESSION);
            // One level higher on the right makes equal operators group to the left: "a - b - c"
            // is (a - b) - c. In "a + b * c" the right side is read at level 10, which takes in
            // the '*' and gives a + (b * c).
            const int right = binary(level + 1);
            ScriptExpr e;
            e.kind = ScriptExpr::BINARY;
            e.op = op.text;
            e.args = {left, right};
            e.place = op.place;
            left = node(std::move(e));
        }
    }

    int unary() {
        const Nesting nesting = nest();
        const Token t = next(Mode::EXPRESSION);
        ScriptExpr e;
        e.place = t.place;
        if (t.kind == Token::NUMBER) {
            e.kind = ScriptExpr::NUMBER;
            e.value = t.value;
            e.name = t.text;  // a fill's width is that of its hex digits
            return node(std::move(e));
        }
        // Quotes make any text a symbol name, such as "a-b", which would otherwise be a
        // subtraction.
        if (t.kind == Token::STRING) {
            e.kind = ScriptExpr::SYMBOL;
            e.name = t.text;
            return node(std::move(e));
        }
        if (t.kind == Token::PUNCT) {
            if (t.text == "(") {
                // Parentheses leave no node of their own; the shape of the tree carries the
                // grouping.
                const int inner = expression();
                expect(Mode::EXPRESSION, ")");
                return inner;
            }
            if (t.text == "-" || t.text == "!" || t.text == "~" || t.text == "+") {
                e.kind = ScriptExpr::UNARY;
                e.op = t.text;
                // The operand is another unary and not a whole expression, so "-a * b" is (-a) *
                // b.
                e.args = {unary()};
                return node(std::move(e));
            }
            syntaxError(t);
        }
        if (t.kind != Token::NAME) syntaxError(t);
        if (t.text == "SIZEOF_HEADERS") {
            e.kind = ScriptExpr::CALL;
            e.name = t.text;
            return node(std::move(e));
        }
        // Functions of a name, of expressions, and of both.
        static const std::unordered_set<std::string> of_name = {"ADDR", "LOADADDR", "SIZEOF", "ALIGNOF", "DEFINED",
                                                                 "ORIGIN", "LENGTH", "CONSTANT"};
        static const std::unordered_set<std::string> of_exprs = {
            "ALIGN", "MAX", "MIN", "ABSOLUTE", "NEXT", "BLOCK", "LOG2CEIL", "DATA_SEGMENT_ALIGN",
            "DATA_SEGMENT_RELRO_END", "DATA_SEGMENT_END", "ASSERT", "SEGMENT_START"};
        // The name of a function without a "(" after it is an ordinary symbol, so a script may
        // have a symbol called ALIGN or LENGTH.
        const bool call = (of_name.count(t.text) || of_exprs.count(t.text)) && nextIs(Mode::EXPRESSION, "(");
        if (!call) {
            e.kind = ScriptExpr::SYMBOL;
            e.name = t.text;
            return node(std::move(e));
        }
        next(Mode::EXPRESSION);
        e.kind = ScriptExpr::CALL;
        e.name = t.text;
        // The name goes into operand and not into args, so code that walks the args does not take
        // a section or region name for a symbol that is read.
        if (of_name.count(t.text)) {
            e.operand = expectName(Mode::EXPRESSION).text;
        } else if (t.text == "SEGMENT_START") {
            e.operand = expectName(Mode::EXPRESSION).text;
            expect(Mode::EXPRESSION, ",");
            e.args.push_back(expression());
        } else if (t.text == "ASSERT") {
            e.args.push_back(expression());
            expect(Mode::EXPRESSION, ",");
            e.operand = expectName(Mode::EXPRESSION).text;
        } else {
            e.args.push_back(expression());
            while (accept(Mode::EXPRESSION, ",")) e.args.push_back(expression());
            const size_t n = e.args.size();
            // MAX, MIN and two of the DATA_SEGMENT functions take exactly two operands, ALIGN one
            // or two, the rest one.
            const bool two = t.text == "MAX" || t.text == "MIN" || t.text == "DATA_SEGMENT_ALIGN" ||
                             t.text == "DATA_SEGMENT_RELRO_END";
            const bool fits = two ? n == 2 : t.text == "ALIGN" ? n <= 2 : n == 1;
            if (!fits) fail(t.place, "wrong number of operands for " + t.text);
        }
        expect(Mode::EXPRESSION, ")");
        return node(std::move(e));
    }

    // ---- assignments ----
    // At a word that starts an assignment (the symbol, or PROVIDE/PROVIDE_HIDDEN/HIDDEN).
    ScriptAssignment assignment() {
        const Token first = next(Mode::SCRIPT);
        ScriptAssignment a;
        a.place = first.place;
        const bool wrapped = first.kind == Token::NAME &&
                             (first.text == "PROVIDE" || first.text == "PROVIDE_HIDDEN" || first.text == "HIDDEN");
        if (wrapped) {
            // PROVIDE sets only provide, HIDDEN only hidden, and PROVIDE_HIDDEN both.
            a.provide = first.text != "HIDDEN";
            a.hidden = first.text != "PROVIDE";
            expect(Mode::EXPRESSION, "(");
            a.symbol = expectName(Mode::SCRIPT).text;
            const Token op = next(Mode::EXPRESSION);
            // A wrapped assignment takes a plain '=' only; the compound operators are for the bare
            // form below.
            if (op.kind != Token::PUNCT || op.text != "=") syntaxError(op);
            a.op = op.text;
            a.expr = expression();
            expect(Mode::EXPRESSION, ")");
        } else {
            a.symbol = first.text;
            const Token op = next(Mode::EXPRESSION);
            if (!isAssignOp(op)) syntaxError(op);
            a.op = op.text;
            a.expr = expression();
        }
        // ld ends an assignment with ';' (or ',').
        const Token end = next(Mode::EXPRESSION);
        // The terminator is consumed here, also for the wrapped forms, so callers must not expect
        // one.
        if (end.kind != Token::PUNCT || (end.text != ";" && end.text != ",")) syntaxError(end);
        return a;
    }

    // Is the word at the reading position the start of an assignment?
    bool atAssignment() {
        const Token t = peek(Mode::SCRIPT);
        if (t.kind != Token::NAME && t.kind != Token::STRING) return false;
        if (t.kind == Token::NAME && (t.text == "PROVIDE" || t.text == "PROVIDE_HIDDEN" || t.text == "HIDDEN"))
            return true;
        // One word is not enough to tell "x = 1;" from "x : { ... }", so the token after it is
        // looked at and the position put back. The whole stack is saved, since reading ahead may
        // close an included file.
        const std::vector<Cursor> saved = stack_;
        next(Mode::SCRIPT);
        // Read in EXPRESSION mode, as the assignment will be, so that the operator is not taken
        // into a word.
        const bool assign = isAssignOp(peek(Mode::EXPRESSION));
        stack_ = saved;
        cached_ = false;
        return assign;
    }

    std::string parenthesisedName() {
        expect(Mode::SCRIPT, "(");
        const std::string name = expectName(Mode::SCRIPT).text;
        expect(Mode::SCRIPT, ")");
        return name;
    }

    int assertion(std::string& message) {
        // Returns the index of the condition and hands the message back through the parameter. The
        // caller deals with a ';' after it, which is optional, unlike after an assignment.
        expect(Mode::EXPRESSION, "(");
        const int e = expression();
        expect(Mode::EXPRESSION, ",");
        message = expectName(Mode::EXPRESSION).text;
        expect(Mode::EXPRESSION, ")");
        return e;
    }

    // ---- the top level ----
    void topCommand() {
        const Token t = peek(Mode::SCRIPT);
        if (t.kind == Token::PUNCT && t.text == ";") {
            next(Mode::SCRIPT);
            return;
        }
        if (t.kind != Token::NAME) {
            // A quoted word is no command name, so at this level it can only be a symbol being
            // assigned.
            if (t.kind == Token::STRING && atAssignment()) return pushAssignment();
            syntaxError(t);
        }
        ScriptCommand c;
        c.place = t.place;
        const std::string& w = t.text;
        if (w == "MEMORY") {
            next(Mode::SCRIPT);
            memory();
        } else if (w == "SECTIONS") {
            next(Mode::SCRIPT);
            sections();
        } else if (w == "INCLUDE") {
            next(Mode::SCRIPT);
            include(t);
        } else if (w == "ENTRY" || w == "OUTPUT_ARCH" || w == "SEARCH_DIR" || w == "OUTPUT" || w == "TARGET" ||
                   w == "STARTUP" || w == "LD_FEATURE") {
            next(Mode::SCRIPT);
            c.kind = w == "ENTRY" ? ScriptCommand::ENTRY
                     : w == "OUTPUT_ARCH" ? ScriptCommand::OUTPUT_ARCH
                     : w == "SEARCH_DIR" ? ScriptCommand::SEARCH_DIR
                     : w == "OUTPUT" ? ScriptCommand::OUTPUT
                     : w == "TARGET" ? ScriptCommand::TARGET
                     : w == "STARTUP" ? ScriptCommand::STARTUP
                                      : ScriptCommand::LD_FEATURE;
            c.names.push_back(parenthesisedName());
            out_.commands.push_back(std::move(c));
        } else if (w == "OUTPUT_FORMAT") {
            next(Mode::SCRIPT);
            c.kind = ScriptCommand::OUTPUT_FORMAT;
            expect(Mode::SCRIPT, "(");
            c.names.push_back(expectName(Mode::SCRIPT).text);
            // Either one format or three; two names are an error, as the second comma is required.
            if (accept(Mode::SCRIPT, ",")) {
                c.names.push_back(expectName(Mode::SCRIPT).text);
                expect(Mode::SCRIPT, ",");
                c.names.push_back(expectName(Mode::SCRIPT).text);
            }
            expect(Mode::SCRIPT, ")");
            out_.commands.push_back(std::move(c));
        } else if (w == "INPUT" || w == "GROUP" || w == "EXTERN" || w == "NOCROSSREFS") {
            next(Mode::SCRIPT);
            c.kind = w == "INPUT" ? ScriptCommand::INPUT
                     : w == "GROUP" ? ScriptCommand::GROUP
                     : w == "EXTERN" ? ScriptCommand::EXTERN
                                     : ScriptCommand::NOCROSSREFS;
            expect(Mode::SCRIPT, "(");
            while (!accept(Mode::SCRIPT, ")")) {
                // Commas between the names are optional and may repeat.
                if (accept(Mode::SCRIPT, ",")) continue;
                const Token name = expectName(Mode::SCRIPT);
                // The names inside AS_NEEDED join the same list as the others; the command keeps
                // no mark of which they were.
                if (name.kind == Token::NAME && name.text == "AS_NEEDED") {
                    expect(Mode::SCRIPT, "(");
                    while (!accept(Mode::SCRIPT, ")"))
                        if (!accept(Mode::SCRIPT, ",")) c.names.push_back(expectName(Mode::SCRIPT).text);
                    continue;
                }
                c.names.push_back(name.text);
            }
            out_.commands.push_back(std::move(c));
        } else if (w == "REGION_ALIAS") {
            next(Mode::SCRIPT);
            c.kind = ScriptCommand::REGION_ALIAS;
            expect(Mode::SCRIPT, "(");
            c.names.push_back(expectName(Mode::SCRIPT).text);
            expect(Mode::SCRIPT, ",");
            c.names.push_back(expectName(Mode::SCRIPT).text);
            expect(Mode::SCRIPT, ")");
            out_.commands.push_back(std::move(c));
        } else if (w == "INSERT") {
            next(Mode::SCRIPT);
            c.kind = ScriptCommand::INSERT;
            const Token where = expectName(Mode::SCRIPT);
            if (where.text != "AFTER" && where.text != "BEFORE") syntaxError(where);
            c.insert_after = where.text == "AFTER";
            c.names.push_back(expectName(Mode::SCRIPT).text);
            out_.commands.push_back(std::move(c));
        } else if (w == "FORCE_COMMON_ALLOCATION" || w == "INHIBIT_COMMON_ALLOCATION") {
            next(Mode::SCRIPT);
            // The first letter is enough, as the condition above let only these two words in.
            c.kind = w[0] == 'F' ? ScriptCommand::FORCE_COMMON_ALLOCATION : ScriptCommand::INHIBIT_COMMON_ALLOCATION;
            out_.commands.push_back(std::move(c));
        } else if (w == "ASSERT") {
            next(Mode::SCRIPT);
            c.kind = ScriptCommand::ASSERT;
            // The message is stored as names[0], where the users of the command find it. The
            // reference from emplace_back stays valid because nothing else is added to names
            // meanwhile.
            c.expr = assertion(c.names.emplace_back());
            accept(Mode::EXPRESSION, ";");
            out_.commands.push_back(std::move(c));
        } else if (w == "PHDRS" || w == "VERSION" || w == "OVERLAY" || w == "MEMORY_ALIAS") {
            // These would otherwise be reported as unknown commands, or as a plain syntax error
            // for PHDRS and OVERLAY, which need not have a "(" after them.
            fail(t.place, "`" + w + "' is not supported");
        } else if (atAssignment()) {
            pushAssignment();
        } else {
            // Past the word, a "(" shows it was meant as a command; without one the error is put
            // on the token that follows.
            next(Mode::SCRIPT);
            if (nextIs(Mode::SCRIPT, "(")) fail(t.place, "unknown command `" + w + "'");
            syntaxError(peek(Mode::SCRIPT));
        }
    }

    void pushAssignment() {
        ScriptCommand c;
        c.kind = ScriptCommand::ASSIGNMENT;
        c.assignment = assignment();
        // The place of the symbol or of the PROVIDE word, which only assignment() has read.
        c.place = c.assignment.place;
        out_.commands.push_back(std::move(c));
    }

    void memory() {
        out_.has_memory = true;
        expect(Mode::SCRIPT, "{");
        while (true) {
            const Token t = peek(Mode::SCRIPT);
            if (t.kind == Token::PUNCT && t.text == "}") {
                next(Mode::SCRIPT);
                return;
            }
            // Separators between regions are optional. The end of the script is not tested in this
            // loop; it fails below, where a region name is expected.
            if (t.kind == Token::PUNCT && (t.text == "," || t.text == ";")) {
                next(Mode::SCRIPT);
                continue;
            }
            if (t.kind == Token::NAME && t.text == "INCLUDE") {
                next(Mode::SCRIPT);
                include(t);
                continue;
            }
            ScriptRegion r;
            r.place = t.place;
            r.name = expectName(Mode::SCRIPT).text;
            if (accept(Mode::EXPRESSION, "(")) {
                // The attributes: letters r w x a i l and '!' (checked where the script is used).
                while (!accept(Mode::SCRIPT, ")")) r.attributes += expectName(Mode::SCRIPT).text;
            }
            // ':' is asked for in EXPRESSION mode, as SCRIPT mode would join it to the text after
            // it: ":ORIGIN" is one word there.
            expect(Mode::EXPRESSION, ":");
            const Token origin = expectName(Mode::EXPRESSION);
            if (origin.text != "ORIGIN" && origin.text != "org" && origin.text != "o") syntaxError(origin);
            expect(Mode::EXPRESSION, "=");
            // Only parsed here; the region keeps the index of the expression, so it may name
            // symbols that get their values later.
            r.origin = expression();
            accept(Mode::EXPRESSION, ",");
            const Token length = expectName(Mode::EXPRESSION);
            if (length.text != "LENGTH" && length.text != "len" && length.text != "l") syntaxError(length);
            expect(Mode::EXPRESSION, "=");
            r.length = expression();
            out_.regions.push_back(std::move(r));
        }
    }

    void sections() {
        out_.has_sections = true;
        // The index of the first command of this block. Commands within SECTIONS go into the same
        // list as those outside, in the order of the script, so this is what marks where a block
        // begins.
        out_.sections_blocks.push_back(int(out_.commands.size()));
        expect(Mode::SCRIPT, "{");
        while (true) {
            const Token t = peek(Mode::SCRIPT);
            if (t.kind == Token::END) syntaxError(t);
            if (t.kind == Token::PUNCT && t.text == "}") {
                next(Mode::SCRIPT);
                return;
            }
            if (t.kind == Token::PUNCT && t.text == ";") {
                next(Mode::SCRIPT);
                continue;
            }
            if (t.kind == Token::NAME && t.text == "INCLUDE") {
                next(Mode::SCRIPT);
                include(t);
                continue;
            }
            ScriptCommand c;
            c.place = t.place;
            if (t.kind == Token::NAME && t.text == "ENTRY") {
                next(Mode::SCRIPT);
                c.kind = ScriptCommand::ENTRY;
                c.names.push_back(parenthesisedName());
            } else if (t.kind == Token::NAME && t.text == "ASSERT") {
                next(Mode::SCRIPT);
                c.kind = ScriptCommand::ASSERT;
                c.expr = assertion(c.names.emplace_back());
                accept(Mode::EXPRESSION, ";");
            } else if (t.kind == Token::NAME && (t.text == "OVERLAY" || t.text == "PHDRS")) {
                fail(t.place, "`" + t.text + "' is not supported");
            } else if (atAssignment()) {
                c.kind = ScriptCommand::ASSIGNMENT;
                // Tested ahead of the output section, since both begin with a name and only the
                // operator after it tells them apart.
                c.assignment = assignment();
            } else if (t.kind == Token::NAME || t.kind == Token::STRING) {
                c.kind = ScriptCommand::OUTPUT_SECTION;
                c.section = outputSection();
            } else {
                syntaxError(t);
            }
            out_.commands.push_back(std::move(c));
        }
    }

    static bool isSectionType(const Token& t) {
        return t.kind == Token::NAME && (t.text == "NOLOAD" || t.text == "DSECT" || t.text == "COPY" ||
                                         t.text == "INFO" || t.text == "OVERLAY" || t.text == "READONLY");
    }

    // "(TYPE)" at the reading position: consumed into type.
    bool sectionType(std::string& type) {
        if (!nextIs(Mode::EXPRESSION, "(")) return false;
        // A "(" may also open the address, as in ".data (base + 4) : { ... }", so when no type and
        // ")" follow, the position goes back to before it and type stays as it was.
        const std::vector<Cursor> saved = stack_;
        next(Mode::EXPRESSION);
        const Token word = next(Mode::EXPRESSION);
        if (isSectionType(word) && nextIs(Mode::EXPRESSION, ")")) {
            next(Mode::EXPRESSION);
            type = word.text;
            return true;
        }
        stack_ = saved;
        cached_ = false;
        return false;
    }

    ScriptOutputSection outputSection() {
        ScriptOutputSection s;
        const Token name = next(Mode::SCRIPT);
        s.name = name.text;
        s.place = name.place;
        // After the name comes ':' at once, a type such as "(NOLOAD)", or an address with an
        // optional type behind it. When sectionType succeeds here there is no address.
        if (!nextIs(Mode::EXPRESSION, ":") && !sectionType(s.type)) {
            s.address = expression();
            sectionType(s.type);
        }
        expect(Mode::EXPRESSION, ":");
        while (true) {
            // The attributes may come in any order, and a repeated one replaces the earlier.
            // Anything but a name ends the list and must be the "{".
            const Token t = peek(Mode::EXPRESSION);
            if (t.kind != Token::NAME) break;
            if (t.text == "AT" || t.text == "ALIGN" || t.text == "SUBALIGN") {
                next(Mode::EXPRESSION);
                expect(Mode::EXPRESSION, "(");
                const int e = expression();
                expect(Mode::EXPRESSION, ")");
                (t.text == "AT" ? s.lma : t.text == "ALIGN" ? s.align : s.subalign) = e;
            } else if (t.text == "ONLY_IF_RO" || t.text == "ONLY_IF_RW" || t.text == "SPECIAL") {
                next(Mode::EXPRESSION);
                s.constraint = t.text;
            } else if (t.text == "ALIGN_WITH_INPUT") {
                fail(t.place, "`ALIGN_WITH_INPUT' is not supported");
            } else {
                syntaxError(t);
            }
        }
        expect(Mode::EXPRESSION, "{");
        while (true) {
            const Token t = peek(Mode::SCRIPT);
            if (t.kind == Token::PUNCT && t.text == "}") {
                next(Mode::SCRIPT);
                break;
            }
            if (t.kind == Token::END) syntaxError(t);
            sectionStatement(s.statements);
        }
        // The tail: > region, AT> region, :phdr..., =fill, and an optional ','.
        if (accept(Mode::EXPRESSION, ">")) s.region = expectName(Mode::EXPRESSION).text;
        if (nextIsWord(Mode::EXPRESSION, "AT")) {
            // The AT may belong to the tail, as in "AT> FLASH", or be the next word of the script;
            // only a ">" after it decides, so the position is saved to step back.
            const std::vector<Cursor> saved = stack_;
            next(Mode::EXPRESSION);
            if (accept(Mode::EXPRESSION, ">")) {
                s.lma_region = expectName(Mode::EXPRESSION).text;
            } else {
                stack_ = saved;
                cached_ = false;
            }
        }
        while (accept(Mode::EXPRESSION, ":")) s.phdrs.push_back(expectName(Mode::EXPRESSION).text);
        if (accept(Mode::EXPRESSION, "=")) s.fill = expression();
        // The line of the first token after the description, which may lie below its last line,
        // since blanks and comments are skipped to reach it.
        s.regions_line = peek(Mode::SCRIPT).place.line;
        accept(Mode::EXPRESSION, ",");
        return s;
    }

    static ScriptSort sortKind(const Token& t) {
        // NONE means the token is no sort keyword, while SORT_NONE is a keyword the script wrote;
        // callers use the difference to know whether a "(" must follow.
        if (t.kind != Token::NAME) return ScriptSort::NONE;
        if (t.text == "SORT" || t.text == "SORT_BY_NAME") return ScriptSort::NAME;
        if (t.text == "SORT_BY_ALIGNMENT") return ScriptSort::ALIGNMENT;
        if (t.text == "SORT_BY_INIT_PRIORITY") return ScriptSort::INIT_PRIORITY;
        if (t.text == "SORT_NONE") return ScriptSort::SORT_NONE;
        return ScriptSort::NONE;
    }

    std::vector<std::string> excludeList() {
        std::vector<std::string> names;
        expect(Mode::SCRIPT, "(");
        while (!accept(Mode::SCRIPT, ")"))
            if (!accept(Mode::SCRIPT, ",")) names.push_back(expectName(Mode::SCRIPT).text);
        return names;
    }

    // A wildcard, perhaps under SORT keywords (two deep: SORT_BY_NAME(SORT_BY_ALIGNMENT(x))).
    std::string sortedWildcard(ScriptSort& sort) {
        const Token t = peek(Mode::SCRIPT);
        const ScriptSort outer = sortKind(t);
        // Without a keyword sort is left as the caller initialised it.
        if (outer == ScriptSort::NONE) return expectName(Mode::SCRIPT).text;
        next(Mode::SCRIPT);
        expect(Mode::SCRIPT, "(");
        std::string name;
        const ScriptSort inner = sortKind(peek(Mode::SCRIPT));
        if (inner != ScriptSort::NONE) {
            next(Mode::SCRIPT);
            expect(Mode::SCRIPT, "(");
            name = expectName(Mode::SCRIPT).text;
            expect(Mode::SCRIPT, ")");
            // Only name with alignment, either way round, makes a combined order. In any other
            // pair the outer keyword decides, so SORT_BY_NAME(SORT_BY_NAME(x)) sorts by name.
            sort = outer == ScriptSort::NAME && inner == ScriptSort::ALIGNMENT   ? ScriptSort::NAME_ALIGNMENT
                   : outer == ScriptSort::ALIGNMENT && inner == ScriptSort::NAME ? ScriptSort::ALIGNMENT_NAME
                                                                                  : outer;
        } else {
            name = expectName(Mode::SCRIPT).text;
            sort = outer;
        }
        expect(Mode::SCRIPT, ")");
        return name;
    }

    ScriptInput inputSpec(bool keep) {
        ScriptInput in;
        in.keep = keep;
        in.place = peek(Mode::SCRIPT).place;
        if (nextIsWord(Mode::SCRIPT, "EXCLUDE_FILE")) {
            next(Mode::SCRIPT);
            in.exclude_files = excludeList();
        }
        in.file = sortedWildcard(in.file_sort);
        // Split at the first colon: "libc.a:printf.o" is the member printf.o of the archive
        // libc.a. For ":main.o" the archive is empty but has_colon is set, which keeps it apart
        // from a plain "main.o".
        const size_t colon = in.file.find(':');
        in.has_colon = colon != std::string::npos;
        in.archive = in.has_colon ? in.file.substr(0, colon) : std::string();
        in.member = in.has_colon ? in.file.substr(colon + 1) : in.file;
        if (!accept(Mode::SCRIPT, "(")) {
            // A file name without a section list stands for all of the file, which an empty
            // sections list alone would not tell from "name()".
            in.whole_file = true;
            return in;
        }
        while (!accept(Mode::SCRIPT, ")")) {
            if (accept(Mode::SCRIPT, ",")) continue;
            ScriptSectionPattern p;
            // The list belongs to the one pattern after it: in "*(EXCLUDE_FILE(a.o) .text .data)"
            // the .data of a.o is not excluded.
            if (nextIsWord(Mode::SCRIPT, "EXCLUDE_FILE")) {
                next(Mode::SCRIPT);
                p.exclude_files = excludeList();
            }
            p.pattern = sortedWildcard(p.sort);
            in.sections.push_back(std::move(p));
        }
        return in;
    }

    void sectionStatement(std::vector<ScriptStatement>& statements) {
        const Token t = peek(Mode::SCRIPT);
        ScriptStatement st;
        st.place = t.place;
        // A ';' alone is an empty statement. This is also what takes the one after BYTE(1); or
        // FILL(0); since those statements end at their ")".
        if (t.kind == Token::PUNCT && t.text == ";") {
            next(Mode::SCRIPT);
            return;
        }
        if (t.kind != Token::NAME && t.kind != Token::STRING) syntaxError(t);
        const std::string& w = t.text;
        // A quoted word is not a keyword, so "KEEP" in quotes is a symbol or a file name.
        const bool word = t.kind == Token::NAME;
        if (word && w == "INCLUDE") {
            next(Mode::SCRIPT);
            // Adds no statement itself; the loop in outputSection goes on with the words of the
            // included file.
            include(t);
            return;
        }
        if (word && w == "KEEP") {
            next(Mode::SCRIPT);
            expect(Mode::SCRIPT, "(");
            st.kind = ScriptStatement::INPUT;
            st.input = inputSpec(true);
            expect(Mode::SCRIPT, ")");
        } else if (word && (w == "BYTE" || w == "SHORT" || w == "LONG" || w == "QUAD" || w == "SQUAD")) {
            next(Mode::SCRIPT);
            st.kind = ScriptStatement::DATA;
            // SQUAD is stored just as QUAD, by its eight bytes.
            st.data_size = w == "BYTE" ? 1 : w == "SHORT" ? 2 : w == "LONG" ? 4 : 8;
            expect(Mode::EXPRESSION, "(");
            st.expr = expression();
            expect(Mode::EXPRESSION, ")");
        } else if (word && w == "FILL") {
            next(Mode::SCRIPT);
            st.kind = ScriptStatement::FILL;
            expect(Mode::EXPRESSION, "(");
            st.expr = expression();
            expect(Mode::EXPRESSION, ")");
        } else if (word && w == "ASSERT") {
            next(Mode::SCRIPT);
            st.kind = ScriptStatement::ASSERT;
            st.expr = assertion(st.message);
            accept(Mode::EXPRESSION, ";");
        } else if (word && (w == "CONSTRUCTORS" || w == "CREATE_OBJECT_SYMBOLS")) {
            next(Mode::SCRIPT);
            st.kind = w == "CONSTRUCTORS" ? ScriptStatement::CONSTRUCTORS : ScriptStatement::CREATE_OBJECT_SYMBOLS;
        } else if (atAssignment()) {
            st.kind = ScriptStatement::ASSIGNMENT;
            st.assignment = assignment();
        } else {
            st.kind = ScriptStatement::INPUT;
            // What is left has to be a file pattern. It is tried last because a pattern and an
            // assignment can begin with the same word.
            st.input = inputSpec(false);
        }
        statements.push_back(std::move(st));
    }
};

}  // namespace

ScriptOpener scriptFileOpener(std::vector<std::string> search_dirs) {
    // The directories are moved into the closure, so it can outlive the call that made it.
    return [dirs = std::move(search_dirs)](const std::string& name, std::string& shown, std::string& text,
                                           std::string& message) {
        auto read = [&](const std::string& path) {
            std::ifstream in(path, std::ios::binary);
            // Opening a directory for reading can succeed on some systems, so it is ruled out
            // explicitly. shown and text are set only once a file has been read.
            if (!in || std::filesystem::is_directory(path)) return false;
            std::ostringstream content;
            content << in.rdbuf();
            shown = name;  // ld names a script as it was given, wherever it was found
            text = content.str();
            return true;
        };
        // The name as given comes first, relative to the current directory; then the search
        // directories in their order, unless the path is absolute.
        if (read(name)) return true;
        if (!name.empty() && name[0] != '/')
            for (const std::string& dir : dirs)
                if (read(dir + "/" + name)) return true;
        message = "No such file or directory";
        return false;
    };
}

ParsedScript parseScript(const std::string& name, const std::string& text, const ScriptOpener& open) {
    // The parser fills this in place, so after a failure it still holds what was parsed up to
    // there. A caller has to look at error before using the rest.
    ParsedScript script;
    Parser parser(script, open);
    try {
        parser.run(name, text);
    } catch (const ParseFailure& failure) {
        script.error = failure.message;
    }
    return script;
}

}  // namespace elf
