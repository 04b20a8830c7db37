/*
 * Makes Recorder and Clicker known to the engine as components.
 */
#include "probe.hpp"

using probe::Clicker;
using probe::Recorder;
ENG_COMPONENT(Recorder);
ENG_COMPONENT(Clicker);
