/*
 * Runs a small automation language line by line, evaluating while it parses. Shell::run feeds
 * lines to runLine, which hands each to Impl::statement; that splits the text into tokens and
 * walks them with one shared position, calling objects through IDispatch as soon as a member has
 * been read. Variables and event sinks sit in maps keyed by lower-case name and last across lines.
 * SyntaxError and CallFailed both end a statement and are caught in runLine, so the script goes
 * on. Calls made before an error is met are not undone.
 */
#include "common/com/tools/comsh_script.h"

#include <QCoreApplication>

#include <charconv>
#include <cstdio>
#include <cmath>
#include <istream>
#include <optional>
#include <ostream>
#include <vector>

#include "common/com/registry.h"

namespace dorn::com::shell {

namespace {

// Folds ASCII letters only and leaves other bytes alone, so the result does not depend on the
// locale. Every key of vars and sinks goes through it.
std::string lower(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::string quote(const std::string& s) {
    std::string r = "\"";
    // Bytes are read as unsigned so that those from 0x80 up, such as UTF-8 sequences, pass through
    // unchanged; as signed values they would fall under the test for control characters.
    for (unsigned char c : s) {
        switch (c) {
        case '"': r += "\\\""; break;
        case '\\': r += "\\\\"; break;
        case '\n': r += "\\n"; break;
        case '\r': r += "\\r"; break;
        case '\t': r += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                static const char hex[] = "0123456789ABCDEF";
                r += "\\x";
                // High half first, always two digits: byte 0x1B gives 1 and 11, written \x1B, a
                // form tokenize reads back.
                r += hex[c >> 4];
                r += hex[c & 15];
            } else {
                r += static_cast<char>(c);
            }
        }
    }
    return r + "\"";
}

// Writes an id the way parseMember accepts it, such as #-4. The longest case, #-2147483648, takes
// 13 bytes with its terminator and fits the buffer.
std::string idLabel(DISPID id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%d", static_cast<int>(id));
    return buf;
}

// to_chars without a precision gives the shortest text that reads back as the same double. It adds
// no terminator, so the string is built from the end pointer.
std::string shortest(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string bare(const Variant& v0) {
    const Variant& v = v0.deref();
    switch (v.type()) {
    case VT_I2: return std::to_string(v.i2());
    case VT_I4: return std::to_string(v.i4());
    // Formatted as a float and not through shortest(): 0.1f prints as 0.1, while widened to double
    // it would print as 0.10000000149011612.
    case VT_R4: {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, v.r4());
        return std::string(buf, r.ptr);
    }
    case VT_R8: return shortest(v.r8());
    case VT_CY: return formatCurrency(v.cy());
    case VT_DATE: return formatDate(v.date());
    case VT_BSTR: return quote(v.bstr());
    case VT_BOOL: return v.boolean() ? "True" : "False";
    case VT_DISPATCH: return v.dispatch() ? "Object" : "Nothing";
    case VT_ERROR: return hresultHex(v.scode());
    default: return {};
    }
}

}  // namespace

// Gives the type followed by the value, looking through references first. Empty and null have no
// value part, so they are answered before the type name is used.
std::string formatValue(const Variant& v0) {
    const Variant& v = v0.deref();
    if (v.isEmpty()) return "EMPTY";
    if (v.isNull()) return "NULL";
    if (v.isArray()) {
        const SafeArray& a = v.array();
        std::string s = varTypeName(a.elementType()) + "[" + std::to_string(a.lowerBound()) + ".." +
                        std::to_string(a.upperBound()) + "] {";
        for (size_t i = 0; i < a.size(); ++i) {
            if (i) s += ", ";
            // A typed array names its element type once in front, so its elements go bare.
            // Elements of a variant array may each differ, so each carries its own type, and
            // nested arrays recurse through here.
            s += a.elementType() == VT_VARIANT ? formatValue(a[i]) : bare(a[i]);
        }
        return s + "}";
    }
    return varTypeName(v.type()) + " " + bare(v);
}

namespace {

enum class Tok { End, Ident, Number, String, Punct };

struct Token {
    Tok kind = Tok::End;
    std::string text;
};

// Thrown by the tokenizer and the parser alike; runLine adds the line number and counts the line
// as bad.
struct SyntaxError {
    std::string message;
};

std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    size_t i = 0;
    auto isIdent = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    while (i < s.size()) {
        char c = s[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            // A # starts a dispatch id when a digit or a minus follows, as in a.#5 or a.#-4;
            // otherwise it opens a comment, as an apostrophe does. Inside a string neither is seen
            // here, because the string branch consumes its whole text.
            ++i;
        } else if (c == '\'' || (c == '#' && (i + 1 >= s.size() || !(std::isdigit(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '-')))) {
            break;  // a comment to the end of the line
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            size_t j = i;
            while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
            // The exponent is taken only when a digit really follows: 1e5 and 1e-5 are one token
            // each, while 2e becomes the number 2 and the name e. A leading minus is never part of
            // the number; the parser applies it.
            if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
                size_t k = j + 1;
                if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
                if (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) {
                    j = k;
                    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
                }
            }
            out.push_back({Tok::Number, std::string(s.substr(i, j - i))});
            i = j;
        } else if (isIdent(c)) {
            size_t j = i;
            while (j < s.size() && isIdent(s[j])) ++j;
            out.push_back({Tok::Ident, std::string(s.substr(i, j - i))});
            i = j;
        } else if (c == '"') {
            std::string t;
            size_t j = i + 1;
            bool closed = false;
            while (j < s.size()) {
                char d = s[j++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\' && j < s.size()) {
                    char e = s[j++];
                    switch (e) {
                    case 'n': t += '\n'; break;
                    case 't': t += '\t'; break;
                    case 'r': t += '\r'; break;
                    case 'x': {
                        int v = 0;
                        auto r = std::from_chars(s.data() + j, s.data() + std::min(s.size(), j + 2), v, 16);
                        // Both characters after the x must have been consumed, so a string that
                        // ends early or holds a non-hex character there is refused.
                        if (r.ptr != s.data() + j + 2) throw SyntaxError{"bad \\x escape"};
                        t += static_cast<char>(v);
                        j += 2;
                        break;
                    }
                    default: t += e;
                    }
                } else {
                    t += d;
                }
            }
            if (!closed) throw SyntaxError{"unterminated string"};
            out.push_back({Tok::String, t});
            i = j;
        } else if (std::string_view("=.,()[]&@#-").find(c) != std::string_view::npos) {
            out.push_back({Tok::Punct, std::string(1, c)});
            ++i;
        } else {
            throw SyntaxError{std::string("unexpected character '") + c + "'"};
        }
    }
    return out;
}

std::optional<VARTYPE> typeKeyword(const std::string& word) {
    static const std::pair<const char*, VARTYPE> types[] = {
        {"i2", VT_I2},     {"i4", VT_I4},     {"r4", VT_R4},     {"r8", VT_R8},         {"cy", VT_CY},
        {"date", VT_DATE}, {"bstr", VT_BSTR}, {"bool", VT_BOOL}, {"variant", VT_VARIANT},
    };
    std::string w = lower(word);
    for (const auto& [n, t] : types)
        if (w == n) return t;
    return std::nullopt;
}

}  // namespace

