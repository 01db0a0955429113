#pragma once
// Quitting the application. A request is honoured by whoever runs the frame
// loop (the player stops after the frame in which it was made).
namespace lantern::application {

void Quit();
bool quit_requested();
// Forgets a request (a new run in the same process).
void reset_quit();

}  // namespace lantern::application
