/*
 * Turns a formula into a tree once and evaluates that tree for any number of rows. The Parser
 * pulls tokens from the Lexer one at a time, builds the nodes by recursive descent and notes which
 * columns and pseudo-fields the formula reads. Field nodes hold slots in order of first use, so
 * the rows handed to evaluation must be laid out in that order and not in column order. Trees of
 * plain arithmetic are tried with bare numbers first; other trees, and rows with a value that is
 * no number, go through eval.
 */
#include "app/analysis/fieldcalc/calc_expression.h"

#include <cctype>
#include <cmath>

#include "app/analysis/fieldcalc/calc_values.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"
#include "common/vb/strings.h"

namespace dorn::fieldcalc {

namespace {

// Must stay noreturn: Lexer::next and Parser::primary end in a call to it and have no return value
// after it.
[[noreturn]] void syntax(const std::string& what) {
    throw vb::Error(3075, "式の構文エラーです: " + what);
}

[[noreturn]] void unknownName(const std::string& name) {
    throw vb::Error(3061, "式に不明な名前 '" + name + "' があります。");
}

// Op covers the symbols only. The word operators And, Or, Not and Mod arrive as Name and are told
// apart by keyword.
enum class Tok { End, Number, Text, Date, Field, Pseudo, Name, Op, LParen, RParen, Comma };

// num holds the value of a Number and the serial of a Date; for the other kinds it stays 0 and
// text carries the content.
struct Token {
    Tok kind = Tok::End;
    std::string text;
    double num = 0;
    bool whole = false;  // a Number written without point or exponent that a Long holds
};

// Bytes from 0x80 up count as letters, so a name in UTF-8 Japanese is taken whole. The parameter
// is unsigned because isalpha is undefined for negative values.
bool identStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool identPart(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

// #yyyy/m/d [time]# or #m/d/yyyy [time]#, as the database dialect reads date literals.
vb::Date dateLiteral(const std::string& body) {
    std::string s = vb::Trim(body);
    const auto sp = s.find(' ');
    std::string day = s.substr(0, sp), time = sp == std::string::npos ? "" : s.substr(sp + 1);
    std::vector<std::string> parts;
    std::string cur;
    for (char c : day) {
        if (c == '/' || c == '-') parts.push_back(cur), cur.clear();
        else cur += c;
    }
    parts.push_back(cur);
    // A first part that is not four characters long is taken as the month: 3/4/2020 becomes
    // 2020/3/4. With fewer or more than three parts the text goes to parseDate as written.
    if (parts.size() == 3 && parts[0].size() != 4) day = parts[2] + "/" + parts[0] + "/" + parts[1];
    const auto d = vb::parseDate(time.empty() ? day : day + " " + time);
    if (!d) syntax("#" + body + "#");
    return *d;
}

class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}
    // Returns the token at p_ and moves past it; at the end of the text it gives End, however
    // often it is called. Only blanks and tabs are skipped, so a line break outside brackets,
    // quotes and date marks is a syntax error unless CleanExpression has removed it.
    Token next() {
        while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t')) ++p_;
        Token t;
        if (p_ >= s_.size()) return t;
        const char c = s_[p_];
        if (c == '[') {
            // The name runs to the first closing bracket, blanks and operators included, so [Unit
            // Price-2] is one field. A name cannot itself contain a closing bracket.
            const auto e = s_.find(']', p_ + 1);
            if (e == std::string_view::npos) syntax("]");
            t.kind = Tok::Field;
            t.text = std::string(s_.substr(p_ + 1, e - p_ - 1));
            p_ = e + 1;
            return t;
        }
        if (c == '$') {
            if (p_ + 1 >= s_.size() || s_[p_ + 1] != '[') syntax("$");
            const auto e = s_.find(']', p_ + 2);
            if (e == std::string_view::npos) syntax("]");
            t.kind = Tok::Pseudo;
            // Unlike a field's name, this text keeps the dollar sign and brackets, because the
            // parser compares it with PseudoName as a whole.
            t.text = std::string(s_.substr(p_, e - p_ + 1));
            p_ = e + 1;
            return t;
        }
        if (c == '"') {
            std::string v;
            ++p_;
            for (;;) {
                if (p_ >= s_.size()) syntax("\"");
                if (s_[p_] == '"') {
                    // A doubled quote inside a text stands for one quote: "a""b" gives a"b. A
                    // single one ends the text.
                    if (p_ + 1 < s_.size() && s_[p_ + 1] == '"') {
                        v += '"';
                        p_ += 2;
                        continue;
                    }
                    ++p_;
                    break;
                }
                v += s_[p_++];
            }
            t.kind = Tok::Text;
            t.text = std::move(v);
            return t;
        }
        if (c == '#') {
            const auto e = s_.find('#', p_ + 1);
            if (e == std::string_view::npos) syntax("#");
            t.kind = Tok::Date;
            t.num = dateLiteral(std::string(s_.substr(p_ + 1, e - p_ - 1))).serial;
            p_ = e + 1;
            return t;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && p_ + 1 < s_.size() &&
                                                            std::isdigit(static_cast<unsigned char>(s_[p_ + 1])))) {
            std::size_t e = p_;
            while (e < s_.size() && std::isdigit(static_cast<unsigned char>(s_[e]))) ++e;
            const std::size_t digits = e;
            if (e < s_.size() && s_[e] == '.') {
                ++e;
                while (e < s_.size() && std::isdigit(static_cast<unsigned char>(s_[e]))) ++e;
            }
            if (e < s_.size() && (s_[e] == 'e' || s_[e] == 'E')) {
                std::size_t x = e + 1;
                if (x < s_.size() && (s_[x] == '+' || s_[x] == '-')) ++x;
                // An exponent is taken only if a digit follows the e and its optional sign. In 2e+
                // the scan stops before the e, and the check for a letter after the number then
                // rejects it.
                if (x < s_.size() && std::isdigit(static_cast<unsigned char>(s_[x]))) {
                    while (x < s_.size() && std::isdigit(static_cast<unsigned char>(s_[x]))) ++x;
                    e = x;
                }
            }
            t.kind = Tok::Number;
            t.text = std::string(s_.substr(p_, e - p_));
            t.num = vb::CDbl(t.text);
            // 12 is whole, while 12.0, 1e3 and 2147483648 are not: the first two ran past the
            // leading digits, the last exceeds a Long.
            t.whole = e == digits && t.num <= 2147483647.0;
            p_ = e;
            if (p_ < s_.size() && identStart(static_cast<unsigned char>(s_[p_]))) syntax(t.text + s_[p_]);
            return t;
        }
        if (identStart(static_cast<unsigned char>(c))) {
            std::size_t e = p_;
            while (e < s_.size() && identPart(static_cast<unsigned char>(s_[e]))) ++e;
            t.kind = Tok::Name;
            t.text = std::string(s_.substr(p_, e - p_));
            p_ = e;
            return t;
        }
        if (c == '(') return ++p_, Token{Tok::LParen, "(", 0};
        if (c == ')') return ++p_, Token{Tok::RParen, ")", 0};
        if (c == ',') return ++p_, Token{Tok::Comma, ",", 0};
        // Two-character operators must be tried before the single ones, or <= would be read as <
        // followed by =.
        static const char* two[] = {"<>", "<=", ">="};
        for (const char* o : two)
            if (s_.substr(p_, 2) == o) return p_ += 2, Token{Tok::Op, o, 0};
        if (std::string_view("^*/\\+-&=<>").find(c) != std::string_view::npos) {
            ++p_;
            return Token{Tok::Op, std::string(1, c), 0};
        }
        syntax(std::string(1, c));
    }

private:
    std::string_view s_;
    std::size_t p_ = 0;
};