// The state behind Shell. What is parsed belongs to one statement, while vars and sinks stay until
// they are replaced, released or the shell ends.
struct Shell::Impl {
    std::ostream& out;
    std::ostream& err;
    bool echo;
    std::map<std::string, Variant> vars;  // by lower-case name
    // Members are destroyed in reverse order, so the connection goes while the sink it was made
    // with is still held.
    struct Sink {
        ComPtr<EventSink> sink;
        EventConnection conn;
    };
    std::map<std::string, Sink> sinks;

    // Parsing state of the current line.
    std::vector<Token> toks;
    // Index of the next unread token. The parsing methods advance it as they consume, and callers
    // compare it with toks.size() to see whether anything is left.
    size_t pos = 0;

    // A call failed: the statement is over, the script goes on.
    struct CallFailed {};

    Impl(std::ostream& o, std::ostream& e, bool ech) : out(o), err(e), echo(ech) {}

    const Token& peek(size_t ahead = 0) const {
        // A look past the last token yields this End token, so callers may look ahead without
        // checking the length.
        static const Token end;
        return pos + ahead < toks.size() ? toks[pos + ahead] : end;
    }
    bool isPunct(const char* p, size_t ahead = 0) const {
        return peek(ahead).kind == Tok::Punct && peek(ahead).text == p;
    }
    bool accept(const char* p) {
        if (!isPunct(p)) return false;
        ++pos;
        return true;
    }
    void expect(const char* p) {
        if (!accept(p)) throw SyntaxError{std::string("expected '") + p + "'"};
    }
    std::string ident() {
        if (peek().kind != Tok::Ident) throw SyntaxError{"expected a name"};
        return toks[pos++].text;
    }

