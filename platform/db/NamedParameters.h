#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvelane::fb {

// SQL with ":NAME" parameters rewritten for the server, which only knows "?".
// A name may occur several times; each occurrence becomes its own position.
// Text in quotes, comments, and the body of an EXECUTE BLOCK (whose ":NAME" are the
// block's own variables) are left alone; the block's input parameter list is rewritten.
struct NamedParameters {
    std::string sql;                // the statement with "?" in place of each ":NAME"
    std::vector<std::string> names; // upper-case name of each "?", in order

    static NamedParameters parse(std::string_view sql);
};

} // namespace corvelane::fb