// Ignores case, and matches bare names only: [And] is a Field token and so never an operator.
bool keyword(const Token& t, const char* word) {
    return t.kind == Tok::Name && vb::LCase(t.text) == vb::LCase(word);
}

}  // namespace

// ---- the tree ----
class Node {
public:
    enum Kind { Const, Field, PseudoRef, Unary, Binary, Call };
    Kind kind = Const;
    CalcValue value;         // Const
    int slot = 0;            // Field: position in the row; PseudoRef: the pseudo-field
    std::string op;          // Unary, Binary; Call: the function name
    std::vector<std::unique_ptr<Node>> args;
    char arith = 0;          // '+', '-', '*' of a Binary, '-' of a Unary, 0 for any other

    // True when the tree is numbers, fields, pseudo-fields, unary minus, + - and * only:
    // such a tree over number fields needs no value other than a double.
    bool plainArithmetic() {
        // Sets arith as a side effect, and number depends on it, so this must run over the tree
        // before number does. The size test keeps Not, And, Mod and the like out.
        if ((kind == Binary || kind == Unary) && op.size() == 1 && (op[0] == '+' || op[0] == '-' || op[0] == '*') &&
            (kind == Binary || op[0] == '-'))
            arith = op[0];
        switch (kind) {
        case Const: return value.kind == CalcValue::Number;
        // A field's type is not known when the formula is parsed. It counts as plain here, and
        // number finds out row by row whether it really holds a number.
        case Field:
        case PseudoRef: return true;
        case Unary:
        case Binary: {
            bool plain = arith != 0;
            // The recursive call stands before the && so that every child is visited and gets its
            // arith, even after a sibling has proved not plain.
            for (auto& a : args) plain = a->plainArithmetic() && plain;
            return plain;
        }
        case Call: return false;
        }
        return false;
    }