    // Never returns: the throw ends the statement, and callers rely on that by not checking
    // anything afterwards. The code goes to the output stream, the explanation to the error
    // stream.
    void reportFailure(HRESULT hr, const std::string& what, const std::string& detail) {
        std::string name = hresultName(hr);
        out << "error " << hresultHex(hr) << (name.empty() ? "" : " " + name) << '\n';
        err << "comsh: " << what << ": " << (detail.empty() ? name : detail) << '\n';
        throw CallFailed{};
    }

    // Only looks up and never creates. An unknown name is a syntax error and so counts against the
    // script, unlike a failed call.
    Variant& variable(const std::string& name) {
        auto it = vars.find(lower(name));
        if (it == vars.end()) throw SyntaxError{"unknown variable " + name};
        return it->second;
    }

    // ---- expressions -------------------------------------------------------------------

    struct Member {
        std::string name;
        std::optional<DISPID> id;
        bool hasArgs = false;
        std::vector<Variant> args;
        std::vector<std::pair<std::string, Variant*>> outs;  // by-reference variables
        std::string label() const { return id ? idLabel(*id) : name; }
    };

    // Reads one member after the dot, by name or by #id, with its arguments if any. Arguments are
    // evaluated here, so calls nested in them run before the member itself is invoked.
    Member parseMember() {
        Member m;
        if (accept("#")) {
            bool neg = accept("-");
            if (peek().kind != Tok::Number) throw SyntaxError{"expected a dispatch id"};
            int v = 0;
            const std::string& t = toks[pos++].text;
            auto r = std::from_chars(t.data(), t.data() + t.size(), v);
            // The whole token must be an integer, so #1.5 is refused and not cut to 1.
            if (r.ec != std::errc() || r.ptr != t.data() + t.size()) throw SyntaxError{"bad dispatch id " + t};
            m.id = neg ? -v : v;
        } else {
            m.name = ident();
        }
        if (accept("(")) {
            m.hasArgs = true;
            if (!accept(")")) {
                do {
                    if (isPunct("&")) {
                        ++pos;
                        std::string n = ident();
                        // Creates the variable if it is new, since a by-reference argument may
                        // exist only to receive a value. The address stays good while later
                        // arguments add variables, because inserting into a std::map does not move
                        // its entries.
                        Variant& target = vars[lower(n)];
                        m.args.push_back(Variant::ref(target));
                        m.outs.emplace_back(n, &target);
                    } else {
                        m.args.push_back(expression());
                    }
                } while (accept(","));
                expect(")");
            }
        }
        return m;
    }

    // Calls one member on the object in target. A name is first turned into an id by the object,
    // while a #id goes straight to Invoke. Arguments are passed in written order. With print set,
    // the result is shown, then each by-reference variable with its value after the call.
    Variant invoke(const Variant& target, Member& m, uint16_t flags, bool print) {
        const Variant& t = target.deref();
        if (t.type() != VT_DISPATCH || !t.dispatch()) reportFailure(DISP_E_TYPEMISMATCH, m.label(), "not an object");
        IDispatch* d = t.dispatch();
        DISPID id = 0;
        if (m.id) {
            id = *m.id;
        } else {
            HRESULT hr = d->GetIDsOfNames(m.name, id);
            if (FAILED(hr)) reportFailure(hr, m.name, "no member named " + m.name);
        }
        Variant result;
        DispError e;
        // Holds a reference of its own, so the object stays alive until the call and the printing
        // are done.
        ComPtr<IDispatch> keep(d);
        HRESULT hr = d->Invoke(id, flags, m.args, &result, &e);
        if (FAILED(hr)) reportFailure(hr, m.label(), e.description);
        if (print) {
            std::string prefix;
            // Success codes other than S_OK are shown in front of the value, as the value alone
            // would hide them.
            if (hr == S_FALSE) prefix = "S_FALSE ";
            else if (hr != S_OK) prefix = hresultHex(hr) + " ";
            out << prefix << formatValue(result) << '\n';
            for (const auto& [name, var] : m.outs) out << name << " = " << formatValue(*var) << '\n';
        }
        return result;
    }

