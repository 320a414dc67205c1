// The trace of the line for this run (--trace FILE): the file is opened and the run's header
// written when the run starts, the link gathers the events, every exchange's end writes them, and
// so does every way out: a quit (at exit), a quit signal and a crash (through the exit signals'
// flush, with nothing but write(2) of what is gathered). A file that cannot be written is
// reported once on the message line; the run goes on without a trace.
#pragma once

#include <string>

namespace talveros {

void start_run_trace(const std::string& path);
// Writes what has gathered (nothing without a trace).
void flush_run_trace();

}  // namespace talveros
