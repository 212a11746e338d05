// The raw dumps of a world: topography.bin (65536 height bytes),
// weather.bin (the 32769 weather integers, signed 32-bit little-endian) and
// brains/NNN.bin (the 65536-byte brain block of each living being that has
// one, NNN its slot in three digits).
#pragma once

#include <string>

#include "core/sim_group.h"

// Writes the dumps into dir, making dir and dir/brains when missing. Each
// file replaces the old one only when complete; brains/NNN.bin files of slots
// that hold no brain now are removed, so the folder shows this world alone.
// False with the failing path and its reason in error.
struct dump_failure {
    std::string path;
    std::string reason;
};
[[nodiscard]] bool raw_dump_write(const sim_group& group, const std::string& dir, dump_failure& error);
