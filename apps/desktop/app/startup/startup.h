#pragma once

// The whole start-up, event loop and teardown of the controller program; returns the exit code.
// Constructs the application object itself, so it is called once per process from main.
int runApplication(int& argc, char** argv);
