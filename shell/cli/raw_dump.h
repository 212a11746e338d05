// The raw dumps of a world: topography.bin (65536 height bytes),
// weather.bin (the 32769 weather integers, signed 32-bit little-endian) and
// brains/NNN.bin (the 65536-byte brain block of each living being that has
// one, NNN its slot in three digits).
#pragma once

#include <string>

#include "core/sim_group.h"

// Writes the dumps into a new folder beside dir (dir's own name, hidden),
// then puts that folder in the place of dir in one step, so a folder never
// mixes two worlds, even when the run is killed. A dir that is a symbolic
// link has its target replaced. An old dir must hold nothing but a dump's
// files (what replacing it deletes). False with the failing path and its
// reason in error.
struct dump_failure {
    std::string path;
    std::string reason;
};
[[nodiscard]] bool raw_dump_write(const sim_group& group, const std::string& dir, dump_failure& error);

// Why a dump cannot go to dir, checked before a run and again when it is
// written: the reason, or none. target is set to the folder a dump would
// take the place of (the end of dir's links).
[[nodiscard]] const char* raw_dump_refusal(const std::string& dir, std::string& target);