    // A variable, then members: a.B(1).C
    // With forPut, the last member is left for the caller: returned in last.
    Variant postfix(bool print, std::optional<Member>* last = nullptr) {
        std::string base = ident();
        if (!isPunct(".")) {
            // For an assignment to a plain name the variable need not exist yet, so it is not
            // looked up; an empty last tells the caller about this case.
            if (last) return Variant();
            return variable(base);
        }
        Variant cur = variable(base);
        while (accept(".")) {
            Member m = parseMember();
            // No further dot means this is the member to be put. In a.B(1).C = 5, B is invoked
            // here and C is handed back uncalled along with the object B returned.
            if (last && !isPunct(".")) {
                *last = std::move(m);
                return cur;
            }
            // Only the last call of a chain prints; the objects passed through on the way are not
            // shown.
            bool final = !isPunct(".");
            cur = invoke(cur, m, DISPATCH_METHOD | DISPATCH_PROPERTYGET, print && final);
        }
        return cur;
    }

    // Expects the current token to be a number; the caller has already consumed any minus sign.
    Variant number(bool negative) {
        const std::string t = toks[pos++].text;
        bool real = t.find_first_of(".eE") != std::string::npos;
        if (!real) {
            int64_t v = 0;
            auto r = std::from_chars(t.data(), t.data() + t.size(), v);
            if (r.ec == std::errc() && r.ptr == t.data() + t.size()) {
                // Negating in 64 bits before the range check lets -2147483648 stay an integer,
                // although 2147483648 alone does not fit. Whole numbers outside the 32-bit range,
                // such as 3000000000, fall through and become doubles.
                if (negative) v = -v;
                if (v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int32_t>(v));
            }
        }
        double d = 0;
        auto r = std::from_chars(t.data(), t.data() + t.size(), d);
        if (r.ec != std::errc() || r.ptr != t.data() + t.size()) throw SyntaxError{"bad number " + t};
        return Variant(negative ? -d : d);
    }

    // Reads [items] with an optional @ and lower bound: [7, 8, 9]@5 has the bounds 5 to 7. Without
    // @ the lower bound is 0.
    Variant arrayLiteral(std::optional<VARTYPE> elementType) {
        expect("[");
        std::vector<Variant> items;
        if (!accept("]")) {
            do items.push_back(expression());
            while (accept(","));
            expect("]");
        }
        int32_t lb = 0;
        if (accept("@")) {
            bool neg = accept("-");
            if (peek().kind != Tok::Number) throw SyntaxError{"expected a lower bound"};
            Variant b = number(neg);
            // A fraction or a value beyond 32 bits comes back from number() as a double and is
            // refused here.
            if (b.type() != VT_I4) throw SyntaxError{"bad lower bound"};
            lb = b.i4();
        }
        VARTYPE et = VT_VARIANT;
        if (elementType) {
            et = *elementType;
        } else if (!items.empty()) {
            // Without a type keyword the items decide: [1, 2] becomes an integer array, while [1,
            // 2.5] mixes two types and becomes a variant array. Once set to VT_VARIANT by a
            // mismatch, the type stays so unless an item is itself a variant.
            et = items[0].type();
            for (const auto& v : items)
                if (v.type() != et) et = VT_VARIANT;
            // Nested arrays, references and the empty, null and error values are held in variant
            // elements and do not become an element type of their own.
            if (et & (VT_ARRAY | VT_BYREF) || et == VT_EMPTY || et == VT_NULL || et == VT_ERROR) et = VT_VARIANT;
        }
        SafeArray a(et, items.size(), lb);
        for (size_t i = 0; i < items.size(); ++i)
            if (FAILED(a.put(lb + static_cast<int32_t>(i), items[i])))
                throw SyntaxError{"element " + std::to_string(i + 1) + " is no " + varTypeName(et)};
        return Variant(std::move(a));
    }

