# Writes OUT, a C++ source with the files of DIR named in FILES (separated by commas) as frame::page_asset
# entries, so that the program carries its page. Run at build time whenever a file changes.
string(REPLACE "," ";" FILES "${FILES}")
set(arrays "")
set(entries "")
set(index 0)
foreach(name IN LISTS FILES)
  file(READ "${DIR}/${name}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  if(name MATCHES "\\.html$")
    set(type "text/html; charset=utf-8")
  elseif(name MATCHES "\\.css$")
    set(type "text/css; charset=utf-8")
  else()
    set(type "text/javascript; charset=utf-8")
  endif()
  string(APPEND arrays "constexpr char file_${index}[] = {${bytes} '\\0'};\n")
  string(APPEND entries "    {\"${name}\", std::string_view(file_${index}, ${size}), \"${type}\"},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUT}.new" "// Made by tools/frame/embed_page.cmake from tools/frame/page/: edit those files, not this one.
#include \"tools/frame/page_assets.h\"

#include <array>

namespace frame {
namespace {

${arrays}
constexpr std::array<page_asset, ${index}> assets{{
${entries}}};

}  // namespace

const page_asset* find_page_asset(std::string_view name) {
    for (const page_asset& asset : assets)
        if (asset.name == name) return &asset;
    return nullptr;
}

}  // namespace frame
")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
