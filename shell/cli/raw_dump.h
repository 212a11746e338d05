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
// files (what replacing it deletes), and so must one that another run made
// meanwhile, which is replaced too. False with the failing path (as under
// dir, never the hidden folder's) and its reason in error.
struct dump_failure {
    std::string path;
    std::string reason;
};
[[nodiscard]] bool raw_dump_write(const sim_group& group, const std::string& dir, dump_failure& error);

// Why a dump cannot go to dir, checked before a run and again when it is
// written: the reason, or empty. dir must not be a stream, its folder must
// take new entries, and what stands at dir must be a folder of plain files
// of a dump's names (and its brains folder of the same). target is set to the
// folder a dump would take the place of (the end of dir's links).
[[nodiscard]] std::string raw_dump_refusal(const std::string& dir, std::string& target);
