// Resource ids of the Windows program, shared by its resource script and code.
#pragma once

#define resource_icon 1
