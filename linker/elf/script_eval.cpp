// Linker script expressions (see script_eval.h), evaluated over the parsed script's nodes.
#include "linker/elf/script_eval.h"

#include <algorithm>

namespace elf {

namespace {

// Computes one expression by walking its tree of nodes, which refer to each other by index into
// the script's exprs. evaluateScriptExpr starts an Evaluator at the root; value handles a node by
// its kind and calls itself for the operands, leaving operators to binary and built-in functions
// to call. Names are resolved through the caller's lookups at the moment they are reached. A
// failure at any depth is thrown as an EvalFailure, which ends the whole walk and becomes the
// error text of the result.
struct EvalFailure {
    std::string message;
};

// Keeps only references, so the script and the lookups must outlive it. It changes no state while
// evaluating.
class Evaluator {
public:
    Evaluator(const ParsedScript& script, const ScriptEvalLookups& lookups) : script_(script), lookups_(lookups) {}

    // The index is used unchecked and must be that of a node in exprs. Each recursive call passes
    // depth + 1, which is what makes the limit below work.
    uint64_t value(int index, int depth = 0) {
        const ScriptExpr& e = script_.exprs[size_t(index)];
        // The parser builds operands before their operator, so the depth is bounded by the
        // script's size; a guard all the same against a stack run out by a pathological script.
        if (depth > 10000) fail(e.place, ": expression nested too deeply");
        switch (e.kind) {
        case ScriptExpr::NUMBER: return e.value;
        case ScriptExpr::SYMBOL: return symbol(e);
        case ScriptExpr::UNARY: {
            const uint64_t v = value(e.args[0], depth + 1);
            // Negation wraps in 64 bits: -1 becomes 2^64 - 1, which signed division later reads as
            // -1 again. An operator other than these three returns the operand unchanged.
            if (e.op == "-") return uint64_t(0) - v;
            if (e.op == "!") return v == 0;
            if (e.op == "~") return ~v;
            return v;
        }
        case ScriptExpr::TERNARY:
            // Only the chosen branch is evaluated, so DEFINED(x) ? x : 0 gives 0 instead of an
            // error when x does not exist.
            return value(e.args[0], depth + 1) ? value(e.args[1], depth + 1) : value(e.args[2], depth + 1);
        case ScriptExpr::BINARY: return binary(e, depth);
        case ScriptExpr::CALL: return call(e, depth);
        }
        return 0;
    }

private:
    const ParsedScript& script_;
    const ScriptEvalLookups& lookups_;

    // Because it never returns, callers can use the values they checked directly afterwards, and
    // binary and call can end in it without a return.
    [[noreturn]] void fail(const ScriptPlace& place, const std::string& message) {
        // ld puts its own separator after the line (": undefined ...", " / by zero").
        throw EvalFailure{script_.files[size_t(place.file)] + ":" + std::to_string(place.line) + message};
    }

    uint64_t symbol(const ScriptExpr& e) {
        // The location counter is answered from the lookups' dot and never reaches the symbol
        // lookup.
        if (e.name == ".") {
            if (!lookups_.dot_valid) fail(e.place, ": invalid use of the location counter outside SECTIONS");
            return lookups_.dot;
        }
        uint64_t v = 0;
        // A lookup the caller left empty counts as one that finds nothing. Calling an empty
        // std::function would throw an exception that evaluateScriptExpr does not catch.
        if (!lookups_.symbol || !lookups_.symbol(e.name, v))
            fail(e.place, ": undefined symbol `" + e.name + "' referenced in expression");
        return v;
    }

    // Rounds up by division rather than by a mask, so the alignment need not be a power of two: 10
    // aligned to 6 is 15 / 6 * 6 = 12. Alignments 0 and 1 leave the value alone, which also avoids
    // dividing by zero.
    static uint64_t alignTo(uint64_t v, uint64_t align) {
        if (align <= 1) return v;
        return (v + align - 1) / align * align;
    }