    Variant expression() {
        // This reference stays valid after pos moves, because toks is not changed while a
        // statement is being parsed.
        const Token& t = peek();
        if (t.kind == Tok::String) {
            ++pos;
            return Variant(t.text);
        }
        if (t.kind == Tok::Number) return number(false);
        if (isPunct("-")) {
            ++pos;
            if (peek().kind != Tok::Number) throw SyntaxError{"expected a number after '-'"};
            return number(true);
        }
        if (isPunct("[")) return arrayLiteral(std::nullopt);
        if (t.kind != Tok::Ident) throw SyntaxError{"expected a value"};
        std::string w = lower(t.text);
        // A type word counts as one only before a bracket or parenthesis: i4[1, 2] is a typed
        // array and r8(3) a conversion. Elsewhere it falls through and may name a variable.
        if (auto vt = typeKeyword(t.text)) {
            if (isPunct("[", 1)) {
                ++pos;
                return arrayLiteral(*vt);
            }
            if (isPunct("(", 1)) {
                pos += 2;
                Variant inner = expression();
                expect(")");
                Variant converted;
                if (FAILED(inner.changeType(*vt, converted)))
                    throw SyntaxError{"cannot make a " + varTypeName(*vt) + " of " + formatValue(inner)};
                return converted;
            }
        }
        // Before a dot, even a word like true or null is taken as a variable name, since the
        // constants have no members.
        if (!isPunct(".", 1)) {
            if (w == "true" || w == "false") {
                ++pos;
                return Variant(w == "true");
            }
            if (w == "empty") return ++pos, Variant();
            if (w == "null") return ++pos, Variant::null();
            if (w == "nothing") return ++pos, Variant(static_cast<IDispatch*>(nullptr));
            if (w == "missing") return ++pos, Variant::missing();
        }
        return postfix(false);
    }

    // ---- statements --------------------------------------------------------------------

    void create(const std::string& var, std::string_view classRef) {
        while (!classRef.empty() && (classRef.front() == ' ' || classRef.front() == '\t')) classRef.remove_prefix(1);
        while (!classRef.empty() && (classRef.back() == ' ' || classRef.back() == '\t' || classRef.back() == '\r')) classRef.remove_suffix(1);
        // Quotes around the class are optional and are cut off here, because this text never went
        // through tokenize.
        if (classRef.size() >= 2 && classRef.front() == '"' && classRef.back() == '"') classRef = classRef.substr(1, classRef.size() - 2);
        if (classRef.empty()) throw SyntaxError{"create needs a ProgID or class id"};
        ComPtr<IDispatch> obj;
        HRESULT hr = createObject(classRef, obj);
        if (FAILED(hr)) reportFailure(hr, "create " + std::string(classRef), lastError());
        // Assigned only after success, so a failed create leaves an earlier value of the variable
        // in place.
        vars[lower(var)] = Variant(obj);
    }

    void sink(const std::string& name) {
        Variant& v = variable(name);
        if (v.type() != VT_DISPATCH || !v.dispatch()) reportFailure(DISP_E_TYPEMISMATCH, "sink " + name, "not an object");
        std::string key = lower(name);
        // Drops an existing sink of this name first, so that repeating the statement does not
        // leave two reporting each event.
        sinks.erase(key);
        Sink& slot = sinks[key];
        // The handler keeps this pointer, which holds as long as the map entry does, since map
        // entries do not move. The entry also owns the sink, so both must be erased together.
        EventConnection* conn = &slot.conn;
        std::ostream* o = &out;
        slot.sink = makeObject<EventSink>([o, conn](DISPID id, std::span<Variant> args) {
            // The name is looked up when the event arrives; if there is no connection point or no
            // name, the event is shown by its id.
            std::string n = conn->point() ? conn->point()->GetEventName(id) : std::string();
            *o << "event " << (n.empty() ? idLabel(id) : n) << '(';
            for (size_t i = 0; i < args.size(); ++i) *o << (i ? ", " : "") << formatValue(args[i]);
            *o << ")\n";
        });
        HRESULT hr = connectEvents(v.dispatch(), Guid{}, slot.sink.get(), slot.conn);
        if (FAILED(hr)) {
            // Must come before the report, which throws and would leave an unconnected entry
            // behind.
            sinks.erase(key);
            reportFailure(hr, "sink " + name, "the object raises no events");
        }
    }

    // "name = create CLASS": the rest of the raw line is the ProgID or class id.
    bool createStatement(std::string_view line) {
        size_t i = 0;
        auto skip = [&] {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        };
        auto word = [&] {
            size_t j = i;
            while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_')) ++j;
            std::string_view w = line.substr(i, j - i);
            i = j;
            return w;
        };
        skip();
        std::string_view var = word();
        if (var.empty()) return false;
        skip();
        if (i >= line.size() || line[i] != '=') return false;
        ++i;
        skip();
        if (lower(word()) != "create") return false;
        // The word must end at a blank or the end of the line, so x = create.Item goes to the
        // normal parser as a member call.
        if (i < line.size() && line[i] != ' ' && line[i] != '\t') return false;
        create(std::string(var), line.substr(i));
        return true;
    }

