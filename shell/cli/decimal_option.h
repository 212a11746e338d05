// Checks for the runner's numeric options: whole numbers written in decimal
// digits alone, within a range. CLI11 by itself would take "-1" for an
// unsigned count as its wrapped value, and "+3" or "0x1" as numbers.
#pragma once

#include <cstdint>

#include <CLI/CLI.hpp>

// Decimal digits only, at most max.
[[nodiscard]] CLI::Validator decimal_up_to(std::uint64_t max);

// Decimal digits with an optional leading '-', from min to max.
[[nodiscard]] CLI::Validator signed_decimal(std::int64_t min, std::int64_t max);