    uint64_t binary(const ScriptExpr& e, int depth) {
        // && and || do not evaluate what they do not need.
        if (e.op == "&&") return value(e.args[0], depth + 1) && value(e.args[1], depth + 1);
        if (e.op == "||") return value(e.args[0], depth + 1) || value(e.args[1], depth + 1);
        // The left operand is evaluated first, so when both would fail, its error is the one
        // reported.
        const uint64_t a = value(e.args[0], depth + 1), b = value(e.args[1], depth + 1);
        const std::string& op = e.op;
        if (op == "+") return a + b;
        if (op == "-") return a - b;
        if (op == "*") return a * b;
        if (op == "/" || op == "%") {
            if (b == 0) fail(e.place, " " + op + " by zero");
            // ld divides signed; the one overflowing quotient wraps as ld's does.
            const int64_t sa = int64_t(a), sb = int64_t(b);
            // The lowest int64_t divided by -1 does not fit, and both / and % on that pair are
            // undefined in C++. Unsigned negation gives the wrapped quotient, and the remainder by
            // -1 is 0 for every value.
            if (sb == -1) return op == "/" ? uint64_t(0) - a : 0;
            return uint64_t(op == "/" ? sa / sb : sa % sb);
        }
        // C++ leaves a shift by 64 or more undefined for this type, so such counts give 0 here.
        // The right shift fills with zeros, as the value is unsigned.
        if (op == "<<") return b >= 64 ? 0 : a << b;
        if (op == ">>") return b >= 64 ? 0 : a >> b;
        // Comparisons are unsigned, unlike division: -1 < 1 gives 0, because -1 is the largest
        // value.
        if (op == "<") return a < b;
        if (op == ">") return a > b;
        if (op == "<=") return a <= b;
        if (op == ">=") return a >= b;
        if (op == "==") return a == b;
        if (op == "!=") return a != b;
        if (op == "&") return a & b;
        if (op == "^") return a ^ b;
        if (op == "|") return a | b;
        fail(e.place, ": unknown operator `" + op + "'");
    }

    ScriptSectionFacts section(const ScriptExpr& e) {
        ScriptSectionFacts facts;
        if (!lookups_.section || !lookups_.section(e.operand, facts))
            fail(e.place, ": undefined section `" + e.operand + "' referenced in expression");
        return facts;
    }

    // Functions that take a name read it from operand, those that compute read args. The arg
    // helper evaluates an argument only when called, so each branch evaluates just what it uses.
    uint64_t call(const ScriptExpr& e, int depth) {
        const std::string& f = e.name;
        auto arg = [&](size_t k) { return value(e.args[k], depth + 1); };
        if (f == "ADDR") return section(e).address;
        if (f == "LOADADDR") return section(e).load_address;
        if (f == "SIZEOF") return section(e).size;
        if (f == "ALIGNOF") return section(e).align;
        if (f == "SIZEOF_HEADERS") return lookups_.sizeof_headers;
        // Only whether the symbol is found matters; its value is dropped, and a missing one gives
        // 0 rather than a failure.
        if (f == "DEFINED") {
            uint64_t v = 0;
            return lookups_.symbol && lookups_.symbol(e.operand, v);
        }
        if (f == "ORIGIN" || f == "LENGTH") {
            uint64_t origin = 0, length = 0;
            if (!lookups_.region || !lookups_.region(e.operand, origin, length))
                fail(e.place, ": undefined MEMORY region `" + e.operand + "' referenced in expression");
            return f == "ORIGIN" ? origin : length;
        }
        if (f == "CONSTANT") {
            if (e.operand == "MAXPAGESIZE") return lookups_.max_page_size;
            if (e.operand == "COMMONPAGESIZE") return lookups_.common_page_size;
            fail(e.place, ": unknown constant `" + e.operand + "' referenced in expression");
        }
        if (f == "ALIGN" || f == "NEXT" || f == "BLOCK") {
            // With two arguments the first is the value and the second the alignment, and the
            // location counter is not needed. With one, the counter itself is aligned: ALIGN(4) at
            // 0x102 gives 0x104.
            if (e.args.size() == 2) return alignTo(arg(0), arg(1));
            const uint64_t align = arg(0);
            if (!lookups_.dot_valid) fail(e.place, ": invalid use of the location counter outside SECTIONS");
            return alignTo(lookups_.dot, align);
        }
        if (f == "MAX") return std::max(arg(0), arg(1));
        if (f == "MIN") return std::min(arg(0), arg(1));
        if (f == "ABSOLUTE") return arg(0);
        // Finds the smallest power of two not below the argument: 5 gives 3, 8 gives 3, and 0 and
        // 1 give 0. The limit on bits stops the loop before a shift by 64, so values above 2^63
        // give 64.
        if (f == "LOG2CEIL") {
            const uint64_t v = arg(0);
            uint64_t bits = 0;
            while (bits < 64 && (uint64_t(1) << bits) < v) ++bits;
            return bits;
        }
        if (f == "SEGMENT_START") return arg(0);
        if (f == "ASSERT") {
            const uint64_t v = arg(0);
            // Thrown directly rather than through fail, so the message is the operand's text
            // alone, without file and line.
            if (v == 0) throw EvalFailure{e.operand};
            return v;
        }
        fail(e.place, ": " + f + " is not supported in an expression");
    }
};

}  // namespace

// Turns the exception into a result: on failure ok stays false and value 0. Only EvalFailure is
// caught, so anything else a lookup throws passes on to the caller.
ScriptValue evaluateScriptExpr(const ParsedScript& script, int expr, const ScriptEvalLookups& lookups) {
    ScriptValue result;
    try {
        Evaluator evaluator(script, lookups);
        result.value = evaluator.value(expr);
        result.ok = true;
    } catch (const EvalFailure& failure) {
        result.error = failure.message;
    }
    return result;
}

}  // namespace elf