    // The value of a plain tree; false when field(slot, x) finds no number (Null, text, a
    // date), and the whole tree is then evaluated by eval.
    template <class FieldNumber>
    bool number(const FieldNumber& field, const double pseudo[kPseudoCount], TypedNumber& out) const {
        switch (kind) {
        case Const: out = {value.num, value.type}; return true;
        case Field: return field(slot, out);
        case PseudoRef: out = {pseudo[slot], CalcValue::Double}; return true;
        case Unary:
            // A false from any depth abandons the whole tree. Starting over with eval repeats no
            // side effect, since plain trees contain no function calls.
            if (!args[0]->number(field, pseudo, out)) return false;
            out = NumberNegate(out);
            return true;
        case Binary: {
            TypedNumber a, b;
            if (!args[0]->number(field, pseudo, a) || !args[1]->number(field, pseudo, b)) return false;
            out = NumberArith(arith, a, b);
            return true;
        }
        case Call: return false;
        }
        return false;
    }

    // row is indexed by slot without a bounds check, so it must hold a value for every column the
    // parser recorded.
    CalcValue eval(const std::vector<CalcValue>& row, const double pseudo[kPseudoCount]) const {
        switch (kind) {
        case Const: return value;
        case Field: return row[static_cast<std::size_t>(slot)];
        case PseudoRef: return CalcValue::number(pseudo[slot]);
        case Unary: {
            CalcValue a = args[0]->eval(row, pseudo);
            return op == "-" ? Negate(a) : Not(a);
        }
        case Binary: {
            // Left before right: Rnd and the like must draw in the order written.
            const CalcValue a = args[0]->eval(row, pseudo);
            const CalcValue b = args[1]->eval(row, pseudo);
            // Plain arithmetic on two numbers, as Arith gives it, without its dispatch.
            if (a.kind == CalcValue::Number && b.kind == CalcValue::Number && op.size() == 1 &&
                (op[0] == '+' || op[0] == '-' || op[0] == '*' || op[0] == '/')) {
                const TypedNumber r = NumberArith(op[0], {a.num, a.type}, {b.num, b.type});
                return CalcValue::number(r.num, r.type);
            }
            // Both sides have already been evaluated, so there is no short circuit: [A] <> 0 And
            // 10 / [A] > 1 still divides when A is 0. IIf is the form that skips the unused side.
            if (op == "And" || op == "Or") return Logic(op, a, b);
            return Arith(op, a, b);
        }
        case Call: {
            // IIf and Nz take only the branch they need.
            if (op == "iif") {
                // The argument count is checked when the node is evaluated, not when it is parsed,
                // so IIf(1) parses and raises only once a row reaches it.
                if (args.size() != 3) vb::raise(vb::InvalidCall);
                const CalcValue c = args[0]->eval(row, pseudo);
                return args[IsTrue(c) ? 1 : 2]->eval(row, pseudo);
            }
            if (op == "nz") {
                if (args.empty() || args.size() > 2) vb::raise(vb::InvalidCall);
                CalcValue v = args[0]->eval(row, pseudo);
                if (!v.isNull()) return v;
                // Nz with one argument turns Null into the number 0; with two, the second is
                // evaluated only when the first is Null.
                return args.size() == 2 ? args[1]->eval(row, pseudo) : CalcValue::number(0);
            }
            std::vector<CalcValue> values;
            values.reserve(args.size());
            for (const auto& a : args) values.push_back(a->eval(row, pseudo));
            return CallFunction(op, values);
        }
        }
        return {};
    }
};

