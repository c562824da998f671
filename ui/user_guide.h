#pragma once

#include <string>

namespace vizod {

// The user's guide that the "Ajuda" menu opens: the page an installation carries beside the
// program (docs/guia-do-usuario.html), else the guide's Markdown text, looked for in the places
// the packages put them relative to the program's folder (`programFolder`, with its trailing
// separator). Empty when none is there.
std::string UserGuidePath(const std::string& programFolder);

// The message when no guide is found.
std::string UserGuideMissingMessage(const std::string& programFolder);

}  // namespace vizod
