// CSV fields as every CSV reader takes them: a field with a comma, a quote
// or a line end is quoted, its quotes doubled; and one line split back into
// its fields.
#pragma once

#include <string>
#include <vector>

[[nodiscard]] std::string csv_field(const std::string& text);

// The fields of one line (without its line end). A quoted field may hold
// commas and doubled quotes.
[[nodiscard]] std::vector<std::string> csv_split(const std::string& line);