namespace {

// Has one method for each level of precedence, each calling the next tighter one for its operands.
// From loosest to tightest: Or, And, Not, comparison, &, + and -, Mod, \, * and /, sign, ^. Thus 2
// + 3 * 4 reaches additive with 3 * 4 already bound. The loops fold to the left, so 10 - 4 - 3 is
// (10 - 4) - 3 = 3.
class Parser {
public:
    Parser(std::string_view text, const std::vector<std::string>& fields, std::vector<int>& used, bool* pseudo)
        : lex_(text), fields_(fields), used_(used), pseudo_(pseudo) {
        // The first token is read here, so a bad first character throws from the constructor,
        // before parse is called.
        tok_ = lex_.next();
    }

    std::unique_ptr<Node> parse() {
        if (tok_.kind == Tok::End) syntax("式がありません。");
        auto n = orExpr();
        // A complete expression followed by anything else is refused, such as 1 2 or a surplus
        // closing parenthesis.
        if (tok_.kind != Tok::End) syntax(tok_.text);
        return n;
    }

private:
    void advance() { tok_ = lex_.next(); }
    static std::unique_ptr<Node> binary(std::string op, std::unique_ptr<Node> a, std::unique_ptr<Node> b) {
        auto n = std::make_unique<Node>();
        n->kind = Node::Binary;
        n->op = std::move(op);
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }
    static std::unique_ptr<Node> unary(std::string op, std::unique_ptr<Node> a) {
        auto n = std::make_unique<Node>();
        n->kind = Node::Unary;
        n->op = std::move(op);
        n->args.push_back(std::move(a));
        return n;
    }
    bool isOp(const char* o) const { return tok_.kind == Tok::Op && tok_.text == o; }

