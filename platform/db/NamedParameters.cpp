#include "platform/db/NamedParameters.h"

#include <cctype>

namespace corvelane::fb {

namespace {

bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// Position just after the comment or quoted text starting at i, or i when there is none.
size_t skipQuotedOrComment(std::string_view sql, size_t i) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
        // A doubled quote inside the text stands for the quote itself.
        size_t j = i + 1;
        while (j < sql.size()) {
            if (sql[j] == c) {
                if (j + 1 < sql.size() && sql[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return sql.size();
    }
    if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
        const size_t end = sql.find('\n', i);
        return end == std::string_view::npos ? sql.size() : end + 1;
    }
    if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
        const size_t end = sql.find("*/", i + 2);
        return end == std::string_view::npos ? sql.size() : end + 2;
    }
    return i;
}

// Position after the blanks and comments starting at i.
size_t skipBlank(std::string_view sql, size_t i) {
    while (i < sql.size()) {
        if (std::isspace(static_cast<unsigned char>(sql[i]))) {
            ++i;
            continue;
        }
        const size_t j = (sql[i] == '-' || sql[i] == '/') ? skipQuotedOrComment(sql, i) : i;
        if (j == i)
            break;
        i = j;
    }
    return i;
}

bool keywordAt(std::string_view sql, size_t i, std::string_view word) {
    if (i + word.size() > sql.size())
        return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(sql[i + k])) != word[k])
            return false;
    return i + word.size() == sql.size() || !isNameChar(sql[i + word.size()]);
}

// Where parameter rewriting stops: for EXECUTE BLOCK, the end of its input parameter list
// (or its start when it declares none); for any other statement, the end of the text.
size_t rewritableEnd(std::string_view sql) {
    size_t i = skipBlank(sql, 0);
    if (!keywordAt(sql, i, "EXECUTE"))
        return sql.size();
    i = skipBlank(sql, i + 7);
    if (!keywordAt(sql, i, "BLOCK"))
        return sql.size();
    i = skipBlank(sql, i + 5);
    if (i >= sql.size() || sql[i] != '(')
        return i;
    int depth = 0;
    while (i < sql.size()) {
        const size_t j = skipQuotedOrComment(sql, i);
        if (j != i) {
            i = j;
            continue;
        }
        if (sql[i] == '(')
            ++depth;
        else if (sql[i] == ')' && --depth == 0)
            return i + 1;
        ++i;
    }
    return sql.size();
}

} // namespace

NamedParameters NamedParameters::parse(std::string_view sql) {
    NamedParameters result;
    result.sql.reserve(sql.size());
    const size_t end = rewritableEnd(sql);
    size_t i = 0;
    while (i < end) {
        const size_t j = skipQuotedOrComment(sql, i);
        if (j != i) {
            result.sql.append(sql.substr(i, j - i));
            i = j;
            continue;
        }
        if (sql[i] == ':' && i + 1 < end && isNameStart(sql[i + 1])) {
            size_t k = i + 1;
            while (k < end && isNameChar(sql[k]))
                ++k;
            std::string name(sql.substr(i + 1, k - i - 1));
            for (char& c : name)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            result.names.push_back(std::move(name));
            result.sql.push_back('?');
            i = k;
            continue;
        }
        result.sql.push_back(sql[i]);
        ++i;
    }
    result.sql.append(sql.substr(end));
    return result;
}

} // namespace corvelane::fb
