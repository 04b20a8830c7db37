/*
 * Applies the engine's component macro to AutoProbe in one source file.
 */
#include "probe_components.hpp"

using autotest::AutoProbe;
ENG_COMPONENT(AutoProbe);
