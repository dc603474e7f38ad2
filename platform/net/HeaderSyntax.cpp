/*
 * Parses HTTP header lines and token-with-parameters values with ICU regular expressions, each
 * compiled once on first use and kept in a function-local static. Input bytes are read as UTF-8
 * into ICU strings, and matched groups come back through UTF-8 as QStrings. Both entry points
 * return nullopt instead of partial results.
 */
#include "net/HeaderSyntax.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>

namespace net {
namespace {

// RFC 9110 token characters.
constexpr const char* kToken = "[!#$%&'*+.^_`|~0-9A-Za-z-]+";

// Returns null when ICU rejects the pattern.
std::unique_ptr<icu::RegexPattern> compile(const std::string& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> p(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, status));
    return U_SUCCESS(status) ? std::move(p) : nullptr;
}

const icu::RegexPattern& leadPattern() {
    // Matches a token or type/subtype at the very start with blanks around it, as in "
    // multipart/form-data "; the match ends where the first ";" must begin.
    static const auto p = compile(std::string("^[ \\t]*(") + kToken + "(?:/" + kToken + ")?)[ \\t]*");
    return *p;
}

// Matched with lookingAt at the end of the previous one, so parameters follow without gaps.
const icu::RegexPattern& paramPattern() {
    // A quoted value runs to the next quote with no escapes; an unquoted one stops at ";", a quote
    // or a blank.
    static const auto p =
        compile(std::string(";[ \\t]*(") + kToken + ")[ \\t]*=[ \\t]*(?:\"([^\"]*)\"|([^;\" \\t]*))[ \\t]*");
    return *p;
}

const icu::RegexPattern& linePattern() {
    // The value is trimmed afterwards: a lazy value before optional blanks would make long
    // runs of blanks quadratic.
    static const auto p = compile(std::string("^(") + kToken + ")[ \\t]*:(.*)$");
    return *p;
}

// Empty when the group does not exist or ICU reports a failure.
QString group(icu::RegexMatcher& m, int n) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString s = m.group(n, status);
    if (U_FAILURE(status))
        return {};
    std::string out;
    s.toUTF8String(out);
    return QString::fromStdString(out);
}

// Tells a quoted empty value, whose group 2 took part in the match, from an unquoted value in
// group 3.
bool matched(icu::RegexMatcher& m, int n) {
    UErrorCode status = U_ZERO_ERROR;
    return m.start(n, status) >= 0 && U_SUCCESS(status);
}

} // namespace

std::optional<QString> HeaderValue::param(const QString& name) const {
    // The first parameter with a name wins; later duplicates are never returned.
    for (const auto& p : params)
        if (p.first == name)
            return p.second;
    return std::nullopt;
}

std::optional<HeaderValue> HeaderSyntax::parseValue(const QByteArray& value) {
    // The length is checked on the raw bytes, before any conversion.
    if (value.size() > kMaxValueBytes)
        return std::nullopt;
    const icu::UnicodeString input =
        icu::UnicodeString::fromUTF8(icu::StringPiece(value.constData(), int(value.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> lead(leadPattern().matcher(input, status));
    if (U_FAILURE(status) || !lead->lookingAt(status))
        return std::nullopt;
    HeaderValue result;
    result.token = group(*lead, 1).toLower();
    int pos = lead->end(status);

    // Only the blanks the patterns know are trimmed, once: the value ends at `end`.
    auto isBlank = [&](int i) { return input.charAt(i) == u' ' || input.charAt(i) == u'\t'; };
    // Everything from end onward is blank, so the loop stops once only blanks remain.
    int end = input.length();
    while (end > pos && isBlank(end - 1))
        --end;

    std::unique_ptr<icu::RegexMatcher> param(paramPattern().matcher(input, status));
    if (U_FAILURE(status))
        return std::nullopt;
    while (pos < end) {
        // A trailing ";" with nothing after it is tolerated.
        if (input.charAt(pos) == u';') {
            int next = pos + 1;
            while (next < end && isBlank(next))
                ++next;
            // For example, "form-data; name=a; " ends here with one parameter.
            if (next == end)
                break;
        }
        param->region(pos, input.length(), status);
        // lookingAt requires a parameter to start exactly at pos, so "text/plain x" fails: the
        // lead stops before "x", which is not ";".
        if (U_FAILURE(status) || !param->lookingAt(status) || U_FAILURE(status))
            return std::nullopt;
        const QString name = group(*param, 1).toLower();
        const QString v = matched(*param, 2) ? group(*param, 2) : group(*param, 3);
        result.params.append({name, v});
        const int next = param->end(status);
        // A match that consumed nothing would repeat forever, so it is refused.
        if (next <= pos)
            return std::nullopt;
        pos = next;
    }
    return result;
}

std::optional<QPair<QString, QByteArray>> HeaderSyntax::parseLine(const QByteArray& line) {
    const icu::UnicodeString input =
        icu::UnicodeString::fromUTF8(icu::StringPiece(line.constData(), int(line.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(linePattern().matcher(input, status));
    if (U_FAILURE(status) || !m->matches(status))
        return std::nullopt;
    // For example, "Content-Type :  text/plain " gives ("content-type", "text/plain"): blanks are
    // allowed before the colon, and the value is trimmed here.
    return QPair<QString, QByteArray>(group(*m, 1).toLower(), group(*m, 2).toUtf8().trimmed());
}

} // namespace net