    void statement(std::string_view line) {
        // Tried before tokenizing because a class id is written in braces, which tokenize refuses.
        if (createStatement(line)) return;
        toks = tokenize(line);
        pos = 0;
        if (toks.empty()) return;
        std::string first = lower(toks[0].text);
        // The command words are not reserved: followed by a dot or an equals sign, as in print =
        // 5, they are ordinary variable names.
        if (toks[0].kind == Tok::Ident && !isPunct(".", 1) && !isPunct("=", 1)) {
            if (first == "print") {
                ++pos;
                Variant v = expression();
                endOfLine();
                out << formatValue(v) << '\n';
                return;
            }
            if (first == "sink" || first == "unsink" || first == "release") {
                ++pos;
                std::string n = ident();
                endOfLine();
                if (first == "sink") sink(n);
                else if (first == "unsink") sinks.erase(lower(n));
                else {
                    // The sink entry goes before the variable, and erasing a name that is not
                    // there does nothing.
                    sinks.erase(lower(n));
                    vars.erase(lower(n));
                }
                return;
            }
            if (first == "pump") {
                ++pos;
                endOfLine();
                // Runs the Qt events waiting at this moment and then goes on with the script.
                QCoreApplication::processEvents();
                return;
            }
        }
        size_t start = pos;
        std::optional<Member> last;
        // An assignment: a variable, or a property put.
        bool assignment = false;
        // Looks for an equals sign outside all brackets before anything is evaluated, since a
        // property put must not call its last member the way a plain statement does. The check on
        // depth keeps a stray closing bracket from taking the unsigned count below zero.
        for (size_t i = 0, depth = 0; i < toks.size(); ++i) {
            if (toks[i].kind != Tok::Punct) continue;
            if (toks[i].text == "(" || toks[i].text == "[") ++depth;
            else if ((toks[i].text == ")" || toks[i].text == "]") && depth) --depth;
            else if (toks[i].text == "=" && depth == 0) {
                assignment = true;
                break;
            }
        }
        if (!assignment) {
            Variant v = postfix(true);
            endOfLine();
            // postfix prints only calls. If it consumed just one token there was no call, so the
            // variable is shown here.
            if (pos == start + 1) out << formatValue(v) << '\n';  // a bare variable
            return;
        }
        Variant target = postfix(false, &last);
        expect("=");
        if (!last) {
            std::string name = toks[start].text;
            // A right side that starts with a member call prints its result as a plain call would,
            // and is then stored; other values are stored silently.
            bool call = peek().kind == Tok::Ident && isPunct(".", 1);
            Variant v = call ? postfix(true) : expression();
            endOfLine();
            vars[lower(name)] = std::move(v);
            return;
        }
        Variant value = expression();
        endOfLine();
        // The new value goes after any index arguments: a.Item(2) = 7 passes 2, then 7.
        last->args.push_back(std::move(value));
        invoke(target, *last, DISPATCH_PROPERTYPUT, false);
    }

    // Called once a statement has read all it understands, to refuse leftover tokens.
    void endOfLine() {
        if (pos != toks.size()) throw SyntaxError{"unexpected '" + toks[pos].text + "'"};
    }
};

Shell::Shell(std::ostream& out, std::ostream& err, bool echo) : d_(std::make_unique<Impl>(out, err, echo)) {}

Shell::~Shell() {
    // Connections go first, while the variables still hold their objects.
    d_->sinks.clear();
    d_->vars.clear();
}

// Returns false for a syntax error only. A failed call has already been reported and counts as a
// normal outcome of the line.
bool Shell::runLine(std::string_view line, int lineNo) {
    if (d_->echo) {
        std::string_view l = line;
        while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.remove_suffix(1);
        if (!l.empty()) d_->out << "> " << l << '\n';
    }
    try {
        d_->statement(line);
    } catch (const SyntaxError& e) {
        d_->out << "syntax error (line " << lineNo << "): " << e.message << '\n';
        return false;
    } catch (const Impl::CallFailed&) {
    }
    d_->out.flush();
    return true;
}

// Numbers lines from 1 and returns how many had syntax errors, which comsh turns into its exit
// code.
int Shell::run(std::istream& in) {
    std::string line;
    int n = 0, bad = 0;
    while (std::getline(in, line))
        if (!runLine(line, ++n)) ++bad;
    return bad;
}

}  // namespace dorn::com::shell
