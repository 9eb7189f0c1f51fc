// Opening the page's external links with the system's default handlers.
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

private:
    std::set<std::string> url_schemes_;
};

}  // namespace kavo::framework
