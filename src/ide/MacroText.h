// Variables in folder texts as the IDE and Windows write them: $(NAME) and %NAME%.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace orvik {

// Every $(NAME) and %NAME% replaced by lookup(NAME) in one pass from left to
// right; a name lookup does not know stays as written. Replacements are not
// looked into again, so a value that names itself cannot loop.
std::string ExpandVariables(const std::string& text,
                            const std::function<std::optional<std::string>(const std::string&)>& lookup);

}  // namespace orvik
