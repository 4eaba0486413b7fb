#include "recorder/Probe.h"
int vantrel::runProbe() { return 0; }
