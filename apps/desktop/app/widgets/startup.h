#pragma once

// The whole start-up, event loop and teardown of the controller program; returns the exit code.
int runApplication(int& argc, char** argv);