    std::unique_ptr<Node> orExpr() {
        auto a = andExpr();
        while (keyword(tok_, "Or")) advance(), a = binary("Or", std::move(a), andExpr());
        return a;
    }
    std::unique_ptr<Node> andExpr() {
        auto a = notExpr();
        while (keyword(tok_, "And")) advance(), a = binary("And", std::move(a), notExpr());
        return a;
    }
    // Not takes a whole comparison as its operand: Not [A] = 1 means Not ([A] = 1). The recursion
    // allows Not Not.
    std::unique_ptr<Node> notExpr() {
        if (keyword(tok_, "Not")) {
            advance();
            return unary("Not", notExpr());
        }
        return compare();
    }
    std::unique_ptr<Node> compare() {
        auto a = concat();
        while (tok_.kind == Tok::Op &&
               (tok_.text == "=" || tok_.text == "<>" || tok_.text == "<" || tok_.text == ">" || tok_.text == "<=" ||
                tok_.text == ">=")) {
            // The operator must be copied before advance, which overwrites tok_.
            std::string op = tok_.text;
            advance();
            a = binary(op, std::move(a), concat());
        }
        return a;
    }
    std::unique_ptr<Node> concat() {
        auto a = additive();
        while (isOp("&")) advance(), a = binary("&", std::move(a), additive());
        return a;
    }
    std::unique_ptr<Node> additive() {
        auto a = modulo();
        while (isOp("+") || isOp("-")) {
            std::string op = tok_.text;
            advance();
            a = binary(op, std::move(a), modulo());
        }
        return a;
    }
    std::unique_ptr<Node> modulo() {
        auto a = intDiv();
        while (keyword(tok_, "Mod")) advance(), a = binary("Mod", std::move(a), intDiv());
        return a;
    }
    std::unique_ptr<Node> intDiv() {
        auto a = multiplicative();
        while (isOp("\\")) advance(), a = binary("\\", std::move(a), multiplicative());
        return a;
    }
    std::unique_ptr<Node> multiplicative() {
        auto a = negation();
        while (isOp("*") || isOp("/")) {
            std::string op = tok_.text;
            advance();
            a = binary(op, std::move(a), negation());
        }
        return a;
    }
    // The sign applies to the finished power: -2^2 is -(2^2) = -4. A leading plus is dropped
    // without a node, so it changes nothing about the value behind it.
    std::unique_ptr<Node> negation() {
        if (isOp("-")) {
            advance();
            return unary("-", negation());
        }
        if (isOp("+")) {
            advance();
            return negation();
        }
        return power();
    }
    std::unique_ptr<Node> power() {
        auto a = primary();
        // Powers fold to the left as well: 2^3^2 is (2^3)^2 = 64, not 2^9 = 512.
        while (isOp("^")) {
            advance();
            // The exponent may carry its own sign: 2^-1.
            std::unique_ptr<Node> b;
            // The minus covers only the next primary, so 2^-1^2 is (2^-1)^2 = 0.25. No more than
            // one minus is accepted, and no plus: 2^+1 is a syntax error.
            if (isOp("-")) advance(), b = unary("-", primary());
            else b = primary();
            a = binary("^", std::move(a), std::move(b));
        }
        return a;
    }
    std::unique_ptr<Node> primary() {
        auto n = std::make_unique<Node>();
        switch (tok_.kind) {
        case Tok::Number:
            // The spelling of a literal decides its type: 3 becomes Whole, 3.0 becomes Double.
            n->value = CalcValue::number(tok_.num, tok_.whole ? CalcValue::Whole : CalcValue::Double);
            advance();
            return n;
        case Tok::Text:
            n->value = CalcValue::string(tok_.text);
            advance();
            return n;
        case Tok::Date:
            n->value = CalcValue::date(vb::Date{tok_.num});
            advance();
            return n;
        case Tok::Field: {
            n->kind = Node::Field;
            n->slot = fieldSlot(tok_.text);
            advance();
            return n;
        }
        case Tok::Pseudo: {
            n->kind = Node::PseudoRef;
            n->slot = -1;
            // The comparison is exact, so $[gisarea] is an unknown name, although field and
            // function names ignore case.
            for (int p = 0; p < kPseudoCount; ++p)
                if (tok_.text == PseudoName(static_cast<Pseudo>(p))) n->slot = p;
            if (n->slot < 0) unknownName(tok_.text);
            // Tells the Expression that this pseudo-field is read; flags of the others are left as
            // they were.
            pseudo_[n->slot] = true;
            advance();
            return n;
        }
        case Tok::Name: {
            const std::string name = tok_.text;
            const std::string lower = vb::LCase(name);
            if (lower == "null" || lower == "true" || lower == "false") {
                // True is the number -1 and False is 0, both Whole, so they can take part in
                // arithmetic like any literal.
                n->value =
                    lower == "null" ? CalcValue::null() : CalcValue::number(lower == "true" ? -1 : 0, CalcValue::Whole);
                advance();
                return n;
            }
            // iif and nz are named here because eval handles them itself, to skip arguments it
            // does not need. Any other name has to be a known function, so a misspelt one fails at
            // parsing and not at the first row.
            if (!IsFunctionName(lower) && lower != "iif" && lower != "nz") unknownName(name);
            advance();
            n->kind = Node::Call;
            n->op = lower;
            // The parentheses are optional: a function name alone gives the same node as one with
            // an empty pair, a call without arguments.
            if (tok_.kind == Tok::LParen) {
                advance();
                if (tok_.kind != Tok::RParen) {
                    for (;;) {
                        // Arguments are full expressions. After a comma another one must follow,
                        // so a trailing comma ends in a syntax error.
                        n->args.push_back(orExpr());
                        if (tok_.kind == Tok::Comma) {
                            advance();
                            continue;
                        }
                        break;
                    }
                }
                if (tok_.kind != Tok::RParen) syntax(tok_.kind == Tok::End ? ")" : tok_.text);
                advance();
            }
            return n;
        }
        case Tok::LParen: {
            advance();
            // Parentheses leave no node of their own; they only shape the tree, so a plain formula
            // stays plain with them.
            auto inner = orExpr();
            if (tok_.kind != Tok::RParen) syntax(tok_.kind == Tok::End ? ")" : tok_.text);
            advance();
            return inner;
        }
        default: syntax(tok_.kind == Tok::End ? "式が途中で終わっています。" : tok_.text);
        }
    }

