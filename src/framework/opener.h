// Opening paths and URLs with the system's default handlers, and revealing items in the file
// manager.
#pragma once

#include <set>
#include <string>

#include "base/result.h"

namespace kavo::framework {

class Opener {
public:
    // url_schemes: the schemes open_url may open (lower case).
    explicit Opener(std::set<std::string> url_schemes) : url_schemes_(std::move(url_schemes)) {}

    bool url_in_scope(const std::string& url) const;
    Result<> open_url(const std::string& url) const;
    Result<> open_path(const std::string& path) const;
    // Shows the item selected in the file manager, or opens its folder when no file manager
    // answers the request.
    Result<> reveal_item(const std::string& path) const;

private:
    std::set<std::string> url_schemes_;
};

}  // namespace kavo::framework
