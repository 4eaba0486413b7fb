#pragma once
// The process is quitting: its windows are gone and whatever still works
// beside them (recognising speech, planning an edit, measuring a recording,
// talking to the web service) is to end at once, its result dropped. Long
// work looks at it between steps it cannot cut shorter, at least every tenth
// of a second, and hands nothing back once it is set. Set once, on the way
// out; never lowered in the program.
#include <stdexcept>

namespace vantrel::Quitting {

// True once the quit has begun.
bool requested();
// Begins the quit for every worker of the process.
void request();
// Lowers it again: only for test programs that run several quits in turn.
void resetForTests();

// What long work throws when it finds the quit begun; whoever catches it
// hands nothing back.
class Abandoned : public std::runtime_error {
public:
    Abandoned() : std::runtime_error("Vantrel is quitting") {}
};

// Throws Abandoned once the quit has begun.
inline void check() {
    if (requested()) throw Abandoned();
}

}  // namespace vantrel::Quitting