    // Returns the field's position in used_, not its column. With columns A, B, C the formula [C]
    // + [A] * [C] fills used_ with 2, 0 and gives the slots 0, 1, 0. Among columns whose names
    // differ only in case the first one wins.
    int fieldSlot(const std::string& name) {
        int col = -1;
        for (std::size_t i = 0; i < fields_.size() && col < 0; ++i)
            if (vb::LCase(fields_[i]) == vb::LCase(name)) col = static_cast<int>(i);
        // [id] means the datid column, but only when no column is itself called id.
        if (col < 0 && vb::LCase(name) == "id")
            for (std::size_t i = 0; i < fields_.size() && col < 0; ++i)
                if (vb::LCase(fields_[i]) == "datid") col = static_cast<int>(i);
        if (col < 0) unknownName("[" + name + "]");
        for (std::size_t k = 0; k < used_.size(); ++k)
            if (used_[k] == col) return static_cast<int>(k);
        used_.push_back(col);
        return static_cast<int>(used_.size()) - 1;
    }

    Lexer lex_;
    Token tok_;
    const std::vector<std::string>& fields_;
    std::vector<int>& used_;
    bool* pseudo_;
};

}  // namespace

// The parser matches pseudo-fields against these texts. A new Pseudo value without a case here
// would give the empty text, which no Pseudo token equals, and so could never be used in a
// formula.
const char* PseudoName(Pseudo p) {
    switch (p) {
    case Pseudo::Area: return "$[GisArea]";
    case Pseudo::Length: return "$[GisLength]";
    case Pseudo::PosX: return "$[GisPosX]";
    case Pseudo::PosY: return "$[GisPosY]";
    }
    return "";
}

Expression::Expression(std::string_view text, const std::vector<std::string>& fields) {
    root_ = Parser(text, fields, used_, pseudo_).parse();
    // Must follow the parse and precede any evaluation, as it also fills the arith of the nodes.
    plain_ = root_->plainArithmetic();
}
// The destructor and moves are defined below Node, because destroying the tree needs the complete
// type.
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

CalcValue Expression::Evaluate(const std::vector<CalcValue>& row, const double pseudo[kPseudoCount]) const {
    const auto field = [&row](int slot, TypedNumber& x) {
        const CalcValue& v = row[static_cast<std::size_t>(slot)];
        x = {v.num, v.type};
        return v.kind == CalcValue::Number;
    };
    // For [A] + 1 with A Null, number returns false and eval then hands the Null to Arith.
    if (TypedNumber d; plain_ && root_->number(field, pseudo, d)) return CalcValue::number(d.num, d.type);
    return root_->eval(row, pseudo);
}

// Only for a plain expression whose fields are all numbers, given in slot order: the result of
// number is not checked, and there is no fallback to eval.
TypedNumber Expression::EvaluateNumber(const TypedNumber* fields, const double pseudo[kPseudoCount]) const {
    const auto field = [fields](int slot, TypedNumber& x) {
        x = fields[slot];
        return true;
    };
    TypedNumber d;
    root_->number(field, pseudo, d);
    return d;
}

std::string CleanExpression(std::string_view text) {
    std::string s(text);
    auto trimBlanks = [](std::string& t) {
        const auto a = t.find_first_not_of(' ');
        if (a == std::string::npos) return t.clear();
        t = t.substr(a, t.find_last_not_of(' ') - a + 1);
    };
    auto replaceAll = [](std::string& t, const std::string& from) {
        std::string out;
        for (std::size_t p = 0;;) {
            const auto f = t.find(from, p);
            if (f == std::string::npos) {
                out += t.substr(p);
                break;
            }
            out += t.substr(p, f - p);
            out += ' ';
            p = f + from.size();
        }
        t = std::move(out);
    };
    // CR LF must come first so that it becomes one blank; replacing CR and LF separately would
    // leave two. The replacement does not look at quotes, so a tab inside a text also becomes a
    // blank.
    for (const char* seq : {"\r\n", "\r", "\n", "\t"}) {
        trimBlanks(s);
        replaceAll(s, seq);
    }
    // Drops one leading equals sign, as in a spreadsheet formula: =[A]*2 becomes [A]*2.
    if (!s.empty() && s.front() == '=') s.erase(0, 1);
    return s;
}

}  // namespace dorn::fieldcalc
