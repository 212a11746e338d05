// The engine entries the desktop shell drives, bound to the real engine.
#pragma once

#include "shell/common/shell_state.h"

// The engine table for shell_start; lives for the whole program.
[[nodiscard]] const shell_engine& engine_binding() noexcept;
