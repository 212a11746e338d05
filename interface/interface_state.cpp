// The interface's process-wide state.
#include "interface/interface_state.h"

namespace {
interface_state the_state{0, brain_tilt_start, 0, 1};
}

interface_state& interface_state_get() noexcept { return the_state; }
