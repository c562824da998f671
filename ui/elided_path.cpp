#include "ui/elided_path.h"

#include <vector>

namespace vizod {

std::string ElidedPath(const std::string& path,
                       const std::function<bool(const std::string&)>& fits) {
  if (fits(path)) return path;
  // The pieces, each with the separator that ends it; the last is the file's name.
  std::vector<std::string> pieces;
  std::size_t begin = 0;
  for (std::size_t at = 0; at < path.size(); ++at) {
    if (path[at] != '\\' && path[at] != '/') continue;
    pieces.push_back(path.substr(begin, at + 1 - begin));
    begin = at + 1;
  }
  const std::string name = path.substr(begin);
  if (pieces.empty()) return path;
  const char separator = pieces.back().back();
  // Fewer and fewer folders kept, half from each end; the end nearer the file keeps the odd one.
  const std::size_t count = pieces.size();
  for (std::size_t kept = count - 1;; --kept) {
    const std::size_t head = kept / 2, tail = kept - head;
    std::string text;
    for (std::size_t i = 0; i < head; ++i) text += pieces[i];
    text += "...";
    text += separator;
    for (std::size_t i = count - tail; i < count; ++i) text += pieces[i];
    text += name;
    if (fits(text) || kept == 0) return text;
  }
}

}  // namespace vizod
