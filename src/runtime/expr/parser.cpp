// Lexer and recursive-descent parser of the expression language.
//
// Precedence, loosest first: .OR.; .AND.; .NOT. and !; the relations
// = == != <> # < > <= >= $; + -; * / %; ** ^; unary + -. Binary operators
// associate to the left. Keywords and names are case-insensitive; dotted
// operators need no surrounding blanks (A.AND..NOT.B).
#include <cstdlib>

#include "runtime/expr/functions.h"
#include "runtime/expr/node.h"
#include "runtime/value/cp437.h"

namespace xb {

namespace {

enum class Tok {
    End, Number, String, True, False, Name, Macro, MacroParen,
    LParen, RParen, Comma, Arrow,
    Plus, Minus, Star, Slash, Percent, Power,
    Eq, ExactEq, Ne, Lt, Gt, Le, Ge, Dollar,
    Not, And, Or,
};

// The default kind is End, so a token handed back unfilled marks the end of the text.
struct Token {
    Tok kind = Tok::End;
    std::string text;  // names (as written), string contents, number text
    std::string suffix;  // macro: name characters glued on after it (&A.B -> "B")
    double number = 0;
    int decimals = 0;
};

// Bounds the parser's recursion, so that a long run of brackets or signs ends in a syntax error
// instead of exhausting the stack. The outermost parse_or takes one level, which leaves room for
// 99 nested parentheses. A call with an argument takes two levels, one in parse_call and one in
// parse_or.
constexpr int kMaxNesting = 100;

// Reports the whole source, not the position reached. When a macro's text is parsed as an
// expression of its own, that text is the source reported.
[[noreturn]] void syntax_error(std::string_view source) {
    throw expression_error(msg::expression_error, "", {Value::chr(std::string(source))});
}

// Tests ASCII ranges only, whatever the locale. A byte above 127 is no part of a name; outside a
// string it ends as a syntax error in next().
bool name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

// Cuts the text into tokens on demand. i_ is the first character not yet consumed: each token
// function starts with i_ on its first character and leaves it just past the last. Only a view is
// held, so the text must outlive the lexer.
class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}

