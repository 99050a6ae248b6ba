// Message boxes in console form: a box the user would acknowledge becomes one
// line of text. Information goes to standard output, errors to standard error.
#pragma once

#include <string>

void ShowInformation(const std::string& caption, const std::string& text);
void ShowError(const std::string& caption, const std::string& text);
