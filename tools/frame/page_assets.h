// The page of the browser frame (HTML, CSS, JavaScript), embedded into the program at build time
// from the files in tools/frame/page/: nothing is fetched at run time.
#pragma once

#include <string_view>

namespace frame {

struct page_asset {
    std::string_view name;
    std::string_view content;
    const char* content_type;
};

// The file of that name ("index.html", "frame.js"), or null.
const page_asset* find_page_asset(std::string_view name);

}  // namespace frame