    Token next() {
        skip_blanks();
        Token t;
        if (i_ >= s_.size()) return t;
        char c = s_[i_];
        // The number test has to come before the dotted one: .5 is a number, .T. a logical.
        if (digit(c) || (c == '.' && i_ + 1 < s_.size() && digit(s_[i_ + 1]))) return number();
        if (c == '.') return dotted();
        if (name_start(c)) {
            std::size_t b = i_;
            while (i_ < s_.size() && name_char(s_[i_])) ++i_;
            t.kind = Tok::Name;
            t.text = std::string(s_.substr(b, i_ - b));
            return t;
        }
        // A square bracket opens a string wherever a token may start, so there is no index
        // operator.
        if (c == '"' || c == '\'' || c == '[') return string(c == '[' ? ']' : c);
        if (c == '&') return macro();
        // The first character is consumed before the switch, so two() looks at the second one and
        // consumes it only on a match.
        ++i_;
        auto two = [&](char n) {
            if (i_ < s_.size() && s_[i_] == n) {
                ++i_;
                return true;
            }
            return false;
        };
        switch (c) {
        case '(': t.kind = Tok::LParen; break;
        case ')': t.kind = Tok::RParen; break;
        case ',': t.kind = Tok::Comma; break;
        case '+': t.kind = Tok::Plus; break;
        // No blank may separate the two characters: "A->B" is an alias reference, while "A- >B"
        // gives a minus and a relation sign.
        case '-': t.kind = two('>') ? Tok::Arrow : Tok::Minus; break;
        case '*': t.kind = two('*') ? Tok::Power : Tok::Star; break;
        case '/': t.kind = Tok::Slash; break;
        case '%': t.kind = Tok::Percent; break;
        case '^': t.kind = Tok::Power; break;
        case '$': t.kind = Tok::Dollar; break;
        case '#': t.kind = Tok::Ne; break;
        case '=': t.kind = two('=') ? Tok::ExactEq : Tok::Eq; break;
        case '!': t.kind = two('=') ? Tok::Ne : Tok::Not; break;
        case '<':
            if (two('>')) t.kind = Tok::Ne;
            else if (two('=')) t.kind = Tok::Le;
            else t.kind = Tok::Lt;
            break;
        case '>': t.kind = two('=') ? Tok::Ge : Tok::Gt; break;
        default: syntax_error(s_);
        }
        return t;
    }

private:
    void skip_blanks() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
    }

    // A dotted word at i_ (".AND."), matched case-insensitively.
    bool dotted_word_at(std::size_t at, std::string_view word) const {
        // The two dots add 2 to the length: ".AND." needs five characters from at. The test also
        // keeps the index in the return below within the text.
        if (at + word.size() + 2 > s_.size() || s_[at] != '.') return false;
        for (std::size_t k = 0; k < word.size(); ++k)
            if (cp437_upper(s_[at + 1 + k]) != word[k]) return false;
        return s_[at + 1 + word.size()] == '.';
    }
    // Must list the same words as the table in dotted(). A word missing here would fail after a
    // number: in "1.XYZ.2" the dot would be taken as a decimal point and the X would be a syntax
    // error.
    bool any_dotted_word_at(std::size_t at) const {
        for (std::string_view w : {"AND", "OR", "NOT", "T", "F", "Y", "N"})
            if (dotted_word_at(at, w)) return true;
        return false;
    }

    Token dotted() {
        Token t;
        static const struct {
            std::string_view word;
            Tok kind;
        } words[] = {{"AND", Tok::And}, {"OR", Tok::Or}, {"NOT", Tok::Not}, {"T", Tok::True},
                     {"F", Tok::False}, {"Y", Tok::True}, {"N", Tok::False}};
        // The closing dot is part of the match, so a short word cannot hide a longer one and the
        // order of the table is free.
        for (const auto& w : words)
            if (dotted_word_at(i_, w.word)) {
                i_ += w.word.size() + 2;
                t.kind = w.kind;
                return t;
            }
        syntax_error(s_);
    }

    // Reads digits and an optional fraction, without sign or exponent: 1E5 is a syntax error, as a
    // letter may not follow a number directly. "12.50" gives 12.5 with 2 decimals, "5." gives 5
    // with none.
    Token number() {
        Token t;
        t.kind = Tok::Number;
        std::size_t b = i_;
        while (i_ < s_.size() && digit(s_[i_])) ++i_;
        // "1.AND." is the number 1 and an operator, not "1." and garbage.
        if (i_ < s_.size() && s_[i_] == '.' && !any_dotted_word_at(i_)) {
            ++i_;
            std::size_t f = i_;
            while (i_ < s_.size() && digit(s_[i_])) ++i_;
            t.decimals = static_cast<int>(i_ - f);
        }
        if (i_ < s_.size() && name_start(s_[i_])) syntax_error(s_);
        t.text = std::string(s_.substr(b, i_ - b));
        t.number = std::strtod(t.text.c_str(), nullptr);
        // Only the count of decimals is capped; the value was read from all the digits.
        if (t.decimals > 15) t.decimals = 15;
        return t;
    }

    // There is no escape: the first closing delimiter ends the string, so a text that holds one
    // kind of quote needs another kind around it. An empty string is valid, an unclosed one is a
    // syntax error.
    Token string(char close) {
        Token t;
        t.kind = Tok::String;
        std::size_t b = ++i_;
        while (i_ < s_.size() && s_[i_] != close) ++i_;
        if (i_ >= s_.size()) syntax_error(s_);
        t.text = std::string(s_.substr(b, i_ - b));
        ++i_;
        return t;
    }

    // For "&(" the parenthesis is consumed here, so the parser goes straight on to the inner
    // expression and expects only the closing one. A blank after the & is a syntax error.
    Token macro() {
        Token t;
        ++i_;
        if (i_ < s_.size() && s_[i_] == '(') {
            ++i_;
            t.kind = Tok::MacroParen;
            return t;
        }
        if (i_ >= s_.size() || !name_start(s_[i_])) syntax_error(s_);
        std::size_t b = i_;
        while (i_ < s_.size() && name_char(s_[i_])) ++i_;
        t.kind = Tok::Macro;
        t.text = std::string(s_.substr(b, i_ - b));
        // A '.' ends the macro name unless it starts a dotted operator.
        if (i_ < s_.size() && s_[i_] == '.' && !any_dotted_word_at(i_)) {
            // The dot is consumed even when no name character follows, so "&A." gives the same
            // token as "&A".
            ++i_;
            std::size_t g = i_;
            while (i_ < s_.size() && name_char(s_[i_])) ++i_;
            t.suffix = std::string(s_.substr(g, i_ - g));
        }
        return t;
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

// Has one method per precedence level, each calling the next tighter one for its operands. A
// parsing method starts with tok_ on its first token and leaves it on the first token that it does
// not own. On the way traits_ collects what the builder needs to know; parallel is only ever
// switched off here, so a single unsuitable node decides for the whole expression.
class Parser {
public:
    Parser(Environment& env, std::string_view text) : env_(env), text_(text), lex_(text) { advance(); }

    NodePtr parse() {
        NodePtr n = parse_or();
        // Leftover text is an error: "A B" parses A and stops at B.
        if (tok_.kind != Tok::End) syntax_error(text_);
        return n;
    }
    const ParseTraits& traits() const { return traits_; }

private:
    struct Nest {
        int& depth;
        std::string_view text;
        Nest(int& d, std::string_view t) : depth(d), text(t) {
            if (++depth > kMaxNesting) {
                // A constructor that throws gets no destructor call, so the level has to be given
                // back here.
                --depth;
                syntax_error(text);
            }
        }
        ~Nest() { --depth; }
    };

    void advance() { tok_ = lex_.next(); }
    void expect(Tok k) {
        if (tok_.kind != k) syntax_error(text_);
        advance();
    }

    NodePtr parse_or() {
        // Parentheses and call arguments come back through this method, so counting here covers
        // their nesting.
        Nest nest(depth_, text_);
        NodePtr l = parse_and();
        while (tok_.kind == Tok::Or) {
            advance();
            // The mark is taken after the left operand, which is evaluated in any case; only the
            // right one can be skipped.
            std::size_t progress = traits_.progress.size();
            NodePtr r = parse_and();
            skippable(progress);
            l = make_binary(Op::Or, std::move(l), std::move(r));
        }
        return l;
    }
    NodePtr parse_and() {
        NodePtr l = parse_not();
        while (tok_.kind == Tok::And) {
            advance();
            std::size_t progress = traits_.progress.size();
            NodePtr r = parse_not();
            skippable(progress);
            l = make_binary(Op::And, std::move(l), std::move(r));
        }
        return l;
    }
    NodePtr parse_not() {
        // The operand is a whole relation: .NOT. A = B negates the result of A = B.
        if (tok_.kind == Tok::Not) {
            Nest nest(depth_, text_);
            advance();
            return make_not(parse_not());
        }
        return parse_relation();
    }
    NodePtr parse_relation() {
        NodePtr l = parse_additive();
        // Relations chain to the left: A = B = C compares the logical result of A = B with C.
        while (true) {
            Op op;
            switch (tok_.kind) {
            case Tok::Eq: op = Op::Eq; break;
            case Tok::ExactEq: op = Op::ExactEq; break;
            case Tok::Ne: op = Op::Ne; break;
            case Tok::Lt: op = Op::Lt; break;
            case Tok::Gt: op = Op::Gt; break;
            case Tok::Le: op = Op::Le; break;
            case Tok::Ge: op = Op::Ge; break;
            case Tok::Dollar: op = Op::In; break;
            default: return l;
            }
            advance();
            l = make_binary(op, std::move(l), parse_additive());
        }
    }
    NodePtr parse_additive() {
        NodePtr l = parse_multiplicative();
        // Looping instead of recursing groups to the left: 10-3-2 is (10-3)-2 = 5.
        while (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
            Op op = tok_.kind == Tok::Plus ? Op::Add : Op::Sub;
            advance();
            l = make_binary(op, std::move(l), parse_multiplicative());
        }
        return l;
    }
    NodePtr parse_multiplicative() {
        NodePtr l = parse_power();
        while (tok_.kind == Tok::Star || tok_.kind == Tok::Slash || tok_.kind == Tok::Percent) {
            Op op = tok_.kind == Tok::Star ? Op::Mul : tok_.kind == Tok::Slash ? Op::Div : Op::Mod;
            advance();
            l = make_binary(op, std::move(l), parse_power());
        }
        return l;
    }
    // Signs bind tighter than the power, and powers group to the left: -2^2 is (-2)^2 = 4, and
    // 2^3^2 is 8^2 = 64. A signed exponent such as 2^-1 needs no parentheses.
    NodePtr parse_power() {
        NodePtr l = parse_unary();
        while (tok_.kind == Tok::Power) {
            advance();
            l = make_binary(Op::Pow, std::move(l), parse_unary());
        }
        return l;
    }
    NodePtr parse_unary() {
        if (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
            Nest nest(depth_, text_);
            bool minus = tok_.kind == Tok::Minus;
            advance();
            return make_negate(parse_unary(), minus);
        }
        return parse_primary();
    }

    NodePtr parse_primary() {
        // This is a copy because advance() overwrites tok_ while the cases still need the kind and
        // the text.
        Token t = tok_;
        switch (t.kind) {
        case Tok::Number:
            advance();
            return make_literal(Value::number(t.number, -1, t.decimals));
        case Tok::String:
            advance();
            if (t.text.find('&') != std::string::npos) traits_.parallel = false;  // may read a variable
            return make_text_literal(std::move(t.text));
        case Tok::True:
        case Tok::False:
            advance();
            return make_literal(Value::logical(t.kind == Tok::True));
        case Tok::LParen: {
            advance();
            NodePtr n = parse_or();
            expect(Tok::RParen);
            return n;
        }
        case Tok::Macro:
            traits_.parallel = false;
            advance();
            // A macro that stands alone becomes a node built from its name. One with a suffix or
            // an arrow after it is part of a name and is expanded now, during compilation.
            if (!t.suffix.empty() || tok_.kind == Tok::Arrow) return parse_macro_name(t);
            return make_macro_name(std::move(t.text));
        case Tok::MacroParen: {
            traits_.parallel = false;
            advance();
            NodePtr n = parse_or();
            expect(Tok::RParen);
            return make_macro_expr(std::move(n));
        }
        case Tok::Name: return parse_name();
        case Tok::Not: {
            // A negation as an operand ("AKTIV = .NOT. GEPRUEFT", as the
            // expression builder may put it together) covers the relation
            // that follows it, as it does at the start of a condition.
            Nest nest(depth_, text_);
            advance();
            return make_not(parse_not());
        }
        default: syntax_error(text_);
        }
    }

    NodePtr parse_name() {
        // The token after the name decides what it is. IF without a parenthesis is therefore an
        // ordinary field or variable name.
        std::string name = std::move(tok_.text);
        advance();
        if (tok_.kind == Tok::LParen) return parse_call(std::move(name));
        if (tok_.kind == Tok::Arrow) {
            advance();
            return parse_field_after_arrow(upper10(name));
        }
        return resolve("", upper10(name));
    }

    static std::string upper10(std::string_view s) { return FunctionTable::canonical(s); }

    // A macro that is part of a name (&PRE.FIX, &ALIAS->FIELD, ALIAS->&FIELD)
    // is replaced by its variable's text when the expression is compiled.
    std::string macro_text(const Token& t) {
        // The variable must exist and hold text at compile time; a later change to it does not
        // reach the compiled tree.
        const Value* v = env_.find_memvar(t.text);
        if (!v) throw undefined_identifier("", upper10(t.text));
        if (!v->is_text()) throw expression_error(msg::type_mismatch, "&_1", {*v});
        std::string text = v->text() + t.suffix;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        while (!text.empty() && text.front() == ' ') text.erase(0, 1);
        return text;
    }
    static bool is_plain_name(std::string_view s) {
        if (s.empty() || !name_start(s[0])) return false;
        for (char c : s)
            if (!name_char(c)) return false;
        return true;
    }
    // Text that is no plain name is parsed as an expression of its own and becomes one operand.
    // With A holding "1+", the text &A.2*3 expands to "1+2" and gives (1+2)*3 = 9, not 7. Before
    // an arrow only a plain name will do.
    NodePtr parse_macro_name(const Token& t) {
        std::string first = macro_text(t);
        if (tok_.kind != Tok::Arrow) {
            if (is_plain_name(first)) return resolve("", upper10(first));
            // The inner parser's traits are not passed on to this one, so parallel must be off
            // whatever the text contains.
            traits_.parallel = false;
            // The inner parser counts its depth from 0, so kMaxNesting alone would not stop such a
            // text.
            NestedEvaluation guard;  // the text may name itself again
            return parse_expression(env_, first);
        }
        if (!is_plain_name(first)) syntax_error(text_);
        advance();
        return parse_field_after_arrow(upper10(first));
    }
    NodePtr parse_field_after_arrow(const std::string& alias) {
        std::string field;
        if (tok_.kind == Tok::Name) {
            field = std::move(tok_.text);
        } else if (tok_.kind == Tok::Macro) {
            field = macro_text(tok_);
            if (!is_plain_name(field)) syntax_error(text_);
        } else {
            syntax_error(text_);
        }
        advance();
        return resolve(alias, upper10(field));
    }

    // Binds a name while compiling, so an unknown one fails before anything is evaluated. M-> and
    // MEMVAR-> reach variables only. Otherwise a field wins over a variable of the same name, and
    // any other alias never falls back to variables. Both arguments must have been through
    // upper10.
    NodePtr resolve(const std::string& alias, const std::string& name) {
        if (alias == "M" || alias == "MEMVAR") {
            if (!env_.find_memvar(name)) throw undefined_identifier("M", name);
            traits_.parallel = false;
            return make_memvar(name);
        }
        if (auto ref = env_.find_field(alias, name)) {
            ++fields_;
            // Only fields of a single work area, none of them a memo, keep the expression
            // parallel. Area 0 means that no field was seen yet: a field of area 1 followed by one
            // of area 2 switches it off at the second.
            if (ref->type == 'M' || (traits_.area != 0 && traits_.area != ref->area)) traits_.parallel = false;
            traits_.area = ref->area;
            return make_field(*ref, name);
        }
        if (!alias.empty()) throw undefined_identifier(alias, name);
        if (env_.find_memvar(name)) {
            traits_.parallel = false;
            return make_memvar(name);
        }
        throw undefined_identifier("", name);
    }

    NodePtr parse_call(std::string name) {
        Nest nest(depth_, text_);
        advance();  // (
        const std::size_t progress = traits_.progress.size();
        const int fields = fields_;
        std::vector<NodePtr> args;
        if (tok_.kind != Tok::RParen) {
            while (true) {
                // F() has no arguments, F(,) has two that are both NIL, and F(A,) has two of which
                // the second is NIL.
                if (tok_.kind == Tok::Comma || tok_.kind == Tok::RParen)
                    args.push_back(make_literal(Value()));  // an omitted argument is NIL
                else
                    args.push_back(parse_or());
                if (tok_.kind == Tok::Comma) {
                    advance();
                    // The count is tested after a comma, so 65 arguments pass and a 66th is
                    // refused.
                    if (args.size() > 64) syntax_error(text_);
                    continue;
                }
                break;
            }
        }
        expect(Tok::RParen);
        std::string key = upper10(name);
        // IIF gets its own node and is never looked up in the function table. The mark was taken
        // before the condition, so a progress call there counts like one in a branch.
        if (key == "IIF" || key == "IF") {
            if (args.size() != 3) throw expression_error(msg::argument_error, "IIF");
            skippable(progress);
            return make_iif(std::move(args[0]), std::move(args[1]), std::move(args[2]));
        }
        const FunctionTable& table = env_.functions();
        const bool is_progress = table.progress_neutral(key) != nullptr;
        // The builder makes a progress call with no record at hand.
        if (is_progress ? fields_ != fields : !table.is_pure(key)) traits_.parallel = false;
        NodePtr call = make_call(table, std::move(key), std::move(args));
        // The node stays where it is when its NodePtr is moved into a parent, so the pointer holds
        // as long as the tree lives. Arguments are parsed first, so an inner progress call is
        // listed before the outer one.
        if (is_progress) traits_.progress.push_back(call.get());
        return call;
    }

    // A branch that evaluation may skip must not hold a progress call: the
    // builder makes every progress call once per key.
    void skippable(std::size_t progress_before) {
        if (traits_.progress.size() != progress_before) traits_.parallel = false;
    }

    Environment& env_;
    std::string_view text_;
    Lexer lex_;
    Token tok_;
    int depth_ = 0;
    ParseTraits traits_;
    int fields_ = 0;  // field references so far
};

}  // namespace

// The traits are written only after the whole text has parsed; on an exception the caller's object
// is left as it was. Their progress entries point into the returned tree and must not be used once
// it is gone.
NodePtr parse_expression(Environment& env, std::string_view text, ParseTraits* traits) {
    Parser parser(env, text);
    NodePtr n = parser.parse();
    if (traits) *traits = parser.traits();
    return n;
}

}  // namespace xb
