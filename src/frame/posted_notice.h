// A notice for the message line that comes up while nothing is to be painted (in the middle of an
// exchange, before the screen is up): it waits until the menu loop next waits for a key.
#pragma once

#include <string>

namespace talveros {

void post_notice(std::string text);
// Shows the notice posted last on the message line and forgets it; false when there was none.
bool show_posted_notice();
// The notice posted last, forgotten; empty when there was none (a run without the screen
// reports it itself).
std::string take_posted_notice();

}  // namespace talveros
